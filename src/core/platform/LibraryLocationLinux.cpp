/*
 * Asks the dynamic linker which loaded object holds the address, and decodes that object's file
 * name from the file system encoding.
 */
#include "core/platform/LibraryLocation.h"

#include <QFile>

#include <dlfcn.h>

QString LibraryFileOf(const void* function) {
    Dl_info info = {};
    if (::dladdr(function, &info) == 0 || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

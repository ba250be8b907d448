#include "core/platform/FileHandle.h"

#include <fcntl.h>

// Open file description locks: held by the open file, so another connection of the same
// process sees them as others' marks.

bool FileHandle::markShared(qint64 offset) {
    struct flock mark = {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = off_t(offset);
    mark.l_len = 1;
    return ::fcntl(m_fd, F_OFD_SETLK, &mark) == 0 || failed();
}

bool FileHandle::markedByOthers(qint64 from, qint64 length) {
    if (length <= 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = off_t(from);
    probe.l_len = off_t(length);
    return ::fcntl(m_fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

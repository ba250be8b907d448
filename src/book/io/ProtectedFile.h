#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

// A workbook that cannot be read without its password (an .xlsx encrypted by Excel or
// LibreOffice, an .xls with a FILEPASS record): one text for every reader that finds one.
namespace ProtectedFile {

inline QString passwordMessage(const QString& path) {
    return QStringLiteral("Файл \"%1\" защищён паролем").arg(QFileInfo(path).fileName());
}

// An OLE2 compound file, the container of .xls and of encrypted Office packages.
inline bool isCompoundFile(const QByteArray& head) {
    return head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

// An encrypted .xlsx is a compound file whose directory names the EncryptedPackage stream
// (names there are UTF-16LE).
inline bool isEncryptedPackage(const QByteArray& file) {
    if (!isCompoundFile(file))
        return false;
    QByteArray name;
    for (const char c : QByteArray("EncryptedPackage"))
        name.append(c).append('\0');
    return file.contains(name);
}

} // namespace ProtectedFile

/*
 * Every check and read names the file by its native path and words its failure in Russian.
 * problem() tries the cheap refusals in a fixed order before anything is opened. read() runs
 * problem() first, then checks the size again on the open file and compares size and modification
 * time before and after, so a file that grows or changes between the checks is refused rather than
 * read half-old. argumentProblem() is the looser test for command-line paths, where an absent file
 * is left for the caller to handle.
 */
#include "core/InputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace InputFile {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Tenths of a megabyte, rounded up so that a size just over a limit does not read as it.
QString megabytes(qint64 bytes) {
    // For example, 1,048,577 bytes are 10.0000095 tenths, raised to 11, and so shown as "1,1"; an
    // exact 64 MiB gives 640 tenths, shown as "64".
    const double tenths = std::ceil(double(bytes) * 10 / (1024 * 1024));
    // Twelve significant digits leave any whole tenth without an exponent, and the comma is the
    // Russian decimal sign.
    return QString::number(tenths / 10, 'g', 12).replace(u'.', u',');
}

} // namespace

QString tooLarge(const QString& path, qint64 size, qint64 maxBytes) {
    return QStringLiteral("Файл \"%1\" слишком велик: %2 МБ, допускается не более %3 МБ")
        .arg(shown(path), megabytes(size), megabytes(maxBytes));
}

QString argumentProblem(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows links here, so a link to a regular file passes, and an absent path is left
    // for the caller to report.
    if (path.isEmpty() || !info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("\"%1\" — папка, а не файл").arg(shown(path));
    return QStringLiteral("\"%1\" не является обычным файлом (это устройство, канал или сокет)")
        .arg(shown(path));
}

QString problem(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    // Missing comes before the kind and the permission checks; an empty path reads as missing, not
    // as a folder.
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("Файл \"%1\" не найден").arg(shown(path));
    if (info.isDir())
        return QStringLiteral("\"%1\" — папка, а не файл").arg(shown(path));
    if (!info.isFile())
        return QStringLiteral("\"%1\" не является обычным файлом").arg(shown(path));
    if (!info.isReadable())
        return QStringLiteral("Нет прав на чтение файла \"%1\"").arg(shown(path));
    // This size comes from the directory entry; read() checks it again on the opened file, since
    // the file may change in between.
    if (info.size() > maxBytes)
        return tooLarge(path, info.size(), maxBytes);
    return {};
}

bool read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error) {
    error = problem(path, maxBytes);
    if (!error.isEmpty())
        return false;
    // Taken before opening, so any write from now until the last check moves the time away from
    // this value.
    const QDateTime changedBefore = QFileInfo(path).lastModified();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл \"%1\": %2")
                    .arg(shown(path), file.errorString());
        return false;
    }
    const qint64 size = file.size();
    // Checked again on the open handle, so growth after problem() still cannot make read()
    // allocate past maxBytes.
    if (size > maxBytes) {
        error = tooLarge(path, size, maxBytes);
        return false;
    }
    // One byte more than the size: a file that grew while read shows it.
    bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                    .arg(shown(path), file.errorString());
        bytes.clear();
        return false;
    }
    const QFileInfo after(path);
    // Three tests: a short or long read, a size that changed on the disk, or a new modification
    // time.
    if (bytes.size() != size || after.size() != size || after.lastModified() != changedBefore) {
        error = QStringLiteral("Файл \"%1\" изменился во время чтения; прочитайте его ещё раз")
                    .arg(shown(path));
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace InputFile

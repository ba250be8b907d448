#pragma once

#include <QByteArray>
#include <QString>

// Reading a whole file the user pointed at, with every way it can go wrong said in
// Russian and naming the file: missing, a folder, a device or pipe, not readable,
// larger than `maxBytes`, or changed while it was read.
namespace InputFile {

// Empty when `path` is a regular readable file of at most `maxBytes`; otherwise why not.
QString problem(const QString& path, qint64 maxBytes);

// The whole file; false with the reason in `error`.
bool read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error);

// Empty when a path given on a command line is absent or a regular file (links followed);
// otherwise what it is instead, so that nothing blocks on a pipe or writes to a device.
QString argumentProblem(const QString& path);

// "Файл … слишком велик: … МБ, допускается не более … МБ".
QString tooLarge(const QString& path, qint64 size, qint64 maxBytes);

} // namespace InputFile

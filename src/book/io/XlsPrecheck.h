#pragma once

#include <QByteArray>
#include <QString>

// What a legacy .xls declares, read before the library that reads its cells is given
// the file: that library allocates every declared cell at once, so a few kilobytes
// declaring 65536 × 256 cells would take hundreds of megabytes. Walks the compound
// file to the workbook stream and its records without keeping anything.
namespace XlsPrecheck {

// Empty when the declared sheets and sizes fit a workbook; otherwise the message.
// A container that does not hold together is left to the reader to refuse.
QString check(const QByteArray& file, const QString& path);

} // namespace XlsPrecheck

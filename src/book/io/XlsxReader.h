#pragma once

#include <QString>

class SpreadsheetFill;

// An Office Open XML workbook (.xlsx): parts found through the package's relationships and
// content types, read with a streaming XML parser into `fill`.
namespace XlsxReader {

// False with the reason in `fill` (or in `reason` when the package itself is unreadable).
bool read(SpreadsheetFill& fill, const QString& path, QString* reason, bool* tooLarge);

// "_x000D_" and the like, as the format escapes characters XML cannot carry.
QString unescape(const QString& text);

} // namespace XlsxReader

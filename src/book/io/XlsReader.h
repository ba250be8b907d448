#pragma once

#include <QByteArray>
#include <QString>

class SpreadsheetFill;

// A legacy Excel workbook (.xls): Excel 5.0/95 (BIFF5, stream "Book") and 97–2003 (BIFF8,
// stream "Workbook") read from its compound file into `fill`. Cells keep the values the
// file stores, a formula its last result; formats, merged cells, hidden rows and columns
// come along.
namespace XlsReader {

enum class Refusal { None, Damaged, TooLarge, Password };

// False with the reason in `reason` and its kind in `refusal`.
bool read(SpreadsheetFill& fill, const QByteArray& file, QString* reason, Refusal* refusal);

} // namespace XlsReader

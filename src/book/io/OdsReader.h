#pragma once

#include <QString>

class SpreadsheetFill;

// An OpenDocument spreadsheet (.ods): styles, then the tables of content.xml, then the view
// settings, read with a streaming XML parser into `fill`.
namespace OdsReader {

// False with the reason (the file's own problem or the first limit it passes).
bool read(SpreadsheetFill& fill, const QString& path, QString* reason, bool* tooLarge);

// An OpenFormula expression ("of:=SUM([.A1:.B2])") in our engine's words ("=SUM(A1:B2)").
QString ourFormula(const QString& formula);

} // namespace OdsReader

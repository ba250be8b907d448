#pragma once

#include <QString>

class Workbook;

// Writes a workbook as an Excel .xlsx file: every sheet with its values, formulas (with
// their last results), formats, row heights, column widths, hidden flags, frozen panes,
// merged ranges and protection.
namespace XlsxWriter {

// Through a temporary file beside the target (SafeFileWriter); on failure the old file
// stays and *error says which file and why.
bool writeFile(const Workbook& book, const QString& path, QString* error = nullptr);

// libxlsxwriter straight onto the path, as it writes: a failure half way leaves half a
// file. Only writeFile is for users; this measures what its safety costs. Gives the
// reason of a failure, empty on success.
QString writeUnprotected(const Workbook& book, const QString& path);

// A name Excel accepts for a sheet: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString& name, int index);

} // namespace XlsxWriter

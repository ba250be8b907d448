#pragma once

class Sheet;
class Workbook;

// A cell of a file read for import goes into the table as typed input: a number keeps the
// format it was read in (a date stays a date, a percent a percent), so that the table
// shows what the preview showed; a cell formatted as text in the table gets that text.
namespace ImportedValue {

void enter(Workbook& book, int sheet, int row, int col, const Sheet& from, int fromRow,
           int fromCol);

} // namespace ImportedValue

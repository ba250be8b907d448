/*
 * Numbers go in through enterNumber with their source cell's number format, and non-empty text
 * through setText. Empty text and other cell types leave the target untouched.
 */
#include "import/ImportedValue.h"

#include "book/model/Workbook.h"

namespace ImportedValue {

void enter(Workbook& book, int sheet, int row, int col, const Sheet& from, int fromRow,
           int fromCol) {
    const CellValue v = from.value(fromRow, fromCol);
    if (v.type == CellValue::Number)
        book.enterNumber(sheet, row, col, v.number, from.format(fromRow, fromCol).numberFormat);
    else if (v.type == CellValue::Text && !v.text.isEmpty())
        book.setText(sheet, row, col, v.text);
}

} // namespace ImportedValue

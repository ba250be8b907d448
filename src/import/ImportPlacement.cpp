/*
 * Puts the preview's rows, from a start row on, into the active instance sheet of the table.
 * Target Body puts them into the body; the other target also covers the side, and the columns are
 * shifted one less. prepare makes the checks and asks before overwriting; put then clears and
 * writes the values as one undo step. place runs both in turn, while ImportSession calls them
 * apart so it can write the identification in between.
 */
#include "import/ImportPlacement.h"

#include "table/IdentModel.h"
#include "import/ImportedValue.h"
#include "core/Prompter.h"
#include "book/model/UndoStack.h"
#include "book/model/Workbook.h"

#include <algorithm>

namespace ImportPlacement {

const char* bodyQuestion() {
    return "Тело таблицы на текущем листе уже содержит данные.\r\n"
           "Заменить их импортируемыми данными ?";
}

const char* sideQuestion() {
    return "Тело или боковик таблицы на текущем листе уже содержат данные.\r\n"
           "Заменить их импортируемыми данными ?";
}

const char* identSheetRefusal() {
    return "Данные импортируются только в лист таблицы, а не в лист идентификации";
}

namespace {

// Any cell of nonzero type from firstRow and firstCol to the sheet's used end counts as data.
bool holdsData(const Sheet& s, int firstRow, int firstCol) {
    for (int r = firstRow; r <= s.lastRow(); ++r)
        for (int c = firstCol; c <= s.lastCol(); ++c)
            if (s.type(r, c) != 0)
                return true;
    return false;
}

// Preview column c lands in table column c + 2 for Body and c + 1 otherwise.
int shiftOf(Target target) {
    return target == Target::Body ? 2 : 1;
}

int clearFromOf(Target target) {
    return target == Target::Body ? TableLayout::kFirstDataCol : TableLayout::kSideCol;
}

} // namespace

bool place(IdentModel& ident, const Workbook& preview, int startRow, Target target,
           Prompter& prompter) {
    if (!prepare(ident, preview, startRow, target, prompter))
        return false;
    put(ident, preview, startRow, target);
    return true;
}

bool prepare(IdentModel& ident, const Workbook& preview, int startRow, Target target,
             Prompter& prompter) {
    Workbook& book = ident.book();
    ident.readGeometry();
    const int sheet = book.activeSheetIndex();
    if (!ident.isInstanceSheet(sheet)) {
        prompter.error(QString::fromUtf8(identSheetRefusal()));
        return false;
    }
    startRow = std::max(startRow, 1);
    const Sheet& from = preview.sheet(1);
    // With lastRow 50 and startRow 11 the import covers 40 rows. A start row past the last row
    // gives 0.
    const int rows = std::max(from.lastRow() - startRow + 1, 0);
    if (ident.firstBodyRow() + rows - 1 > kMaxRows || from.lastCol() + shiftOf(target) > kMaxCols) {
        prompter.error(QStringLiteral("Ошибка при импорте: данные не помещаются в лист "
                                      "таблицы (%1 строк, %2 столбцов)")
                           .arg(rows)
                           .arg(from.lastCol()));
        return false;
    }
    // The question defaults to No, and refusing stops the import.
    if (holdsData(book.sheet(sheet), ident.firstBodyRow(), clearFromOf(target)) &&
        !prompter.confirm(
            QString::fromUtf8(target == Target::Body ? bodyQuestion() : sideQuestion()),
            Answer::No))
        return false;
    return true;
}

void put(IdentModel& ident, const Workbook& preview, int startRow, Target target) {
    Workbook& book = ident.book();
    // Geometry and the active sheet are read again, so put writes to whichever sheet is active
    // when it runs.
    ident.readGeometry();
    const int sheet = book.activeSheetIndex();
    startRow = std::max(startRow, 1);
    const Sheet& from = preview.sheet(1);
    const Sheet& to = book.sheet(sheet);
    const int firstRow = ident.firstBodyRow();
    const int clearFrom = clearFromOf(target);
    book.undoStack().begin(QStringLiteral("Импорт данных"));
    book.beginUpdate();
    // Only values are cleared, from the first body row and the target's first column to the
    // sheet's used end. An already empty area is left as is.
    if (to.lastRow() >= firstRow && to.lastCol() >= clearFrom)
        book.clearRange(sheet, CellRange(firstRow, clearFrom, to.lastRow(), to.lastCol()),
                        ClearWhat::Values);
    for (int r = startRow; r <= from.lastRow(); ++r) {
        // Preview row startRow lands on the first body row.
        const int row = firstRow + r - startRow;
        for (int c = 1; c <= from.lastCol(); ++c)
            ImportedValue::enter(book, sheet, row, c + shiftOf(target), from, r, c);
    }
    book.endUpdate();
    book.undoStack().end();
}

} // namespace ImportPlacement

/*
 * Carries out the table editor's structural edits across the workbook's sheets: inserting and
 * deleting lines in the text, title, header and body bands, inserting and deleting columns,
 * clearing numbers, sorting the body, and showing zeros or empty lines. Each editing command first
 * calls readGeometry so the band limits it reads from the model are current, then opens one
 * UndoStep that covers every sheet it changes. For insert and delete, a cursor at or left of
 * kSideCol picks a row band by its row, and one at or right of kFirstDataCol picks a column edit.
 * Column edits skip the row identification sheet, several row edits skip the column identification
 * sheet, and header rows change on every sheet. A default Cursor means the cursor stays.
 */
#include "table/EditingCommands.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"

#include "book/model/UndoStep.h"
#include "book/model/Workbook.h"

#include <algorithm>

namespace {

// First row of the text band, which runs down to just above kFirstTitleRow; extra text lines are
// counted from here.
constexpr int kTextRow = 21;
// Cap on extra text lines; insertAt refuses a text insert once extraTextLines reaches it.
constexpr int kMaxTextLines = 69;

} // namespace

EditingCommands::EditingCommands(IdentModel& model, Prompter& prompter)
    : m_model(model), m_prompter(prompter) {}

Workbook& EditingCommands::book() const {
    return m_model.book();
}

// Never below firstBodyRow, so a column edit still covers the first body row on a short sheet:
// lastRow 3 with firstBodyRow 10 gives 10.
int EditingCommands::lastUsedRow(int sheet) const {
    return std::max(book().sheet(sheet).lastRow(), m_model.firstBodyRow());
}

EditingCommands::Cursor EditingCommands::insertAt(int row, int col) {
    Workbook& b = book();
    m_model.readGeometry();
    const int H = m_model.lastHeaderRow();
    const int colSheet = m_model.colIdentSheet(), rowSheet = m_model.rowIdentSheet();
    if (col <= TableLayout::kSideCol && row >= kTextRow && row < TableLayout::kFirstTitleRow) {
        const int k = m_model.extraTextLines();
        // Inserting is allowed up to one row past the last used text line: with k = 2, rows
        // kTextRow to kTextRow + 3 qualify.
        if (k >= kMaxTextLines || row > kTextRow + k + 1)
            return {};
        UndoStep step(b, QStringLiteral("Вставка строки текста"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (s == colSheet)
                continue;
            // Lines from the cursor through the last used text row move down one in columns 2 to
            // kMaxCols (column 1 stays), and the row that now holds the last line is unhidden.
            b.moveRange(s, CellRange(row, 2, kTextRow + k, kMaxCols), 1, 0);
            b.sheet(s).setRowHidden(kTextRow + k + 1, false);
        }
        m_model.setExtraTextLines(k + 1);
        return {};
    }
    if (col <= TableLayout::kSideCol && row >= TableLayout::kFirstTitleRow &&
        row < TableLayout::kFirstHeaderRow) {
        // Title lines are bottom-aligned above the header, starting at firstShownTitleRow, with
        // hidden rows above them as room to grow; a cursor above the shown lines becomes the top
        // of the moved block.
        const int f = std::min(m_model.firstShownTitleRow(), row);
        // No hidden row is left above kFirstTitleRow to grow into, so the insert is refused with a
        // message.
        if (f <= TableLayout::kFirstTitleRow) {
            m_prompter.info(tooManyTitleLines());
            return {};
        }
        UndoStep step(b, QStringLiteral("Вставка строки заголовка"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (s == colSheet)
                continue;
            // The hidden row above is shown and rows f to row - 1 shift up one, so the new line
            // sits at row - 1, where the returned cursor points. Example: f = 15, row = 17 shows
            // 14 and moves 15–16 to 14–15, leaving 16 new. When row == f, nothing moves.
            b.sheet(s).setRowHidden(f - 1, false);
            if (row - 1 >= f)
                b.moveRange(s, CellRange(f, 1, row - 1, kMaxCols), -1, 0);
        }
        m_model.setTitleRows(m_model.titleRows() + 1);
        return {row - 1, col};
    }
    // Header rows are real row inserts on every sheet, including both identification sheets, so
    // everything below shifts and the header count grows by one.
    if (col <= TableLayout::kSideCol && row >= TableLayout::kFirstHeaderRow && row <= H) {
        UndoStep step(b, QStringLiteral("Вставка строки шапки"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            b.insertRows(s, row, 1);
            b.sheet(s).setRowHeading(row, QStringLiteral("---"));
        }
        m_model.setHeaderRows(m_model.headerRows() + 1);
        return {};
    }
    if (col <= TableLayout::kSideCol && row > H) {
        UndoStep step(b, QStringLiteral("Вставка строки"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (s == colSheet)
                continue;
            b.insertRows(s, row, 1);
            // Only a row inserted right under the last header row has its formats cleared; rows
            // further down keep what insertRows gives them.
            if (row == H + 1)
                b.clearRange(s, CellRange(row, 1, row, kMaxCols), ClearWhat::Formats);
        }
        return {};
    }
    if (col >= TableLayout::kFirstDataCol) {
        UndoStep step(b, QStringLiteral("Вставка колонки"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (s == rowSheet)
                continue;
            Sheet& sh = b.sheet(s);
            // The width is read before the insert and set on col afterwards, so the new column
            // takes the width col had. Cells move only from kFirstHeaderRow down, leaving text and
            // title lines in place.
            const int width = sh.colProps(col).size;
            b.insertCells(s, CellRange(TableLayout::kFirstHeaderRow, col, lastUsedRow(s), col),
                          false);
            sh.setColWidth(col, width);
        }
    }
    return {};
}

EditingCommands::Cursor EditingCommands::deleteAt(const CellRange& selection) {
    Workbook& b = book();
    m_model.readGeometry();
    // Only the selection's top-left cell chooses the band; row2 matters only for body rows.
    const int row = selection.row1, col = selection.col1;
    const int H = m_model.lastHeaderRow();
    const int colSheet = m_model.colIdentSheet(), rowSheet = m_model.rowIdentSheet();
    if (col <= TableLayout::kSideCol && row >= kTextRow && row < TableLayout::kFirstTitleRow) {
        const int k = m_model.extraTextLines();
        const int last = kTextRow + k;
        if (row > last)
            return {};
        UndoStep step(b, QStringLiteral("Удаление строки текста"));
        Cursor cursor;
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (s == colSheet)
                continue;
            // The line is cleared, lines below it move up one, and the old last text row is
            // hidden.
            b.clearRange(s, CellRange(row, 2, row, kMaxCols), ClearWhat::All);
            if (row < last)
                b.moveRange(s, CellRange(row + 1, 2, last, kMaxCols), -1, 0);
            b.sheet(s).setRowHidden(last, true);
        }
        // With k = 0, the base line is cleared and its row hidden, but the count stays at zero.
        if (k > 0)
            m_model.setExtraTextLines(k - 1);
        // When the removed line was the last of several, the cursor goes up to the new last line
        // because its own row is now hidden. Example: k = 2, deleting kTextRow + 2 sends it to
        // kTextRow + 1.
        if (row == last && k > 0)
            cursor = {row - 1, col};
        return cursor;
    }
    if (col <= TableLayout::kSideCol && row >= TableLayout::kFirstTitleRow &&
        row < TableLayout::kFirstHeaderRow) {
        if (m_model.titleRows() <= 1) {
            m_prompter.error(lastTitleLine());
            return {};
        }
        // Deleting below f moves rows f to row - 1 down over the deleted line, then hides f,
        // keeping titles bottom-aligned; deleting at f just clears and hides it, and the cursor
        // goes to row + 1. Example: f = 14, row = 16 moves 14–15 to 15–16.
        const int f = m_model.firstShownTitleRow();
        UndoStep step(b, QStringLiteral("Удаление строки заголовка"));
        for (int s = 1; s <= b.sheetCount(); ++s) {
            if (row > f)
                b.moveRange(s, CellRange(f, 1, row - 1, kMaxCols), 1, 0);
            else
                b.clearRange(s, CellRange(f, 1, f, kMaxCols), ClearWhat::All);
            b.sheet(s).setRowHidden(f, true);
        }
        m_model.setTitleRows(m_model.titleRows() - 1);
        return row == f ? Cursor{row + 1, col} : Cursor{};
    }
    if (col <= TableLayout::kSideCol && row >= TableLayout::kFirstHeaderRow) {
        if (row <= H) {
            if (m_model.headerRows() <= 1) {
                m_prompter.error(lastHeaderRow());
                return {};
            }
            UndoStep step(b, QStringLiteral("Удаление строки шапки"));
            for (int s = 1; s <= b.sheetCount(); ++s)
                b.deleteRows(s, row, 1);
            m_model.setHeaderRows(m_model.headerRows() - 1);
            return {};
        }
        // Body deletion takes every selected row, at least one: a selection of rows 30 to 32
        // deletes 3.
        UndoStep step(b, QStringLiteral("Удаление строк"));
        for (int s = 1; s <= b.sheetCount(); ++s)
            if (s != colSheet)
                b.deleteRows(s, row, std::max(1, selection.row2 - row + 1));
        return {};
    }
    // Mirrors the column insert: rows kFirstHeaderRow to lastUsedRow on every sheet but the row
    // identification sheet.
    if (col >= TableLayout::kFirstDataCol) {
        UndoStep step(b, QStringLiteral("Удаление колонки"));
        for (int s = 1; s <= b.sheetCount(); ++s)
            if (s != rowSheet)
                b.deleteCells(s, CellRange(TableLayout::kFirstHeaderRow, col, lastUsedRow(s), col),
                              false);
    }
    return {};
}

// Clears only cells of kind Number in data columns from the first body row, on sheets 1 to
// instanceCount; other cell kinds and non-data columns stay.
void EditingCommands::blank() {
    Workbook& b = book();
    m_model.readGeometry();
    UndoStep step(b, QStringLiteral("Бланк"));
    for (int s = 1; s <= m_model.instanceCount(); ++s) {
        Sheet& sh = b.sheet(s);
        const int lastRow = sh.lastRow(), lastCol = sh.lastCol();
        for (int c = TableLayout::kFirstDataCol; c <= lastCol; ++c) {
            if (!m_model.isDataColumn(c))
                continue;
            for (int r = m_model.firstBodyRow(); r <= lastRow; ++r) {
                const Cell* cell = sh.cell(r, c);
                if (cell && cell->kind == CellKind::Number)
                    b.clearCell(s, r, c);
            }
        }
    }
}

bool EditingCommands::rowIsEmpty(int sheet, int row) const {
    // A row with no stored record counts as empty.
    const CellRow* r = book().sheet(sheet).cells().rowAt(row);
    if (!r)
        return true;
    return std::none_of(r->cells.begin(), r->cells.end(),
                        [](const Cell& c) { return c.hasContent(); });
}

void EditingCommands::sortBody(int col, bool descending) {
    Workbook& b = book();
    m_model.readGeometry();
    const int first = m_model.firstBodyRow();
    const int active = b.activeSheetIndex();
    const Sheet& src = b.sheet(active);
    // One key per row from the first body row to the active sheet's last row, blanks included, so
    // keys[i] belongs to row first + i.
    std::vector<CellValue> keys;
    for (int r = first; r <= src.lastRow(); ++r)
        keys.push_back(src.value(r, col));
    if (keys.empty())
        return;
    // One block for every sheet, ended by the first blank row of the active sheet: a row
    // blank on another sheet must move with its figures, or the sheets fall out of step.
    const int blockSheet = active == m_model.colIdentSheet() ? 1 : active;
    // The block grows while the next row has content. Example: first = 10, rows 10–14 filled, 15
    // blank gives last = 14.
    int last = first - 1;
    while (last + 1 <= b.sheet(blockSheet).lastRow() && !rowIsEmpty(blockSheet, last + 1))
        ++last;
    if (last < first)
        return;
    UndoStep step(b, descending ? QStringLiteral("Сортировка по убыванию")
                                : QStringLiteral("Сортировка по возрастанию"));
    for (int s = 1; s <= b.sheetCount(); ++s) {
        if (s == m_model.colIdentSheet())
            continue;
        // Each sheet gets a copy of the active sheet's keys two columns past its last used column,
        // so every sheet sorts by the same keys and its rows move alike. A sheet with no room for
        // that column is skipped.
        const int scratch = b.sheet(s).lastCol() + 2;
        if (scratch > kMaxCols)
            continue;
        for (int r = first; r <= last && size_t(r - first) < keys.size(); ++r) {
            const CellValue& v = keys[size_t(r - first)];
            // Keys that are neither numbers nor text leave the scratch cell blank.
            if (v.type == CellValue::Number)
                b.setNumber(s, r, scratch, v.number);
            else if (v.type == CellValue::Text)
                b.setText(s, r, scratch, v.text);
        }
        // Columns 1 through the scratch column are sorted together; a negated column number
        // requests descending order.
        b.sortRange(s, CellRange(first, 1, last, scratch), {descending ? -scratch : scratch});
        b.clearRange(s, CellRange(first, scratch, last, scratch), ClearWhat::All);
    }
}

void EditingCommands::showZeros(bool on) {
    Workbook& b = book();
    m_model.readGeometry();
    UndoStep step(b, QStringLiteral("Показать нули"));
    // The setting is stored as 1 or 0 and mirrored into each instance sheet's options.
    m_model.setSetting(Setting::ShowZeros, on ? 1 : 0);
    for (int s = 1; s <= m_model.instanceCount(); ++s) {
        SheetOptions o = b.sheet(s).options();
        o.showZeros = on;
        b.sheet(s).setOptions(o);
    }
}

// Text and zeros count as empty; only a nonzero number from the first body row to lastRow makes
// the column non-empty.
bool EditingCommands::colIsEmpty(int sheet, int col, int lastRow) const {
    const Sheet& sh = book().sheet(sheet);
    for (int r = m_model.firstBodyRow(); r <= lastRow; ++r) {
        const CellValue v = sh.value(r, col);
        if (v.type == CellValue::Number && v.number != 0)
            return false;
    }
    return true;
}

void EditingCommands::showEmptyRows(bool on, bool hideMarked) {
    showEmpty(true, on, hideMarked);
}

void EditingCommands::showEmptyCols(bool on, bool hideMarked) {
    showEmpty(false, on, hideMarked);
}

void EditingCommands::showEmpty(bool rows, bool on, bool hideMarked) {
    Workbook& b = book();
    m_model.readGeometry();
    UndoStep step(b, rows ? QStringLiteral("Показать пустые строки")
                          : QStringLiteral("Показать пустые колонки"));
    // The stored setting is the inverse: showing empty lines writes 0 to the hide setting.
    m_model.setSetting(rows ? Setting::HideEmptyRows : Setting::HideEmptyCols, on ? 0 : 1);
    for (int s = 1; s <= m_model.instanceCount(); ++s) {
        Sheet& sh = b.sheet(s);
        const int lastRow = sh.lastRow(), lastCol = sh.lastCol();
        if (!rows) {
            for (int c = TableLayout::kFirstDataCol; c <= lastCol; ++c)
                if (m_model.isDataColumn(c) && colIsEmpty(s, c, lastRow))
                    sh.setColHidden(c, !on || (hideMarked && m_model.colMarkedHidden(c)));
            continue;
        }
        for (int r = m_model.firstBodyRow(); r <= lastRow; ++r) {
            bool empty = true;
            // A row is empty when no data column holds a nonzero number; the scan stops at the
            // first such cell.
            for (int c = TableLayout::kFirstDataCol; c <= lastCol && empty; ++c) {
                const CellValue v = sh.value(r, c);
                empty = !(m_model.isDataColumn(c) && v.type == CellValue::Number && v.number != 0);
            }
            if (empty)
                sh.setRowHidden(r, !on || (hideMarked && m_model.rowMarkedHidden(r)));
        }
    }
}

// Searches the active sheet down from row to its last row, then up to the first body row. If every
// row is hidden, it returns row itself.
int EditingCommands::shownRowNear(int row) const {
    const Sheet& sh = book().activeSheet();
    for (int r = row; r <= sh.lastRow(); ++r)
        if (!sh.rowHidden(r))
            return r;
    for (int r = row - 1; r >= m_model.firstBodyRow(); --r)
        if (!sh.rowHidden(r))
            return r;
    return row;
}

// Same search as shownRowNear, over columns, going up no further than kFirstDataCol.
int EditingCommands::shownColNear(int col) const {
    const Sheet& sh = book().activeSheet();
    for (int c = col; c <= sh.lastCol(); ++c)
        if (!sh.colHidden(c))
            return c;
    for (int c = col - 1; c >= TableLayout::kFirstDataCol; --c)
        if (!sh.colHidden(c))
            return c;
    return col;
}

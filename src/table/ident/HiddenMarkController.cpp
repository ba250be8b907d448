/*
 * Hide markers and hide settings of the identification sheets. click() writes or clears a marker
 * on the row or column identification sheet while a marking mode is active; the apply methods hide
 * or show the marked or subordinate lines on every instance sheet 1 … instanceCount(), and the
 * toggle methods flip a setting between 0 and 1 and apply the new state. A hiding setting that is
 * on also makes click() hide or show the clicked line at once.
 */
#include "table/ident/HiddenMarkController.h"

#include "table/ident/IdentContext.h"
#include "table/ident/IdentEditorView.h"
#include "table/IdentModel.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

void HiddenMarkController::setRowOnInstances(int row, bool hidden) {
    Workbook& book = m_ctx.model.book();
    for (int i = 1; i <= m_ctx.model.instanceCount(); ++i)
        book.sheet(i).setRowHidden(row, hidden);
}

void HiddenMarkController::setColOnInstances(int col, bool hidden) {
    Workbook& book = m_ctx.model.book();
    for (int i = 1; i <= m_ctx.model.instanceCount(); ++i)
        book.sheet(i).setColHidden(col, hidden);
}

bool HiddenMarkController::click(int row, int col) {
    IdentModel& model = m_ctx.model;
    Workbook& book = model.book();
    const int sheet = book.activeSheetIndex();
    // Outside HiddenRows and HiddenCols the click is left to the caller by returning false.
    const bool rows = m_ctx.state.mode == IdentMode::HiddenRows;
    if (!rows && m_ctx.state.mode != IdentMode::HiddenCols)
        return false;
    // A row's marker stands in the marker column of the row sheet, a column's in the
    // marker row of the column sheet.
    const int line = rows ? row : col;
    const int across = rows ? col : row;
    const int marker = rows ? rowSlotColumn(Slot::HideMarker) : model.colSlotRow(Slot::HideMarker);
    const int markerSheet = rows ? model.rowIdentSheet() : model.colIdentSheet();
    const int firstLine = rows ? model.firstBodyRow() : kFirstDataCol;
    // Only a click on the marker cell of a body line of the marker sheet counts: in row marking a
    // click at row 40 of the marker column marks row 40, while a click in another column, on
    // another sheet or above the body does nothing.
    if (sheet != markerSheet || across != marker || line < firstLine)
        return false;
    // The new state is the opposite of what the model reads for that line now.
    const bool mark = !(rows ? model.rowMarkedHidden(line) : model.colMarkedHidden(line));
    if (mark)
        book.setText(sheet, row, col, IdentModel::hideMarker());
    else
        book.clearCell(sheet, row, col);
    // With hiding off the marker is only written; the line gets hidden when the setting is turned
    // on.
    if (model.setting(rows ? Setting::HideMarkedRows : Setting::HideMarkedCols) != 0) {
        if (rows)
            setRowOnInstances(line, mark);
        else
            setColOnInstances(line, mark);
    }
    return true;
}

void HiddenMarkController::applyMarkedRows(bool hide) {
    IdentModel& model = m_ctx.model;
    const Sheet& rows = model.book().sheet(model.rowIdentSheet());
    const int markerCol = rowSlotColumn(Slot::HideMarker);
    // Only rows that carry a cell in the marker column can be marked.
    const int last = rows.lastRow();
    for (int r = model.firstBodyRow(); r <= last; ++r)
        if (!rows.text(r, markerCol).isEmpty() && model.rowMarkedHidden(r))
            setRowOnInstances(r, hide);
}

void HiddenMarkController::applyMarkedCols(bool hide) {
    IdentModel& model = m_ctx.model;
    const Sheet& cols = model.book().sheet(model.colIdentSheet());
    const int markerRow = model.colSlotRow(Slot::HideMarker);
    // Columns past the last cell of the marker row carry no marker and are not looked at.
    const int last = cols.lastColInRow(markerRow);
    for (int c = kFirstDataCol; c <= last; ++c)
        if (model.colMarkedHidden(c))
            setColOnInstances(c, hide);
}

void HiddenMarkController::moveCursorOffHiddenRow() {
    const Sheet& s = m_ctx.model.book().activeSheet();
    if (!m_ctx.model.isInstanceSheet(s.index()))
        return;
    const int row = m_ctx.view.cursorRow();
    if (!s.rowHidden(row))
        return;
    const int col = m_ctx.view.cursorCol();
    // Looks below first, then above; when every other row is hidden too the cursor stays where it
    // is.
    for (int r = row + 1; r <= s.maxRow(); ++r) {
        if (!s.rowHidden(r)) {
            m_ctx.view.setCursor(r, col);
            return;
        }
    }
    for (int r = row - 1; r >= 1; --r) {
        if (!s.rowHidden(r)) {
            m_ctx.view.setCursor(r, col);
            return;
        }
    }
}

bool HiddenMarkController::toggleRows(Setting setting, void (HiddenMarkController::*apply)(bool)) {
    // 0 means off: a 0 setting becomes 1 and the lines are hidden, any other value becomes 0 and
    // they are shown; only when hiding does the cursor leave a hidden row.
    const bool on = m_ctx.model.setting(setting) == 0;
    m_ctx.model.setSetting(setting, on ? 1 : 0);
    (this->*apply)(on);
    if (on)
        moveCursorOffHiddenRow();
    return on;
}

bool HiddenMarkController::toggleHideRows() {
    return toggleRows(Setting::HideMarkedRows, &HiddenMarkController::applyMarkedRows);
}

bool HiddenMarkController::toggleHideCols() {
    // The same flip as toggleRows(), without the cursor move, which looks at rows only.
    const bool on = m_ctx.model.setting(Setting::HideMarkedCols) == 0;
    m_ctx.model.setSetting(Setting::HideMarkedCols, on ? 1 : 0);
    applyMarkedCols(on);
    return on;
}

void HiddenMarkController::applySubordinateRows(bool hide) {
    IdentModel& model = m_ctx.model;
    const Sheet& rows = model.book().sheet(model.rowIdentSheet());
    const int typeCol = rowSlotColumn(Slot::ObjectType);
    // The object type slot is read as a number and truncated to int before it is compared.
    for (int r = model.firstBodyRow(); r <= rows.lastRow(); ++r)
        if (int(rows.number(r, typeCol)) == kObjectsDirectoryType) {
            // A row also marked hidden stays hidden while marked rows are hidden.
            if (!hide && model.setting(Setting::HideMarkedRows) != 0 && model.rowMarkedHidden(r))
                continue;
            setRowOnInstances(r, hide);
        }
}

bool HiddenMarkController::toggleHideSubordinate() {
    return toggleRows(Setting::HideSubordinate, &HiddenMarkController::applySubordinateRows);
}

/*
 * Enters and leaves the identification modes of an open table, keeping the mode and the remembered
 * instance sheet in the shared IdentEditState. enter() leaves any other mode first, prepares the
 * sheet for the new one, directly or through the title and formula helpers, and switches the
 * view's tabs, status and commands; leave() undoes the mode's own changes and goes back to the
 * remembered instance sheet. Both work with selection events off and under UndoSuspend and
 * ModifiedKept. jumpToSheet() and followActiveSheet() move the title mode's prepared sheet along
 * when another instance sheet becomes active.
 */
#include "table/ident/IdentModeController.h"

#include "table/ident/IdentCommands.h"
#include "table/ident/IdentContext.h"
#include "table/ident/IdentEditorView.h"
#include "table/IdentModel.h"
#include "table/ident/IdentSheetTools.h"
#include "book/model/Workbook.h"

using namespace TableLayout;
using namespace IdentSheetTools;

namespace {

// The row count put back after column marking, which limits the rows to the marker row.
constexpr int kNormalRowLimit = 16384;

int slotCol(int slot) {
    return rowSlotColumn(Slot(slot));
}

} // namespace

IdentModeController::IdentModeController(IdentContext& ctx)
    : m_ctx(ctx), m_title(ctx), m_formulas(ctx) {}

IdentMode IdentModeController::mode() const {
    return m_ctx.state.mode;
}

// Columns of the row identification sheet hidden on entering side identification, over the
// remembered slot states; each is two more than the matching entry of headerHiddenSlots().
QList<int> IdentModeController::sideHiddenColumns() {
    return {3, 4, 6, 8, 18, 19, 20, 21, 22};
}

// Slot numbers, not rows, whose rows are hidden on entering header identification.
QList<int> IdentModeController::headerHiddenSlots() {
    return {1, 2, 4, 6, 16, 17, 18, 19, 20};
}

// Normal cannot be toggled; the active mode toggles off, and any other is entered, which leaves
// the current one.
void IdentModeController::toggle(IdentMode mode) {
    if (mode == IdentMode::Normal)
        return;
    if (m_ctx.state.mode == mode)
        leave();
    else
        enter(mode);
}

void IdentModeController::onlyInGroup(int sheet) {
    keepOnlyInGroup(m_ctx.model.book(), sheet);
}

bool IdentModeController::enter(IdentMode mode) {
    if (mode == IdentMode::Normal)
        return false;
    // Entering the active mode again changes nothing and counts as success.
    if (m_ctx.state.mode == mode)
        return true;
    // From another mode, leave() finishes an open edit itself; from Normal it is finished here,
    // before the guards below are set up.
    if (m_ctx.state.mode != IdentMode::Normal)
        leave();
    else
        m_ctx.view.finishEdit(); // what was typed before belongs to normal work
    const int active = m_ctx.model.book().activeSheetIndex();
    // Active is read after any leave(), which shows an instance sheet; Title entered while an
    // identification sheet is in front keeps the mode Normal and returns false.
    if (mode == IdentMode::Title && !m_ctx.model.isInstanceSheet(active)) {
        m_ctx.view.modeChanged(IdentMode::Normal); // the command unticks itself
        return false;
    }
    // The sheet to come back to: the active one when it is an instance sheet, else the one
    // remembered before, or 1 when that is no instance sheet.
    if (m_ctx.model.isInstanceSheet(active))
        m_ctx.state.rememberedSheet = active;
    else if (!m_ctx.model.isInstanceSheet(m_ctx.state.rememberedSheet))
        m_ctx.state.rememberedSheet = 1;

    // What the mode shows (hints, hidden lines, the title block) is no edit: an "Отменить"
    // after it would seem to do nothing, and closing would ask to save what no one changed.
    UndoSuspend suspend(m_ctx.model.book().undoStack());
    ModifiedKept unchanged(m_ctx.model.book());
    m_ctx.view.setSelectionEvents(false);
    m_ctx.state.mode = mode;
    m_ctx.view.modeChanged(mode);
    m_ctx.view.setSheetTabsShown(false);
    m_ctx.view.setStatusText(1, IdentCommands::hintOf(mode));
    switch (mode) {
    case IdentMode::Side:
        enterSide();
        break;
    case IdentMode::Header:
        enterHeader();
        break;
    case IdentMode::Title:
        onlyInGroup(active);
        m_title.prepareSheet(active);
        break;
    case IdentMode::HiddenRows:
        enterHiddenRows();
        break;
    case IdentMode::HiddenCols:
        enterHiddenCols();
        break;
    case IdentMode::RowFormulas:
        m_formulas.enterRows();
        break;
    case IdentMode::ColFormulas:
        m_formulas.enterCols();
        break;
    case IdentMode::Normal:
        break;
    }
    m_ctx.view.setSelectionEvents(true);
    return true;
}

void IdentModeController::enterSide() {
    IdentModel& model = m_ctx.model;
    Workbook& book = model.book();
    const int sheet = model.rowIdentSheet();
    m_ctx.view.showSheet(sheet);
    onlyInGroup(sheet);
    book.setText(sheet, kFirstTitleRow, kSideCol, IdentCommands::hintOf(IdentMode::Side));
    Sheet& s = book.sheet(sheet);
    for (int r = kFirstHeaderRow; r <= model.lastHeaderRow(); ++r)
        s.setRowHidden(r, true);
    // Freezes rows 1 … lastHeaderRow() while those header rows are hidden.
    m_ctx.view.setFrozen(model.lastHeaderRow(), 0);
    // The remembered slot states come first and the fixed side columns are hidden after them, so
    // those nine columns are hidden on every entry.
    putBackRowSlots();
    for (int col : sideHiddenColumns())
        s.setColHidden(col, true);
    m_ctx.view.scrollTo(kFirstTitleRow, kSideCol);
    const int body = model.firstBodyRow();
    // lastRow is at least the first body row, so an empty body still gives a one-row range.
    const int lastRow = std::max(s.lastRow(), body);
    m_ctx.view.setCursor(firstShownRow(s, body, lastRow, body),
                         firstShownCol(s, kFirstDataCol, kColumnCount, slotCol(8)));
}

void IdentModeController::enterHeader() {
    IdentModel& model = m_ctx.model;
    Workbook& book = model.book();
    const int sheet = model.colIdentSheet();
    m_ctx.view.showSheet(sheet);
    onlyInGroup(sheet);
    book.setText(sheet, kFirstTitleRow, kSideCol, IdentCommands::hintOf(IdentMode::Header));
    // Freezes the columns up to kSideCol.
    m_ctx.view.setFrozen(0, kSideCol);
    putBackColSlots();
    Sheet& s = book.sheet(sheet);
    // A new table keeps row 91 of this sheet hidden; the hint has to be seen.
    s.setRowHidden(kFirstTitleRow, false);
    for (int slot : headerHiddenSlots())
        s.setRowHidden(model.colSlotRow(Slot(slot)), true);
    m_ctx.view.scrollTo(kFirstTitleRow, kSideCol);
    const int first = model.colSlotRow(Slot(1));
    // The cursor is sought among the slot rows 1 … kSlotCount and the data columns.
    m_ctx.view.setCursor(firstShownRow(s, first, model.colSlotRow(Slot(kSlotCount)),
                                       model.colSlotRow(Slot::IndicatorShown)),
                         firstShownCol(s, kFirstDataCol, kColumnCount, kFirstDataCol));
}

void IdentModeController::enterHiddenRows() {
    IdentModel& model = m_ctx.model;
    const int sheet = model.rowIdentSheet();
    m_ctx.view.showSheet(sheet);
    onlyInGroup(sheet);
    model.book().sheet(sheet).setColHidden(rowSlotColumn(Slot::HideMarker), false);
    m_ctx.view.setCursor(model.firstBodyRow(), rowSlotColumn(Slot::HideMarker));
}

void IdentModeController::enterHiddenCols() {
    IdentModel& model = m_ctx.model;
    const int sheet = model.colIdentSheet();
    m_ctx.view.showSheet(sheet);
    onlyInGroup(sheet);
    const int markerRow = model.colSlotRow(Slot::HideMarker);
    // The control offers no rows below the marker row; leaveHiddenCols() puts back
    // kNormalRowLimit.
    m_ctx.view.setRowLimit(markerRow);
    model.book().sheet(sheet).setRowHidden(markerRow, false);
    m_ctx.view.setCursor(markerRow, kFirstDataCol);
}

void IdentModeController::putBackRowSlots() {
    if (m_ctx.state.rowSlotsShown)
        setRowSlotStates(m_ctx.model, *m_ctx.state.rowSlotsShown);
}

void IdentModeController::putBackColSlots() {
    if (m_ctx.state.colSlotsShown)
        setColSlotStates(m_ctx.model, *m_ctx.state.colSlotsShown);
}

void IdentModeController::leaveSide() {
    // Remembered here, so the next entry and the formula views put the slot lines back as they
    // were left.
    m_ctx.state.rowSlotsShown = rowSlotStates(m_ctx.model);
    m_ctx.view.setFrozen(0, 0);
}

void IdentModeController::leaveHeader() {
    m_ctx.state.colSlotsShown = colSlotStates(m_ctx.model);
    m_ctx.view.setFrozen(0, 0);
}

void IdentModeController::leaveHiddenRows() {
    m_ctx.model.book()
        .sheet(m_ctx.model.rowIdentSheet())
        .setColHidden(rowSlotColumn(Slot::HideMarker), true);
    // The marker column is hidden first and the remembered states are laid over it.
    putBackRowSlots();
}

void IdentModeController::leaveHiddenCols() {
    m_ctx.model.book()
        .sheet(m_ctx.model.colIdentSheet())
        .setRowHidden(m_ctx.model.colSlotRow(Slot::HideMarker), true);
    putBackColSlots();
    m_ctx.view.setRowLimit(kNormalRowLimit);
}

void IdentModeController::leave() {
    const IdentMode mode = m_ctx.state.mode;
    if (mode == IdentMode::Normal)
        return;
    // An entry still being typed belongs to the mode: it is resolved before the mode ends.
    m_ctx.view.finishEdit();
    IdentModel& model = m_ctx.model;
    UndoSuspend suspend(model.book().undoStack());
    ModifiedKept unchanged(model.book());
    m_ctx.view.setSelectionEvents(false);
    switch (mode) {
    case IdentMode::Side:
        leaveSide();
        break;
    case IdentMode::Header:
        leaveHeader();
        break;
    case IdentMode::Title: {
        const int sheet = model.book().activeSheetIndex();
        m_title.unprepareSheet(sheet);
        // The title block is hidden again: a cursor left there would sit on a row no one
        // sees, and the status would still speak of the title.
        if (model.book().sheet(sheet).rowHidden(m_ctx.view.cursorRow()))
            m_ctx.view.setCursor(model.firstBodyRow(), kSideCol);
        break;
    }
    case IdentMode::HiddenRows:
        leaveHiddenRows();
        break;
    case IdentMode::HiddenCols:
        leaveHiddenCols();
        break;
    case IdentMode::RowFormulas:
        m_formulas.leaveRows();
        break;
    case IdentMode::ColFormulas:
        m_formulas.leaveCols();
        break;
    case IdentMode::Normal:
        break;
    }
    m_ctx.state.mode = IdentMode::Normal;
    // Back to the remembered sheet, or sheet 1 when the remembered index is no instance sheet.
    int sheet = m_ctx.state.rememberedSheet;
    if (!model.isInstanceSheet(sheet))
        sheet = 1;
    m_ctx.view.showSheet(sheet);
    onlyInGroup(sheet);
    m_ctx.view.setSheetTabsShown(true);
    m_ctx.view.setStatusText(1, QString());
    m_ctx.view.modeChanged(IdentMode::Normal);
    m_ctx.view.setSelectionEvents(true);
}

// Sets every field of the state back to its default, the remembered slot states included, and
// shows tabs and Normal commands; it touches no sheet.
void IdentModeController::reset() {
    m_ctx.state.mode = IdentMode::Normal;
    m_ctx.state.rememberedSheet = 1;
    m_ctx.state.titleKind = -1;
    m_ctx.state.row = m_ctx.state.col = m_ctx.state.prevRow = m_ctx.state.prevCol = 0;
    m_ctx.state.rowSlotsShown.reset();
    m_ctx.state.colSlotsShown.reset();
    m_ctx.state.editedPeriodBound.reset();
    m_ctx.view.setSheetTabsShown(true);
    m_ctx.view.modeChanged(IdentMode::Normal);
}

// Escape leaves a mode; in Normal it asks to close the window on an instance sheet and is ignored
// on any other sheet.
IdentModeController::EscapeResult IdentModeController::escape() {
    if (m_ctx.state.mode != IdentMode::Normal) {
        leave();
        return EscapeResult::Left;
    }
    if (m_ctx.model.isInstanceSheet(m_ctx.model.book().activeSheetIndex()))
        return EscapeResult::CloseWindow;
    return EscapeResult::Ignored;
}

bool IdentModeController::jumpToSheet(bool last) {
    IdentModel& model = m_ctx.model;
    const int active = model.book().activeSheetIndex();
    const IdentMode mode = m_ctx.state.mode;
    // Only with two or more instance sheets, from an instance sheet, and in Normal or Title.
    if (model.instanceCount() < 2 || !model.isInstanceSheet(active) ||
        (mode != IdentMode::Normal && mode != IdentMode::Title))
        return false;
    const int target = last ? model.instanceCount() : 1;
    // Already on the target: only the group is set, and that counts as a jump.
    if (target == active) {
        onlyInGroup(active);
        return true;
    }
    m_ctx.view.setSelectionEvents(false);
    // In Title the block moves with the sheet: it is taken off the old one and laid on the new
    // one, which becomes the remembered sheet.
    if (mode == IdentMode::Title)
        m_title.unprepareSheet(active);
    m_ctx.view.showSheet(target);
    onlyInGroup(target);
    if (mode == IdentMode::Title) {
        m_ctx.state.rememberedSheet = target;
        m_title.prepareSheet(target);
    }
    m_ctx.view.setSelectionEvents(true);
    return true;
}

void IdentModeController::followActiveSheet(uint32_t preparedSheetId) {
    if (m_ctx.state.mode != IdentMode::Title)
        return;
    Workbook& book = m_ctx.model.book();
    const int active = book.activeSheetIndex();
    if (!m_ctx.model.isInstanceSheet(active))
        return;
    // The prepared sheet is found by id, so its index may have changed or the sheet be gone
    // (null).
    const Sheet* prepared = book.sheetById(preparedSheetId);
    // Nothing to do when the prepared sheet is still the active one; otherwise the old one, when
    // it still exists, is unprepared and the active one prepared.
    if (!prepared || prepared->index() != active) {
        // Showing the title block is the mode's, not an edit the user takes back.
        UndoSuspend suspend(book.undoStack());
        m_ctx.view.setSelectionEvents(false);
        if (prepared)
            m_title.unprepareSheet(prepared->index());
        onlyInGroup(active);
        m_title.prepareSheet(active);
        m_ctx.view.setSelectionEvents(true);
    }
    // Remembered in either case, so leave() comes back to it.
    m_ctx.state.rememberedSheet = active;
}

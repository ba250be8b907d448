/*
 * Switches the row or the column identification sheet into a formula view and back. Each enter
 * method records what it is about to hide in m_hiddenBefore (and, for columns, the edit bar and
 * the caption row), and the matching leave method puts those back. Both kinds clear and refill the
 * one list, so an enter has to be followed by the leave of the same kind before another enter.
 */
#include "table/ident/FormulaViewMode.h"

#include "table/ident/IdentCommands.h"
#include "table/ident/IdentContext.h"
#include "table/ident/IdentEditorView.h"
#include "table/IdentModel.h"
#include "table/ident/IdentSheetTools.h"
#include "book/model/Workbook.h"

using namespace TableLayout;
using namespace IdentSheetTools;

namespace {

// The row count the control offers outside the column view; leaveCols() goes back to it.
constexpr int kNormalRowLimit = 16384;
constexpr int kViewSideWidthChars = 14;
constexpr int kViewFormulaWidthChars = 30;

} // namespace

void FormulaViewMode::showFormulas(int sheet, bool on) {
    Sheet& s = m_ctx.model.book().sheet(sheet);
    SheetOptions o = s.options();
    o.showFormulas = on;
    o.showRowHeadings = on;
    o.showColHeadings = on;
    s.setOptions(o);
}

Sheet& FormulaViewMode::enter(int sheet, IdentMode mode) {
    Workbook& book = m_ctx.model.book();
    m_ctx.view.showSheet(sheet);
    keepOnlyInGroup(book, sheet);
    book.setText(sheet, kFirstTitleRow, kSideCol, IdentCommands::hintOf(mode));
    showFormulas(sheet, true);
    return book.sheet(sheet);
}

void FormulaViewMode::enterRows() {
    IdentModel& model = m_ctx.model;
    Sheet& s = enter(model.rowIdentSheet(), IdentMode::RowFormulas);
    // Widths are passed times 256: 14 characters gives 3584.
    s.setColWidth(kSideCol, kViewSideWidthChars * 256);
    const int formulaCol = rowSlotColumn(Slot::Formula);
    s.setColWidth(formulaCol, kViewFormulaWidthChars * 256);
    m_hiddenBefore.clear();
    for (int c = kFirstDataCol; c <= kColumnCount; ++c) {
        // Stored at index c - kFirstDataCol, which leaveRows() reads back as column kFirstDataCol
        // + i.
        m_hiddenBefore << s.colHidden(c);
        s.setColHidden(c, c != formulaCol);
    }
    m_ctx.view.setCursor(model.firstBodyRow(), formulaCol);
}

void FormulaViewMode::leaveRows() {
    IdentModel& model = m_ctx.model;
    const int sheet = model.rowIdentSheet();
    Sheet& s = model.book().sheet(sheet);
    showFormulas(sheet, false);
    s.setMaxCol(kColumnCount);
    for (int i = 0; i < m_hiddenBefore.size(); ++i)
        s.setColHidden(kFirstDataCol + i, m_hiddenBefore[i]);
    // The remembered slot states are laid over the raw restore, so they win for the slot columns.
    if (m_ctx.state.rowSlotsShown)
        setRowSlotStates(model, *m_ctx.state.rowSlotsShown);
    s.setColWidth(kSideCol, kSideWidthChars * 256);
    m_hiddenBefore.clear();
}

void FormulaViewMode::enterCols() {
    IdentModel& model = m_ctx.model;
    m_editBarBefore = m_ctx.view.editBarShown();
    m_ctx.view.setEditBarShown(true);
    Sheet& s = enter(model.colIdentSheet(), IdentMode::ColFormulas);
    m_captionHiddenBefore = s.rowHidden(kFirstTitleRow);
    s.setRowHidden(kFirstTitleRow, false); // the caption has to be seen
    m_hiddenBefore.clear();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const int row = model.colSlotRow(Slot(slot));
        m_hiddenBefore << s.rowHidden(row);
        s.setRowHidden(row, slot != int(Slot::Formula));
    }
    const int formulaRow = model.colSlotRow(Slot::Formula);
    // The control offers no rows below the formula row while the view is on.
    m_ctx.view.setRowLimit(formulaRow);
    m_ctx.view.setCursor(formulaRow, kFirstDataCol);
}

void FormulaViewMode::leaveCols() {
    IdentModel& model = m_ctx.model;
    const int sheet = model.colIdentSheet();
    Sheet& s = model.book().sheet(sheet);
    showFormulas(sheet, false);
    for (int i = 0; i < m_hiddenBefore.size(); ++i)
        s.setRowHidden(model.colSlotRow(Slot(i + 1)), m_hiddenBefore[i]);
    if (m_ctx.state.colSlotsShown)
        setColSlotStates(model, *m_ctx.state.colSlotsShown);
    s.setRowHidden(kFirstTitleRow, m_captionHiddenBefore);
    m_ctx.view.setRowLimit(kNormalRowLimit);
    m_ctx.view.setEditBarShown(m_editBarBefore);
    m_hiddenBefore.clear();
}

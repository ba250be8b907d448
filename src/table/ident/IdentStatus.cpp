/*
 * Fills the three status-bar fields after each cursor move: the cursor position, the mode's hint
 * or the region of the instance sheet, and a control mark. The cursor's last position is kept in
 * the shared edit state as the previous one before the new one is stored.
 */
#include "table/ident/IdentStatus.h"

#include "table/ident/IdentCommands.h"
#include "table/ident/IdentContext.h"
#include "table/ident/IdentEditorView.h"
#include "table/IdentModel.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

QString IdentStatus::regionText(int row, int col) const {
    // Checked from top to bottom: rows above the header are the title, header rows come next, then
    // the side columns, and the rest is data.
    if (row < kFirstHeaderRow)
        return QStringLiteral("Редактирование заголовка");
    if (row <= m_ctx.model.lastHeaderRow())
        return QStringLiteral("Редактирование шапки");
    if (col <= kSideCol)
        return QStringLiteral("Редактирование боковика");
    return QStringLiteral("Работа с данными");
}

bool IdentStatus::carriesControl(int row, int col) const {
    const IdentModel& model = m_ctx.model;
    if (row < model.firstBodyRow() || col < kFirstDataCol)
        return false;
    const Workbook& book = model.book();
    // A cell carries control when the control slot of its row on the row sheet, or of its column
    // on the column sheet, holds text other than blanks.
    return !book.sheet(model.rowIdentSheet())
                .text(row, rowSlotColumn(Slot::Control))
                .trimmed()
                .isEmpty() ||
           !book.sheet(model.colIdentSheet())
                .text(model.colSlotRow(Slot::Control), col)
                .trimmed()
                .isEmpty();
}

void IdentStatus::selectionChanged() {
    IdentEditState& state = m_ctx.state;
    const int row = m_ctx.view.cursorRow();
    const int col = m_ctx.view.cursorCol();
    state.prevRow = state.row;
    state.prevCol = state.col;
    state.row = row;
    state.col = col;

    m_ctx.view.setStatusText(0, QStringLiteral("%1:%2").arg(row).arg(col));
    const int sheet = m_ctx.model.book().activeSheetIndex();
    const bool instance = m_ctx.model.isInstanceSheet(sheet);
    // A mode keeps its hint; normal work on an instance sheet tells the region.
    if (state.mode != IdentMode::Normal)
        m_ctx.view.setStatusText(1, IdentCommands::hintOf(state.mode));
    else
        m_ctx.view.setStatusText(1, instance ? regionText(row, col) : QString());
    m_ctx.view.setStatusText(2, instance && carriesControl(row, col) ? QStringLiteral("Контроль")
                                                                     : QString());
}

/*
 * Turns key presses on the control into cursor moves, sheet changes, clipboard actions and the
 * start of an edit, acting on the control's cursor fields directly. press runs the steps in a
 * fixed order: chart keys, the OnKeyDown listeners, clipboard shortcuts, navigate, the editing
 * keys and finally printable text. A false return leaves the key to the widget.
 */
#include "book/view/KeyboardInput.h"

#include "book/view/TBook.h"

#include <QKeyEvent>

bool KeyboardInput::navigate(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // A page is the number of fully visible rows below the top row, and never less than 1. Top row
    // 10 and last full row 40 give 30.
    const int page = std::max(1, m_view.layout().lastFullRow() - m_view.layout().topRow());
    if (ctrl) {
        // Ctrl with an arrow jumps to the edge of the data. It starts from the selection's far
        // corner when Shift extends the selection, and from the active cell otherwise.
        const int dRow = e->key() == Qt::Key_Up ? -1 : e->key() == Qt::Key_Down ? 1 : 0;
        const int dCol = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
        if (dRow || dCol) {
            const QPoint to = SheetNavigator(m_view.activeSheet())
                                  .dataEdge(shift ? m_view.m_extRow : m_view.m_curRow,
                                            shift ? m_view.m_extCol : m_view.m_curCol, dRow, dCol);
            m_view.moveCursor(to.y(), to.x(), shift);
            return true;
        }
        if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
            // Ctrl+Page Up or Down changes sheets and stays between 1 and the sheet count.
            m_view.setSheet(std::clamp(m_view.sheet() + (e->key() == Qt::Key_PageDown ? 1 : -1), 1,
                                       m_view.numSheets()));
            return true;
        }
    }
    switch (e->key()) {
    case Qt::Key_Up:
        m_view.moveBy(-1, 0, shift);
        return true;
    case Qt::Key_Down:
        m_view.moveBy(1, 0, shift);
        return true;
    case Qt::Key_Left:
        m_view.moveBy(0, -1, shift);
        return true;
    case Qt::Key_Right:
        m_view.moveBy(0, 1, shift);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The view scrolls by the page as the cursor moves; the frozen lines stay.
        const int step = e->key() == Qt::Key_PageUp ? -page : page;
        // The top row never goes above the first row after the frozen rows. The layout is marked
        // stale before the cursor moves by the same step.
        m_view.m_topRow = std::max(m_view.fixedRows() + 1, m_view.stepRow(m_view.m_topRow, step));
        m_view.m_layoutDirty = true;
        m_view.moveBy(step, 0, shift);
        m_view.updateScrollBars();
        return true;
    }
    case Qt::Key_Home:
        // Ctrl+Home goes to the first row and column. Plain Home keeps the row and goes to the
        // first column, using the far corner's row when Shift extends.
        if (ctrl)
            m_view.moveCursor(m_view.stepRow(0, 1), m_view.stepCol(0, 1), shift);
        else
            m_view.moveCursor(shift ? m_view.m_extRow : m_view.m_curRow, m_view.stepCol(0, 1),
                              shift);
        return true;
    case Qt::Key_End:
        // End acts only with Ctrl and goes to the last used row and column, or to 1 on an empty
        // sheet. Plain End returns false.
        if (ctrl)
            m_view.moveCursor(std::max(1, m_view.lastRow()), std::max(1, m_view.lastCol()), shift);
        return ctrl;
    case Qt::Key_Tab:
        // Tab and Backtab move one column and never extend the selection, even with Shift.
        m_view.moveBy(0, 1, false);
        return true;
    case Qt::Key_Backtab:
        m_view.moveBy(0, -1, false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves down and Shift+Enter moves up, neither extending the selection.
        m_view.moveBy(shift ? -1 : 1, 0, false);
        return true;
    default:
        return false;
    }
}

bool KeyboardInput::press(QKeyEvent* e) {
    // Chart keys are handled before anything else.
    if (m_view.chartKey(e))
        return true;
    int key = e->key();
    // OnKeyDown listeners get the key by address, and setting it to 0 swallows the press.
    emit m_view.OnKeyDown(&key, e->modifiers());
    if (key == 0)
        return true;
    if (e->matches(QKeySequence::Copy)) {
        m_view.editCopy();
        return true;
    }
    if (e->matches(QKeySequence::Cut)) {
        m_view.editCut();
        return true;
    }
    if (e->matches(QKeySequence::Paste)) {
        m_view.editPaste();
        return true;
    }
    if (navigate(e))
        return true;
    switch (e->key()) {
    case Qt::Key_F2:
        // F2 edits the active cell's current entry, while Backspace starts from an empty one.
        m_view.startEdit(m_view.m_book->entry(m_view.m_curRow, m_view.m_curCol), true);
        return true;
    case Qt::Key_Delete:
        m_view.editClear(ClearWhat::Values);
        return true;
    case Qt::Key_Backspace:
        m_view.startEdit(QString(), false);
        return true;
    case Qt::Key_A:
        if (e->modifiers() & Qt::ControlModifier) {
            // Ctrl+A selects from the first row and column to the sheet's maximum.
            m_view.setSelection(m_view.stepRow(0, 1), m_view.stepCol(0, 1), m_view.maxRow(),
                                m_view.maxCol());
            return true;
        }
        break;
    default:
        break;
    }
    const QString text = e->text();
    // Printable text typed without Ctrl or Alt starts a new entry with that text. Control
    // characters and shortcuts fall through as unhandled.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_view.startEdit(text, false);
        return true;
    }
    return false;
}

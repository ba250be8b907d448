/*
 * Keeps the cursor and the selection. The active cell (m_curRow, m_curCol) anchors the selection,
 * and (m_extRow, m_extCol) is its other corner. Every change is clamped to the sheet's size,
 * scrolled into view by ensureVisible and then announced by selectionChanged. ensureVisible works
 * out the new top row and left column with firstToShow and marks the layout dirty when they move.
 * Keys go first to KeyboardInput, and only the keys it leaves pass on to the scroll area.
 */
#include "book/view/TBook.h"

#include "book/view/CellEditor.h"
#include "book/view/DropDownLayer.h"
#include "book/view/KeyboardInput.h"

#include <QKeyEvent>
#include <QScrollBar>

CellRange TBook::selection() const {
    // The corners may lie in any order, so normalized puts row1 and col1 at the top left. Dragging
    // up from row 5 to row 2 gives rows 2–5.
    return CellRange(m_curRow, m_curCol, m_extRow, m_extCol).normalized();
}

QString TBook::selectionText() const {
    return rangeName(selection());
}

void TBook::setSelectionText(const QString& text) {
    CellRange r;
    // Text that does not parse as a range leaves the selection unchanged.
    if (parseRangeName(text, r))
        setSelection(r.row1, r.col1, r.row2, r.col2);
}

void TBook::setActiveCell(int row, int col) {
    setSelection(row, col, row, col);
}

void TBook::setSelection(int row1, int col1, int row2, int col2) {
    // An open editor is closed without writing its text before the cursor moves.
    if (m_cellEditor->isOpen())
        m_cellEditor->close();
    m_curRow = std::clamp(row1, 1, maxRow());
    m_curCol = std::clamp(col1, 1, maxCol());
    m_extRow = std::clamp(row2, 1, maxRow());
    m_extCol = std::clamp(col2, 1, maxCol());
    ensureVisible(m_curRow, m_curCol);
    selectionChanged();
}

void TBook::selectionChanged() {
    // Any selection change drops the chart selection and stores the view state for the sheet. It
    // then emits OnSelChange unless DoSelChange is off.
    m_selectedChart = 0;
    storeViewState();
    updateEditBar();
    refresh();
    if (m_doSelChange)
        emit OnSelChange();
}

void TBook::moveCursor(int row, int col, bool extend) {
    row = std::clamp(row, 1, maxRow());
    col = std::clamp(col, 1, maxCol());
    if (extend) {
        m_extRow = row;
        m_extCol = col;
    } else {
        // Without extend both corners move, so the selection collapses to one cell.
        m_curRow = m_extRow = row;
        m_curCol = m_extCol = col;
    }
    ensureVisible(row, col);
    selectionChanged();
}

void TBook::moveBy(int dRow, int dCol, bool extend) {
    // Extending steps from the far corner, so the selection grows or shrinks while the active cell
    // stays put.
    const int fromRow = extend ? m_extRow : m_curRow;
    const int fromCol = extend ? m_extCol : m_curCol;
    // A zero delta keeps its coordinate, so stepRow and stepCol are called only for the axes that
    // move.
    moveCursor(dRow ? stepRow(fromRow, dRow) : fromRow, dCol ? stepCol(fromCol, dCol) : fromCol,
               extend);
}

// The first row (column) to show for `line` to be seen in full: `first` as it is when the
// line shows already, the line itself above it, else just far enough for the line to show
// at the bottom (right) edge; lines frozen show always.
static int firstToShow(const SheetLayout& l, bool rows, int line, int first, int frozen, int room) {
    const int lastFull = rows ? l.lastFullRow() : l.lastFullCol();
    if (line <= frozen)
        return first;
    if (line < first)
        return line;
    // When lastFull < first, not even the first scrolled line fits in full, and the scrolling is
    // left as it is.
    if (line <= lastFull || lastFull < first)
        return first;
    int top = first;
    int used = 0;
    // Walks up from the line, adding line sizes until the room is used up. With room 100 and rows
    // 30 high, the line and the two rows above it fit (90) and the next one passes 100, so top is
    // line-2.
    for (int at = line; at > frozen; --at) {
        used += rows ? l.rowSize(at) : l.colSize(at);
        if (used > room)
            break;
        top = at;
    }
    // The line lay below the last full one, so the view moves by at least one line.
    return std::max(top, first + 1);
}

void TBook::ensureVisible(int row, int col) {
    const SheetLayout& l = layout();
    const int top =
        firstToShow(l, true, row, m_topRow, fixedRows(), viewport()->height() - l.scrollTop());
    const int left =
        firstToShow(l, false, col, m_leftCol, fixedCols(), viewport()->width() - l.scrollLeft());
    const bool moved = top != m_topRow || left != m_leftCol;
    m_topRow = top;
    m_leftCol = left;
    // Only a real move invalidates the layout, updates the scroll bars and re-places the drop-down
    // buttons.
    if (moved) {
        m_layoutDirty = true;
        updateScrollBars();
        m_dropDowns->place();
    }
}

void TBook::keyPressEvent(QKeyEvent* event) {
    if (!m_keys->press(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void TBook::keyReleaseEvent(QKeyEvent* e) {
    emit OnKeyUp(e->key(), e->modifiers());
    QAbstractScrollArea::keyReleaseEvent(e);
}

// Tab and Shift+Tab move the active cell instead of the focus.
bool TBook::focusNextPrevChild(bool) {
    return false;
}

#include "TBook.h"

#include "CellEditor.h"
#include "DropDownLayer.h"
#include "KeyboardInput.h"

#include <QKeyEvent>
#include <QScrollBar>

CellRange TBook::selection() const {
    return CellRange(m_curRow, m_curCol, m_extRow, m_extCol).normalized();
}

QString TBook::selectionText() const {
    return rangeName(selection());
}

void TBook::setSelectionText(const QString& text) {
    CellRange r;
    if (parseRangeName(text, r))
        setSelection(r.row1, r.col1, r.row2, r.col2);
}

void TBook::setActiveCell(int row, int col) {
    setSelection(row, col, row, col);
}

void TBook::setSelection(int row1, int col1, int row2, int col2) {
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
        m_curRow = m_extRow = row;
        m_curCol = m_extCol = col;
    }
    ensureVisible(row, col);
    selectionChanged();
}

void TBook::moveBy(int dRow, int dCol, bool extend) {
    const int fromRow = extend ? m_extRow : m_curRow;
    const int fromCol = extend ? m_extCol : m_curCol;
    moveCursor(dRow ? stepRow(fromRow, dRow) : fromRow, dCol ? stepCol(fromCol, dCol) : fromCol,
               extend);
}

void TBook::ensureVisible(int row, int col) {
    const SheetLayout& l = layout();
    bool moved = false;
    if (row > fixedRows()) {
        if (row < m_topRow) {
            m_topRow = row;
            moved = true;
        } else if (row > l.lastFullRow() && l.lastFullRow() >= m_topRow) {
            // Scroll just far enough for the row to show in full at the bottom.
            int top = m_topRow;
            const int room = viewport()->height() - l.scrollTop();
            int used = 0;
            for (int r = row; r > fixedRows(); --r) {
                used += l.rowSize(r);
                if (used > room)
                    break;
                top = r;
            }
            m_topRow = std::max(top, m_topRow + 1);
            moved = true;
        }
    }
    if (col > fixedCols()) {
        if (col < m_leftCol) {
            m_leftCol = col;
            moved = true;
        } else if (col > l.lastFullCol() && l.lastFullCol() >= m_leftCol) {
            int left = m_leftCol;
            const int room = viewport()->width() - l.scrollLeft();
            int used = 0;
            for (int c = col; c > fixedCols(); --c) {
                used += l.colSize(c);
                if (used > room)
                    break;
                left = c;
            }
            m_leftCol = std::max(left, m_leftCol + 1);
            moved = true;
        }
    }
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

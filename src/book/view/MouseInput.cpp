/*
 * Turns Qt mouse events into actions on the owning TBook. hitTest and resizeHandle classify a
 * point against the view's SheetLayout. press picks one of the Drag modes and stores where it
 * started, move continues that drag, and release ends it. On release a resize is committed through
 * userModified and a chart frame through placeChart. move relies on the m_drag fields that press
 * set, and release always returns m_drag to None.
 */
#include "book/view/MouseInput.h"

#include "book/view/LineFit.h"
#include "book/view/TBook.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

// Headings lie left of and above the layout's origin. rowAt and colAt give 0 where no line lies
// under the point, and that turns a heading or cell hit into None.
MouseInput::Hit MouseInput::hitTest(QPoint pos, int& row, int& col) const {
    const SheetLayout& l = m_view.layout();
    row = l.rowAt(pos.y());
    col = l.colAt(pos.x());
    const bool inRowHeads = pos.x() < l.origin().x();
    const bool inColHeads = pos.y() < l.origin().y();
    if (inRowHeads && inColHeads)
        return Hit::Corner;
    if (inColHeads)
        return col ? Hit::ColHeading : Hit::None;
    if (inRowHeads)
        return row ? Hit::RowHeading : Hit::None;
    return row && col ? Hit::Cell : Hit::None;
}

// The row or column whose far edge lies under the pointer in a heading, 0 when none.
int MouseInput::resizeHandle(QPoint pos, bool& rows) const {
    const SheetLayout& l = m_view.layout();
    // The grip reaches 3 pixels either side of a border, so a column ending at x=120 is caught for
    // x from 117 to 123. The first line in layout order within reach wins.
    const int grip = 3;
    // This is the column heading strip: above the origin and to the right of the row headings.
    if (pos.y() < l.origin().y() && pos.x() >= l.origin().x()) {
        rows = false;
        for (const auto& c : l.cols())
            if (std::abs(pos.x() - c.end()) <= grip)
                return c.index;
    }
    if (pos.x() < l.origin().x() && pos.y() >= l.origin().y()) {
        rows = true;
        for (const auto& r : l.rows())
            if (std::abs(pos.y() - r.end()) <= grip)
                return r.index;
    }
    return 0;
}

void MouseInput::press(QMouseEvent* e) {
    m_view.setFocus();
    // A pending edit is committed first; if endEdit refuses, the click is dropped and the editor
    // stays open.
    if (m_view.isEditing() && !m_view.endEdit())
        return;
    const QPoint pos = e->position().toPoint();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    int row = 0, col = 0;
    const Hit hit = hitTest(pos, row, col);
    if (e->button() == Qt::RightButton) {
        if (hit == Hit::Cell) {
            // A right click inside the selection keeps the selection for a context action; a click
            // outside moves the cursor to that cell.
            if (!m_view.selection().contains(row, col))
                m_view.moveCursor(row, col, false);
            emit m_view.OnRClick(row, col);
        } else if (hit == Hit::ColHeading) {
            emit m_view.OnRClick(0, col); // row 0: the column's heading
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    bool rows = false;
    // Grips are tested before hits, so a press near a heading border resizes instead of selecting.
    // The start size is in on-screen pixels at the current zoom.
    if (const int line = resizeHandle(pos, rows)) {
        m_drag = rows ? Drag::RowSize : Drag::ColSize;
        m_dragLine = line;
        m_dragStart = rows ? pos.y() : pos.x();
        m_dragStartSize = rows ? m_view.layout().rowSize(line) : m_view.layout().colSize(line);
        return;
    }
    // In chart mode a press starts a one-cell frame, which move stretches and release places.
    if (hit == Hit::Cell && m_view.m_mode == TBook::ChartMode) {
        m_drag = Drag::Chart;
        m_view.m_chartDrag = CellRange::cell(row, col);
        m_view.viewport()->update();
        return;
    }
    if (hit == Hit::Cell && !shift) {
        // A chart under the cell is selected instead of the cell; with Shift this step is skipped
        // so the selection can still be extended over it.
        if (const int chart = m_view.activeSheet().chartAt(row, col)) {
            m_view.m_selectedChart = chart;
            m_view.viewport()->update();
            return;
        }
    }
    switch (hit) {
    case Hit::Cell: {
        m_drag = Drag::Cells;
        // A merged range is one cell: its top-left one holds the content.
        const CellRange* merged = nullptr;
        // With Shift no range matches, so a Shift-click extends from the anchor as usual. When
        // several ranges contain the cell, the last one listed wins.
        for (const CellRange& m : m_view.activeSheet().mergedRanges())
            if (!shift && m.contains(row, col))
                merged = &m;
        if (merged) {
            m_view.m_curRow = merged->row1;
            m_view.m_curCol = merged->col1;
            m_view.m_extRow = merged->row2;
            m_view.m_extCol = merged->col2;
            // These fields are set directly rather than through moveCursor, so visibility and
            // selectionChanged are handled here.
            m_view.ensureVisible(m_view.m_curRow, m_view.m_curCol);
            m_view.selectionChanged();
        } else {
            m_view.moveCursor(row, col, shift);
        }
        // The cursor reported is the adjusted one, which is the top-left cell of a merged range.
        emit m_view.OnClick(m_view.m_curRow, m_view.m_curCol);
        break;
    }
    case Hit::RowHeading:
        m_drag = Drag::Rows;
        selectLines(true, row, shift);
        break;
    case Hit::ColHeading:
        m_drag = Drag::Cols;
        selectLines(false, col, shift);
        break;
    case Hit::Corner:
        // The cursor goes to the first row and column that stepRow and stepCol give from 0, and
        // the extent goes to maxRow and maxCol, so the whole sheet is selected.
        m_view.m_curRow = m_view.stepRow(0, 1);
        m_view.m_curCol = m_view.stepCol(0, 1);
        m_view.m_extRow = m_view.maxRow();
        m_view.m_extCol = m_view.maxCol();
        m_view.selectionChanged();
        break;
    case Hit::None:
        break;
    }
}

// A click on a heading selects its whole row (column); with Shift, the rows (columns)
// from the anchor's to it.
void MouseInput::selectLines(bool rows, int line, bool shift) {
    TBook& v = m_view;
    int& cur = rows ? v.m_curRow : v.m_curCol;
    int& ext = rows ? v.m_extRow : v.m_extCol;
    int& across = rows ? v.m_curCol : v.m_curRow;
    // With Shift only the extent moves, so the cursor stays on the anchor line; the cross
    // direction starts at 1.
    if (shift) {
        ext = line;
        across = 1;
    } else {
        cur = ext = line;
        across = rows ? v.stepCol(0, 1) : v.stepRow(0, 1);
    }
    (rows ? v.m_extCol : v.m_extRow) = rows ? v.maxCol() : v.maxRow();
    v.selectionChanged();
}

void MouseInput::move(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int zoom = m_view.viewScale();
    // New size = size at press + pointer travel, never below 0. For example, a column 80 pixels
    // wide dragged from x=200 to x=230 becomes 110 pixels, converted back at the current zoom.
    // Every move writes the sheet.
    if (m_drag == Drag::RowSize || m_drag == Drag::ColSize) {
        const int pixels = std::max(
            0, m_dragStartSize + (m_drag == Drag::RowSize ? pos.y() : pos.x()) - m_dragStart);
        if (m_drag == Drag::RowSize)
            m_view.activeSheet().setRowHeight(m_dragLine,
                                              SheetLayout::twipsFromPixels(pixels, zoom));
        else
            m_view.activeSheet().setColWidth(m_dragLine,
                                             SheetLayout::widthFromPixels(pixels, zoom));
        return;
    }
    // With no drag active, a move only switches to the split cursor over a grip.
    if (m_drag == Drag::None) {
        bool rows = false;
        if (resizeHandle(pos, rows))
            m_view.viewport()->setCursor(rows ? Qt::SplitVCursor : Qt::SplitHCursor);
        else
            m_view.viewport()->unsetCursor();
        return;
    }
    const SheetLayout& l = m_view.layout();
    // The pointer is clamped into the viewport's cell area, so dragging over the headings or
    // outside the window still maps to a line near the edge. A result of 0 leaves everything as it
    // is.
    const int row = l.rowAt(std::clamp(pos.y(), l.origin().y(), m_view.viewport()->height() - 1));
    const int col = l.colAt(std::clamp(pos.x(), l.origin().x(), m_view.viewport()->width() - 1));
    // Each branch acts only when a line is under the pointer and the extent actually changes,
    // which avoids needless selectionChanged calls.
    if (m_drag == Drag::Chart && row && col) {
        m_view.m_chartDrag.row2 = row;
        m_view.m_chartDrag.col2 = col;
        m_view.viewport()->update();
    } else if (m_drag == Drag::Cells && row && col &&
               (row != m_view.m_extRow || col != m_view.m_extCol))
        m_view.moveCursor(row, col, true);
    else if (m_drag == Drag::Rows && row && row != m_view.m_extRow) {
        m_view.m_extRow = row;
        m_view.selectionChanged();
    } else if (m_drag == Drag::Cols && col && col != m_view.m_extCol) {
        m_view.m_extCol = col;
        m_view.selectionChanged();
    }
}

void MouseInput::release(QMouseEvent* e) {
    // A resize counts as one modification, reported at release rather than on every move.
    if (m_drag == Drag::RowSize || m_drag == Drag::ColSize)
        m_view.userModified();
    if (m_drag == Drag::Chart)
        m_view.placeChart(m_view.m_chartDrag);
    m_drag = Drag::None;
    const QPoint pos = e->position().toPoint();
    // OnMouseUp fires on every release, after the drag state has been cleared.
    emit m_view.OnMouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void MouseInput::doubleClick(QMouseEvent* e) {
    int row = 0, col = 0;
    bool rows = false;
    if (e->button() == Qt::LeftButton) {
        // A double click on a column's border fits the column to its widest text.
        const int line = resizeHandle(e->position().toPoint(), rows);
        // Only column borders react here. A double click on a row border falls through to the cell
        // test, which gives RowHeading and so does nothing.
        if (line && !rows) {
            m_drag = Drag::None;
            fitColumn(line);
            return;
        }
    }
    if (e->button() == Qt::LeftButton && hitTest(e->position().toPoint(), row, col) == Hit::Cell) {
        m_view.moveCursor(row, col, false);
        // A double click on a cell moves the cursor there and opens the editor with that cell's
        // entry.
        m_view.startEdit(m_view.m_book->entry(row, col), true);
    }
}

void MouseInput::wheel(QWheelEvent* e) {
    // Qt reports 120 per wheel notch, so one notch gives 3 steps, and a delta under 40 gives 0 and
    // is ignored. With Ctrl the zoom changes by 10 per event, whatever the step count.
    const int steps = e->angleDelta().y() / 40;
    if (steps == 0)
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        m_view.setViewScale(m_view.viewScale() + (steps > 0 ? 10 : -10));
        return;
    }
    // The scroll bar's value is passed to stepRow as a row, moving `steps` rows; a positive wheel
    // delta scrolls up.
    m_view.verticalScrollBar()->setValue(
        m_view.stepRow(m_view.verticalScrollBar()->value(), -steps));
}

void MouseInput::fitColumn(int col) {
    const int before = m_view.activeSheet().colWidth(col);
    // Every row from 1 counts here. userModified is called only when the width changed, so fitting
    // an already fitted column leaves the document unmodified.
    LineFit::columns(m_view.activeSheet(), col, col);
    if (m_view.activeSheet().colWidth(col) != before)
        m_view.userModified();
}

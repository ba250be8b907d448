/*
 * Turns mouse input into selection, resizing, chart drawing and scrolling. mousePressEvent
 * classifies the point with hitTest and resizeHandle and sets m_drag. Depending on m_drag,
 * mouseMoveEvent then extends the selection, resizes a row or column, or grows the chart frame.
 * mouseReleaseEvent finishes the drag, reporting a resize as a modification and placing a drawn
 * chart, before it clears m_drag. Positions are viewport pixels read through the current
 * SheetLayout, whose origin() is the corner between the headings and the cells.
 */
#include "TBook.h"

#include "LineFit.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

// rowAt and colAt give 0 where there is no line. A point over a heading counts only when the
// matching line exists; otherwise the result is Hit::None.
TBook::Hit TBook::hitTest(QPoint pos, int& row, int& col) const {
    const SheetLayout& l = layout();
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
int TBook::resizeHandle(QPoint pos, bool& rows) const {
    const SheetLayout& l = layout();
    // A border can be grabbed within 3 pixels on either side of a line's far edge. Only columns
    // are tried in the column heading band, and only rows in the row heading band.
    const int grip = 3;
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

void TBook::mousePressEvent(QMouseEvent* e) {
    setFocus();
    // A press first ends any open edit as Enter would. If the edit is refused and the editor stays
    // open, the press is ignored.
    if (m_editor && !endEdit())
        return;
    const QPoint pos = e->position().toPoint();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    int row = 0, col = 0;
    const Hit hit = hitTest(pos, row, col);
    if (e->button() == Qt::RightButton) {
        // A right click on a cell outside the selection moves to that cell; a right click inside
        // the selection leaves it as it is.
        if (hit == Hit::Cell) {
            if (!selection().contains(row, col))
                moveCursor(row, col, false);
            emit OnRClick(row, col);
        } else if (hit == Hit::ColHeading) {
            emit OnRClick(0, col); // row 0: the column's heading
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    bool rows = false;
    // Border grips come before cells and charts. The start position and the start size are kept so
    // that later moves are applied relative to them.
    if (const int line = resizeHandle(pos, rows)) {
        m_drag = rows ? Drag::RowSize : Drag::ColSize;
        m_dragLine = line;
        m_dragStart = rows ? pos.y() : pos.x();
        m_dragStartSize = rows ? layout().rowSize(line) : layout().colSize(line);
        return;
    }
    // In chart mode a press on a cell starts the frame at that cell instead of selecting it.
    if (hit == Hit::Cell && m_mode == ChartMode) {
        m_drag = Drag::Chart;
        m_chartDrag = CellRange::cell(row, col);
        viewport()->update();
        return;
    }
    if (hit == Hit::Cell && !shift) {
        // A plain click on a cell covered by a chart selects the chart and leaves the cell
        // selection unchanged.
        if (const int chart = activeSheet().chartAt(row, col)) {
            m_selectedChart = chart;
            viewport()->update();
            return;
        }
    }
    switch (hit) {
    case Hit::Cell: {
        m_drag = Drag::Cells;
        // A merged range is one cell: its top-left one holds the content.
        const CellRange* merged = nullptr;
        // The last merged range that contains the cell wins. With Shift, merged ranges are ignored
        // and the selection simply extends.
        for (const CellRange& m : activeSheet().mergedRanges())
            if (!shift && m.contains(row, col))
                merged = &m;
        if (merged) {
            m_curRow = merged->row1;
            m_curCol = merged->col1;
            m_extRow = merged->row2;
            m_extCol = merged->col2;
            ensureVisible(m_curRow, m_curCol);
            selectionChanged();
        } else {
            moveCursor(row, col, shift);
        }
        emit OnClick(m_curRow, m_curCol);
        break;
    }
    case Hit::RowHeading:
        m_drag = Drag::Rows;
        if (shift) {
            m_extRow = row;
            // With Shift the selection extends to the clicked row and spans every column from 1;
            // the anchor row stays.
            m_curCol = 1;
            m_extCol = maxCol();
        } else {
            m_curRow = m_extRow = row;
            // The active column is whatever stepCol gives when stepping forward from before column
            // 1.
            m_curCol = stepCol(0, 1);
            m_extCol = maxCol();
        }
        selectionChanged();
        break;
    case Hit::ColHeading:
        m_drag = Drag::Cols;
        if (shift) {
            m_extCol = col;
            m_curRow = 1;
            m_extRow = maxRow();
        } else {
            m_curCol = m_extCol = col;
            m_curRow = stepRow(0, 1);
            m_extRow = maxRow();
        }
        selectionChanged();
        break;
    case Hit::Corner:
        m_curRow = stepRow(0, 1);
        m_curCol = stepCol(0, 1);
        m_extRow = maxRow();
        m_extCol = maxCol();
        selectionChanged();
        break;
    case Hit::None:
        break;
    }
}

void TBook::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int zoom = viewScale();
    if (m_drag == Drag::RowSize || m_drag == Drag::ColSize) {
        // The new size is the size at the press plus the pointer's travel, never below 0. A row 20
        // px high, pressed at y=100 and moved to y=112, becomes 32 px; this is then converted to
        // the sheet's units at the current zoom.
        const int pixels = std::max(
            0, m_dragStartSize + (m_drag == Drag::RowSize ? pos.y() : pos.x()) - m_dragStart);
        if (m_drag == Drag::RowSize)
            activeSheet().setRowHeight(m_dragLine, SheetLayout::twipsFromPixels(pixels, zoom));
        else
            activeSheet().setColWidth(m_dragLine, SheetLayout::widthFromPixels(pixels, zoom));
        return;
    }
    if (m_drag == Drag::None) {
        bool rows = false;
        if (resizeHandle(pos, rows))
            viewport()->setCursor(rows ? Qt::SplitVCursor : Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    const SheetLayout& l = layout();
    // Clamping to the cell area keeps a drag past the viewport's edges on the outermost visible
    // line instead of losing it.
    const int row = l.rowAt(std::clamp(pos.y(), l.origin().y(), viewport()->height() - 1));
    const int col = l.colAt(std::clamp(pos.x(), l.origin().x(), viewport()->width() - 1));
    // The selection branches act only when the pointer reaches a new line, so moves within one
    // cell do not emit OnSelChange again.
    if (m_drag == Drag::Chart && row && col) {
        m_chartDrag.row2 = row;
        m_chartDrag.col2 = col;
        viewport()->update();
    } else if (m_drag == Drag::Cells && row && col && (row != m_extRow || col != m_extCol))
        moveCursor(row, col, true);
    else if (m_drag == Drag::Rows && row && row != m_extRow) {
        m_extRow = row;
        selectionChanged();
    } else if (m_drag == Drag::Cols && col && col != m_extCol) {
        m_extCol = col;
        selectionChanged();
    }
}

void TBook::mouseReleaseEvent(QMouseEvent* e) {
    // A resize is reported once, at release, not on each move.
    if (m_drag == Drag::RowSize || m_drag == Drag::ColSize)
        userModified();
    if (m_drag == Drag::Chart)
        placeChart(m_chartDrag);
    // The drag ends before OnMouseUp is emitted.
    m_drag = Drag::None;
    const QPoint pos = e->position().toPoint();
    emit OnMouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TBook::mouseDoubleClickEvent(QMouseEvent* e) {
    int row = 0, col = 0;
    bool rows = false;
    if (e->button() == Qt::LeftButton) {
        // A double click on a column's border fits the column to its widest text.
        const int line = resizeHandle(e->position().toPoint(), rows);
        // Row borders are not fitted; they fall through to the cell test.
        if (line && !rows) {
            m_drag = Drag::None;
            fitColumn(line);
            return;
        }
    }
    if (e->button() == Qt::LeftButton && hitTest(e->position().toPoint(), row, col) == Hit::Cell) {
        moveCursor(row, col, false);
        // Any other double click on a cell opens the editor on the cell's stored entry, with that
        // entry kept in the editor.
        startEdit(m_book->entry(row, col), true);
    }
}

void TBook::wheelEvent(QWheelEvent* e) {
    // One step per 40 units of angle delta, so a standard 120-unit notch gives 3 steps; smaller
    // deltas are ignored.
    const int steps = e->angleDelta().y() / 40;
    if (steps == 0)
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms by 10 percent per event, whatever the step count.
        setViewScale(viewScale() + (steps > 0 ? 10 : -10));
        return;
    }
    // The scroll bar's value is treated as a row and stepped by the navigator, moving up for
    // positive deltas.
    verticalScrollBar()->setValue(stepRow(verticalScrollBar()->value(), -steps));
}

void TBook::fitColumn(int col) {
    const int before = activeSheet().colWidth(col);
    LineFit::columns(activeSheet(), col, col);
    // userModified runs only when the fit actually changed the width.
    if (activeSheet().colWidth(col) != before)
        userModified();
}

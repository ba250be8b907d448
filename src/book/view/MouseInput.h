#pragma once

#include <QPoint>

class QMouseEvent;
class QWheelEvent;
class TBook;

// The control's mouse: clicks select cells, lines or the whole sheet (a merged range as
// one cell), drags extend the selection, resize a line or draw a chart's frame, a double
// click edits a cell or fits a column, the wheel scrolls or zooms.
class MouseInput {
public:
    explicit MouseInput(TBook& view) : m_view(view) {}

    void press(QMouseEvent* e);
    void move(QMouseEvent* e);
    void release(QMouseEvent* e);
    void doubleClick(QMouseEvent* e);
    void wheel(QWheelEvent* e);

private:
    enum class Hit { None, Corner, RowHeading, ColHeading, Cell };
    enum class Drag { None, Cells, Rows, Cols, RowSize, ColSize, Chart };

    Hit hitTest(QPoint pos, int& row, int& col) const;
    int resizeHandle(QPoint pos, bool& rows) const;
    void selectLines(bool rows, int line, bool shift);
    void fitColumn(int col);

    TBook& m_view;
    Drag m_drag = Drag::None;
    int m_dragLine = 0;
    int m_dragStart = 0;
    int m_dragStartSize = 0;
};

/*
 * Runs the chart mode. setMode or beginChart arms it with a data source and a cross cursor, and
 * the mouse code grows m_chartDrag while the user drags. placeChart then turns the finished frame
 * into a chart on the active sheet as one undo step. The id of the selected chart is kept in
 * m_selectedChart; it is cleared when the sheet is left, and chartKey removes the chart on Delete.
 */
#include "book/view/TBook.h"

#include "book/model/ChartData.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// A frame drawn as a click rather than a drag.
constexpr int kDefaultChartRows = 14;
constexpr int kDefaultChartCols = 6;

} // namespace

void TBook::setMode(int mode) {
    // Entering the mode from outside takes the current selection as the chart's data. Setting
    // ChartMode while already in it falls through and only clears the drag frame.
    if (mode == ChartMode && m_mode != ChartMode) {
        ChartObject source;
        source.data = selection();
        beginChart(source);
        return;
    }
    m_mode = mode;
    m_chartDrag = CellRange();
    if (mode != ChartMode)
        viewport()->unsetCursor();
    viewport()->update();
}

void TBook::beginChart(const ChartObject& source) {
    m_chartSource = source;
    m_mode = ChartMode;
    m_chartDrag = CellRange();
    viewport()->setCursor(Qt::CrossCursor);
}

int TBook::placeChart(CellRange frame) {
    if (m_mode != ChartMode || !frame.isValid())
        return 0;
    ChartObject chart = ChartData::resolveNames(activeSheet(), m_chartSource);
    chart.frame = frame.normalized();
    // A click gives a one-cell frame, so the frame grows from that cell. At row 3, column 2 it
    // becomes rows 3–16 and columns 2–7, cut at maxRow and maxCol.
    if (chart.frame.rowCount() == 1 && chart.frame.colCount() == 1)
        chart.frame = CellRange(frame.row1, frame.col1,
                                std::min(maxRow(), frame.row1 + kDefaultChartRows - 1),
                                std::min(maxCol(), frame.col1 + kDefaultChartCols - 1));
    // Leaving the mode first clears the drag frame and the cross cursor before the chart is added.
    setMode(0);
    m_book->undoStack().begin(QStringLiteral("Диаграмма"));
    const int id = activeSheet().addChart(chart);
    m_book->undoStack().end();
    m_selectedChart = id;
    userModified();
    return id;
}

// The chart selected and the cells a chart being drawn shows belong to the sheet left.
void TBook::leaveSheetCharts() {
    m_selectedChart = 0;
    if (m_mode == ChartMode)
        setMode(0);
}

bool TBook::deleteSelectedChart() {
    if (!m_selectedChart || !activeSheet().chart(m_selectedChart))
        return false;
    m_book->undoStack().begin(QStringLiteral("Удалить диаграмму"));
    activeSheet().deleteChart(m_selectedChart);
    m_book->undoStack().end();
    m_selectedChart = 0;
    userModified();
    return true;
}

// Escape leaves the chart mode, Delete removes the selected chart.
bool TBook::chartKey(QKeyEvent* e) {
    if (m_mode == ChartMode && e->key() == Qt::Key_Escape) {
        setMode(0);
        return true;
    }
    return e->key() == Qt::Key_Delete && deleteSelectedChart();
}

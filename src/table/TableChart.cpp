/*
 * Turns a selection into a chart's cells: the selection clipped to the body and the used cells,
 * row names from the side column, column names from the last header row when one exists.
 */
#include "table/TableChart.h"

#include "table/IdentModel.h"
#include "table/TableLayout.h"

#include "book/model/ChartData.h"
#include "book/model/Sheet.h"

using namespace TableLayout;

namespace TableChart {

std::optional<ChartObject> source(const IdentModel& model, const Sheet& sheet,
                                  const CellRange& selection) {
    // E.g. a whole column selected gives rows from firstBodyRow to the sheet's last used row.
    const CellRange sel = selection.normalized();
    // A whole column or row selected reaches far past the table: only used cells count.
    const CellRange data(std::max(sel.row1, model.firstBodyRow()),
                         std::max(sel.col1, kFirstDataCol), std::min(sel.row2, sheet.lastRow()),
                         std::min(sel.col2, sheet.lastCol()));
    if (!data.isValid())
        return std::nullopt;
    ChartObject chart;
    chart.data = data;
    chart.rowNames = CellRange(data.row1, kSideCol, data.row2, kSideCol);
    if (model.lastHeaderRow() >= kFirstHeaderRow)
        chart.colNames =
            CellRange(model.lastHeaderRow(), data.col1, model.lastHeaderRow(), data.col2);
    // Nothing is returned when the clipped cells hold no values.
    if (!ChartData::of(sheet, chart).hasValues())
        return std::nullopt;
    return chart;
}

QString noDataMessage() {
    return QStringLiteral("Для диаграммы выделите ячейки с числами в теле таблицы");
}

} // namespace TableChart

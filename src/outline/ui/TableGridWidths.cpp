/*
 * Splits a grid's width between the name column and an identifier column sized to twenty digits.
 * FitTableColumns applies that split to the first two columns of a grid that has at least two.
 */
#include "outline/ui/TableGridWidths.h"

#include "outline/ui/TMyDBGrid.h"

#include <QFontMetrics>

#include <algorithm>

TableGridWidths TableGridWidths::forWidth(int gridWidth, int twentyDigits) {
    const int identifier = std::max(twentyDigits, kNarrowest);
    // For example, a grid of 500 with twenty digits at 150 gives identifier 150 and name 500 - 150
    // - 22 = 328, provided both exceed kNarrowest.
    return {std::max(gridWidth - identifier - 22, kNarrowest), identifier};
}

int TableGridWidths::twentyDigits(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QStringLiteral("22222222222222222222"));
}

void FitTableColumns(TMyDBGrid& grid) {
    if (!grid.model() || grid.model()->columnCount() < 2)
        return;
    const TableGridWidths w =
        TableGridWidths::forWidth(grid.width(), TableGridWidths::twentyDigits(grid.fontMetrics()));
    grid.setColumnWidth(0, w.name);
    grid.setColumnWidth(1, w.identifier);
}

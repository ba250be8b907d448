#pragma once

#include <QPoint>

class Sheet;

// Moves over the shown lines of a sheet within its size: hidden rows and columns are
// stepped over.
class SheetNavigator {
public:
    explicit SheetNavigator(const Sheet& sheet) : m_sheet(sheet) {}

    // The next row that is shown, `delta` visible rows away; stops at the sheet's edge.
    int stepRow(int row, int delta) const { return step(true, row, delta); }
    int stepCol(int col, int delta) const { return step(false, col, delta); }
    // Ctrl+arrow from (row, col) one way (dRow or dCol is ±1): where it stops, as (col, row).
    QPoint dataEdge(int row, int col, int dRow, int dCol) const;

private:
    int step(bool rows, int from, int delta) const;

    const Sheet& m_sheet;
};

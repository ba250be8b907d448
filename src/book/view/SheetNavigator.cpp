/*
 * Moves a cursor over a sheet for keyboard navigation. step walks one shown line at a time, skips
 * hidden rows or columns, and halts at 1 or at the sheet's maximum. dataEdge repeats single steps
 * through stepRow/stepCol and tests each cell for content to find where a Ctrl+arrow move stops.
 */
#include "book/view/SheetNavigator.h"

#include "book/model/Sheet.h"

#include <cstdlib>

int SheetNavigator::step(bool rows, int from, int delta) const {
    const int last = rows ? m_sheet.maxRow() : m_sheet.maxCol();
    const auto hidden = [&](int line) {
        return rows ? m_sheet.rowHidden(line) : m_sheet.colHidden(line);
    };
    const int dir = delta < 0 ? -1 : 1;
    int at = from;
    for (int n = std::abs(delta); n > 0; --n) {
        int next = at + dir;
        // Example: from row 3 with delta 2 and row 4 hidden, the first pass lands on 5 and the
        // second on 6.
        while (next >= 1 && next <= last && hidden(next))
            next += dir;
        // When only hidden lines or the edge remain ahead, the last shown line reached is
        // returned.
        if (next < 1 || next > last)
            break;
        at = next;
    }
    return at;
}

// Ctrl+arrow: to the end of the run of filled cells, or to the next filled cell, or to
// the sheet's edge.
QPoint SheetNavigator::dataEdge(int row, int col, int dRow, int dCol) const {
    const Sheet& s = m_sheet;
    auto filled = [&s](int r, int c) {
        const Cell* cell = s.cell(r, c);
        return cell && cell->hasContent();
    };
    auto next = [&](int r, int c) {
        return dRow ? QPoint(c, stepRow(r, dRow)) : QPoint(stepCol(c, dCol), r);
    };
    QPoint at(col, row);
    QPoint n = next(row, col);
    if (n == at)
        return at;
    // Starting on a filled cell next to another filled cell, the move runs to the last filled cell
    // before a gap or the edge; otherwise it looks for the next filled cell.
    if (filled(row, col) && filled(n.y(), n.x())) {
        while (true) {
            const QPoint after = next(n.y(), n.x());
            if (after == n || !filled(after.y(), after.x()))
                return n;
            n = after;
        }
    }
    while (!filled(n.y(), n.x())) {
        const QPoint after = next(n.y(), n.x());
        if (after == n)
            return n;
        n = after;
    }
    return n;
}

/*
 * Fits row heights and column widths to the text their cells show. It measures through a
 * CellPainter at zoom 100 and converts the result back into sheet units with SheetLayout. `rows`
 * sets each visible row to the height of its tallest text, measured at the column's current width.
 * `columns` sets each visible column to its widest text plus 2 pixels.
 */
#include "book/view/LineFit.h"

#include "book/view/CellPainter.h"
#include "book/view/SheetLayout.h"
#include "book/model/Sheet.h"

#include <algorithm>

namespace {

// A linear scan over every merged range, repeated for each cell tested.
bool merged(const Sheet& s, int row, int col) {
    for (const CellRange& m : s.mergedRanges())
        if (m.contains(row, col))
            return true;
    return false;
}

} // namespace

void LineFit::rows(Sheet& sheet, int from, int to) {
    CellPainter cp(sheet, 100);
    // The last row counted is the later of the last row with cells and the last row with
    // properties, capped at `to`; a `from` below 1 starts at row 1.
    for (int r = std::max(from, 1);
         r <= std::min(to, std::max(sheet.lastRow(), sheet.lastRowProps())); ++r) {
        if (sheet.rowHidden(r))
            continue;
        int tallest = 0;
        for (int c = 1; c <= sheet.lastColInRow(r); ++c) {
            const Cell* cell = sheet.cell(r, c);
            if (!cell || !cell->hasContent() || sheet.colHidden(c) || merged(sheet, r, c))
                continue;
            const int width = SheetLayout::colPixels(sheet.colWidth(c), 100);
            tallest =
                std::max(tallest, cp.textHeight(cell->format, sheet.formattedText(r, c), width));
        }
        // A row with no measured text is given -1 rather than 0. For example, a tallest text of 30
        // pixels at zoom 100 becomes 450 twips.
        sheet.setRowHeight(r, tallest > 0 ? SheetLayout::twipsFromPixels(tallest, 100) : -1);
    }
}

void LineFit::columns(Sheet& sheet, int from, int to, int firstRow) {
    CellPainter cp(sheet, 100);
    for (int c = std::max(from, 1); c <= to; ++c) {
        if (sheet.colHidden(c))
            continue;
        int widest = 0;
        for (int r = std::max(firstRow, 1); r <= sheet.lastRow(); ++r) {
            const Cell* cell = sheet.cell(r, c);
            if (cell && cell->hasContent() && !sheet.rowHidden(r) && !merged(sheet, r, c))
                widest =
                    std::max(widest, cp.textWidth(cell->format, sheet.formattedText(r, c)) + 2);
        }
        if (widest > 0)
            sheet.setColWidth(c, SheetLayout::widthFromPixels(widest, 100));
    }
}

/*
 * Paints a sheet's visible cells and overlays from a SheetLayout, with a CellPainter supplying
 * formats, text widths and the drawing of fills, texts and borders. paintCells works in passes
 * over the laid-out lines: grid, fills, texts that spill into empty neighbours, run-in text from
 * columns scrolled off, borders, then whole merged ranges and freeze lines. Cells inside merged
 * ranges are skipped by the per-cell passes and drawn once by paintMerged. Each other public
 * method draws one overlay: page breaks, the selection, charts or headings; all but the headings
 * save the painter and clip to the cell area.
 */
#include "book/view/SheetPainter.h"

#include "book/view/CellPainter.h"
#include "book/view/ChartPainter.h"
#include "book/view/PageLayout.h"
#include "book/model/Sheet.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The merged ranges that reach into the viewport.
QList<CellRange> visibleMerged(const Sheet& sheet, const SheetLayout& l) {
    QList<CellRange> out;
    if (sheet.mergedRanges().isEmpty() || l.rows().isEmpty() || l.cols().isEmpty())
        return out;
    // One rectangle from row and column 1 to the last laid-out line covers the frozen and scrolled
    // panes together, so ranges in lines scrolled past also match and are left to clipping.
    const CellRange frozenAndScrolled(1, 1, l.rows().last().index, l.cols().last().index);
    for (const CellRange& m : sheet.mergedRanges())
        if (m.intersects(frozenAndScrolled))
            out.append(m);
    return out;
}

bool inMerged(const QList<CellRange>& merged, int row, int col) {
    // Linear scan, called once per visited cell, so its cost grows with the number of visible
    // merged ranges.
    for (const CellRange& m : merged)
        if (m.contains(row, col))
            return true;
    return false;
}

} // namespace

void SheetPainter::paintCells(QPainter& p, const SheetLayout& l, const QRect& area) {
    const Sheet& s = m_sheet;
    CellPainter cp(s, s.options().zoom);
    const QList<CellRange> merged = visibleMerged(s, l);
    const CellStore& store = s.cells();
    // Clipping to the area right of and below the headings keeps cells and spilled text off the
    // heading bands.
    const QRect cellArea(l.origin(), area.bottomRight());
    p.setClipRect(cellArea);

    if (s.options().showGrid) {
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        // Grid lines stop at the last laid-out line instead of the area's edge; with no lines they
        // collapse to the origin.
        const int right = l.cols().isEmpty() ? l.origin().x() : l.cols().last().end() - 1;
        const int bottom = l.rows().isEmpty() ? l.origin().y() : l.rows().last().end() - 1;
        // Each line's last pixel (end() - 1) is its grid line; the text rectangles below use size
        // - 1 to stay inside it.
        for (const auto& r : l.rows())
            p.drawLine(l.origin().x(), r.end() - 1, right, r.end() - 1);
        for (const auto& c : l.cols())
            p.drawLine(c.end() - 1, l.origin().y(), c.end() - 1, bottom);
    }

    // Each formatted cell outside the merged ranges, in its rectangle.
    const auto eachFormatted = [&](const auto& paint) {
        for (const auto& r : l.rows()) {
            // Rows with no stored cells are skipped, and only cells with a nonzero format index
            // get a fill or border.
            const CellRow* line = store.rowAt(r.index);
            if (!line)
                continue;
            for (const auto& c : l.cols()) {
                const Cell* cell = line->at(c.index);
                if (cell && cell->format && !inMerged(merged, r.index, c.index))
                    paint(QRect(c.pos, r.pos, c.size, r.size), cp.format(cell->format));
            }
        }
    };
    // Fills first, then texts (which may run over empty neighbours), then borders.
    eachFormatted([&](const QRect& rect, const CellFormat& f) { cp.paintFill(p, rect, f); });
    // Text pass: cells with content outside merged ranges, visited left to right so each knows its
    // neighbours by layout position.
    for (const auto& r : l.rows()) {
        const CellRow* line = store.rowAt(r.index);
        if (!line)
            continue;
        for (int ci = 0; ci < l.cols().size(); ++ci) {
            const auto& c = l.cols()[ci];
            const Cell* cell = line->at(c.index);
            if (!cell || !cell->hasContent() || inMerged(merged, r.index, c.index))
                continue;
            const QString text = s.formattedText(r.index, c.index);
            // Content that formats to an empty string draws nothing and claims no spill.
            if (text.isEmpty())
                continue;
            // With formulas shown, a formula cell is laid out as text, so it aligns and spills
            // like text rather than like its computed value.
            const CellValue::Type type = s.options().showFormulas && cell->kind == CellKind::Formula
                                             ? CellValue::Text
                                             : s.value(r.index, c.index).type;
            const QRect rect(c.pos, r.pos, c.size - 1, r.size - 1);
            QRect clip = rect;
            const CellFormat& f = cp.format(cell->format);
            const HAlign align = CellPainter::effectiveAlign(f, type);
            // Only unwrapped, non-numeric text wider than its cell may spill; numbers and wrapped
            // text stay in their rectangle.
            if (!f.wordWrap && type != CellValue::Number &&
                cp.textWidth(cell->format, text) > rect.width()) {
                auto empty = [&](int k) {
                    const auto& n = l.cols()[k];
                    const Cell* other = line->at(n.index);
                    return !(other && other->hasContent()) && !inMerged(merged, r.index, n.index);
                };
                const int need = cp.textWidth(cell->format, text);
                // Alignments other than right grow the clip rightward through consecutive empty,
                // unmerged columns until it is as wide as the text. Example: a 64-pixel column at
                // x 100 gives a 63-wide rect; text needing 150 moves the right edge to 226 (width
                // 127), then to 290 (width 191), and stops.
                if (align != HAlign::Right)
                    for (int k = ci + 1; k < l.cols().size() && clip.width() < need && empty(k);
                         ++k)
                        clip.setRight(l.cols()[k].end() - 2);
                // Right-aligned text grows only leftward and centred text both ways, each step
                // taking a whole empty column from its start pixel.
                if (align == HAlign::Right || align == HAlign::Center)
                    for (int k = ci - 1; k >= 0 && clip.width() < need && empty(k); --k)
                        clip.setLeft(l.cols()[k].pos);
            }
            // The full cell rectangle positions the text; the wider clip decides how much of it
            // shows.
            cp.paintText(p, rect, clip, cell->format, text, type, r.index, c.index);
        }
    }
    // Run-in text comes after the cell texts and before the borders, so borders are drawn over it.
    paintRunIn(p, l, cp, merged);
    eachFormatted([&](const QRect& rect, const CellFormat& f) { cp.paintBorders(p, rect, f); });
    // Merged ranges go last so their white fill covers the grid lines drawn through them.
    paintMerged(p, l, cp);

    // A freeze line is drawn only when frozen rows actually take room above the scrolling part, on
    // the pixel just above it.
    if (l.frozenRows() > 0 && l.scrollTop() > l.origin().y()) {
        p.setPen(Qt::black);
        p.drawLine(l.origin().x(), l.scrollTop() - 1, area.right(), l.scrollTop() - 1);
    }
    if (l.frozenCols() > 0 && l.scrollLeft() > l.origin().x()) {
        p.setPen(Qt::black);
        p.drawLine(l.scrollLeft() - 1, l.origin().y(), l.scrollLeft() - 1, area.bottom());
    }
    p.setClipping(false);
}

// A text in a column scrolled off to the left still runs over the empty cells it reaches.
void SheetPainter::paintRunIn(QPainter& p, const SheetLayout& l, CellPainter& cp,
                              const QList<CellRange>& merged) {
    const Sheet& s = m_sheet;
    // Nothing is scrolled off when the left column directly follows the frozen columns.
    if (l.leftCol() <= l.frozenCols() + 1)
        return;
    // Only the 30 columns left of the first scrolling column are searched for a source cell, and
    // never the frozen ones; text starting further back is not drawn here.
    const int lookBack = 30;
    for (const auto& r : l.rows()) {
        const CellRow* line = s.cells().rowAt(r.index);
        if (!line)
            continue;
        int from = 0;
        // The nearest column with content is taken, so every column between it and the view is
        // empty.
        for (int c = l.leftCol() - 1; c > l.frozenCols() && c >= l.leftCol() - lookBack; --c) {
            const Cell* cell = line->at(c);
            if (cell && cell->hasContent()) {
                from = c;
                break;
            }
        }
        // A hidden or merged source column has nothing to spill.
        if (!from || s.colHidden(from) || inMerged(merged, r.index, from))
            continue;
        const Cell* cell = line->at(from);
        const CellValue::Type type = s.value(r.index, from).type;
        const CellFormat& f = cp.format(cell->format);
        // Only left-aligned, unwrapped text spills rightward into view; numbers and other
        // alignments are skipped.
        if (type != CellValue::Text || f.wordWrap ||
            CellPainter::effectiveAlign(f, type) != HAlign::Left)
            continue;
        const QString text = s.formattedText(r.index, from);
        // colPos gives a pixel even for a column outside the layout, so this rectangle starts left
        // of the view.
        const QRect rect(l.colPos(from), r.pos, l.colSize(from) - 1, r.size - 1);
        // need is the absolute x where the text ends. Example: a cell at -40 with text 120 wide
        // gives 80; with scrollLeft at 50 the last 30 pixels reach the view.
        const int need = rect.left() + cp.textWidth(cell->format, text);
        if (need <= l.scrollLeft())
            continue;
        // The clip begins zero wide at the scrolling edge, so nothing is drawn over frozen
        // columns.
        QRect clip(l.scrollLeft(), r.pos, 0, r.size - 1);
        // Frozen columns in the layout are passed over; the clip widens through empty scrolling
        // cells until a filled or merged cell, or until it reaches need.
        for (const auto& c : l.cols()) {
            if (c.index < l.leftCol())
                continue;
            const Cell* other = line->at(c.index);
            if ((other && other->hasContent()) || inMerged(merged, r.index, c.index) ||
                clip.right() >= need)
                break;
            clip.setRight(c.end() - 2);
        }
        // If the first scrolling cell is already filled, the clip stays zero wide and nothing is
        // painted.
        if (clip.width() > 0)
            cp.paintText(p, rect, clip, cell->format, text, type);
    }
}

void SheetPainter::paintMerged(QPainter& p, const SheetLayout& l, CellPainter& cp) {
    const Sheet& s = m_sheet;
    const QRect view(l.origin(), m_viewport.bottomRight());
    for (const CellRange& m : visibleMerged(s, l)) {
        QRect pane = view;
        // A range starting below the frozen rows (or right of the frozen columns) is clipped to
        // the scrolling pane so it cannot draw over frozen lines; one starting inside them may
        // cross both panes.
        if (m.row1 > l.frozenRows())
            pane.setTop(l.scrollTop());
        if (m.col1 > l.frozenCols())
            pane.setLeft(l.scrollLeft());
        const QRect rect = l.rangeRect(m);
        p.save();
        p.setClipRect(pane);
        // The range takes its format, text and value type from its top-left cell.
        const uint32_t fi = s.formatIndex(m.row1, m.col1);
        const CellFormat& f = cp.format(fi);
        // White first erases the grid lines painted through the range earlier.
        p.fillRect(rect.adjusted(0, 0, -1, -1), Qt::white);
        cp.paintFill(p, rect, f);
        const QString text = s.formattedText(m.row1, m.col1);
        // The text is clipped to the range itself, so merged text does not spill.
        const QRect inner = rect.adjusted(0, 0, -1, -1);
        cp.paintText(p, inner, inner, fi, text, s.value(m.row1, m.col1).type, m.row1, m.col1);
        cp.paintBorders(p, rect, f);
        p.restore();
    }
}

// A break at row r (column c) starts a page with it: the dashed line runs along its top
// (left) edge.
void SheetPainter::paintPageBreaks(QPainter& p, const SheetLayout& l, bool pageBreaksShown) {
    const Sheet& s = m_sheet;
    // Manual breaks come from the sheet; with breaks shown and a valid print area, the page starts
    // from PageLayout are added as well, duplicates included.
    QList<int> rows = s.rowBreaks(), cols = s.colBreaks();
    if (pageBreaksShown && s.printSettings().printArea.isValid()) {
        const PageLayout pages(s);
        rows += pages.rowStarts();
        cols += pages.colStarts();
    }
    if ((rows.isEmpty() && cols.isEmpty()) || l.rows().isEmpty() || l.cols().isEmpty())
        return;
    p.save();
    p.setClipRect(QRect(l.origin(), m_viewport.bottomRight()));
    p.setPen(QPen(QColor(0x20, 0x20, 0x80), 1, Qt::DashLine));
    // Break lines stop at the last laid-out row and column.
    const int right = l.cols().last().end() - 1, bottom = l.rows().last().end() - 1;
    // Each break is drawn on the pixel above its line's start, which is the previous line's grid
    // line.
    for (const auto& r : l.rows())
        if (rows.contains(r.index))
            p.drawLine(l.origin().x(), r.pos - 1, right, r.pos - 1);
    for (const auto& c : l.cols())
        if (cols.contains(c.index))
            p.drawLine(c.pos - 1, l.origin().y(), c.pos - 1, bottom);
    p.restore();
}

void SheetPainter::paintSelection(QPainter& p, const SheetLayout& l, const CellRange& sel,
                                  int activeRow, int activeCol) {
    const QRect view(l.origin(), m_viewport.bottomRight());
    // The selection is drawn per pane so that frozen lines cut it as they cut the cells.
    for (int pr = 0; pr < 2; ++pr) {
        for (int pc = 0; pc < 2; ++pc) {
            QRect pane = view;
            // Index 0 is the frozen side and 1 the scrolling side, split at scrollTop and
            // scrollLeft.
            if (pr == 0)
                pane.setBottom(l.scrollTop() - 1);
            else
                pane.setTop(l.scrollTop());
            if (pc == 0)
                pane.setRight(l.scrollLeft() - 1);
            else
                pane.setLeft(l.scrollLeft());
            // Without frozen rows or columns the frozen-side panes have no height or width and are
            // skipped.
            if (pane.isEmpty())
                continue;
            p.save();
            p.setClipRect(pane);
            // rangeRect places the selection the same way in every pane; the pane clip keeps only
            // the part that belongs there.
            const QRect rect = l.rangeRect(sel);
            QColor shade = m_palette.color(QPalette::Highlight);
            shade.setAlpha(50);
            // A multi-cell selection gets a translucent shade (alpha 50) everywhere but the active
            // cell, which is cut out by a clip region; the clip is reset to the pane before the
            // outline is drawn.
            if (sel.rowCount() > 1 || sel.colCount() > 1) {
                QRegion region(rect);
                region -= QRegion(l.cellRect(activeRow, activeCol));
                p.setClipRegion(region, Qt::IntersectClip);
                p.fillRect(rect, shade);
                p.setClipRect(pane);
            }
            QPen pen(m_palette.color(QPalette::Highlight).darker(130));
            pen.setWidth(2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The 2-pixel outline is inset by one pixel on the right and bottom.
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            p.restore();
        }
    }
}

void SheetPainter::paintHeadings(QPainter& p, const SheetLayout& l, const CellRange& sel,
                                 const QFont& font) {
    const Sheet& s = m_sheet;
    const QColor face(0xF0, 0xF0, 0xF0), marked(0xD8, 0xDC, 0xE8), line(0xA0, 0xA0, 0xA0);
    p.setFont(font);
    // The layout origin is the heading size: x is the row-heading width and y the column-heading
    // height, and zero hides that band.
    const int hw = l.origin().x(), hh = l.origin().y();
    if (hh > 0) {
        p.fillRect(QRect(0, 0, m_viewport.width(), hh), face);
        for (const auto& c : l.cols()) {
            const QRect r(c.pos, 0, c.size, hh);
            // Columns inside the selection's column span get the marked colour; only laid-out
            // columns are drawn.
            if (c.index >= sel.col1 && c.index <= sel.col2)
                p.fillRect(r, marked);
            p.setPen(line);
            p.drawLine(r.right(), 0, r.right(), hh - 1);
            p.setPen(Qt::black);
            const QString text = s.colHeading(c.index);
            // The sheet's own heading text is used when set; otherwise the column name or row
            // number is shown.
            p.drawText(r, Qt::AlignCenter, text.isEmpty() ? columnName(c.index) : text);
        }
        p.setPen(line);
        p.drawLine(0, hh - 1, m_viewport.width(), hh - 1);
    }
    if (hw > 0) {
        p.fillRect(QRect(0, hh, hw, m_viewport.height() - hh), face);
        for (const auto& r : l.rows()) {
            const QRect rect(0, r.pos, hw, r.size);
            if (r.index >= sel.row1 && r.index <= sel.row2)
                p.fillRect(rect, marked);
            p.setPen(line);
            p.drawLine(0, rect.bottom(), hw - 1, rect.bottom());
            p.setPen(Qt::black);
            const QString text = s.rowHeading(r.index);
            p.drawText(rect, Qt::AlignCenter, text.isEmpty() ? QString::number(r.index) : text);
        }
        p.setPen(line);
        p.drawLine(hw - 1, hh, hw - 1, m_viewport.height());
    }
    // The corner where both bands meet is filled last, slightly darker.
    if (hw > 0 && hh > 0)
        p.fillRect(QRect(0, 0, hw - 1, hh - 1), face.darker(105));
}

void SheetPainter::paintCharts(QPainter& p, const SheetLayout& l, int selectedChart,
                               const CellRange& chartDrag) {
    const Sheet& s = m_sheet;
    p.save();
    p.setClipRect(QRect(l.origin(), m_viewport.bottomRight()));
    for (const ChartObject& chart : s.charts()) {
        const QRect rect = l.rangeRect(chart.frame);
        // Charts whose frame misses the viewport are skipped; the rest are clipped to the cell
        // area.
        if (!rect.intersects(m_viewport))
            continue;
        ChartPainter(ChartData::of(s, chart)).paint(p, rect);
        // The selected chart gets a 2-pixel highlight frame inset by one pixel.
        if (chart.id == selectedChart) {
            QPen pen(m_palette.color(QPalette::Highlight));
            pen.setWidth(2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }
    // During a drag the target range is outlined dashed, normalized first because the drag may run
    // up or left.
    if (chartDrag.isValid()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(l.rangeRect(chartDrag.normalized()).adjusted(0, 0, -1, -1));
    }
    p.restore();
}

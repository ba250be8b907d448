/*
 * Carries out range edits on one sheet of the bound workbook. Changes to cell contents go through
 * Workbook::writeCell or writeEntry inside a beginUpdate/endUpdate pair. Format-only changes first
 * note the cell with the undo log and then set the store's cell directly. copyRange gathers the
 * source cells before it touches the destination. sortRange builds a row permutation with a stable
 * sort and then moves whole cells with take and put. find and replaceAll scan the cell store in
 * its forEach order.
 */
#include "book/model/RangeEditor.h"

#include "book/model/Formula.h"
#include "book/model/Workbook.h"
#include "book/format/BookLocale.h"
#include "book/formula/FormulaParser.h"
#include "book/formula/Recalculator.h"

#include <QHash>

#include <algorithm>

void RangeEditor::clearRange(int sheetIndex, const CellRange& range, ClearWhat what) {
    if (!m_book.hasSheet(sheetIndex) || !range.isValid())
        return;
    Sheet& s = m_book.sheet(sheetIndex);
    m_book.beginUpdate();
    // Filled cells are only listed during the walk and emptied afterwards, so writeCell never runs
    // while forEachIn is iterating the store.
    std::vector<std::pair<int, int>> filled;
    s.m_cells.forEachIn(range, [&](int r, int c, Cell& cell) {
        if (cell.hasContent())
            filled.push_back({r, c});
        // A format is reset to index 0, which this code treats as no format, after the cell is
        // noted for undo; ClearWhat::Values keeps formats.
        if (what != ClearWhat::Values && cell.format != 0) {
            m_book.m_undo->noteCell(s, r, c);
            cell.format = 0;
        }
    });
    if (what != ClearWhat::Formats)
        for (auto [r, c] : filled)
            m_book.writeCell(s, r, c, Cell(), 0, true);
    // One Cells notification covers the whole range, even if only some of its cells changed.
    s.cellsChanged(range);
    m_book.endUpdate();
}

namespace {

// A destination line taking the size and the hidden flag of the source line as asked.
LineProps copiedLine(LineProps line, const LineProps& source, bool size, bool hidden) {
    // Each flag chooses whether that property comes from the source line; otherwise the
    // destination line's own value stays.
    if (size)
        line.size = source.size;
    if (hidden)
        line.hidden = source.hidden;
    return line;
}

} // namespace

void RangeEditor::copyRange(const Workbook& from, int fromSheet, const CellRange& range,
                            int toSheet, int toRow, int toCol, const CopyOptions& options) {
    // An unknown sheet, an invalid range or a target corner outside the sheet does nothing; a
    // target that runs past the sheet's edge is clipped further down.
    if (!from.hasSheet(fromSheet) || !m_book.hasSheet(toSheet) || !range.isValid() || toRow < 1 ||
        toCol < 1 || toRow > kMaxRows || toCol > kMaxCols)
        return;
    const Sheet& src = from.sheet(fromSheet);
    Sheet& dst = m_book.sheet(toSheet);
    // A source in another workbook needs its format indexes and its formulas' sheet names
    // translated into this workbook.
    const bool foreign = &from != &m_book;
    struct Item {
        int dr, dc;
        Cell cell;
    };
    // Taken aside first: source and destination may overlap.
    std::vector<Item> items;
    // Only rows the source store has allocated are visited, and within a row only the span its
    // cells vector covers. For example, range columns 1..10 over a row holding cells 4..6 visit
    // only columns 4 to 6.
    const int lastRow = std::min(range.row2, src.m_cells.allocatedRows());
    for (int r = range.row1; r <= lastRow; ++r) {
        const CellRow* row = src.m_cells.rowAt(r);
        if (!row)
            continue;
        for (int c = std::max(range.col1, row->first);
             c <= std::min(range.col2, row->first + int(row->cells.size()) - 1); ++c) {
            const Cell& cell = row->cells[size_t(c - row->first)];
            // A cell with neither content nor a format has nothing to copy.
            if (!cell.hasContent() && cell.format == 0)
                continue;
            // dr and dc are offsets from the range's top-left corner; the clone's content is
            // released below whenever the item is not written.
            Item it{r - range.row1, c - range.col1, cloneCell(cell)};
            if (foreign) {
                // The format is read from the source workbook's table and interned into this one,
                // which gives this workbook's index for the same format.
                it.cell.format = m_book.m_formats.intern(from.formats().at(cell.format));
                if (cell.kind == CellKind::Formula) {
                    // Sheet names resolve in this workbook; compiling at the source position
                    // keeps the relative form, so the copy adjusts where it lands.
                    const QString text = printFormula(*cell.formula->code, from, &src, r, c);
                    auto code = FormulaParser(m_book, &dst, r, c).compile(text);
                    // If the text does not compile here, the clone keeps the code it was cloned
                    // with.
                    if (code)
                        it.cell.formula->code = std::move(code);
                }
            }
            items.push_back(std::move(it));
        }
    }
    m_book.beginUpdate();
    // The target has the range's size from the destination corner, clipped to the sheet. For
    // example, a 3-row range pasted at row kMaxRows-1 covers only 2 rows.
    const CellRange target(toRow, toCol, std::min(kMaxRows, toRow + range.rowCount() - 1),
                           std::min(kMaxCols, toCol + range.colCount() - 1));
    // When contents are copied, the whole target is emptied first, so blanks in the source leave
    // blanks in the destination.
    if (options.contents) {
        std::vector<std::pair<int, int>> filled;
        dst.m_cells.forEachIn(target, [&](int r, int c, Cell& cell) {
            if (cell.hasContent())
                filled.push_back({r, c});
        });
        for (auto [r, c] : filled)
            m_book.writeCell(dst, r, c, Cell(), 0, true);
    }
    // Formats in the target are reset in the same way, each noted for undo, before the source's
    // formats are written.
    if (options.formats)
        dst.m_cells.forEachIn(target, [&](int r, int c, Cell& cell) {
            if (cell.format != 0) {
                m_book.m_undo->noteCell(dst, r, c);
                cell.format = 0;
            }
        });
    // Each destination row is sized once for the cells it receives, rather than growing
    // cell by cell: a line copied into thousands of new rows pays no reallocations.
    if (options.contents)
        for (size_t i = 0; i < items.size();) {
            // Items were collected row by row, so each run of equal dr is one destination row, and
            // last ends up as the run's largest column offset. For example, items with dr 2 and dc
            // 1, 3, 4 reserve columns toCol+1..toCol+4 of row toRow+2.
            size_t j = i;
            int last = items[i].dc;
            while (j + 1 < items.size() && items[j + 1].dr == items[i].dr)
                last = std::max(last, items[++j].dc);
            const int r = toRow + items[i].dr, c1 = toCol + items[i].dc;
            if (r <= kMaxRows && c1 <= kMaxCols)
                dst.m_cells.reserveRow(r, c1, std::min(kMaxCols, toCol + last));
            i = j + 1;
        }
    for (Item& it : items) {
        const int r = toRow + it.dr, c = toCol + it.dc;
        // Cells that land past the sheet's edge are dropped, and their cloned content is released.
        if (r > kMaxRows || c > kMaxCols) {
            releaseCellContent(it.cell);
            continue;
        }
        if (options.contents) {
            const uint32_t fmt = it.cell.format;
            m_book.writeCell(dst, r, c, it.cell, fmt, !options.formats);
        } else {
            // When only formats are copied, the format goes straight into the store's cell at r,
            // c, and the unused cloned content is released.
            if (options.formats && it.cell.format != 0) {
                m_book.m_undo->noteCell(dst, r, c);
                dst.m_cells.obtain(r, c).format = it.cell.format;
            }
            releaseCellContent(it.cell);
        }
    }
    // Line sizes and hidden flags are taken line for line from the source and stop at the sheet's
    // edge.
    if (options.rowHeights || options.hiddenFlags)
        for (int i = 0; i < range.rowCount() && toRow + i <= kMaxRows; ++i)
            dst.setRowProps(toRow + i,
                            copiedLine(dst.rowProps(toRow + i), src.rowProps(range.row1 + i),
                                       options.rowHeights, options.hiddenFlags));
    if (options.colWidths || options.hiddenFlags)
        for (int i = 0; i < range.colCount() && toCol + i <= kMaxCols; ++i)
            dst.setColProps(toCol + i,
                            copiedLine(dst.colProps(toCol + i), src.colProps(range.col1 + i),
                                       options.colWidths, options.hiddenFlags));
    // One notification covers the whole target, clipped as above.
    dst.cellsChanged(target);
    m_book.endUpdate();
}

namespace {

// Numbers, then texts (then errors), blanks always last.
int sortRank(const CellValue& v) {
    switch (v.type) {
    // Booleans rank with numbers and are compared by their number member.
    case CellValue::Number:
    case CellValue::Boolean:
        return 0;
    case CellValue::Text:
        return 1;
    case CellValue::Error:
        return 2;
    default:
        return 3;
    }
}

int compareForSort(const CellValue& a, const CellValue& b, bool descending) {
    const int ra = sortRank(a), rb = sortRank(b);
    // Blanks return before the descending flip, so they sort last in either direction.
    if (ra == 3 || rb == 3)
        return ra == rb ? 0 : (ra == 3 ? 1 : -1);
    int c = 0;
    if (ra != rb)
        c = ra < rb ? -1 : 1;
    else if (ra == 0)
        c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    else if (ra == 1)
        c = BookLocale::compareText(a.text, b.text);
    // The text comparison's result is brought to -1, 0 or 1. Errors always compare equal to each
    // other, so the stable sort keeps their order.
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return descending ? -c : c;
}

} // namespace

// Own parts of computed figures go with their rows.
static void moveBasesSorted(Sheet& s, const CellRange& range, const std::vector<int>& order) {
    // If no base lies inside the range, nothing is rewritten and no undo note is taken.
    if (std::none_of(s.bases().begin(), s.bases().end(),
                     [&](const auto& b) { return range.contains(b.first.first, b.first.second); }))
        return;
    // order[i] is the old row offset that lands at place i, and placeOf inverts it. For example,
    // order {2,0,1} gives placeOf {1,2,0}, so the old first row moves to the second place.
    std::vector<int> placeOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[size_t(order[i])] = int(i);
    CellBases moved;
    for (const auto& [cell, base] : s.bases()) {
        const auto [row, col] = cell;
        if (range.contains(row, col))
            moved[{range.row1 + placeOf[size_t(row - range.row1)], col}] = base;
        else
            moved[cell] = base;
    }
    s.replaceBases(std::move(moved));
}

void RangeEditor::sortRange(int sheetIndex, const CellRange& range, const QList<int>& keys) {
    // Each key is a column number and a negative key sorts that column descending; an empty key
    // list sorts nothing.
    if (!m_book.hasSheet(sheetIndex) || !range.isValid() || keys.isEmpty())
        return;
    Sheet& s = m_book.sheet(sheetIndex);
    const int rows = range.rowCount();
    // Key values, formula results included, are read once, before any cell moves.
    std::vector<std::vector<CellValue>> keyValues(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        for (int k : keys)
            keyValues[size_t(i)].push_back(s.value(range.row1 + i, std::abs(k)));
    std::vector<int> order(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        order[size_t(i)] = i;
    // Rows that compare equal on every key keep their old order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int c = compareForSort(keyValues[size_t(a)][size_t(k)],
                                         keyValues[size_t(b)][size_t(k)], keys[k] < 0);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    // The move below bypasses writeCell, so while undo is recording, every used column of every
    // row is noted beforehand.
    if (m_book.m_undo->recording()) {
        // Rows trade places: every used column of every row of the range may change.
        QList<int> used;
        s.m_cells.forEachIn(range, [&](int, int c, Cell& cell) {
            if ((cell.hasContent() || cell.format != 0) && !used.contains(c))
                used.append(c);
        });
        for (int i = 0; i < rows; ++i)
            for (int c : used)
                m_book.m_undo->noteCell(s, range.row1 + i, c);
    }
    // Formula cells are about to change rows, so the recalculator is told of a structural change.
    m_book.m_recalc->structureChanged();
    moveBasesSorted(s, range, order);
    // All cells of the range are taken out first and then put back, so no row is overwritten
    // before it is read; row i of the result receives old row order[i].
    std::vector<std::vector<Cell>> taken(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        for (int c = range.col1; c <= range.col2; ++c)
            taken[size_t(i)].push_back(s.m_cells.take(range.row1 + i, c));
    for (int i = 0; i < rows; ++i) {
        auto& src = taken[size_t(order[size_t(i)])];
        for (int c = range.col1; c <= range.col2; ++c)
            s.m_cells.put(range.row1 + i, c, src[size_t(c - range.col1)]);
    }
    m_book.m_modified = true;
    s.cellsChanged(range);
    m_book.afterEdit();
}

// With whole set, the entire text must equal what; otherwise what may occur anywhere in it. Both
// use the chosen case rule.
static bool matches(const QString& text, const QString& what, bool matchCase, bool whole) {
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return whole ? text.compare(what, cs) == 0 : text.contains(what, cs);
}

bool RangeEditor::find(int sheetIndex, const QString& what, int& row, int& col, bool matchCase,
                       bool wholeCell) const {
    // row and col give the position to search after, and on success they receive the match; an
    // empty search text finds nothing.
    if (!m_book.hasSheet(sheetIndex) || what.isEmpty())
        return false;
    const Sheet& s = m_book.sheet(sheetIndex);
    int foundRow = 0, foundCol = 0, firstRow = 0, firstCol = 0;
    s.m_cells.forEach([&](int r, int c, const Cell& cell) {
        // The walk cannot stop early, so once a match is found, every later cell returns at once.
        if (foundRow || !cell.hasContent())
            return;
        // A cell matches on its entry, which is its formula, text or number as entered, or on its
        // displayed text.
        if (!matches(s.entry(r, c), what, matchCase, wholeCell) &&
            !matches(s.formattedText(r, c), what, matchCase, wholeCell))
            return;
        if (!firstRow) {
            firstRow = r;
            firstCol = c;
        }
        // Only a match strictly after row, col counts. For example, from (3,2) a match at (3,5) or
        // (4,1) qualifies, but one at (3,2) itself does not.
        if (r > row || (r == row && c > col)) {
            foundRow = r;
            foundCol = c;
        }
    });
    if (!foundRow) {
        // Wrap round to the first match.
        foundRow = firstRow;
        foundCol = firstCol;
    }
    // With no match anywhere, row and col are left unchanged.
    if (!foundRow)
        return false;
    row = foundRow;
    col = foundCol;
    return true;
}

int RangeEditor::replaceAll(int sheetIndex, const QString& what, const QString& with,
                            bool matchCase, bool wholeCell) {
    if (!m_book.hasSheet(sheetIndex) || what.isEmpty())
        return 0;
    Sheet& s = m_book.sheet(sheetIndex);
    std::vector<std::tuple<int, int, QString>> changes;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Changes are listed first and written after the walk. Unlike find, only entries are searched,
    // not displayed text.
    s.m_cells.forEach([&](int r, int c, const Cell& cell) {
        if (!cell.hasContent())
            return;
        const QString entry = s.entry(r, c);
        if (!matches(entry, what, matchCase, wholeCell))
            return;
        QString replaced = entry;
        // With wholeCell the entry equals what and becomes with. Otherwise every occurrence is
        // replaced, so "a-b-a" with a replaced by x gives "x-b-x".
        if (wholeCell)
            replaced = with;
        else
            replaced.replace(what, with, cs);
        changes.emplace_back(r, c, replaced);
    });
    m_book.beginUpdate();
    for (auto& [r, c, text] : changes)
        m_book.writeEntry(s, r, c, text);
    m_book.endUpdate();
    // The count is of cells changed, not of occurrences replaced.
    return int(changes.size());
}

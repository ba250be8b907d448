/*
 * Carries out insertions, deletions and moves of rows, columns, bands and ranges on one sheet.
 * Each public operation checks its arguments, records an undo entry and builds a reference
 * transform for applyTransform. applyTransform rewrites every formula and validation condition in
 * the workbook, remaps the sheet's merged ranges, objects, charts and print area, and then runs
 * the supplied cell edit. It then marks the workbook modified and notifies observers. For
 * whole-line shifts, shiftLineProps runs inside that edit to move line properties, page breaks and
 * cell bases.
 */
#include "book/model/StructureEditor.h"

#include "book/model/Formula.h"
#include "book/model/Workbook.h"
#include "book/formula/CodeCache.h"
#include "book/formula/Recalculator.h"
#include "book/formula/RefAdjuster.h"

#include <algorithm>

namespace {

struct Placed {
    Formula* f;
    Sheet* sheet;
    int row;
    int col;
};

} // namespace

// Every structural edit goes through here: formulas and validation conditions anywhere in
// the workbook are rewritten to keep pointing at the same data before the cells move.
void StructureEditor::applyTransform(Sheet& s, const RefTransform& t,
                                     const std::function<void()>& edit) {
    std::vector<Placed> formulas;
    for (auto& sh : m_book.m_sheets)
        sh->m_cells.forEach([&](int r, int c, Cell& cell) {
            if (cell.kind == CellKind::Formula)
                formulas.push_back({cell.formula, sh.get(), r, c});
        });
    for (const Placed& p : formulas) {
        int r = p.row, c = p.col;
        // r and c start at the host's old address, and mapCell moves them to the new one; a host
        // on another sheet keeps its address. If mapCell rejects a host on the edited sheet, its
        // formula is left alone, because the edit removes that cell.
        if (p.sheet == &s && !t.mapCell(&s, r, c))
            continue; // the host itself goes away
        auto code = m_book.m_codes->intern(
            adjustFormula(p.f->code, m_book, p.sheet, p.row, p.col, r, c, t));
        // Only a formula whose interned code differs is noted for undo. The note is made while the
        // cell still sits at its old address, before edit() moves it.
        if (code != p.f->code)
            m_book.m_undo->noteRewritten(*p.sheet, p.row, p.col);
        p.f->code = std::move(code);
    }
    for (auto& sh : m_book.m_sheets) {
        auto& rules = sh->m_rules;
        for (auto it = rules.begin(); it != rules.end();) {
            CellRange range = it->range;
            // A rule on the edited sheet whose whole range vanishes is erased, and the loop
            // advances by erase's return value. Rules on other sheets keep their range and only
            // have their condition rewritten.
            if (sh.get() == &s && !t.mapArea(&s, range)) {
                it = rules.erase(it);
                continue;
            }
            // The condition is compiled relative to the range's first cell, so that cell's old and
            // new positions serve as the host addresses.
            it->condition = adjustFormula(it->condition, m_book, sh.get(), it->range.row1,
                                          it->range.col1, range.row1, range.col1, t);
            it->range = range;
            ++it;
        }
    }
    QList<CellRange> merged;
    for (CellRange m : s.m_merged)
        if (t.mapArea(&s, m))
            merged.append(m);
    s.m_merged = merged;
    for (DropDownObject& o : s.m_objects)
        t.mapArea(&s, o.position);
    // A chart goes when its data range vanishes. A vanished name range becomes invalid, so the
    // names are again looked for in the data's own first row and column.
    std::erase_if(s.m_charts, [&](ChartObject& c) {
        if (!t.mapArea(&s, c.data))
            return true;
        // The frame may shrink to nothing with deleted lines; the chart keeps one cell.
        if (!t.mapArea(&s, c.frame))
            c.frame = CellRange::cell(c.data.row1, c.data.col1);
        for (CellRange* names : {&c.rowNames, &c.colNames})
            if (names->isValid() && !t.mapArea(&s, *names))
                *names = CellRange();
        return false;
    });
    if (s.m_print.printArea.isValid() && !t.mapArea(&s, s.m_print.printArea))
        s.m_print.printArea = CellRange();

    // The recalculator is told of the change before the cells move; observers then get a single
    // RowsColumns notice for the sheet.
    m_book.m_recalc->structureChanged();
    edit();
    m_book.m_modified = true;
    m_book.notify({WorkbookChange::RowsColumns, s.index(), {}});
    m_book.afterEdit();
}

void StructureEditor::shiftLineProps(Sheet& s, bool rows, int at, int count) {
    auto& props = rows ? s.m_rowProps : s.m_colProps;
    auto& breaks = rows ? s.m_rowBreaks : s.m_colBreaks;
    const int limit = rows ? kMaxRows : kMaxCols;
    if (count > 0) {
        if (at <= int(props.size()))
            props.insert(props.begin() + (at - 1), size_t(count), LineProps());
        if (int(props.size()) > limit)
            props.resize(size_t(limit));
    } else if (at <= int(props.size())) {
        const int end = std::min(int(props.size()), at - 1 - count);
        props.erase(props.begin() + (at - 1), props.begin() + end);
    }
    QList<int> moved;
    // Breaks inside the deleted lines are dropped, and those at or after at move by count.
    // Example: breaks {2, 5, 9} with at 4 and count -3 give {2, 6}; count 2 gives {2, 7, 11}.
    for (int b : breaks) {
        if (count < 0 && b >= at && b < at - count)
            continue;
        const int nb = b >= at ? b + count : b;
        if (nb >= 1 && nb <= limit)
            moved.append(nb);
    }
    breaks = moved;
    // Own parts of computed figures move with their cells; those of deleted lines go.
    CellBases shifted;
    for (const auto& [cell, base] : s.m_bases) {
        int line = rows ? cell.first : cell.second;
        if (count < 0 && line >= at && line < at - count)
            continue;
        if (line >= at)
            line += count;
        if (line >= 1 && line <= limit)
            shifted[rows ? std::pair{line, cell.second} : std::pair{cell.first, line}] = base;
    }
    s.m_bases = std::move(shifted);
}

void StructureEditor::shiftLines(int sheetIndex, bool rows, int at, int count, bool insert) {
    const int limit = rows ? kMaxRows : kMaxCols;
    if (!m_book.hasSheet(sheetIndex) || at < 1 || at > limit || count <= 0)
        return;
    // Example: at = limit - 2 and count 10 give n = 3.
    const int n = std::min(count, limit - at + 1); // more only pushes the same lines off
    Sheet& s = m_book.sheet(sheetIndex);
    UndoStack& undo = *m_book.m_undo;
    if (insert)
        undo.noteLines(s, rows, at, n, true);
    else
        undo.beginDeleteLines(s, rows, at, n);
    const int shift = insert ? n : -n;
    // The transform spans the whole other dimension, from 1 to its limit, so every cell of the
    // lines moves. shiftLineProps runs only after references are rewritten.
    applyTransform(s, ShiftTransform(&s, rows, at, shift, 1, rows ? kMaxCols : kMaxRows), [&] {
        if (rows && insert)
            s.m_cells.insertRows(at, n);
        else if (rows)
            s.m_cells.removeRows(at, n);
        else if (insert)
            s.m_cells.insertCols(at, n, 1, kMaxRows);
        else
            s.m_cells.removeCols(at, n, 1, kMaxRows);
        shiftLineProps(s, rows, at, shift);
    });
    if (!insert)
        undo.endDeleteLines();
}

// With down, rows from r.row1 move by the range's row count, but only within columns
// r.col1..r.col2. Otherwise columns from r.col1 move by its column count, only within rows
// r.row1..r.row2. A deletion is recorded as a whole-workbook snapshot.
void StructureEditor::shiftBand(int sheetIndex, const CellRange& r, bool down, bool insert) {
    if (!m_book.hasSheet(sheetIndex) || !r.isValid())
        return;
    Sheet& s = m_book.sheet(sheetIndex);
    if (insert)
        m_book.m_undo->noteBand(s, r, down);
    else
        m_book.m_undo->noteSnapshot();
    const int count = down ? r.rowCount() : r.colCount();
    const ShiftTransform t(&s, down, down ? r.row1 : r.col1, insert ? count : -count,
                           down ? r.col1 : r.row1, down ? r.col2 : r.row2);
    applyTransform(s, t, [&] {
        if (down && insert)
            s.m_cells.insertRowsInBand(r.row1, count, r.col1, r.col2);
        else if (down)
            s.m_cells.removeRowsInBand(r.row1, count, r.col1, r.col2);
        else if (insert)
            s.m_cells.insertCols(r.col1, count, r.row1, r.row2);
        else
            s.m_cells.removeCols(r.col1, count, r.row1, r.row2);
    });
}

void StructureEditor::moveRange(int sheetIndex, const CellRange& range, int rowOffset,
                                int colOffset) {
    if (!m_book.hasSheet(sheetIndex) || !range.isValid() || (rowOffset == 0 && colOffset == 0))
        return;
    Sheet& s = m_book.sheet(sheetIndex);
    const CellRange from = range;
    m_book.m_undo->noteSnapshot();
    applyTransform(s, MoveTransform(&s, from, rowOffset, colOffset), [&] {
        struct Moving {
            int row, col;
            Cell cell;
        };
        std::vector<Moving> moving;
        // All source cells are taken out first, so no cell is overwritten before it is read when
        // source and destination overlap. Example: rows 1..3 moved down by one are taken; erasing
        // rows 2..4 then clears only what old row 4 held, and the taken cells are put at rows
        // 2..4.
        s.m_cells.forEachIn(from, [&](int r, int c, Cell&) {
            moving.push_back({r, c, s.m_cells.take(r, c)});
        });
        const CellRange to(from.row1 + rowOffset, from.col1 + colOffset, from.row2 + rowOffset,
                           from.col2 + colOffset);
        s.m_cells.eraseRange(to, true, true);
        for (Moving& m : moving) {
            const int r = m.row + rowOffset, c = m.col + colOffset;
            if (r >= 1 && r <= kMaxRows && c >= 1 && c <= kMaxCols)
                s.m_cells.put(r, c, m.cell);
            else
                releaseCellContent(m.cell);
        }
    });
}

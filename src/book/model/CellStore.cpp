/*
 * Sparse cell storage: a vector of optional rows indexed by row − 1, each row a dense run of cells
 * starting at its `first` column. A cell owns heap text or a formula through a pointer chosen by
 * its kind; releaseCellContent frees it and cloneCell deep-copies it. Whole-row edits move row
 * pointers; column edits shift `first` or insert and erase cells within rows; band edits move
 * single cells with take and put.
 */
#include "book/model/CellStore.h"

#include "book/model/Formula.h"

#include <algorithm>

// Resets kind, so a second call frees nothing twice; the format index is left as it was.
void releaseCellContent(Cell& cell) {
    switch (cell.kind) {
    case CellKind::Text:
        delete cell.text;
        break;
    case CellKind::Formula:
        delete cell.formula;
        break;
    default:
        break;
    }
    cell.kind = CellKind::Empty;
    cell.number = 0;
}

Cell cloneCell(const Cell& cell) {
    Cell copy;
    copy.format = cell.format;
    copy.kind = cell.kind;
    switch (cell.kind) {
    case CellKind::Number:
        copy.number = cell.number;
        break;
    case CellKind::Text:
        copy.text = new QString(*cell.text);
        break;
    // Only the code and the last value are carried into the copy.
    case CellKind::Formula: {
        auto* f = new Formula;
        f->code = cell.formula->code;
        f->value = cell.formula->value;
        copy.formula = f;
        break;
    }
    default:
        break;
    }
    return copy;
}

CellRow::~CellRow() {
    for (Cell& c : cells)
        releaseCellContent(c);
}

CellStore::~CellStore() = default;

void CellStore::clear() {
    m_rows.clear();
}

// row must be at least 1. Growing left inserts blanks: with first 5 and two cells, col 3 inserts
// two blanks, sets first to 3 and returns index 0.
Cell& CellStore::obtain(int row, int col) {
    if (row > int(m_rows.size()))
        m_rows.resize(size_t(row));
    auto& slot = m_rows[size_t(row - 1)];
    if (!slot) {
        slot = std::make_unique<CellRow>();
        slot->first = col;
        slot->cells.resize(1);
        return slot->cells[0];
    }
    CellRow& r = *slot;
    if (r.cells.empty()) {
        r.first = col;
        r.cells.resize(1);
        return r.cells[0];
    }
    if (col < r.first) {
        r.cells.insert(r.cells.begin(), size_t(r.first - col), Cell());
        r.first = col;
    } else if (col >= r.first + int(r.cells.size())) {
        r.cells.resize(size_t(col - r.first + 1));
    }
    return r.cells[size_t(col - r.first)];
}

void CellStore::reserveRow(int row, int firstCol, int lastCol) {
    Cell& first = obtain(row, firstCol);
    (void)first;
    CellRow& r = *m_rows[size_t(row - 1)];
    // Reserves room up to the larger of lastCol and the row's current end, so the obtain below
    // fills the span without a further reallocation.
    r.cells.reserve(size_t(std::max(lastCol, r.first + int(r.cells.size()) - 1) - r.first + 1));
    obtain(row, lastCol);
}

// Touches only cells already stored; no row or cell is created.
void CellStore::eraseRange(const CellRange& range, bool content, bool formats) {
    forEachIn(range, [&](int, int, Cell& c) {
        if (content)
            releaseCellContent(c);
        if (formats)
            c.format = 0;
    });
}

void CellStore::insertRows(int at, int count) {
    // Inserting at or past the allocated rows shifts nothing, so there is nothing to do.
    if (at > int(m_rows.size()) || count <= 0)
        return;
    std::vector<std::unique_ptr<CellRow>> blank(static_cast<size_t>(count));
    m_rows.insert(m_rows.begin() + (at - 1), std::make_move_iterator(blank.begin()),
                  std::make_move_iterator(blank.end()));
    // Rows pushed past kMaxRows are destroyed, and CellRow's destructor frees their contents.
    if (m_rows.size() > size_t(kMaxRows))
        m_rows.resize(size_t(kMaxRows));
}

void CellStore::removeRows(int at, int count) {
    if (at > int(m_rows.size()) || count <= 0)
        return;
    // A count running past the allocated rows is clipped: with 5 rows, at 3 and count 10 erase
    // rows 3 to 5.
    const int end = std::min(int(m_rows.size()), at - 1 + count);
    m_rows.erase(m_rows.begin() + (at - 1), m_rows.begin() + end);
}

namespace {

// Each stored row of rowLo…rowHi that has cells at or right of column `at`, with the
// column of its last cell.
template <class Edit>
void forRowsReaching(std::vector<std::unique_ptr<CellRow>>& rows, int at, int rowLo, int rowHi,
                     const Edit& edit) {
    // Rows beyond the allocated ones are skipped through the bound.
    for (int r = rowLo; r <= std::min(rowHi, int(rows.size())); ++r) {
        CellRow* row = rows[size_t(r - 1)].get();
        if (!row || row->cells.empty())
            continue;
        const int last = row->first + int(row->cells.size()) - 1;
        if (at <= last)
            edit(row, last);
    }
}

} // namespace

void CellStore::insertCols(int at, int count, int rowLo, int rowHi) {
    if (count <= 0)
        return;
    forRowsReaching(m_rows, at, rowLo, rowHi, [&](CellRow* row, int) {
        // A row starting at or after `at` moves as a whole by changing `first`; otherwise blanks
        // go in at the insert point.
        if (at <= row->first) {
            row->first += count;
        } else {
            row->cells.insert(row->cells.begin() + (at - row->first), size_t(count), Cell());
        }
        // Whatever is pushed past the last column is lost, as in any sheet of fixed width.
        const int newLast = row->first + int(row->cells.size()) - 1;
        if (newLast > kMaxCols) {
            // keep is 0 when the row now starts past kMaxCols, which empties it.
            const int keep = std::max(0, kMaxCols - row->first + 1);
            for (size_t i = size_t(keep); i < row->cells.size(); ++i)
                releaseCellContent(row->cells[i]);
            row->cells.resize(size_t(keep));
        }
    });
}

void CellStore::removeCols(int at, int count, int rowLo, int rowHi) {
    if (count <= 0)
        return;
    const int end = at + count - 1;
    // Erases the overlap of at…end with the row's span, then moves the start: with at 3, count 2
    // and cells 4–7, cell 4 goes and `first` becomes 3, so cells 5–7 now sit at 3–5.
    forRowsReaching(m_rows, at, rowLo, rowHi, [&](CellRow* row, int last) {
        const int lo = std::max(at, row->first);
        const int hi = std::min(end, last);
        if (lo <= hi) {
            auto b = row->cells.begin() + (lo - row->first);
            auto e = row->cells.begin() + (hi - row->first + 1);
            for (auto it = b; it != e; ++it)
                releaseCellContent(*it);
            row->cells.erase(b, e);
        }
        if (row->first > end)
            row->first -= count;
        else if (row->first > at)
            row->first = at;
    });
}

// The slot is reset to a default cell, so after the move the content pointer is held only by the
// returned cell.
Cell CellStore::take(int row, int col) {
    Cell* c = find(row, col);
    if (!c)
        return Cell();
    Cell out = *c;
    *c = Cell();
    return out;
}

void CellStore::put(int row, int col, const Cell& cell) {
    // An empty cell with format 0 never creates a row or slot; an existing slot is just cleared.
    if (cell.kind == CellKind::Empty && cell.format == 0) {
        if (Cell* c = find(row, col)) {
            releaseCellContent(*c);
            c->format = 0;
        }
        return;
    }
    Cell& slot = obtain(row, col);
    // The slot's old content is freed before it is overwritten.
    releaseCellContent(slot);
    slot = cell;
}

void CellStore::insertRowsInBand(int at, int count, int colLo, int colHi) {
    if (count <= 0)
        return;
    const int last = std::min(lastRow() == 0 ? 0 : int(m_rows.size()), kMaxRows);
    // Walks bottom-up so each cell moves into a place already emptied; cells that would land past
    // kMaxRows are freed instead.
    for (int r = last; r >= at; --r) {
        for (int c = colLo; c <= colHi; ++c) {
            Cell* src = find(r, c);
            if (!src)
                continue;
            Cell moved = take(r, c);
            if (r + count <= kMaxRows)
                put(r + count, c, moved);
            else
                releaseCellContent(moved);
        }
    }
}

void CellStore::removeRowsInBand(int at, int count, int colLo, int colHi) {
    if (count <= 0)
        return;
    // The removed band is cleared first, then the cells below move up by count, top-down, into
    // slots already vacated.
    for (int r = at; r < at + count; ++r)
        for (int c = colLo; c <= colHi; ++c)
            if (Cell* cell = find(r, c)) {
                releaseCellContent(*cell);
                cell->format = 0;
            }
    const int last = int(m_rows.size());
    for (int r = at + count; r <= last; ++r)
        for (int c = colLo; c <= colHi; ++c)
            if (find(r, c)) {
                Cell moved = take(r, c);
                put(r - count, c, moved);
            }
}

// Counts only cells with content, so a row holding just formatted empty cells does not count.
int CellStore::lastRow() const {
    for (int r = int(m_rows.size()); r >= 1; --r)
        if (lastColInRow(r) > 0)
            return r;
    return 0;
}

int CellStore::lastCol() const {
    int best = 0;
    for (int r = 1; r <= int(m_rows.size()); ++r)
        best = std::max(best, lastColInRow(r));
    return best;
}

int CellStore::lastColInRow(int row) const {
    const CellRow* r = rowAt(row);
    if (!r)
        return 0;
    for (int i = int(r->cells.size()) - 1; i >= 0; --i)
        if (r->cells[size_t(i)].hasContent())
            return r->first + i;
    return 0;
}

size_t CellStore::cellCount() const {
    size_t n = 0;
    forEach([&](int, int, const Cell& c) { n += c.hasContent() ? 1 : 0; });
    return n;
}

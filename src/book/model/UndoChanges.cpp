/*
 * Records workbook undo steps at three scales. CellsChange keeps single cells, SheetChange keeps
 * one sheet's non-cell state through SheetProps, and SnapshotChange keeps the whole workbook. The
 * copying changes take a before-state when created or filled and an after-state in close(); undo
 * and redo write one of the two back. InsertChange and DeleteLinesChange replay structural edits
 * through the workbook's own insert and delete operations. bytes() estimates each change's memory,
 * and cloned cell content is freed with releaseCellContent.
 */
#include "book/model/UndoChanges.h"

#include "book/model/Formula.h"
#include "book/model/Workbook.h"
#include "book/formula/Recalculator.h"

#include <algorithm>

namespace {

// Entries live in blocks of this size, so a large change grows by adding blocks rather than by
// reallocating one long array.
constexpr size_t kBlock = 1024;

// The sheet id takes the high 32 bits, the row starts at bit 9 and the column takes the low 9
// bits. Keys stay distinct only while col < 512 and row < 2^23. Example: sheet 2, row 3, col 5
// gives 2·2^32 + 3·512 + 5 = 8589936133.
uint64_t keyOf(uint32_t sheet, int row, int col) {
    return (uint64_t(sheet) << 32) | (uint64_t(row) << 9) | uint64_t(col);
}

// Text is counted as its QString, plus two bytes per reserved character, plus a fixed 24. A
// formula is counted as its Formula object; other kinds count nothing.
size_t cellBytes(const Cell& c) {
    if (c.kind == CellKind::Text)
        return sizeof(QString) + size_t(c.text->capacity()) * 2 + 24;
    if (c.kind == CellKind::Formula)
        return sizeof(Formula);
    return 0;
}

} // namespace

// ---- CellsChange

CellsChange::~CellsChange() {
    for (std::vector<Entry>& block : m_blocks)
        for (Entry& e : block) {
            releaseCellContent(e.before);
            releaseCellContent(e.after);
        }
}

bool CellsChange::hasFew(uint32_t sheet, int row, int col) const {
    for (const std::vector<Entry>& block : m_blocks)
        for (const Entry& e : block)
            if (e.sheet == sheet && e.row == row && e.col == col)
                return true;
    return false;
}

void CellsChange::add(const Sheet& sheet, int row, int col) {
    // A cell that is already recorded is skipped, so it keeps the state it had when first touched.
    // The check uses the key set once it exists and a linear search before that.
    if (m_keys ? !m_keys->insert(keyOf(sheet.id(), row, col)) : hasFew(sheet.id(), row, col))
        return;
    const Cell* c = sheet.cell(row, col);
    // The first block grows as needed, so a small change does not allocate a full block; later
    // blocks reserve kBlock at once.
    if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
        m_blocks.emplace_back();
        if (m_blocks.size() > 1)
            m_blocks.back().reserve(kBlock);
    }
    m_blocks.back().push_back({sheet.id(), row, col, c ? cloneCell(*c) : Cell(), Cell()});
    // Past a few dozen cells a linear search would make large edits quadratic.
    if (++m_count == 32) {
        m_keys = std::make_unique<CellKeySet>();
        for (const Entry& e : m_blocks.front())
            m_keys->insert(keyOf(e.sheet, e.row, e.col));
    }
}

// Each entry's after side becomes the cell's current state; a cell on a sheet that no longer
// exists is recorded as empty. The key set is then dropped and spare capacity freed.
void CellsChange::close(Workbook& book) {
    for (std::vector<Entry>& block : m_blocks)
        for (Entry& e : block) {
            const Sheet* s = book.sheetById(e.sheet);
            const Cell* c = s ? s->cell(e.row, e.col) : nullptr;
            releaseCellContent(e.after);
            e.after = c ? cloneCell(*c) : Cell();
            e.after.format = c ? c->format : 0;
        }
    m_keys.reset();
    if (!m_blocks.empty())
        m_blocks.back().shrink_to_fit();
    m_blocks.shrink_to_fit();
}

// Each entry is written as a clone, so the stored states survive repeated undo and redo. Entries
// of a missing sheet are skipped. Redo walks entries in recording order and undo walks them in
// reverse, all within one beginUpdate/endUpdate.
void CellsChange::put(Workbook& book, bool after) {
    book.beginUpdate();
    auto apply = [&](const Entry& e) {
        Sheet* s = book.sheetById(e.sheet);
        if (!s)
            return;
        const Cell& src = after ? e.after : e.before;
        book.writeCell(*s, e.row, e.col, cloneCell(src), src.format, false);
    };
    if (after)
        for (const std::vector<Entry>& block : m_blocks)
            for (const Entry& e : block)
                apply(e);
    else
        for (auto b = m_blocks.rbegin(); b != m_blocks.rend(); ++b)
            for (auto it = b->rbegin(); it != b->rend(); ++it)
                apply(*it);
    book.m_modified = true;
    book.endUpdate();
}

void CellsChange::undo(Workbook& book) {
    put(book, false);
}

void CellsChange::redo(Workbook& book) {
    put(book, true);
}

size_t CellsChange::bytes() const {
    size_t n = sizeof(*this) + m_blocks.capacity() * sizeof(std::vector<Entry>);
    for (const std::vector<Entry>& block : m_blocks) {
        n += block.capacity() * sizeof(Entry);
        for (const Entry& e : block)
            n += cellBytes(e.before) + cellBytes(e.after);
    }
    return n;
}

// ---- SheetProps

SheetProps SheetProps::of(const Sheet& s) {
    // Every sheet-level member except cells, id and workbook pointer is copied. applyTo writes the
    // same members back, so the two lists must match.
    SheetProps p;
    p.name = s.m_name;
    p.maxRow = s.m_maxRow;
    p.maxCol = s.m_maxCol;
    p.rowProps = s.m_rowProps;
    p.colProps = s.m_colProps;
    p.defaultRowHeight = s.m_defaultRowHeight;
    p.defaultColWidth = s.m_defaultColWidth;
    p.options = s.m_options;
    p.defaultFont = s.m_defaultFont;
    p.print = s.m_print;
    p.rowBreaks = s.m_rowBreaks;
    p.colBreaks = s.m_colBreaks;
    p.merged = s.m_merged;
    p.objects = s.m_objects;
    p.nextObjectId = s.m_nextObjectId;
    p.charts = s.m_charts;
    p.rules = s.m_rules;
    p.bases = s.m_bases;
    return p;
}

void SheetProps::applyTo(Sheet& s) const {
    s.m_name = name;
    s.m_maxRow = maxRow;
    s.m_maxCol = maxCol;
    s.m_rowProps = rowProps;
    s.m_colProps = colProps;
    s.m_defaultRowHeight = defaultRowHeight;
    s.m_defaultColWidth = defaultColWidth;
    s.m_options = options;
    s.m_defaultFont = defaultFont;
    s.m_print = print;
    s.m_rowBreaks = rowBreaks;
    s.m_colBreaks = colBreaks;
    s.m_merged = merged;
    s.m_objects = objects;
    s.m_nextObjectId = nextObjectId;
    s.m_charts = charts;
    s.m_rules = rules;
    s.m_bases = bases;
}

size_t SheetProps::bytes() const {
    return sizeof(*this) + (rowProps.capacity() + colProps.capacity()) * sizeof(LineProps) +
           objects.capacity() * sizeof(DropDownObject) + charts.capacity() * sizeof(ChartObject) +
           rules.capacity() * sizeof(ValidationRule) + bases.size() * 64;
}

// ---- SheetChange

SheetChange::SheetChange(const Sheet& sheet)
    : m_sheet(sheet.id()), m_before(SheetProps::of(sheet)) {}

void SheetChange::close(Workbook& book) {
    if (const Sheet* s = book.sheetById(m_sheet))
        m_after = SheetProps::of(*s);
}

void SheetChange::undo(Workbook& book) {
    if (Sheet* s = book.sheetById(m_sheet)) {
        m_before.applyTo(*s);
        book.m_modified = true;
        book.notify({WorkbookChange::RowsColumns, s->index(), {}});
        book.notify({WorkbookChange::SheetSettings, s->index(), {}});
    }
}

void SheetChange::redo(Workbook& book) {
    if (Sheet* s = book.sheetById(m_sheet)) {
        m_after.applyTo(*s);
        book.m_modified = true;
        book.notify({WorkbookChange::RowsColumns, s->index(), {}});
        book.notify({WorkbookChange::SheetSettings, s->index(), {}});
    }
}

size_t SheetChange::bytes() const {
    return sizeof(*this) + m_before.bytes() + m_after.bytes();
}

// ---- InsertChange

InsertChange::InsertChange(uint32_t sheet, bool rows, const CellRange& band, bool whole)
    : m_sheet(sheet), m_rows(rows), m_band(band), m_whole(whole) {}

void InsertChange::undo(Workbook& book) {
    replay(book, false);
}

void InsertChange::redo(Workbook& book) {
    replay(book, true);
}

// Undoing an insertion deletes the same band, and redoing inserts it again. m_whole chooses whole
// rows or columns over a cell band, and the sheet's index is looked up anew from its id.
void InsertChange::replay(Workbook& book, bool insert) {
    Sheet* s = book.sheetById(m_sheet);
    if (!s)
        return;
    const int i = s->index();
    if (!m_whole)
        insert ? book.insertCells(i, m_band, m_rows) : book.deleteCells(i, m_band, m_rows);
    else if (m_rows)
        insert ? book.insertRows(i, m_band.row1, m_band.rowCount())
               : book.deleteRows(i, m_band.row1, m_band.rowCount());
    else
        insert ? book.insertCols(i, m_band.col1, m_band.colCount())
               : book.deleteCols(i, m_band.col1, m_band.colCount());
}

// ---- DeleteLinesChange

DeleteLinesChange::DeleteLinesChange(Workbook& book, const Sheet& sheet, bool rows, int at,
                                     int count)
    : m_sheet(sheet.id()), m_rows(rows), m_at(at), m_count(count), m_props(SheetProps::of(sheet)) {
    // Every slot of the deleted lines, those that carry a format alone included.
    const int last = at + count - 1;
    // Cells with content or only a format become m_cells' before states. Undo reads only that
    // side, so m_cells is never closed.
    sheet.cells().forEach([&](int r, int c, const Cell& cell) {
        const int line = rows ? r : c;
        if (line >= at && line <= last && (cell.hasContent() || cell.format != 0))
            m_cells.add(sheet, r, c);
    });
    // Rules anywhere may name the deleted lines.
    for (int i = 1; i <= book.sheetCount(); ++i) {
        // Other sheets are saved only if they have validation rules, since applyTransform rewrites
        // rule conditions on every sheet.
        const Sheet& other = book.sheet(i);
        if (other.id() != m_sheet && !other.validationRules().empty())
            m_others.emplace_back(other.id(), SheetProps::of(other));
    }
}

// As many blank lines are re-inserted at the same place, and then the saved props of this and the
// other sheets are applied. Applying them afterwards replaces whatever the insertion did to sizes,
// breaks and rules. Finally the deleted cells are refilled, all within one update.
void DeleteLinesChange::undo(Workbook& book) {
    Sheet* s = book.sheetById(m_sheet);
    if (!s)
        return;
    book.beginUpdate();
    if (m_rows)
        book.insertRows(s->index(), m_at, m_count);
    else
        book.insertCols(s->index(), m_at, m_count);
    m_props.applyTo(*s);
    for (const auto& [id, props] : m_others)
        if (Sheet* other = book.sheetById(id))
            props.applyTo(*other);
    m_cells.undo(book);
    book.endUpdate();
}

void DeleteLinesChange::redo(Workbook& book) {
    Sheet* s = book.sheetById(m_sheet);
    if (!s)
        return;
    if (m_rows)
        book.deleteRows(s->index(), m_at, m_count);
    else
        book.deleteCols(s->index(), m_at, m_count);
}

size_t DeleteLinesChange::bytes() const {
    size_t n = sizeof(*this) + m_props.bytes() + m_cells.bytes();
    for (const auto& [id, props] : m_others)
        n += props.bytes();
    return n;
}

// ---- SnapshotChange

SnapshotChange::SnapshotChange(Workbook& book) : m_before(take(book)) {}

SnapshotChange::~SnapshotChange() {
    m_before.release();
    m_after.release();
}

void SnapshotChange::BookState::release() {
    for (SheetState& s : sheets)
        for (SheetState::Placed& p : s.cells)
            releaseCellContent(p.cell);
    sheets.clear();
}

// Empty cells without a format are not stored, and the sheets are kept in workbook order.
SnapshotChange::BookState SnapshotChange::take(Workbook& book) {
    BookState state;
    state.active = book.activeSheetIndex();
    state.showTabs = book.showTabs();
    for (int i = 1; i <= book.sheetCount(); ++i) {
        const Sheet& s = book.sheet(i);
        SheetState st;
        st.id = s.id();
        st.props = SheetProps::of(s);
        st.cells.reserve(s.cells().cellCount());
        s.cells().forEach([&](int r, int c, const Cell& cell) {
            if (cell.hasContent() || cell.format != 0)
                st.cells.push_back({r, c, cloneCell(cell)});
        });
        state.sheets.push_back(std::move(st));
    }
    return state;
}

// Sheets are rebuilt in the snapshot's order. The live Sheet with the same id is reused when there
// is one, leaving a null slot that the inner loop skips; otherwise a new Sheet is created.
void SnapshotChange::restore(Workbook& book, const BookState& state) {
    book.m_recalc->structureChanged();
    std::vector<std::unique_ptr<Sheet>> sheets;
    for (const SheetState& st : state.sheets) {
        std::unique_ptr<Sheet> sheet;
        for (auto& existing : book.m_sheets)
            if (existing && existing->id() == st.id)
                sheet = std::move(existing);
        if (!sheet)
            sheet = std::make_unique<Sheet>(&book, st.id, st.props.name);
        Sheet& s = *sheet;
        st.props.applyTo(s);
        s.m_cells.clear();
        for (const SheetState::Placed& p : st.cells) {
            Cell c = cloneCell(p.cell);
            // A cloned formula is pointed at the sheet and cell it now sits in, since the Sheet
            // object may be new.
            if (c.kind == CellKind::Formula) {
                c.formula->sheet = &s;
                c.formula->row = p.row;
                c.formula->col = p.col;
            }
            s.m_cells.put(p.row, p.col, c);
        }
        // The counter stays above every restored id, so a later sheet never reuses one. Example:
        // ids 1 and 4 with counter 3 leave it at 5.
        book.m_nextSheetId = std::max(book.m_nextSheetId, st.id + 1);
        sheets.push_back(std::move(sheet));
    }
    book.m_sheets.clear(); // the sheets the state does not hold
    book.m_sheets = std::move(sheets);
    book.m_active = std::clamp(state.active, 1, book.sheetCount());
    book.m_showTabs = state.showTabs;
    book.m_recalc->structureChanged();
    book.m_modified = true;
    book.notify({WorkbookChange::Everything, 0, {}});
    book.recalcAll();
}

void SnapshotChange::close(Workbook& book) {
    m_after.release();
    m_after = take(book);
}

void SnapshotChange::undo(Workbook& book) {
    restore(book, m_before);
}

void SnapshotChange::redo(Workbook& book) {
    restore(book, m_after);
}

size_t SnapshotChange::bytes() const {
    size_t n = sizeof(*this);
    for (const BookState* b : {&m_before, &m_after})
        for (const SheetState& s : b->sheets) {
            n += s.props.bytes() + s.cells.capacity() * sizeof(SheetState::Placed);
            for (const auto& p : s.cells)
                n += cellBytes(p.cell);
        }
    return n;
}

/*
 * Holds the sheets, formats, formula code cache and active sheet, and writes cells. Each write
 * first notes the cell with the undo stack, then registers formulas with the recalculator and
 * marks the value changed. Row, column and range edits pass to the structure and range editors.
 * Observers receive a WorkbookChange for each edit. notify and the outermost endUpdate report the
 * edit to the undo stack, which can close an implicit step. afterEdit recalculates pending
 * formulas only once no update is open and auto recalculation is on. Sheet indices count from 1; 0
 * means no sheet. Sheet ids come from a counter that reset and exchangeContents alone set back.
 */
#include "book/model/Workbook.h"

#include "book/model/Formula.h"
#include "book/model/RangeEditor.h"
#include "book/model/StructureEditor.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/formula/CodeCache.h"
#include "book/formula/FormulaParser.h"
#include "book/formula/Recalculator.h"

#include <algorithm>

Workbook::Workbook(int sheetCount)
    : m_recalc(std::make_unique<Recalculator>(*this)), m_codes(std::make_unique<CodeCache>()),
      m_undo(std::make_unique<UndoStack>(*this)),
      m_structure(std::make_unique<StructureEditor>(*this)),
      m_ranges(std::make_unique<RangeEditor>(*this)) {
    reset(sheetCount);
}

Workbook::~Workbook() {
    // Observers are copied, so a callback may remove itself without breaking the loop.
    const auto observers = m_observers;
    for (WorkbookObserver* o : observers)
        o->workbookDestroyed();
    // Sheets go first: the recalculator's index points into their cells.
    m_sheets.clear();
}

void Workbook::reset(int sheetCount) {
    // The history goes first: its steps refer to sheet ids, which start again at 1 below.
    m_undo->clear();
    // Called before the old sheets go, since the recalculator's index points into their cells, and
    // again once the new sheets exist.
    m_recalc->structureChanged();
    m_sheets.clear();
    m_formats.clear();
    m_nextSheetId = 1;
    // At least one sheet is made, even for a count of zero or below.
    for (int i = 0; i < std::max(1, sheetCount); ++i) {
        const uint32_t id = m_nextSheetId++;
        m_sheets.push_back(std::make_unique<Sheet>(this, id, QStringLiteral("Лист%1").arg(i + 1)));
    }
    m_active = 1;
    m_modified = false;
    m_recalc->structureChanged();
    notify({WorkbookChange::Everything, 0, {}});
}

void Workbook::swapContents(Workbook& other) {
    // The history refers to the contents being swapped away, so it is dropped.
    m_undo->clear();
    exchangeContents(other);
    m_modified = false;
}

void Workbook::replaceContents(Workbook& fresh, const QString& stepText) {
    // With recording off the contents are swapped with no step, yet still marked modified.
    if (!m_undo->recording()) {
        swapContents(fresh);
        m_modified = true;
        return;
    }
    // The replaced contents wait aside; undo and redo both trade places with them.
    auto aside = std::make_shared<Workbook>();
    // After this swap the workbook holds the fresh contents and fresh holds the old; the next swap
    // parks the old ones in aside, leaving fresh with aside's default contents.
    exchangeContents(fresh);
    aside->exchangeContents(fresh);
    // Undo and redo are the same swap with aside: the first call brings the old contents back and
    // parks the new, the next swaps again. Both copies of the lambda share one aside through the
    // shared pointer.
    const auto trade = [this, aside] {
        exchangeContents(*aside);
        m_modified = true;
    };
    // begin seals any step already open, so the replacement is a named step of its own.
    m_undo->begin(stepText);
    m_undo->noteOutside(trade, trade);
    m_undo->end();
    m_modified = true;
}

void Workbook::exchangeContents(Workbook& other) {
    m_recalc->structureChanged();
    other.m_recalc->structureChanged();
    std::swap(m_sheets, other.m_sheets);
    std::swap(m_active, other.m_active);
    std::swap(m_nextSheetId, other.m_nextSheetId);
    std::swap(m_formats, other.m_formats);
    // The code cache goes with the sheets, since their formulas hold code interned there.
    std::swap(m_codes, other.m_codes);
    std::swap(m_autoRecalc, other.m_autoRecalc);
    std::swap(m_showTabs, other.m_showTabs);
    // Each sheet is pointed back at the workbook that now owns it.
    for (auto& s : m_sheets)
        s->m_book = this;
    for (auto& s : other.m_sheets)
        s->m_book = &other;
    notify({WorkbookChange::Everything, 0, {}});
}

Sheet* Workbook::sheetById(uint32_t id) const {
    for (const auto& s : m_sheets)
        if (s->id() == id)
            return s.get();
    return nullptr;
}

int Workbook::sheetIndex(const QString& name) const {
    // Case-insensitive; returns the 1-based position, or 0 when no sheet has the name.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    return 0;
}

void Workbook::setActiveSheet(int index) {
    if (!hasSheet(index) || index == m_active)
        return;
    m_active = index;
    notify({WorkbookChange::ActiveSheet, index, {}});
}

QString Workbook::uniqueSheetName() const {
    // Starts at count + 1: with three sheets it tries the fourth number first, then the next until
    // one is free.
    for (int n = sheetCount() + 1;; ++n) {
        const QString name = QStringLiteral("Лист%1").arg(n);
        if (sheetIndex(name) == 0)
            return name;
    }
}

Sheet& Workbook::insertSheet(int before, const QString& name) {
    // before ranges from 1 to count + 1; count + 1 appends.
    before = std::clamp(before, 1, sheetCount() + 1);
    // A snapshot, since the undo step must cover a change to the list of sheets.
    m_undo->noteSnapshot();
    QString n = name.trimmed();
    // An empty or taken name is replaced by a free numbered one.
    if (n.isEmpty() || sheetIndex(n) != 0)
        n = uniqueSheetName();
    m_sheets.insert(m_sheets.begin() + (before - 1),
                    std::make_unique<Sheet>(this, m_nextSheetId++, n));
    // Keeps the same sheet active: active 2 with an insert before 1 becomes 3.
    if (m_active >= before)
        ++m_active;
    m_recalc->structureChanged();
    m_modified = true;
    notify({WorkbookChange::SheetList, before, {}});
    afterEdit();
    return sheet(before);
}

bool Workbook::deleteSheet(int index) {
    // The last remaining sheet cannot be deleted.
    if (!hasSheet(index) || sheetCount() == 1)
        return false;
    m_undo->noteSnapshot();
    // The recalculator drops its index before the sheet's cells are freed.
    m_recalc->structureChanged();
    m_sheets.erase(m_sheets.begin() + (index - 1));
    // Examples with three sheets: active 3, delete 1 gives 2; active 3, delete 3 gives 2; active
    // 2, delete 2 stays 2, now the former third.
    if (m_active > index || m_active > sheetCount())
        --m_active;
    m_active = std::clamp(m_active, 1, sheetCount());
    m_modified = true;
    notify({WorkbookChange::SheetList, index, {}});
    afterEdit();
    return true;
}

bool Workbook::renameSheet(int index, const QString& name) {
    const QString n = name.trimmed();
    // Names are limited to 31 characters after trimming.
    if (!hasSheet(index) || n.isEmpty() || n.size() > 31)
        return false;
    const int other = sheetIndex(n);
    // A name held by this same sheet is allowed, so the case of a name can change.
    if (other != 0 && other != index)
        return false;
    m_undo->noteSnapshot();
    sheet(index).setName(n);
    m_modified = true;
    notify({WorkbookChange::SheetList, index, {}});
    return true;
}

void Workbook::moveSheet(int from, int to) {
    if (!hasSheet(from) || !hasSheet(to) || from == to)
        return;
    m_undo->noteSnapshot();
    // The active sheet is kept by pointer and found again after the move: active 1 moved to 3
    // becomes 3.
    Sheet* activeSheetPtr = m_sheets[size_t(m_active - 1)].get();
    auto moved = std::move(m_sheets[size_t(from - 1)]);
    m_sheets.erase(m_sheets.begin() + (from - 1));
    m_sheets.insert(m_sheets.begin() + (to - 1), std::move(moved));
    for (int i = 1; i <= sheetCount(); ++i)
        if (&sheet(i) == activeSheetPtr)
            m_active = i;
    m_modified = true;
    notify({WorkbookChange::SheetList, 0, {}});
}

bool Workbook::isInEditGroup(int index) const {
    // The active sheet is always part of the edit group.
    return hasSheet(index) && (index == m_active || sheet(index).m_inGroup);
}

void Workbook::setInEditGroup(int index, bool on) {
    if (!hasSheet(index))
        return;
    sheet(index).m_inGroup = on;
    notify({WorkbookChange::SheetList, index, {}});
}

QList<int> Workbook::editGroup() const {
    QList<int> out;
    for (int i = 1; i <= sheetCount(); ++i)
        if (isInEditGroup(i))
            out.append(i);
    return out;
}

void Workbook::insertRows(int sheet, int at, int count) {
    m_structure->shiftLines(sheet, true, at, count, true);
}

void Workbook::deleteRows(int sheet, int at, int count) {
    m_structure->shiftLines(sheet, true, at, count, false);
}

void Workbook::insertCols(int sheet, int at, int count) {
    m_structure->shiftLines(sheet, false, at, count, true);
}

void Workbook::deleteCols(int sheet, int at, int count) {
    m_structure->shiftLines(sheet, false, at, count, false);
}

void Workbook::insertCells(int sheet, const CellRange& range, bool shiftDown) {
    m_structure->shiftBand(sheet, range, shiftDown, true);
}

void Workbook::deleteCells(int sheet, const CellRange& range, bool shiftUp) {
    m_structure->shiftBand(sheet, range, shiftUp, false);
}

void Workbook::moveRange(int sheet, const CellRange& range, int rowOffset, int colOffset) {
    m_structure->moveRange(sheet, range, rowOffset, colOffset);
}

void Workbook::clearRange(int sheet, const CellRange& range, ClearWhat what) {
    m_ranges->clearRange(sheet, range, what);
}

void Workbook::copyRange(const Workbook& from, int fromSheet, const CellRange& range, int toSheet,
                         int toRow, int toCol, const CopyOptions& options) {
    m_ranges->copyRange(from, fromSheet, range, toSheet, toRow, toCol, options);
}

void Workbook::sortRange(int sheet, const CellRange& range, const QList<int>& keys) {
    m_ranges->sortRange(sheet, range, keys);
}

bool Workbook::find(int sheet, const QString& what, int& row, int& col, bool matchCase,
                    bool wholeCell) const {
    return m_ranges->find(sheet, what, row, col, matchCase, wholeCell);
}

int Workbook::replaceAll(int sheet, const QString& what, const QString& with, bool matchCase,
                         bool wholeCell) {
    return m_ranges->replaceAll(sheet, what, with, matchCase, wholeCell);
}

void Workbook::afterEdit() {
    // Skipped inside an update, because the outermost endUpdate runs it once; also with auto
    // recalculation off or nothing pending.
    if (m_updateDepth > 0 || !m_autoRecalc || !m_recalc->hasPending())
        return;
    const auto touched = m_recalc->recalcPending();
    for (const Sheet* s : touched)
        notify({WorkbookChange::Cells, s->index(), {}});
}

void Workbook::writeCell(Sheet& s, int row, int col, Cell content, uint32_t newFormat,
                         bool keepFormat) {
    // writeCell owns content from the call on, so content outside the grid is released.
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) {
        releaseCellContent(content);
        return;
    }
    Cell* existing = s.m_cells.find(row, col);
    // The old formula leaves the recalculator before it is released below.
    if (existing && existing->kind == CellKind::Formula)
        m_recalc->formulaRemoved(existing->formula);
    // An empty write to a missing cell, with no format to set, leaves nothing to record or store.
    if (!existing && content.kind == CellKind::Empty && (keepFormat || newFormat == 0))
        return;
    // Noted before the slot changes, so the undo record takes the cell's old state.
    m_undo->noteCell(s, row, col);
    Cell& slot = existing ? *existing : s.m_cells.obtain(row, col);
    // With keepFormat the slot's present format is kept, including that of a cell just obtained.
    const uint32_t format = keepFormat ? slot.format : newFormat;
    // The old text or formula is released before the slot is overwritten.
    releaseCellContent(slot);
    slot = content;
    slot.format = format;
    if (slot.kind == CellKind::Formula) {
        // The code is interned, so equal formulas share one code in the cache; the formula is then
        // told its sheet and place.
        slot.formula->code = m_codes->intern(std::move(slot.formula->code));
        slot.formula->sheet = &s;
        slot.formula->row = row;
        slot.formula->col = col;
        m_recalc->formulaAdded(slot.formula);
    }
    m_recalc->valueChanged(&s, row, col);
    s.cellsChanged(CellRange::cell(row, col));
}

void Workbook::writeTypedNumber(Sheet& s, int row, int col, double value,
                                const QString& typedFormat, bool isDate) {
    Cell c;
    c.kind = CellKind::Number;
    c.number = value;
    if (!typedFormat.isEmpty()) {
        // A date keeps a date format the cell already has ("mmm/yy" of a period cell).
        const uint32_t current = s.formatIndex(row, col);
        const NumberFormat& nf = m_formats.numberFormat(current);
        // A date keeps any date format the cell has; any other number keeps any format but
        // General. Otherwise the cell's format is copied with only its number format replaced,
        // then interned.
        const bool keep = isDate ? nf.isDate() : !nf.isGeneral();
        if (!keep) {
            CellFormat f = m_formats.at(current);
            f.numberFormat = typedFormat;
            writeCell(s, row, col, c, m_formats.intern(f), false);
            return;
        }
    }
    writeCell(s, row, col, c, 0, true);
}

void Workbook::writeEntry(Sheet& s, int row, int col, const QString& entry) {
    const ParsedEntry p = EntryParser::parse(entry);
    Cell c;
    // A cell formatted as text keeps what is typed as it stands: codes keep their
    // leading zeros, "=..." stays a caption.
    if (p.kind != ParsedEntry::Empty && m_formats.numberFormat(s.formatIndex(row, col)).isText()) {
        c.kind = CellKind::Text;
        // Parsed text is stored as parsed; a number or formula entry is stored as typed.
        c.text = new QString(p.kind == ParsedEntry::Text ? p.text : entry);
        writeCell(s, row, col, c, 0, true);
        return;
    }
    switch (p.kind) {
    case ParsedEntry::Empty:
        break;
    case ParsedEntry::Number:
        writeTypedNumber(s, row, col, p.number, p.numberFormat, p.isDate);
        return;
    case ParsedEntry::Text:
        c.kind = CellKind::Text;
        c.text = new QString(p.text);
        break;
    case ParsedEntry::Formula: {
        // Compiled for this sheet and cell, so its references are read relative to it.
        FormulaParser parser(*this, &s, row, col);
        auto code = parser.compile(p.text);
        if (!code || !parser.missingSheet().isEmpty()) {
            // Not a formula after all, or one that would lose its reference to a sheet
            // mistyped: kept as the text typed.
            c.kind = CellKind::Text;
            c.text = new QString(entry);
            break;
        }
        c.kind = CellKind::Formula;
        c.formula = new Formula;
        c.formula->code = std::move(code);
        break;
    }
    }
    writeCell(s, row, col, c, 0, true);
}

void Workbook::setAutoRecalc(bool on) {
    m_autoRecalc = on;
    // Turning it back on computes what was left pending.
    if (on)
        afterEdit();
}

void Workbook::recalc() {
    // Runs whatever auto recalculation and open updates, unlike afterEdit.
    const auto touched = m_recalc->recalcPending();
    for (const Sheet* s : touched)
        notify({WorkbookChange::Cells, s->index(), {}});
}

void Workbook::recalcAll() {
    const auto touched = m_recalc->recalcAll();
    for (const Sheet* s : touched)
        notify({WorkbookChange::Cells, s->index(), {}});
}

QList<CellPosition> Workbook::circularCells() const {
    QList<CellPosition> out;
    for (int i = 1; i <= sheetCount(); ++i)
        sheet(i).cells().forEach([&](int r, int c, const Cell& cell) {
            if (cell.kind == CellKind::Formula && cell.formula->circular)
                out.append({i, r, c});
        });
    return out;
}

void Workbook::addObserver(WorkbookObserver* observer) {
    // An observer already added is not added twice.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Workbook::removeObserver(WorkbookObserver* observer) {
    std::erase(m_observers, observer);
}

void Workbook::beginUpdate() {
    ++m_updateDepth;
}

void Workbook::endUpdate() {
    // An unmatched endUpdate is ignored. At the outermost end the recalculation runs before the
    // edit is reported, so an implicit step closes after it.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        afterEdit();
        m_undo->editReported();
    }
}

void Workbook::notify(const WorkbookChange& change) {
    const auto observers = m_observers;
    for (WorkbookObserver* o : observers)
        o->workbookChanged(change);
    // Inside an update the report waits for the outermost endUpdate, so several notifications make
    // one step.
    if (m_updateDepth == 0)
        m_undo->editReported();
}

/*
 * Tracks which instance sheets have formulas over rows or columns whose results may be out of
 * date. As an observer of the workbook, it records each cell edit with its sheet id, range and a
 * rising clock value. recalculate stamps sheets with the clock and ignores the writes made during
 * the run. staleSheets compares each sheet's stamp with the later edits that touch that sheet's
 * inputs. inputsOf derives those inputs from the formula slots of the identification sheets by
 * following each reference along its row or column line.
 */
#include "calc/FormulaInputEdits.h"

#include "table/IdentModel.h"
#include "calc/LineFormulas.h"
#include "book/formula/FormulaCode.h"
#include "book/model/Formula.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

namespace {

// A fill writes one edit per cell; beyond this many they are kept as one range per sheet.
constexpr size_t kEditsKept = 20000;

} // namespace

FormulaInputEdits::FormulaInputEdits(IdentModel& model) : m_model(model), m_book(&model.book()) {
    // The constructor registers as an observer, and the destructor unregisters only while
    // workbookDestroyed has not cleared m_book.
    m_book->addObserver(this);
}

FormulaInputEdits::~FormulaInputEdits() {
    if (m_book)
        m_book->removeObserver(this);
}

void FormulaInputEdits::workbookChanged(const WorkbookChange& change) {
    // Writes made inside recalculate are not recorded, so a recalculation never makes its own
    // sheets look edited.
    if (m_recalculating || !m_book)
        return;
    if (change.kind == WorkbookChange::Everything) {
        // After a change of everything, both edits and stamps are dropped, so no sheet counts as
        // stale until the next cell edit.
        m_edits.clear();
        m_recalculatedAt.clear();
        return;
    }
    // A change without a range is the formulas of the workbook following an edit that
    // was told already.
    if (change.kind != WorkbookChange::Cells || !change.range.isValid() ||
        !m_book->hasSheet(change.sheet))
        return;
    // Each recorded edit gets the next clock value, so later edits always compare greater than any
    // earlier stamp.
    m_edits.push_back({m_book->sheet(change.sheet).id(), change.range, ++m_clock});
    if (m_edits.size() > kEditsKept)
        squeeze();
}

void FormulaInputEdits::squeeze() {
    // Keeps one edit per sheet, stretched to the bounding box of all that sheet's ranges and
    // carrying its newest clock value. Edits at A1 and C10 become A1:C10, which can then match
    // cells neither edit touched.
    std::map<uint32_t, Edit> bySheet;
    for (const Edit& e : m_edits) {
        auto [it, fresh] = bySheet.emplace(e.sheet, e);
        if (fresh)
            continue;
        CellRange& r = it->second.range;
        r = {std::min(r.row1, e.range.row1), std::min(r.col1, e.range.col1),
             std::max(r.row2, e.range.row2), std::max(r.col2, e.range.col2)};
        it->second.when = std::max(it->second.when, e.when);
    }
    m_edits.clear();
    for (const auto& [sheet, e] : bySheet)
        m_edits.push_back(e);
}

void FormulaInputEdits::recalculate(const QList<int>& sheets, const std::function<void()>& run) {
    // The flag is cleared on both the normal and the exceptional path, so one failed run cannot
    // silence later edits.
    m_recalculating = true;
    try {
        run();
    } catch (...) {
        m_recalculating = false;
        throw;
    }
    m_recalculating = false;
    // When run threw, the exception has already left the function, so the sheets are stamped only
    // after a run that returned normally.
    if (!m_book)
        return;
    for (int s : sheets)
        if (m_book->hasSheet(s))
            m_recalculatedAt[m_book->sheet(s).id()] = m_clock;
}

std::vector<FormulaInputEdits::Input> FormulaInputEdits::inputsOf(int sheet,
                                                                   bool* readsFormulas) const {
    std::vector<Input> inputs;
    const Workbook& book = *m_book;
    const Sheet& target = book.sheet(sheet);
    const Sheet& rowSlots = book.sheet(m_model.rowIdentSheet());
    const Sheet& colSlots = book.sheet(m_model.colIdentSheet());
    const int firstRow = m_model.firstBodyRow();
    // Lines reach as far as either the target sheet or its slot sheet is used, so a formula slot
    // beyond the target's last row still counts.
    const int lastRow = std::max(target.lastRow(), rowSlots.lastRow());
    const int lastCol = std::max(target.lastCol(), colSlots.lastCol());
    const auto addLine = [&](const Sheet& slotCells, int sr, int sc, int r1, int c1, int r2,
                             int c2) {
        const Cell* slot = slotCells.cell(sr, sc);
        if (!slot || slot->kind != CellKind::Formula)
            return;
        // The slot cell itself is an input, so editing the formula text also marks the sheet
        // stale.
        inputs.push_back({slotCells.id(), CellRange::cell(sr, sc)});
        const FormulaCode& code = *slot->formula->code;
        for (const Instr& in : code.code)
            if (in.op == Op::Ref || in.op == Op::Area)
                inputs.push_back({(in.flags & OtherSheet) ? in.sheet : target.id(),
                                  LineFormulas::readAlong(in, r1, c1, r2, c2)});
        // Once true, readsFormulas stays true and mayReadFormulas is not consulted again for later
        // lines.
        if (!*readsFormulas)
            *readsFormulas = LineFormulas::mayReadFormulas(code, book, target, r1, c1, r2, c2);
    };
    const int rowSlot = rowSlotColumn(Slot::Formula);
    for (int r = firstRow; r <= lastRow; ++r)
        addLine(rowSlots, r, rowSlot, r, kFirstDataCol, r, std::max(lastCol, kFirstDataCol));
    const int colSlot = m_model.colSlotRow(Slot::Formula);
    for (int c = kFirstDataCol; c <= lastCol; ++c)
        addLine(colSlots, colSlot, c, firstRow, c, std::max(lastRow, firstRow), c);
    return inputs;
}

QList<int> FormulaInputEdits::staleSheets(const QList<int>& sheets) const {
    QList<int> stale;
    if (!m_book)
        return stale;
    for (int s : sheets) {
        if (!m_model.isInstanceSheet(s))
            continue;
        const auto at = m_recalculatedAt.find(m_book->sheet(s).id());
        // A sheet never stamped uses 0, so every recorded edit is newer than its stamp.
        const uint64_t since = at == m_recalculatedAt.end() ? 0 : at->second;
        bool readsFormulas = false;
        const std::vector<Input> inputs = inputsOf(s, &readsFormulas);
        // A sheet with no formula slots is never stale, whatever was edited.
        if (inputs.empty())
            continue;
        const bool edited = std::any_of(m_edits.begin(), m_edits.end(), [&](const Edit& e) {
            if (e.when <= since)
                return false;
            // A formula cell read follows edits anywhere: any one counts.
            if (readsFormulas)
                return true;
            // An edit counts only when it is on the same sheet id as an input and overlaps its
            // range.
            return std::any_of(inputs.begin(), inputs.end(), [&](const Input& in) {
                return in.sheet == e.sheet && in.range.intersects(e.range);
            });
        });
        if (edited)
            stale << s;
    }
    return stale;
}

QList<int> FormulaInputEdits::sheetsWithFormulas(const QList<int>& sheets) const {
    QList<int> with;
    // Only whether inputsOf finds anything matters here; the shared readsFormulas value is never
    // read.
    bool readsFormulas = false;
    for (int s : sheets)
        if (m_book && m_model.isInstanceSheet(s) && !inputsOf(s, &readsFormulas).empty())
            with << s;
    return with;
}

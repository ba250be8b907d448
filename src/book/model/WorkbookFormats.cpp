/*
 * Edits cell formats, the show-tabs flag and validation rules. setFormat clamps the range, runs
 * the caller's change once for each distinct format index it meets, interns the result and writes
 * only the cells whose index changes. It notes each of those cells for undo and sends one
 * cellsChanged for the whole range. A validation rule is compiled relative to its range's first
 * cell and stored on the sheet between aboutToChange and changed. validate evaluates the rule's
 * condition with the evaluator's override holding the candidate value in place of the cell's
 * contents.
 */
#include "book/model/Workbook.h"

#include "book/model/Formula.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/formula/CodeCache.h"
#include "book/formula/FormulaParser.h"
#include "book/formula/Recalculator.h"

#include <algorithm>

void Workbook::setFormat(int sheetIndex, const CellRange& range,
                         const std::function<void(CellFormat&)>& change) {
    // A missing sheet or an invalid range does nothing.
    if (!hasSheet(sheetIndex) || !range.isValid())
        return;
    Sheet& s = sheet(sheetIndex);
    // Only the far corner is clamped, so a whole-column range such as (1,1)–(huge,1) stops at
    // kMaxRows.
    const CellRange r(range.row1, range.col1, std::min(range.row2, kMaxRows),
                      std::min(range.col2, kMaxCols));
    // Formats shared by many cells are edited once per distinct source format.
    QHash<uint32_t, uint32_t> mapped;
    // Example: 1000 cells that all use format 5 call `change` and `intern` once; the other 999
    // cells reuse mapped[5].
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
            const uint32_t old = s.formatIndex(row, col);
            auto it = mapped.constFind(old);
            uint32_t target;
            if (it == mapped.constEnd()) {
                CellFormat f = m_formats.at(old);
                change(f);
                target = m_formats.intern(f);
                mapped.insert(old, target);
            } else {
                target = it.value();
            }
            // Cells whose format does not change get no undo note and no new cell entry.
            if (target == old)
                continue;
            // Noted before the write, so undo holds the old format.
            m_undo->noteCell(s, row, col);
            // obtain creates the cell if it is absent, so empty cells in the range gain a format
            // entry.
            s.m_cells.obtain(row, col).format = target;
        }
    // One notification for the whole clamped range, sent even when no cell changed.
    s.cellsChanged(r);
}

void Workbook::setNumberFormat(int sheetIndex, const CellRange& range, const QString& fmt) {
    // `fmt` is captured by reference and is used only while setFormat runs.
    setFormat(sheetIndex, range, [&](CellFormat& f) { f.numberFormat = fmt; });
}

void Workbook::setFormat(const CellRange& range, const std::function<void(CellFormat&)>& change) {
    // Each sheet of the group is handled separately and sends its own notification.
    for (int i : editGroup())
        setFormat(i, range, change);
}

void Workbook::setNumberFormat(const CellRange& range, const QString& numberFormat) {
    for (int i : editGroup())
        setNumberFormat(i, range, numberFormat);
}

void Workbook::clearRange(const CellRange& range, ClearWhat what) {
    for (int i : editGroup())
        clearRange(i, range, what);
}

void Workbook::setShowTabs(bool on) {
    // An unchanged flag neither sets the modified flag nor notifies.
    if (m_showTabs == on)
        return;
    m_showTabs = on;
    m_modified = true;
    // Reported as a sheet-list change for the whole workbook (sheet 0).
    notify({WorkbookChange::SheetList, 0, {}});
}

void Workbook::setFormatIndex(int sheetIndex, int row, int col, uint32_t index) {
    // An index outside the format table or a position outside the sheet is ignored.
    if (!hasSheet(sheetIndex) || index >= m_formats.size() || row < 1 || row > kMaxRows ||
        col < 1 || col > kMaxCols)
        return;
    Sheet& s = sheet(sheetIndex);
    m_undo->noteCell(s, row, col);
    // An absent cell is created only for a non-zero index, so writing 0 to an empty cell adds no
    // entry.
    if (Cell* c = s.m_cells.find(row, col))
        c->format = index;
    else if (index != 0)
        s.m_cells.obtain(row, col).format = index;
    s.cellsChanged(CellRange::cell(row, col));
}

bool Workbook::setValidation(int sheetIndex, const CellRange& range, const QString& condition,
                             const QString& message, QString* error) {
    if (!hasSheet(sheetIndex) || !range.isValid())
        return false;
    Sheet& s = sheet(sheetIndex);
    // The condition is compiled at the range's top-left cell; validationCondition prints it
    // relative to the cell it is read at.
    FormulaParser parser(*this, &s, range.row1, range.col1);
    auto code = parser.compile(condition.startsWith('=') ? condition.mid(1) : condition, error);
    if (!code)
        return false;
    // The rule list change is bracketed by aboutToChange and changed, as in removeValidation.
    s.aboutToChange();
    // The rule is appended; earlier rules over the same cells are not removed here.
    s.m_rules.push_back({range, std::move(code), message});
    s.changed();
    return true;
}

void Workbook::removeValidation(int sheetIndex, const CellRange& range) {
    if (!hasSheet(sheetIndex))
        return;
    Sheet& s = sheet(sheetIndex);
    s.aboutToChange();
    // Removes each rule whose range merely overlaps. Removing A5 deletes a whole rule over A1:A10.
    std::erase_if(s.m_rules, [&](const ValidationRule& r) { return r.range.intersects(range); });
    s.changed();
}

namespace {

// The rule over a cell; null without a rule or a sheet.
const ValidationRule* ruleOf(const Workbook& book, int sheet, int row, int col) {
    // A missing sheet gives null before the sheet is touched.
    return book.hasSheet(sheet) ? book.sheet(sheet).ruleAt(row, col) : nullptr;
}

// A condition holds when it gives a true or non-zero number; a refusal gives the message.
bool ruleHolds(const ValidationRule& rule, const CellValue& result, QString* message) {
    // Only a non-zero number or a true boolean passes. Text, errors, 0 and FALSE all refuse.
    const bool ok = (result.type == CellValue::Number || result.type == CellValue::Boolean) &&
                    result.number != 0;
    if (!ok && message)
        *message = rule.message;
    return ok;
}

} // namespace

QString Workbook::validationCondition(int sheetIndex, int row, int col) const {
    const ValidationRule* rule = ruleOf(*this, sheetIndex, row, col);
    if (!rule)
        return {};
    const Sheet& s = sheet(sheetIndex);
    // The condition is stored relative to the first cell; read at this cell it adjusts.
    return printFormula(*rule->condition, *this, &s, row, col);
}

bool Workbook::validate(int sheetIndex, int row, int col, const QString& candidate,
                        QString* message) const {
    const ValidationRule* rule = ruleOf(*this, sheetIndex, row, col);
    if (!rule)
        return true;
    const Sheet& s = sheet(sheetIndex);
    const ParsedEntry p = EntryParser::parse(candidate);
    Evaluator& ev = m_recalc->evaluator();
    CellValue v;
    // A number is judged as that number and text as the typed string; any other entry kind leaves
    // `v` a default CellValue.
    if (p.kind == ParsedEntry::Number) {
        v = CellValue::fromNumber(p.number);
    } else if (p.kind == ParsedEntry::Formula) {
        // A formula is judged by the value it would give in this cell.
        const auto code = FormulaParser(*this, &s, row, col).compile(p.text);
        // A formula that does not compile is judged as the text typed.
        v = code ? ev.evaluate(*code, &s, row, col) : CellValue::fromText(candidate);
    } else if (p.kind == ParsedEntry::Text) {
        v = CellValue::fromText(candidate);
    }
    // The override makes the condition read `v` in this cell in place of its stored contents. It
    // is cleared before returning, so later evaluations on the shared evaluator see the real cell.
    ev.setOverride(&s, row, col, v);
    const CellValue r = ev.evaluate(*rule->condition, &s, row, col);
    ev.clearOverride();
    return ruleHolds(*rule, r, message);
}

bool Workbook::satisfiesValidation(int sheetIndex, int row, int col, QString* message) const {
    const ValidationRule* rule = ruleOf(*this, sheetIndex, row, col);
    if (!rule)
        return true;
    const Sheet& s = sheet(sheetIndex);
    // No override here: the condition reads the cell's stored value.
    return ruleHolds(*rule, m_recalc->evaluator().evaluate(*rule->condition, &s, row, col),
                     message);
}

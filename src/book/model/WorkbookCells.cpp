/*
 * Implements the cell-writing entry points. Each per-sheet form ignores a sheet index that does
 * not exist, builds a Cell, passes it to writeCell and then calls afterEdit. Each edit-group form
 * runs the same write on every sheet in editGroup() between beginUpdate and endUpdate. Formulas
 * are compiled relative to the target cell, and a compile failure leaves the cell untouched.
 * enterNumber decides whether typed input becomes text or a number carrying the format it was
 * typed in.
 */
#include "book/model/Workbook.h"

#include "book/model/Formula.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/formula/CodeCache.h"
#include "book/formula/FormulaParser.h"
#include "book/formula/Recalculator.h"

#include <algorithm>

// The edit group's forms are one update, so that they are one undo step too.
void Workbook::setEntry(int row, int col, const QString& entry) {
    beginUpdate();
    // Calls writeEntry directly rather than the per-sheet setEntry, so afterEdit is not run once
    // for each sheet here.
    for (int i : editGroup())
        writeEntry(sheet(i), row, col, entry);
    endUpdate();
}

void Workbook::setNumber(int row, int col, double value) {
    beginUpdate();
    for (int i : editGroup())
        setNumber(i, row, col, value);
    endUpdate();
}

void Workbook::setText(int row, int col, const QString& text) {
    beginUpdate();
    for (int i : editGroup())
        setText(i, row, col, text);
    endUpdate();
}

bool Workbook::setFormula(int row, int col, const QString& formula, QString* error) {
    bool ok = true;
    beginUpdate();
    for (int i : editGroup())
        ok = setFormula(i, row, col, formula, error) && ok;
    endUpdate();
    return ok;
}

void Workbook::clearCell(int row, int col) {
    beginUpdate();
    for (int i : editGroup())
        clearCell(i, row, col);
    endUpdate();
}

void Workbook::setEntry(int sheetIndex, int row, int col, const QString& entry) {
    if (!hasSheet(sheetIndex))
        return;
    writeEntry(sheet(sheetIndex), row, col, entry);
    afterEdit();
}

void Workbook::setNumber(int sheetIndex, int row, int col, double value) {
    if (!hasSheet(sheetIndex))
        return;
    Cell c;
    c.kind = CellKind::Number;
    c.number = value;
    // Format 0 with keepFormat set, as every plain write in this file passes.
    writeCell(sheet(sheetIndex), row, col, c, 0, true);
    afterEdit();
}

void Workbook::enterNumber(int sheetIndex, int row, int col, double value,
                           const QString& typedFormat) {
    if (!hasSheet(sheetIndex))
        return;
    Sheet& s = sheet(sheetIndex);
    // An empty typed format counts as "General".
    const NumberFormat typed(typedFormat.isEmpty() ? QStringLiteral("General") : typedFormat);
    // The cell's number format is a text format, so the value is stored as the text the typed
    // format shows for it, not as a number.
    if (m_formats.numberFormat(s.formatIndex(row, col)).isText()) {
        Cell c;
        c.kind = CellKind::Text;
        c.text = new QString(typed.formatNumber(value));
        writeCell(s, row, col, c, 0, true);
    } else {
        // A General format is passed on as an empty string; isDate tells writeTypedNumber what
        // kind of format was typed.
        writeTypedNumber(s, row, col, value, typed.isGeneral() ? QString() : typedFormat,
                         typed.isDate());
    }
    afterEdit();
}

void Workbook::setText(int sheetIndex, int row, int col, const QString& text) {
    if (!hasSheet(sheetIndex))
        return;
    Cell c;
    // An empty string leaves `c` a default Cell, which is what clearCell writes.
    if (!text.isEmpty()) {
        c.kind = CellKind::Text;
        c.text = new QString(text);
    }
    writeCell(sheet(sheetIndex), row, col, c, 0, true);
    afterEdit();
}

bool Workbook::setFormula(int sheetIndex, int row, int col, const QString& formula,
                          QString* error) {
    if (!hasSheet(sheetIndex))
        return false;
    Sheet& s = sheet(sheetIndex);
    FormulaParser parser(*this, &s, row, col);
    // A leading '=' is dropped. If compilation fails, the method returns false before writeCell,
    // so neither the cell nor afterEdit is touched.
    auto code = parser.compile(formula.startsWith('=') ? formula.mid(1) : formula, error);
    if (!code)
        return false;
    Cell c;
    c.kind = CellKind::Formula;
    c.formula = new Formula;
    c.formula->code = std::move(code);
    writeCell(s, row, col, c, 0, true);
    afterEdit();
    return true;
}

void Workbook::clearCell(int sheetIndex, int row, int col) {
    if (!hasSheet(sheetIndex))
        return;
    writeCell(sheet(sheetIndex), row, col, Cell(), 0, true);
    afterEdit();
}

QString Workbook::missingSheet(int sheetIndex, int row, int col, const QString& entry) const {
    if (!hasSheet(sheetIndex))
        return {};
    const ParsedEntry p = EntryParser::parse(entry);
    // Only entries that parse as formulas can name a sheet.
    if (p.kind != ParsedEntry::Formula)
        return {};
    FormulaParser parser(*this, &sheet(sheetIndex), row, col);
    // A formula that fails to compile gives an empty result, so a syntax error is never reported
    // as a missing sheet.
    return parser.compile(p.text) ? parser.missingSheet() : QString();
}

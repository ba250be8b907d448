/*
 * Puts a cell's formula into a row's or column's slot on an identification sheet, and later
 * computes every stored formula across the body of an instance sheet, leaving only values there.
 * store checks the source with unsupported, copies contents only, then checks the copy again,
 * because a reference can fall off the sheet edge. apply walks each line's slot and skips special
 * rows and columns. Per cell it evaluates the code directly, unless the code may read formula
 * cells; then it copies the slot into the cell and lets the workbook recalculate. Problems are
 * gathered without duplicates, and m_written counts cells until takeWritten resets it.
 */
#include "calc/LineFormulas.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "book/formula/FormulaCode.h"
#include "book/formula/Recalculator.h"
#include "book/model/CellAddress.h"
#include "book/model/Formula.h"
#include "book/model/Workbook.h"

#include <algorithm>
#include <vector>

using namespace TableLayout;

namespace {

// Whether the code, run for (row, col) of `host`, reads that very cell: a copy of it there
// would be on a cycle of its own.
bool readsItself(const FormulaCode& code, const Sheet& host, int row, int col) {
    // Only Ref and Area instructions address cells. A reference to another sheet counts only when
    // its id is the host's own.
    for (const Instr& in : code.code) {
        if (in.op != Op::Ref && in.op != Op::Area)
            continue;
        if ((in.flags & OtherSheet) && in.sheet != host.id())
            continue;
        // References are resolved as seen from (row, col). A plain Ref is a single cell, so its
        // second corner equals its first.
        const int r1 = refRow(in, row, false), c1 = refCol(in, col, false);
        const int r2 = in.op == Op::Area ? refRow(in, row, true) : r1;
        const int c2 = in.op == Op::Area ? refCol(in, col, true) : c1;
        // For example, a formula at (5,3) reading an area that resolves to rows 1..10 of column 3
        // contains (5,3) itself, so it is circular.
        if (r1 <= row && row <= r2 && c1 <= col && col <= c2)
            return true;
    }
    return false;
}

// Whether a reference, seen from (row, col), stays inside the sheet.
bool refInSheet(const Instr& in, int row, int col) {
    const int r1 = refRow(in, row, false), c1 = refCol(in, col, false);
    const int r2 = in.op == Op::Area ? refRow(in, row, true) : r1;
    const int c2 = in.op == Op::Area ? refCol(in, col, true) : c1;
    // A relative reference shifted above row 1 or left of column 1, or past kMaxRows or kMaxCols,
    // leaves the sheet.
    return r1 >= 1 && c1 >= 1 && r2 <= kMaxRows && c2 <= kMaxCols;
}


// Numbers never reach this function, because apply writes them with setNumber. Booleans become
// TRUE/FALSE and errors become their error text.
QString shownText(const CellValue& v) {
    switch (v.type) {
    case CellValue::Boolean:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Error:
        return errorText(v.error);
    case CellValue::Text:
        return v.text;
    default:
        return {};
    }
}

} // namespace

CellRange LineFormulas::readAlong(const Instr& in, int row1, int col1, int row2, int col2) {
    const bool area = in.op == Op::Area;
    // The first corners at both ends give the minimum, clamped to 1. The second corners give the
    // maximum. For example, a reference to the cell one row up, run from (5,2) to (5,8), reads
    // rows 4..4 and columns 2..8.
    return {std::max(1, std::min(refRow(in, row1, false), refRow(in, row2, false))),
            std::max(1, std::min(refCol(in, col1, false), refCol(in, col2, false))),
            std::max(refRow(in, row1, area), refRow(in, row2, area)),
            std::max(refCol(in, col1, area), refCol(in, col2, area))};
}

bool LineFormulas::mayReadFormulas(const FormulaCode& code, const Workbook& book,
                                   const Sheet& host, int row1, int col1, int row2, int col2) {
    // Past this many cells the scan gives up and answers true. That only sends apply down the
    // slower copy-and-recalculate path.
    constexpr long kScanLimit = 4096;
    for (const Instr& in : code.code) {
        if (in.op != Op::Ref && in.op != Op::Area)
            continue;
        // A sheet id that resolves to no sheet is skipped.
        const Sheet* s = (in.flags & OtherSheet) ? book.sheetById(in.sheet) : &host;
        if (!s)
            continue;
        const CellRange read = readAlong(in, row1, col1, row2, col2);
        // The product is taken in long so that huge ranges cannot overflow int. For example, 100
        // rows by 50 columns is 5000 cells, which exceeds 4096, so the answer is true without
        // looking.
        if (long(read.rowCount()) * long(read.colCount()) > kScanLimit)
            return true;
        for (int r = read.row1; r <= read.row2; ++r)
            for (int c = read.col1; c <= read.col2; ++c) {
                const Cell* cell = s->cell(r, c);
                if (cell && cell->kind == CellKind::Formula)
                    return true;
            }
    }
    return false;
}

LineFormulas::LineFormulas(IdentModel& model, Prompter& prompter)
    : m_model(model), m_prompter(prompter) {}

QString LineFormulas::unsupported(const Sheet& sheet, int row, int col) {
    const Cell* c = sheet.cell(row, col);
    // An empty source passes, so store copies the empty cell over the slot.
    if (!c || c->kind == CellKind::Empty)
        return {};
    // A non-formula cell whose text starts with '=' is one whose formula failed to parse.
    if (c->kind != CellKind::Formula) {
        const QString text = sheet.text(row, col).trimmed();
        if (text.startsWith(QLatin1Char('=')))
            return QStringLiteral("Формула не распознана: ") + text;
        return QStringLiteral("В ячейке нет формулы: ") + text;
    }
    const FormulaCode& code = *c->formula->code;
    for (const Instr& in : code.code) {
        if (in.op == Op::CallUnknown)
            return QStringLiteral("Неизвестная функция в формуле ") + sheet.formula(row, col) +
                   QStringLiteral(": ") + code.strings[in.func];
        // References are checked as seen from the cell that holds the formula.
        if (in.op == Op::RefError ||
            ((in.op == Op::Ref || in.op == Op::Area) && !refInSheet(in, row, col)))
            return QStringLiteral("Формула ссылается на несуществующую ячейку: ") +
                   sheet.formula(row, col);
    }
    return {};
}

bool LineFormulas::store(int sheet, int row, int col, int toSheet, int toRow, int toCol) {
    Workbook& book = m_model.book();
    const Sheet& from = book.sheet(sheet);
    const QString why = unsupported(from, row, col);
    if (!why.isEmpty()) {
        m_prompter.info(why);
        return false;
    }
    // Only contents are copied, so the slot keeps its own formatting.
    CopyOptions contents;
    contents.formats = false;
    book.copyRange(book, sheet, CellRange::cell(row, col), toSheet, toRow, toCol, contents);
    // Copied off the sheet's edge a reference is lost: such a slot would compute nothing.
    const QString lost = unsupported(book.sheet(toSheet), toRow, toCol);
    if (!lost.isEmpty()) {
        // The broken copy is cleared so that no dead formula stays in the slot.
        book.clearCell(toSheet, toRow, toCol);
        m_prompter.info(lost);
        return false;
    }
    return true;
}

bool LineFormulas::storeRowFormula(int sheet, int row, int col) {
    // The slot sits in the same row, so references keep their row offsets when the formula is
    // applied to that row.
    return store(sheet, row, col, m_model.rowIdentSheet(), row, rowSlotColumn(Slot::Formula));
}

bool LineFormulas::storeColFormula(int sheet, int row, int col) {
    // The slot sits in the same column, so references keep their column offsets.
    return store(sheet, row, col, m_model.colIdentSheet(), m_model.colSlotRow(Slot::Formula), col);
}

void LineFormulas::problem(const QString& text) {
    // A repeated message, such as the same cycle found in many cells, is kept once.
    if (!m_problems.contains(text))
        m_problems << text;
}

void LineFormulas::applyRows(int sheet) {
    apply(sheet, true);
}

void LineFormulas::applyCols(int sheet) {
    apply(sheet, false);
}

void LineFormulas::apply(int sheet, bool rows) {
    Workbook& book = m_model.book();
    Sheet& target = book.sheet(sheet);
    const int slotSheet = rows ? m_model.rowIdentSheet() : m_model.colIdentSheet();
    const Sheet& slotCells = book.sheet(slotSheet);
    const int firstRow = m_model.firstBodyRow();
    // The range also covers the identification sheets, so slots beyond the target's used area are
    // still visited.
    const int lastRow = std::max(target.lastRow(), book.sheet(m_model.rowIdentSheet()).lastRow());
    const int lastCol = std::max(target.lastCol(), book.sheet(m_model.colIdentSheet()).lastCol());

    // Special identification is read once: a body row or column carrying one is never written.
    std::vector<bool> specialCol(size_t(std::max(lastCol, 0)) + 1, false);
    for (int c = kFirstDataCol; c <= lastCol; ++c)
        specialCol[size_t(c)] = !m_model.isDataColumn(c);
    std::vector<bool> specialRow(size_t(std::max(lastRow, 0)) + 1, false);
    for (int r = firstRow; r <= lastRow; ++r)
        specialRow[size_t(r)] = m_model.headerRowSpecialKind(r) != 0;

    Evaluator& eval = book.recalculator().evaluator();
    const int slotRow = m_model.colSlotRow(Slot::Formula);
    const int slotCol = rowSlotColumn(Slot::Formula);
    const int firstLine = rows ? firstRow : kFirstDataCol;
    const int lastLine = rows ? lastRow : lastCol;
    const int firstCross = rows ? kFirstDataCol : firstRow;
    const int lastCross = rows ? lastCol : lastRow;

    // The cells a line's formula is computed for, from the first to the last written one.
    int fromCross = firstCross, toCross = lastCross;
    const std::vector<bool>& specialCross = rows ? specialCol : specialRow;
    // Special lines are trimmed from both ends. For example, crosses 3..10 with 3 and 10 special
    // become 4..9. If every line is special, fromCross ends past toCross.
    while (fromCross <= toCross && specialCross[size_t(fromCross)])
        ++fromCross;
    while (toCross >= fromCross && specialCross[size_t(toCross)])
        --toCross;

    book.beginUpdate();
    for (int line = firstLine; line <= lastLine; ++line) {
        const int sr = rows ? line : slotRow;
        const int sc = rows ? slotCol : line;
        const Cell* slot = slotCells.cell(sr, sc);
        // A missing, empty or blank-text slot holds no formula.
        if (!slot || slot->kind == CellKind::Empty ||
            (slot->kind == CellKind::Text && slot->text->trimmed().isEmpty()))
            continue;
        const QString lineName =
            rows ? QStringLiteral("Формула над строкой ") + QString::number(line)
                 : QStringLiteral("Формула над колонкой ") + columnName(line);
        // The slot's formula is checked as seen from the slot's own cell.
        const QString why = unsupported(slotCells, sr, sc);
        if (!why.isEmpty()) {
            problem(lineName + QStringLiteral(" не вычислена. ") + why);
            continue;
        }
        // This check comes after the support check, so an unusable formula over a special line is
        // still reported.
        if (rows ? specialRow[size_t(line)] : specialCol[size_t(line)])
            continue;
        const std::shared_ptr<const FormulaCode> code = slot->formula->code;
        // Only the trimmed span is scanned, because the special cells at either end are never
        // written.
        const bool readsFormulas =
            mayReadFormulas(*code, book, target, rows ? line : fromCross, rows ? fromCross : line,
                            rows ? line : toCross, rows ? toCross : line);
        // Formulas of the body that read what the previous lines wrote are current first.
        if (readsFormulas && book.recalculator().hasPending())
            book.recalc();
        for (int x = firstCross; x <= lastCross; ++x) {
            if (rows ? specialCol[size_t(x)] : specialRow[size_t(x)])
                continue;
            const int r = rows ? line : x;
            const int c = rows ? x : line;
            // A formula that reads its own cell directly is caught here, without the engine.
            bool circular = readsItself(*code, target, r, c);
            CellValue v;
            if (!circular && readsFormulas) {
                // Through the workbook, as a copy of the slot: a cycle through the body's own
                // formulas back to this cell is the engine's to find.
                CopyOptions contents;
                contents.formats = false;
                book.copyRange(book, slotSheet, CellRange::cell(sr, sc), sheet, r, c, contents);
                // Each cell on this path recalculates the whole workbook. That cost is why the
                // path is kept for code that may read formulas.
                book.recalc();
                const Cell* cell = target.cell(r, c);
                circular = cell && cell->kind == CellKind::Formula && cell->formula->circular;
                v = target.value(r, c);
            } else if (!circular) {
                v = eval.evaluate(*code, &target, r, c);
            }
            // The count includes cells cleared because of a cycle.
            ++m_written;
            if (circular) {
                // On a cycle the engine gives #VALUE!, which leaves the cell empty.
                book.clearCell(sheet, r, c);
                problem(lineName + QStringLiteral(" образует циклическую ссылку"));
                continue;
            }
            // #DIV/0! and #VALUE! leave the cell empty. Other errors and booleans are written as
            // their shown text.
            if (v.type == CellValue::Number) {
                book.setNumber(sheet, r, c, v.number);
            } else if (v.type == CellValue::Empty ||
                       (v.type == CellValue::Error &&
                        (v.error == CellError::Div0 || v.error == CellError::Value))) {
                book.clearCell(sheet, r, c);
            } else {
                book.setEntry(sheet, r, c, shownText(v));
            }
        }
    }
    // Closes the update opened by beginUpdate, after every line has been written.
    book.endUpdate();
}

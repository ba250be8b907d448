#pragma once

#include "book/formula/EvalValue.h"
#include "book/formula/FormulaCode.h"
#include "book/formula/Functions.h"
#include "book/model/CellValue.h"
#include "book/model/Formula.h"
#include "book/model/Sheet.h"

#include <QString>

#include <cmath>
#include <vector>

class FunctionTable;
class Workbook;
class Sheet;
struct Cell;

// x op y for the four arithmetic operators. False for any other operator and for a result
// that is an error value (division by zero, overflow): the full run makes those.
inline bool plainArithmetic(Op op, double x, double y, double& r) {
    switch (op) {
    case Op::Add:
        r = x + y;
        break;
    case Op::Sub:
        r = x - y;
        break;
    case Op::Mul:
        r = x * y;
        break;
    case Op::Div:
        if (y == 0)
            return false;
        r = x / y;
        break;
    default:
        return false;
    }
    return std::isfinite(r);
}

// Runs compiled formula code for a host cell. One evaluator is reused for many formulas;
// it keeps its stack and string pool between runs.
class Evaluator {
public:
    explicit Evaluator(const Workbook& book);

    CellValue evaluate(const FormulaCode& code, const Sheet* host, int row, int col);
    void evaluateInto(const FormulaCode& code, const Sheet* host, int row, int col,
                      CellValue& result);

    // While set, reading (sheet, row, col) gives `value` instead of the cell's own content;
    // validation tries a candidate value this way.
    void setOverride(const Sheet* sheet, int row, int col, const CellValue& value);
    void clearOverride() { m_overrideSheet = nullptr; }
    bool overriding() const { return m_overrideSheet != nullptr; }

private:
    friend class FunctionCall;

    bool tryArithmetic(const FormulaCode& code, const Sheet* host, int row, int col,
                       CellValue& result);
    bool plainOperand(const Instr& in, const Sheet* host, int row, int col, double& out) const;
    EvalValue* run(const FormulaCode& code, EvalValue* sp);
    void pushReference(const Instr& in, EvalValue*& sp);
    void applyUnary(Op op, EvalValue& v);
    void applyArithmetic(Op op, EvalValue& a, const EvalValue& b);
    void applyConcat(EvalValue& a, const EvalValue& b);
    void applyComparison(Op op, EvalValue& a, const EvalValue& b);
    bool numberArg(const EvalValue& v, double& x, CellError& e);
    EvalValue cellValue(const Sheet* sheet, int row, int col);
    EvalValue fromCell(const Cell* cell);
    EvalValue fromCellValue(const CellValue& v);
    EvalValue scalar(const EvalValue& v);
    bool toNumber(const EvalValue& v, double& out, CellError& err);
    QString toText(const EvalValue& v);
    bool toBool(const EvalValue& v, bool& out, CellError& err);
    EvalValue text(const QString& s);
    const QString& textOf(const EvalValue& v) const { return m_strings[v.str]; }
    int compare(const EvalValue& a, const EvalValue& b);
    EvalValue call(Fn fn, EvalValue* args, int argc);
    CellValue toCellValue(const EvalValue& v);
    template <typename F> void forEachInRange(const EvalValue& range, F f);

    const Workbook& m_book;
    const FunctionTable& m_library;
    std::vector<EvalValue> m_stack;
    std::vector<QString> m_strings;
    const Sheet* m_host = nullptr;
    int m_row = 0;
    int m_col = 0;
    const Sheet* m_overrideSheet = nullptr;
    int m_overrideRow = 0;
    int m_overrideCol = 0;
    CellValue m_override;
};

// Calls f(row, col, cell) for every stored cell of the range, in row order.
template <typename F> void forEachStoredCell(const EvalValue& range, F f) {
    const CellStore& store = range.sheet->cells();
    const int last = std::min(range.r2, store.allocatedRows());
    for (int r = range.r1; r <= last; ++r) {
        const CellRow* row = store.rowAt(r);
        if (!row)
            continue;
        const int c1 = std::max(range.c1, row->first);
        const int c2 = std::min(range.c2, row->first + int(row->cells.size()) - 1);
        for (int c = c1; c <= c2; ++c)
            f(r, c, row->cells[size_t(c - row->first)]);
    }
}

// Calls f(value) for every cell of the range that holds something (override included).
template <typename F> void Evaluator::forEachInRange(const EvalValue& range, F f) {
    const bool overrideHere = m_overrideSheet == range.sheet;
    forEachStoredCell(range, [&](int r, int c, const Cell& cell) {
        if (overrideHere && r == m_overrideRow && c == m_overrideCol)
            return;
        if (cell.kind != CellKind::Empty)
            f(fromCell(&cell));
    });
    if (overrideHere && range.r1 <= m_overrideRow && m_overrideRow <= range.r2 &&
        range.c1 <= m_overrideCol && m_overrideCol <= range.c2 && !m_override.isEmpty())
        f(fromCellValue(m_override));
}

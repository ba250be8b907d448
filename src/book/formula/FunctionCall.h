#pragma once

#include "book/formula/EvalValue.h"
#include "book/formula/Evaluator.h"
#include "book/formula/Functions.h"

#include <QString>

// One call of a library function: its arguments, and the evaluator that reads cells and
// converts values for it. A conversion that fails leaves its error in `error`.
class FunctionCall {
public:
    FunctionCall(Evaluator& evaluator, Fn fn, EvalValue* args, int argc)
        : fn(fn), args(args), argc(argc), m_ev(evaluator) {}

    const Fn fn;
    EvalValue* const args;
    const int argc;
    CellError error = CellError::None;

    // Argument i is written, neither left out between commas nor past the last.
    bool given(int i) const { return i < argc && args[i].type != EvalValue::Missing; }
    bool number(int i, double& out) { return m_ev.toNumber(args[i], out, error); }
    bool boolean(int i, bool& out) { return m_ev.toBool(args[i], out, error); }
    // An optional argument keeps `out` as its default when it is not given.
    bool optionalNumber(int i, double& out) { return !given(i) || number(i, out); }
    bool optionalBoolean(int i, bool& out) { return !given(i) || boolean(i, out); }
    EvalValue failed() const { return EvalValue::err(error); }

    bool toNumber(const EvalValue& v, double& out, CellError& err) {
        return m_ev.toNumber(v, out, err);
    }
    EvalValue scalar(const EvalValue& v) { return m_ev.scalar(v); }
    QString toText(const EvalValue& v) { return m_ev.toText(v); }
    EvalValue text(const QString& s) { return m_ev.text(s); }
    const QString& textOf(const EvalValue& v) const { return m_ev.textOf(v); }
    int compare(const EvalValue& a, const EvalValue& b) { return m_ev.compare(a, b); }
    EvalValue cellValue(const Sheet* sheet, int row, int col) {
        return m_ev.cellValue(sheet, row, col);
    }
    template <typename F> void forEachInRange(const EvalValue& range, F f) {
        m_ev.forEachInRange(range, f);
    }
    // A value under trial stands in for one of this sheet's cells.
    bool overridden(const Sheet* sheet) const { return sheet == m_ev.m_overrideSheet; }
    int hostRow() const { return m_ev.m_row; }
    int hostCol() const { return m_ev.m_col; }

private:
    Evaluator& m_ev;
};

#include "Criteria.h"
#include "Evaluator.h"
#include "model/CellAddress.h"

#include <algorithm>
#include <limits>

EvalValue Evaluator::aggregate(Fn fn, EvalValue* args, int argc) {
    double sum = 0;
    double product = 1;
    double best = fn == Fn::Min ? std::numeric_limits<double>::infinity()
                                : -std::numeric_limits<double>::infinity();
    long count = 0;
    long counta = 0;
    CellError e = CellError::None;
    auto addNumber = [&](double x) {
        sum += x;
        product *= x;
        if (fn == Fn::Min ? x < best : x > best)
            best = x;
        ++count;
    };
    for (int i = 0; i < argc; ++i) {
        const EvalValue& a = args[i];
        if (a.type == EvalValue::Range) {
            if (fn == Fn::Sum && a.sheet != m_overrideSheet) {
                // The common case, kept tight: numbers and numeric results of one sheet.
                const CellStore& store = a.sheet->cells();
                const int last = std::min(a.r2, store.allocatedRows());
                for (int r = a.r1; r <= last; ++r) {
                    const CellRow* row = store.rowAt(r);
                    if (!row)
                        continue;
                    const int c1 = std::max(a.c1, row->first);
                    const int c2 = std::min(a.c2, row->first + int(row->cells.size()) - 1);
                    for (int c = c1; c <= c2; ++c) {
                        const Cell& cell = row->cells[size_t(c - row->first)];
                        if (cell.kind == CellKind::Number) {
                            sum += cell.number;
                        } else if (cell.kind == CellKind::Formula) {
                            const CellValue& v = cell.formula->value;
                            if (v.type == CellValue::Number)
                                sum += v.number;
                            else if (v.type == CellValue::Error && e == CellError::None)
                                e = v.error;
                        }
                    }
                }
                continue;
            }
            forEachInRange(a, [&](const EvalValue& v) {
                if (v.type == EvalValue::Error) {
                    if (e == CellError::None)
                        e = v.error;
                    return;
                }
                if (v.type != EvalValue::Empty)
                    ++counta;
                if (v.type == EvalValue::Number)
                    addNumber(v.num);
            });
            continue;
        }
        if (a.type == EvalValue::Missing)
            continue;
        if (fn == Fn::CountA) {
            ++counta;
            continue;
        }
        if (fn == Fn::Count) {
            double x;
            CellError ignore;
            if (a.type == EvalValue::Number || a.type == EvalValue::Bool ||
                (a.type == EvalValue::Text && toNumber(a, x, ignore)))
                ++count;
            continue;
        }
        double x;
        if (!toNumber(a, x, e))
            return EvalValue::err(e);
        addNumber(x);
    }
    if (fn == Fn::Count)
        return EvalValue::number(double(count));
    if (fn == Fn::CountA)
        return EvalValue::number(double(counta));
    if (e != CellError::None)
        return EvalValue::err(e);
    switch (fn) {
    case Fn::Sum:
        return EvalValue::number(sum);
    case Fn::Product:
        return EvalValue::number(count ? product : 0);
    case Fn::Average:
        return count ? EvalValue::number(sum / double(count)) : EvalValue::err(CellError::Div0);
    default:
        return EvalValue::number(count ? best : 0);
    }
}

EvalValue Evaluator::countIf(EvalValue* args, int argc, bool sum) {
    if (args[0].type != EvalValue::Range)
        return EvalValue::err(CellError::Value);
    const EvalValue crit = scalar(args[1]);
    if (crit.type == EvalValue::Error)
        return crit;
    const Criteria criteria(crit.type == EvalValue::Text ? textOf(crit) : toText(crit), crit.num,
                            crit.type == EvalValue::Number);
    const EvalValue& range = args[0];
    const EvalValue* sumRange =
        (sum && argc > 2 && args[2].type == EvalValue::Range) ? &args[2] : &range;
    if (sum && argc > 2 && args[2].type != EvalValue::Range)
        return EvalValue::err(CellError::Value);
    double total = 0;
    long count = 0;
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            const EvalValue v = cellValue(range.sheet, r, c);
            bool match = false;
            if (v.type == EvalValue::Number)
                match = criteria.matchesNumber(v.num);
            else if (v.type == EvalValue::Text)
                match = criteria.matchesText(textOf(v));
            else if (v.type == EvalValue::Empty)
                match = criteria.matchesEmpty();
            if (!match)
                continue;
            ++count;
            if (sum) {
                const int sr = sumRange->r1 + (r - range.r1);
                const int sc = sumRange->c1 + (c - range.c1);
                if (sr <= kMaxRows && sc <= kMaxCols) {
                    const EvalValue s = cellValue(sumRange->sheet, sr, sc);
                    if (s.type == EvalValue::Number)
                        total += s.num;
                }
            }
        }
        // Whole empty rows past the stored cells match or miss all at once.
        if (r > range.sheet->cells().allocatedRows() && !criteria.matchesEmpty())
            break;
    }
    return EvalValue::number(sum ? total : double(count));
}

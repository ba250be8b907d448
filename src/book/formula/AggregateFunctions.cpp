/*
 * Implements SUM, AVERAGE, MIN, MAX, COUNT, COUNTA, PRODUCT, COUNTIF and SUMIF and registers them
 * in the function table. aggregate walks each argument once, feeding every number into shared
 * running totals and keeping the first error in the call's error slot. A SUM over a range whose
 * sheet holds no override reads the stored cells directly instead. countIf builds one Criteria
 * from the second argument, scans the first range cell by cell, and reads the cell at the same
 * offset in the sum range.
 */
#include "book/formula/Criteria.h"
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"
#include "book/model/CellAddress.h"

#include <algorithm>
#include <limits>

namespace {

// Numbers and numeric results of one sheet's range: the common case, kept tight. The first
// error met is kept in `e`.
void sumOfCells(const EvalValue& range, double& sum, CellError& e) {
    // Only numbers and formulas with a number result add; other kinds of cell, and formulas whose
    // result is text or a boolean, add nothing.
    forEachStoredCell(range, [&](int, int, const Cell& cell) {
        if (cell.kind == CellKind::Number) {
            sum += cell.number;
        } else if (cell.kind == CellKind::Formula) {
            const CellValue& v = cell.formula->value;
            if (v.type == CellValue::Number)
                sum += v.number;
            else if (v.type == CellValue::Error && e == CellError::None)
                e = v.error;
        }
    });
}

EvalValue aggregate(FunctionCall& call) {
    const Fn fn = call.fn;
    double sum = 0;
    double product = 1;
    // MIN starts at +infinity and MAX at -infinity, so the first number always replaces the start
    // value; with no numbers the default case returns 0.
    double best = fn == Fn::Min ? std::numeric_limits<double>::infinity()
                                : -std::numeric_limits<double>::infinity();
    long count = 0;
    long counta = 0;
    CellError& e = call.error;
    // Every numeric value feeds all the totals at once; fn only decides which one is returned.
    auto addNumber = [&](double x) {
        sum += x;
        product *= x;
        if (fn == Fn::Min ? x < best : x > best)
            best = x;
        ++count;
    };
    for (int i = 0; i < call.argc; ++i) {
        const EvalValue& a = call.args[i];
        // The direct path is taken only when the range's sheet has no override, because it reads
        // stored values and would miss the overridden cell.
        if (a.type == EvalValue::Range && fn == Fn::Sum && !call.overridden(a.sheet)) {
            sumOfCells(a, sum, e);
        } else if (a.type == EvalValue::Range) {
            // Inside ranges an error is recorded (the first one wins) and the value is skipped;
            // counta counts every non-empty value, and only numbers reach the totals, so texts and
            // booleans in a range are ignored.
            call.forEachInRange(a, [&](const EvalValue& v) {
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
        } else if (a.type == EvalValue::Missing) {
            // a left-out argument counts for nothing
        } else if (fn == Fn::CountA) {
            ++counta;
        } else if (fn == Fn::Count) {
            // COUNT counts a direct number or boolean, or a text that converts to a number; the
            // conversion error is thrown away, so a direct argument "x" is simply not counted.
            double x;
            CellError ignore;
            if (a.type == EvalValue::Number || a.type == EvalValue::Bool ||
                (a.type == EvalValue::Text && call.toNumber(a, x, ignore)))
                ++count;
        } else {
            double x;
            // For the other functions a direct argument must convert: a text such as "x" fails the
            // whole call at once with the error toNumber set.
            if (!call.toNumber(a, x, e))
                return call.failed();
            addNumber(x);
        }
    }
    // COUNT and COUNTA return their tally even when errors were met in ranges.
    if (fn == Fn::Count)
        return EvalValue::number(double(count));
    if (fn == Fn::CountA)
        return EvalValue::number(double(counta));
    if (e != CellError::None)
        return call.failed();
    switch (fn) {
    case Fn::Sum:
        return EvalValue::number(sum);
    case Fn::Product:
        // PRODUCT of no numbers gives 0, not 1.
        return EvalValue::number(count ? product : 0);
    case Fn::Average:
        // AVERAGE over no numbers is #DIV/0!.
        return count ? EvalValue::number(sum / double(count)) : EvalValue::err(CellError::Div0);
    default:
        return EvalValue::number(count ? best : 0);
    }
}

// COUNTIF and SUMIF.
EvalValue countIf(FunctionCall& call) {
    const bool sum = call.fn == Fn::SumIf;
    const EvalValue* args = call.args;
    if (args[0].type != EvalValue::Range)
        return EvalValue::err(CellError::Value);
    const EvalValue crit = call.scalar(args[1]);
    if (crit.type == EvalValue::Error)
        return crit;
    // A text criterion is used as written; any other scalar is turned into text, and a number also
    // passes its value so it is matched numerically.
    const Criteria criteria(crit.type == EvalValue::Text ? call.textOf(crit) : call.toText(crit),
                            crit.num, crit.type == EvalValue::Number);
    const EvalValue& range = args[0];
    // SUMIF sums its criteria range itself unless a third argument names another range, which must
    // be a range.
    const bool ownSumRange = sum && call.argc > 2;
    if (ownSumRange && args[2].type != EvalValue::Range)
        return EvalValue::err(CellError::Value);
    const EvalValue& sumRange = ownSumRange ? args[2] : range;
    double total = 0;
    long count = 0;
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            const EvalValue v = call.cellValue(range.sheet, r, c);
            bool match = false;
            if (v.type == EvalValue::Number)
                match = criteria.matchesNumber(v.num);
            else if (v.type == EvalValue::Text)
                match = criteria.matchesText(call.textOf(v));
            else if (v.type == EvalValue::Empty)
                match = criteria.matchesEmpty();
            if (!match)
                continue;
            ++count;
            // Only the sum range's top-left corner matters: criteria B2:B10 with sum range D5
            // reads D5 for row 2 up to D13 for row 10.
            const int sr = sumRange.r1 + (r - range.r1);
            const int sc = sumRange.c1 + (c - range.c1);
            // Offsets can run past the sheet when the sum range starts lower than the criteria
            // range; such cells are skipped.
            if (sum && sr <= kMaxRows && sc <= kMaxCols) {
                const EvalValue s = call.cellValue(sumRange.sheet, sr, sc);
                if (s.type == EvalValue::Number)
                    total += s.num;
            }
        }
        // Whole empty rows past the stored cells match or miss all at once.
        if (r > range.sheet->cells().allocatedRows() && !criteria.matchesEmpty())
            break;
    }
    // COUNTIF gives the number of matches, SUMIF the total; sum cells that are not numbers add
    // nothing.
    return EvalValue::number(sum ? total : double(count));
}

} // namespace

// Each entry routes several Fn values to one body, which branches on call.fn.
void addAggregateFunctions(FunctionTable& t) {
    t.serve({Fn::Sum, Fn::Average, Fn::Min, Fn::Max, Fn::Count, Fn::CountA, Fn::Product},
            aggregate);
    t.serve({Fn::CountIf, Fn::SumIf}, countIf);
}

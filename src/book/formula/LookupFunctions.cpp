/*
 * Supplies ROW, COLUMN, ADDRESS, INDEX, MATCH and VLOOKUP to the function library. Range arguments
 * arrive as sheet rectangles that have not been read. INDEX narrows a rectangle and returns it as
 * a new range, while MATCH and VLOOKUP share find, which reads one row or column cell by cell
 * through the evaluator. An error value passed where a range is wanted is passed through; any
 * other non-range gives #VALUE!, or #N/A for the lookups.
 */
#include "book/formula/Criteria.h"
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"
#include "book/model/CellAddress.h"

#include <optional>

namespace {

// ROW and COLUMN.
EvalValue position(FunctionCall& call) {
    // With no argument the result is the host cell's own position; with a range it is the range's
    // top-left corner, so ROW(B3:D9) is 3.
    const bool row = call.fn == Fn::Row;
    if (call.argc == 0)
        return EvalValue::number(row ? call.hostRow() : call.hostCol());
    const EvalValue& a = call.args[0];
    if (a.type != EvalValue::Range)
        return a.type == EvalValue::Error ? a : EvalValue::err(CellError::Value);
    return EvalValue::number(row ? a.r1 : a.c1);
}

EvalValue address(FunctionCall& call) {
    double r, c, absNum = 1;
    bool a1 = true;
    if (!call.number(0, r) || !call.number(1, c) || !call.optionalNumber(2, absNum) ||
        !call.optionalBoolean(3, a1))
        return call.failed();
    // After wholeArg, the style number means 1 for both parts absolute, 2 for the row only, 3 for
    // the column only and 4 for neither.
    const int ri = wholeArg(r), ci = wholeArg(c), an = wholeArg(absNum);
    if (ri < 1 || ri > kMaxRows || ci < 1 || ci > kMaxCols || an < 1 || an > 4)
        return EvalValue::err(CellError::Value);
    const bool rowAbs = an == 1 || an == 2;
    const bool colAbs = an == 1 || an == 3;
    QString out;
    if (a1) {
        out = (colAbs ? "$" : "") + columnName(ci) + (rowAbs ? "$" : "") + QString::number(ri);
    } else {
        // R1C1 style puts a relative part in brackets, so ADDRESS(3,2,3,FALSE) gives R[3]C2.
        out = 'R' + (rowAbs ? QString::number(ri) : '[' + QString::number(ri) + ']') + 'C' +
              (colAbs ? QString::number(ci) : '[' + QString::number(ci) + ']');
    }
    // A fifth argument is written before the address as a sheet name, without quoting.
    if (call.given(4))
        out = call.toText(call.args[4]) + '!' + out;
    return call.text(out);
}

EvalValue index(FunctionCall& call) {
    const EvalValue& a = call.args[0];
    if (a.type != EvalValue::Range)
        return a.type == EvalValue::Error ? a : EvalValue::err(CellError::Value);
    double r = 0, c = 0;
    if (!call.number(1, r) || !call.optionalNumber(2, c))
        return call.failed();
    int ri = wholeArg(r), ci = wholeArg(c);
    // A single-row range given only one index reads that index as a column number, so
    // INDEX(A1:E1,3) picks the third cell.
    if (call.argc < 3 && a.r1 == a.r2) {
        ci = ri;
        ri = 1;
    }
    const int rows = a.r2 - a.r1 + 1, cols = a.c2 - a.c1 + 1;
    // An index of 0 selects a whole column or row; an index past the rectangle gives #REF!.
    if (ri < 0 || ci < 0 || ri > rows || ci > cols)
        return EvalValue::err(CellError::Ref);
    if (ri == 0 && ci == 0)
        return a;
    if (ri == 0)
        return EvalValue::range(a.sheet, a.r1, a.c1 + ci - 1, a.r2, a.c1 + ci - 1);
    // Column 0 in a one-column range still means that single cell; in a wider range the whole row
    // of the rectangle is returned.
    if (ci == 0) {
        if (cols == 1)
            ci = 1;
        else
            return EvalValue::range(a.sheet, a.r1 + ri - 1, a.c1, a.r1 + ri - 1, a.c2);
    }
    return EvalValue::range(a.sheet, a.r1 + ri - 1, a.c1 + ci - 1, a.r1 + ri - 1, a.c1 + ci - 1);
}

// The 1-based place of `key` down the range's first column (across a one-row range for
// MATCH), 0 when absent. Mode 0 wants an equal value (a text key may hold wildcards); mode
// 1 the last value not above the key in ascending order, -1 the last not below it in
// descending order.
int find(FunctionCall& call, const EvalValue& key, const EvalValue& a, int mode) {
    // VLOOKUP always reads down the first column. MATCH reads down only for a one-column range,
    // and otherwise across the first row.
    const bool vertical = call.fn == Fn::VLookup || a.c1 == a.c2;
    const int n = vertical ? a.r2 - a.r1 + 1 : a.c2 - a.c1 + 1;
    const int stored = a.sheet->cells().allocatedRows();
    const bool keyIsNumber = key.type == EvalValue::Number;
    std::optional<Criteria> pattern;
    if (mode == 0 && key.type == EvalValue::Text)
        pattern.emplace(call.textOf(key), 0, false);
    int found = 0;
    for (int i = 1; i <= n; ++i) {
        const int r = vertical ? a.r1 + i - 1 : a.r1;
        const int c = vertical ? a.c1 : a.c1 + i - 1;
        // Rows past the sheet's stored rows hold nothing, so the downward scan stops there instead
        // of visiting empty rows up to the range's end.
        if (vertical && r > stored)
            break;
        const EvalValue v = call.cellValue(a.sheet, r, c);
        // Empty and error cells are skipped. A number key only meets numbers and any other key
        // only non-numbers, so the number 5 never matches the text 5.
        if (v.type == EvalValue::Empty || v.type == EvalValue::Error ||
            (v.type == EvalValue::Number) != keyIsNumber)
            continue;
        if (pattern) {
            if (v.type == EvalValue::Text && pattern->matchesText(call.textOf(v)))
                return i;
            continue;
        }
        const int cmp = call.compare(v, key);
        if (mode == 0 && cmp == 0)
            return i;
        if (mode == 0)
            continue;
        // In the sorted modes the scan stops at the first cell past the key and keeps the last
        // cell before it. Mode 1 over 1, 3, 5 with key 4 records places 1 and 2, stops at 5, and
        // returns 2.
        if (mode == 1 ? cmp > 0 : cmp < 0)
            break;
        found = i;
    }
    return found;
}

// MATCH gives the key's place in a row or column; VLOOKUP the value beside it.
EvalValue match(FunctionCall& call) {
    const EvalValue key = call.scalar(call.args[0]);
    if (key.type == EvalValue::Error)
        return key;
    const EvalValue& a = call.args[1];
    if (a.type != EvalValue::Range)
        return a.type == EvalValue::Error ? a : EvalValue::err(CellError::NA);
    if (call.fn == Fn::Match) {
        double m = 1;
        if (!call.optionalNumber(2, m))
            return call.failed();
        // MATCH's type defaults to 1. Any positive value means ascending order, any negative value
        // descending, and 0 an exact match.
        const int found = find(call, key, a, m > 0 ? 1 : (m < 0 ? -1 : 0));
        return found ? EvalValue::number(found) : EvalValue::err(CellError::NA);
    }
    double col;
    if (!call.number(2, col))
        return call.failed();
    const int resultCol = wholeArg(col);
    // A column index below 1 gives #VALUE!, and one past the range's width gives #REF!. The fourth
    // argument defaults to an approximate, ascending search.
    if (resultCol < 1)
        return EvalValue::err(CellError::Value);
    if (resultCol > a.c2 - a.c1 + 1)
        return EvalValue::err(CellError::Ref);
    bool approx = true;
    if (!call.optionalBoolean(3, approx))
        return call.failed();
    const int found = find(call, key, a, approx ? 1 : 0);
    if (found == 0)
        return EvalValue::err(CellError::NA);
    // The result is read from the found row, resultCol columns in from the range's left edge.
    return call.cellValue(a.sheet, a.r1 + found - 1, a.c1 + resultCol - 1);
}

} // namespace

void addLookupFunctions(FunctionTable& t) {
    t.serve({Fn::Row, Fn::Column}, position);
    t.serve({Fn::Address}, address);
    t.serve({Fn::Index}, index);
    t.serve({Fn::Match, Fn::VLookup}, match);
}

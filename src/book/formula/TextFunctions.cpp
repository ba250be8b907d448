/*
 * Implements the text worksheet functions and registers them with a FunctionTable. CONCATENATE
 * joins every argument as text; the other functions reduce their first argument to a scalar, turn
 * it into text and dispatch on call.fn. An error argument is returned unchanged as the result.
 */
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"

namespace {

EvalValue concatenate(FunctionCall& call) {
    QString out;
    for (int i = 0; i < call.argc; ++i) {
        const EvalValue v = call.scalar(call.args[i]);
        if (v.type == EvalValue::Error)
            return v;
        out += call.toText(v);
    }
    return call.text(out);
}

// A count of characters or a position: a whole number from 0 up.
bool countArg(FunctionCall& call, int i, int byDefault, int& out) {
    // On false, call.error is set, here to Value for a negative count or one over 1e9; that cap
    // keeps the whole number within int.
    double d = byDefault;
    if (!call.optionalNumber(i, d))
        return false;
    if (d < 0 || d > 1e9) {
        call.error = CellError::Value;
        return false;
    }
    out = wholeArg(d);
    return true;
}

// LEFT, RIGHT, MID.
EvalValue part(FunctionCall& call, const QString& s) {
    if (call.fn != Fn::Mid) {
        int n;
        if (!countArg(call, 1, 1, n))
            return call.failed();
        return call.text(call.fn == Fn::Left ? s.left(n) : s.right(n));
    }
    int start, n;
    if (!countArg(call, 1, 1, start) || !countArg(call, 2, 0, n))
        return call.failed();
    // Zero passes countArg, but MID counts from 1. MID of "abcdef" from 3 for 2 reads s.mid(2, 2),
    // giving "cd", and a start past the end gives empty text.
    if (start < 1)
        return EvalValue::err(CellError::Value);
    return call.text(s.mid(start - 1, n));
}

EvalValue value(const EvalValue& v, const QString& s) {
    if (v.type == EvalValue::Number)
        return v;
    // Text is trimmed and read the way a typed entry would be; only a result of kind Number
    // converts, and anything else gives Value.
    const ParsedEntry p = EntryParser::parse(s.trimmed());
    if (p.kind == ParsedEntry::Number)
        return EvalValue::number(p.number);
    return EvalValue::err(CellError::Value);
}

EvalValue formatted(FunctionCall& call, const EvalValue& v, const QString& s) {
    const NumberFormat nf(call.toText(call.args[1]));
    double d;
    if (v.type == EvalValue::Text) {
        if (!EntryParser::parseNumber(s, d))
            return call.text(nf.formatText(s));
        return call.text(nf.formatNumber(d));
    }
    if (!call.toNumber(v, d, call.error))
        return call.failed();
    return call.text(nf.formatNumber(d));
}

EvalValue ofText(FunctionCall& call) {
    const EvalValue v = call.scalar(call.args[0]);
    if (v.type == EvalValue::Error)
        return v;
    const QString s = call.toText(v);
    switch (call.fn) {
    case Fn::Len:
        // Counts UTF-16 code units, so a character outside the BMP counts as two.
        return EvalValue::number(double(s.size()));
    case Fn::Left:
    case Fn::Right:
    case Fn::Mid:
        return part(call, s);
    case Fn::Trim:
        // simplified() also collapses inner runs of whitespace to one space.
        return call.text(s.simplified());
    case Fn::Upper:
        return call.text(s.toUpper());
    case Fn::Lower:
        return call.text(s.toLower());
    case Fn::Value:
        return value(v, s);
    case Fn::Text:
        return formatted(call, v, s);
    default:
        return EvalValue::err(CellError::Value);
    }
}

} // namespace

void addTextFunctions(FunctionTable& t) {
    t.serve({Fn::Concatenate}, concatenate);
    t.serve({Fn::Len, Fn::Left, Fn::Right, Fn::Mid, Fn::Trim, Fn::Upper, Fn::Lower, Fn::Value,
             Fn::Text},
            ofText);
}

#include "Evaluator.h"
#include "format/EntryParser.h"
#include "format/NumberFormat.h"

#include <cmath>

EvalValue Evaluator::textFunction(Fn fn, EvalValue* args, int argc) {
    if (fn == Fn::Concatenate) {
        QString out;
        for (int i = 0; i < argc; ++i) {
            const EvalValue v = scalar(args[i]);
            if (v.type == EvalValue::Error)
                return v;
            out += toText(v);
        }
        return text(out);
    }
    const EvalValue v = scalar(args[0]);
    if (v.type == EvalValue::Error)
        return v;
    const QString s = toText(v);
    CellError e = CellError::None;
    auto intArg = [&](int i, int def, int& out) {
        if (i >= argc || args[i].type == EvalValue::Missing) {
            out = def;
            return true;
        }
        double d;
        if (!toNumber(args[i], d, e))
            return false;
        if (d < 0 || d > 1e9) {
            e = CellError::Value;
            return false;
        }
        out = wholeArg(d);
        return true;
    };
    switch (fn) {
    case Fn::Len:
        return EvalValue::number(double(s.size()));
    case Fn::Left:
    case Fn::Right: {
        int n;
        if (!intArg(1, 1, n))
            return EvalValue::err(e);
        return text(fn == Fn::Left ? s.left(n) : s.right(n));
    }
    case Fn::Mid: {
        int start, n;
        if (!intArg(1, 1, start) || !intArg(2, 0, n))
            return EvalValue::err(e);
        if (start < 1)
            return EvalValue::err(CellError::Value);
        return text(s.mid(start - 1, n));
    }
    case Fn::Trim:
        return text(s.simplified());
    case Fn::Upper:
        return text(s.toUpper());
    case Fn::Lower:
        return text(s.toLower());
    case Fn::Value: {
        if (v.type == EvalValue::Number)
            return v;
        const ParsedEntry p = EntryParser::parse(s.trimmed());
        if (p.kind == ParsedEntry::Number)
            return EvalValue::number(p.number);
        return EvalValue::err(CellError::Value);
    }
    case Fn::Text: {
        const QString fmt = toText(args[1]);
        const NumberFormat nf(fmt);
        if (v.type == EvalValue::Text) {
            double d;
            if (!EntryParser::parseNumber(s, d))
                return text(nf.formatText(s));
            return text(nf.formatNumber(d));
        }
        double d;
        if (!toNumber(v, d, e))
            return EvalValue::err(e);
        return text(nf.formatNumber(d));
    }
    default:
        return EvalValue::err(CellError::Value);
    }
}

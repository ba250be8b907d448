/*
 * Evaluator::call turns one library function and its evaluated arguments into a result.
 * Aggregates, conditional counts, lookups, text functions and date functions go to grouped helpers
 * on the evaluator, the logic functions and constants are computed here, and any other function
 * falls to mathFunction. Range arguments still arrive as ranges, so each case chooses whether to
 * reduce one with scalar or walk it.
 */
#include "Evaluator.h"

#include <cmath>

EvalValue Evaluator::call(Fn fn, EvalValue* args, int argc) {
    switch (fn) {
    case Fn::Sum:
    case Fn::Average:
    case Fn::Min:
    case Fn::Max:
    case Fn::Count:
    case Fn::CountA:
    case Fn::Product:
        return aggregate(fn, args, argc);
    // COUNTIF and SUMIF share one helper, told apart by its last argument.
    case Fn::CountIf:
        return countIf(args, argc, false);
    case Fn::SumIf:
        return countIf(args, argc, true);
    case Fn::Index:
    case Fn::Match:
    case Fn::VLookup:
    case Fn::Row:
    case Fn::Column:
    case Fn::Address:
        return lookup(fn, args, argc);
    case Fn::Len:
    case Fn::Left:
    case Fn::Right:
    case Fn::Mid:
    case Fn::Concatenate:
    case Fn::Trim:
    case Fn::Value:
    case Fn::Text:
    case Fn::Upper:
    case Fn::Lower:
        return textFunction(fn, args, argc);
    case Fn::Date:
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
    case Fn::Today:
        return dateFunction(fn, args, argc);
    case Fn::If: {
        bool c;
        CellError e = CellError::None;
        // A condition that toBool cannot convert gives the error it reports. A chosen argument
        // left empty, as in IF(A1,,2), yields 0, and a false condition with no third argument
        // yields FALSE.
        if (!toBool(args[0], c, e))
            return EvalValue::err(e);
        if (c)
            return args[1].type == EvalValue::Missing ? EvalValue::number(0) : scalar(args[1]);
        if (argc < 3)
            return EvalValue::boolean(false);
        return args[2].type == EvalValue::Missing ? EvalValue::number(0) : scalar(args[2]);
    }
    case Fn::And:
    case Fn::Or: {
        bool acc = fn == Fn::And;
        bool any = false;
        CellError e = CellError::None;
        // Ranges are walked cell by cell, and only numbers and booleans count, so text and empty
        // cells are skipped. The first error cell met is remembered and returned after the loop. A
        // non-range argument must convert, or the call fails at once.
        for (int i = 0; i < argc; ++i) {
            auto take = [&](const EvalValue& v) {
                if (v.type == EvalValue::Error && e == CellError::None)
                    e = v.error;
                if (v.type != EvalValue::Number && v.type != EvalValue::Bool)
                    return;
                any = true;
                acc = fn == Fn::And ? (acc && v.num != 0) : (acc || v.num != 0);
            };
            if (args[i].type == EvalValue::Range) {
                forEachInRange(args[i], take);
            } else {
                bool b;
                if (!toBool(args[i], b, e))
                    return EvalValue::err(e);
                take(EvalValue::boolean(b));
            }
        }
        if (e != CellError::None)
            return EvalValue::err(e);
        // With nothing countable, for example AND over a range holding only text, the result is
        // #VALUE!.
        return any ? EvalValue::boolean(acc) : EvalValue::err(CellError::Value);
    }
    case Fn::Not: {
        bool b;
        CellError e = CellError::None;
        if (!toBool(args[0], b, e))
            return EvalValue::err(e);
        return EvalValue::boolean(!b);
    }
    case Fn::IsBlank:
        // Only a range argument whose cell is empty counts as blank; an empty value that did not
        // come from a range gives FALSE.
        return EvalValue::boolean(scalar(args[0]).type == EvalValue::Empty &&
                                  args[0].type == EvalValue::Range);
    case Fn::IsNumber:
        return EvalValue::boolean(scalar(args[0]).type == EvalValue::Number);
    case Fn::IsText:
        return EvalValue::boolean(scalar(args[0]).type == EvalValue::Text);
    case Fn::IsError:
        return EvalValue::boolean(scalar(args[0]).type == EvalValue::Error);
    case Fn::IfError: {
        // The fallback is evaluated only when the first argument is an error.
        const EvalValue v = scalar(args[0]);
        return v.type == EvalValue::Error ? scalar(args[1]) : v;
    }
    case Fn::True:
        return EvalValue::boolean(true);
    case Fn::False:
        return EvalValue::boolean(false);
    case Fn::NA:
        return EvalValue::err(CellError::NA);
    case Fn::Pi:
        return EvalValue::number(M_PI);
    default:
        return mathFunction(fn, args, argc);
    }
}

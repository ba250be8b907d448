/*
 * Supplies the logic functions to the library. Each body receives a FunctionCall, reads its
 * arguments through the call's conversions and returns one value, and addLogicFunctions maps each
 * Fn to the body that serves it. Several Fn values share a body that tells them apart by call.fn.
 * A failed conversion leaves its error in call.error, which call.failed() then returns.
 */
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"

namespace {

EvalValue choose(FunctionCall& call) {
    bool c;
    if (!call.boolean(0, c))
        return call.failed();
    // A false condition with no third argument gives FALSE; an empty chosen argument gives 0.
    if (!c && call.argc < 3)
        return EvalValue::boolean(false);
    const EvalValue& chosen = call.args[c ? 1 : 2];
    return chosen.type == EvalValue::Missing ? EvalValue::number(0) : call.scalar(chosen);
}

EvalValue allOrAny(FunctionCall& call) {
    const bool all = call.fn == Fn::And;
    bool acc = all;
    bool any = false;
    // e aliases call.error, so the first error found in a range is also what call.failed() returns
    // after the loop.
    CellError& e = call.error;
    auto take = [&](const EvalValue& v) {
        if (v.type == EvalValue::Error && e == CellError::None)
            e = v.error;
        if (v.type != EvalValue::Number && v.type != EvalValue::Bool)
            return;
        any = true;
        acc = all ? (acc && v.num != 0) : (acc || v.num != 0);
    };
    for (int i = 0; i < call.argc; ++i) {
        if (call.args[i].type == EvalValue::Range) {
            call.forEachInRange(call.args[i], take);
        } else {
            bool b;
            if (!call.boolean(i, b))
                return call.failed();
            take(EvalValue::boolean(b));
        }
    }
    if (e != CellError::None)
        return call.failed();
    // Nothing countable, as in OR over cells that hold only text, gives #VALUE!.
    return any ? EvalValue::boolean(acc) : EvalValue::err(CellError::Value);
}

EvalValue negation(FunctionCall& call) {
    bool b;
    if (!call.boolean(0, b))
        return call.failed();
    return EvalValue::boolean(!b);
}

EvalValue isKind(FunctionCall& call) {
    const EvalValue::Type type = call.scalar(call.args[0]).type;
    switch (call.fn) {
    case Fn::IsBlank:
        return EvalValue::boolean(type == EvalValue::Empty &&
                                  call.args[0].type == EvalValue::Range);
    case Fn::IsNumber:
        return EvalValue::boolean(type == EvalValue::Number);
    case Fn::IsText:
        return EvalValue::boolean(type == EvalValue::Text);
    // Besides the three cases above, only IsError is served by this body, so the default case
    // stands for it.
    default:
        return EvalValue::boolean(type == EvalValue::Error);
    }
}

EvalValue ifError(FunctionCall& call) {
    const EvalValue v = call.scalar(call.args[0]);
    return v.type == EvalValue::Error ? call.scalar(call.args[1]) : v;
}

EvalValue constant(FunctionCall& call) {
    if (call.fn == Fn::NA)
        return EvalValue::err(CellError::NA);
    return EvalValue::boolean(call.fn == Fn::True);
}

} // namespace

void addLogicFunctions(FunctionTable& t) {
    t.serve({Fn::If}, choose);
    t.serve({Fn::And, Fn::Or}, allOrAny);
    t.serve({Fn::Not}, negation);
    t.serve({Fn::IsBlank, Fn::IsNumber, Fn::IsText, Fn::IsError}, isKind);
    t.serve({Fn::IfError}, ifError);
    t.serve({Fn::True, Fn::False, Fn::NA}, constant);
}

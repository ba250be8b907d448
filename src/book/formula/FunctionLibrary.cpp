/*
 * Builds the function table once, on first use, from each category's registrations; functions no
 * category serves keep a null body.
 */
#include "book/formula/FunctionLibrary.h"

namespace {

FunctionTable fill() {
    FunctionTable t;
    addAggregateFunctions(t);
    addMathFunctions(t);
    addLogicFunctions(t);
    addTextFunctions(t);
    addLookupFunctions(t);
    addDateFunctions(t);
    return t;
}

} // namespace

const FunctionTable& functionLibrary() {
    static const FunctionTable table = fill();
    return table;
}

#pragma once

#include "book/formula/EvalValue.h"
#include "book/formula/Functions.h"

#include <array>
#include <initializer_list>

class FunctionCall;

// The body of a function a formula may call; one body may serve several functions and
// read `call.fn`.
using FunctionBody = EvalValue (*)(FunctionCall& call);

// Which body computes which function.
class FunctionTable {
public:
    void serve(std::initializer_list<Fn> fns, FunctionBody body) {
        for (Fn fn : fns)
            m_bodies[size_t(fn)] = body;
    }
    FunctionBody body(Fn fn) const { return m_bodies[size_t(fn)]; }

private:
    std::array<FunctionBody, size_t(Fn::Count_)> m_bodies{};
};

// The library, filled once from its categories; each category serves its own functions.
// A new function takes its `Fn` and name (Functions.h, FormulaCode.cpp) and a body in its
// category's file, served by that file's add…Functions.
const FunctionTable& functionLibrary();

void addAggregateFunctions(FunctionTable& table);
void addMathFunctions(FunctionTable& table);
void addLogicFunctions(FunctionTable& table);
void addTextFunctions(FunctionTable& table);
void addLookupFunctions(FunctionTable& table);
void addDateFunctions(FunctionTable& table);

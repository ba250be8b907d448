#pragma once

#include "EvalValue.h"
#include "Functions.h"

#include <QString>

class FunctionCall;

// The functions a formula may call, by category; each body reads `call.fn` where one body
// serves several functions.
using FunctionBody = EvalValue (*)(FunctionCall& call);

class FunctionLibrary {
public:
    static FunctionBody body(Fn fn);
};

// SUM, AVERAGE, MIN, MAX, COUNT, COUNTA, PRODUCT; COUNTIF and SUMIF.
class AggregateFunctions {
public:
    static EvalValue aggregate(FunctionCall& call);
    static EvalValue countIf(FunctionCall& call);

private:
    static void sumOfCells(const EvalValue& range, double& sum, CellError& e);
};

// ABS, ROUND and its kin, INT, MOD, SQRT, POWER, PI.
class MathFunctions {
public:
    static EvalValue numeric(FunctionCall& call);
    static EvalValue pi(FunctionCall& call);
};

// IF, AND, OR, NOT, the IS… tests, IFERROR, TRUE, FALSE, NA.
class LogicFunctions {
public:
    static EvalValue choose(FunctionCall& call);
    static EvalValue allOrAny(FunctionCall& call);
    static EvalValue negation(FunctionCall& call);
    // ISBLANK, ISNUMBER, ISTEXT, ISERROR.
    static EvalValue isKind(FunctionCall& call);
    static EvalValue ifError(FunctionCall& call);
    // TRUE, FALSE, NA.
    static EvalValue constant(FunctionCall& call);
};

// LEN, LEFT, RIGHT, MID, CONCATENATE, TRIM, UPPER, LOWER, VALUE, TEXT.
class TextFunctions {
public:
    static EvalValue concatenate(FunctionCall& call);
    // The functions of one text: the first argument read as a text.
    static EvalValue ofText(FunctionCall& call);

private:
    static EvalValue part(FunctionCall& call, const QString& s);
    static EvalValue value(const EvalValue& v, const QString& s);
    static EvalValue formatted(FunctionCall& call, const EvalValue& v, const QString& s);
    static bool countArg(FunctionCall& call, int i, int byDefault, int& out);
};

// ROW, COLUMN, ADDRESS, INDEX, MATCH, VLOOKUP.
class LookupFunctions {
public:
    static EvalValue position(FunctionCall& call);
    static EvalValue address(FunctionCall& call);
    static EvalValue index(FunctionCall& call);
    // MATCH and VLOOKUP.
    static EvalValue match(FunctionCall& call);

private:
    static int find(FunctionCall& call, const EvalValue& key, const EvalValue& range, int mode);
};

// DATE, YEAR, MONTH, DAY, TODAY.
class DateFunctions {
public:
    static EvalValue date(FunctionCall& call);
    static EvalValue part(FunctionCall& call);
    static EvalValue today(FunctionCall& call);
};

/*
 * Supplies the numeric functions to the library. One body serves ABS, ROUND, ROUNDUP, ROUNDDOWN,
 * INT, TRUNC, MOD, SQRT and POWER by reading one or two numbers and switching on call.fn, and PI
 * has its own body. The rounding helpers scale by a power of ten and allow a small tolerance, so
 * decimals stored slightly off in binary round as written.
 */
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero, forgiving the binary representation of decimal halves.
double roundHalfAway(double x, int digits) {
    const double p = std::pow(10.0, digits);
    const double scaled = std::fabs(x) * p;
    double fl = std::floor(scaled);
    const double frac = scaled - fl;
    // 2.675 is stored as 2.67499999…, so ROUND(2.675,2) scales to 267.4999…. The tolerance treats
    // that fraction as a half and gives 2.68.
    if (frac >= 0.5 - 1e-9 * std::max(1.0, scaled))
        fl += 1;
    return std::copysign(fl / p, x);
}

double roundAway(double x, int digits, bool up) {
    const double p = std::pow(10.0, digits);
    const double scaled = std::fabs(x) * p;
    // The tolerance keeps a value that lands a hair past a whole number after scaling from moving
    // up or down to the next one.
    const double tol = 1e-12 * std::max(1.0, scaled);
    double r = up ? std::ceil(scaled - tol) : std::floor(scaled + tol);
    return std::copysign(r / p, x);
}

EvalValue pi(FunctionCall&) {
    return EvalValue::number(M_PI);
}

EvalValue numeric(FunctionCall& call) {
    double x = 0, y = 0;
    if (!call.number(0, x))
        return call.failed();
    if (call.argc > 1 && !call.number(1, y))
        return call.failed();
    // The second argument serves either as the digit count or as the second operand of MOD and
    // POWER. Digits are clamped to ±300 so the power of ten stays finite.
    const int digits = std::clamp(wholeArg(y), -300, 300);
    double r = 0;
    switch (call.fn) {
    case Fn::Abs:
        r = std::fabs(x);
        break;
    case Fn::Round:
        r = roundHalfAway(x, digits);
        break;
    case Fn::RoundUp:
        r = roundAway(x, digits, true);
        break;
    case Fn::RoundDown:
        r = roundAway(x, digits, false);
        break;
    case Fn::Trunc:
        r = roundAway(x, call.argc > 1 ? digits : 0, false);
        break;
    case Fn::Int:
        r = std::floor(x);
        break;
    case Fn::Mod:
        if (y == 0)
            return EvalValue::err(CellError::Div0);
        // The result takes the divisor's sign: MOD(-1,3) is -1 - 3*floor(-1/3) = 2.
        r = x - y * std::floor(x / y);
        break;
    case Fn::Sqrt:
        if (x < 0)
            return EvalValue::err(CellError::Num);
        r = std::sqrt(x);
        break;
    case Fn::Power:
        if (x == 0 && y < 0)
            return EvalValue::err(CellError::Div0);
        r = std::pow(x, y);
        break;
    default:
        return EvalValue::err(CellError::Value);
    }
    // Overflow or NaN from any case, such as POWER(10,400), becomes #NUM!.
    if (!std::isfinite(r))
        return EvalValue::err(CellError::Num);
    return EvalValue::number(r);
}

} // namespace

void addMathFunctions(FunctionTable& t) {
    t.serve({Fn::Abs, Fn::Round, Fn::RoundUp, Fn::RoundDown, Fn::Int, Fn::Trunc, Fn::Mod, Fn::Sqrt,
             Fn::Power},
            numeric);
    t.serve({Fn::Pi}, pi);
}

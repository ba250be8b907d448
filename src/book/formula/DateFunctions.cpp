/*
 * Implements DATE, YEAR, MONTH, DAY and TODAY on top of DateSerial's conversion between serial
 * numbers and calendar dates.
 */
#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"
#include "book/format/DateSerial.h"

#include <QDate>

#include <cmath>

namespace {

EvalValue today(FunctionCall&) {
    return EvalValue::number(DateSerial::fromDate(QDate::currentDate()));
}

EvalValue date(FunctionCall& call) {
    double y, m, d;
    if (!call.number(0, y) || !call.number(1, m) || !call.number(2, d))
        return call.failed();
    // Years below 1900 are offsets from 1900, so 99 means 1999; a negative year still below 1900
    // afterwards is #NUM!.
    int yi = wholeArg(y);
    if (yi < 1900)
        yi += 1900;
    if (yi < 1900 || yi > 9999 || std::fabs(m) > 120000 || std::fabs(d) > 3e6)
        return EvalValue::err(CellError::Num);
    // Months and days roll over: DATE(2020, 14, 1) starts at 1 Jan 2020, adds 13 months and 0
    // days, giving 1 Feb 2021.
    const QDate date = QDate(yi, 1, 1).addMonths(wholeArg(m) - 1).addDays(qint64(wholeArg(d)) - 1);
    const double serial = DateSerial::fromDate(date);
    if (!date.isValid() || serial < 0)
        return EvalValue::err(CellError::Num);
    return EvalValue::number(serial);
}

// YEAR, MONTH, DAY.
EvalValue part(FunctionCall& call) {
    const Fn fn = call.fn;
    double x;
    if (!call.number(0, x))
        return call.failed();
    // Serial 0 gives day 0 and month 1; YEAR goes on to give 1900.
    if (x == 0 && fn != Fn::Year)
        return EvalValue::number(fn == Fn::Day ? 0 : 1);
    const QDate d = x == 0 ? QDate(1900, 1, 1) : DateSerial::toDate(x);
    if (!d.isValid())
        return EvalValue::err(CellError::Num);
    // Serial 60 is the nonexistent 29 February 1900 of the common spreadsheet convention, which
    // QDate cannot represent.
    if (std::floor(x) == 60)
        return EvalValue::number(fn == Fn::Year ? 1900 : fn == Fn::Month ? 2 : 29);
    switch (fn) {
    case Fn::Year:
        return EvalValue::number(x == 0 ? 1900 : d.year());
    case Fn::Month:
        return EvalValue::number(d.month());
    default:
        return EvalValue::number(d.day());
    }
}

} // namespace

void addDateFunctions(FunctionTable& t) {
    t.serve({Fn::Date}, date);
    t.serve({Fn::Year, Fn::Month, Fn::Day}, part);
    t.serve({Fn::Today}, today);
}

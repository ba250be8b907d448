/*
 * Converts between QDate and 1900-system serials, splits off the time of day and widens two-digit
 * years.
 */
#include "book/format/DateSerial.h"

#include <cmath>

namespace DateSerial {

double fromDate(const QDate& date) {
    if (!date.isValid())
        return 0;
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    // Before the phantom 29 February the count runs one low: 1 January 1900 is 2 days after 30
    // December 1899, minus 1 gives serial 1.
    if (date < QDate(1900, 3, 1))
        days -= 1;
    return double(days);
}

QDate toDate(double serial) {
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return {};
    const qint64 n = qint64(std::floor(serial));
    if (n == 60)
        return QDate(1900, 2, 28);
    if (n < 60)
        return QDate(1899, 12, 31).addDays(n);
    return QDate(1899, 12, 30).addDays(n);
}

void timeOfDay(double serial, int& h, int& m, int& s) {
    double frac = serial - std::floor(serial);
    long secs = std::lround(frac * 86400.0);
    // A fraction just below 1 rounds to 86400 seconds; clamped to 23:59:59 so the hour stays below
    // 24.
    if (secs >= 86400)
        secs = 86399;
    h = int(secs / 3600);
    m = int(secs / 60 % 60);
    s = int(secs % 60);
}

int fullYear(int twoDigits, int thisYear) {
    // With thisYear 2024, last is 34: 34 gives 2034, 35 gives 1935.
    const int last = (thisYear + 10) % 100;
    return (twoDigits <= last ? 2000 : 1900) + twoDigits;
}

} // namespace DateSerial

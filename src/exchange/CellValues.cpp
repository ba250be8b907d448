#include "exchange/CellValues.h"

#include "book/format/BookLocale.h"
#include "book/model/Sheet.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace CellValues {

namespace {

// The plain form "-123.45" (either decimal point) read without a copy; anything else
// is left to the locale. Both round correctly, so they agree where both apply.
char16_t unitOf(QChar c) {
    return c.unicode();
}
char16_t unitOf(char c) {
    return char16_t(uchar(c)); // a byte past ASCII matches no digit or point
}

template <class Text> bool plainNumberOf(const Text& text, char16_t dec, double& value) {
    const qsizetype n = text.size();
    if (n == 0 || n > 40)
        return false;
    const auto unit = [&](qsizetype i) { return unitOf(text[i]); };
    char buf[48];
    bool point = false;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = unit(i);
        if (c >= u'0' && c <= u'9') {
            // A leading zero before another digit: let the locale decide.
            if (c == u'0' && digits == 0 && !point && i + 1 < n && unit(i + 1) >= u'0' &&
                unit(i + 1) <= u'9')
                return false;
            buf[i] = char(c);
            ++digits;
        } else if (c == u'-' && i == 0) {
            buf[i] = '-';
        } else if ((c == u'.' || c == u',' || c == dec) && !point && digits > 0 && i + 1 < n) {
            buf[i] = '.';
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const auto result = std::from_chars(buf, buf + n, value);
    return result.ec == std::errc() && result.ptr == buf + n && std::isfinite(value);
}

} // namespace

bool plainNumber(QByteArrayView text, double& value) {
    return plainNumberOf(text, BookLocale::decimalSeparator().unicode(), value);
}

bool toNumber(const QString& text, double& value) {
    const QChar dec = BookLocale::decimalSeparator();
    if (plainNumberOf(text, dec.unicode(), value))
        return true;
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (dec != QLatin1Char('.'))
        t.replace(dec, QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(t, &ok);
    // "inf" and "nan" read as numbers here, yet no cell can show them: they are texts.
    return ok && std::isfinite(value);
}

QString storeText(const Sheet& sheet, int row, int col) {
    const int type = sheet.type(row, col);
    QString text;
    if (const auto own = sheet.baseOf(row, col)) {
        // A total over levels stores its own part: the sum would come back as the own part
        // of the next fill and be counted twice.
        text = QString::number(*own, 'g', QLocale::FloatingPointShortest);
    } else if (type == 1) {
        text = QString::number(sheet.number(row, col), 'g', QLocale::FloatingPointShortest);
    } else if (type == -1) {
        const QString general = sheet.text(row, col);
        double probe = 0;
        // An error value of a formula keeps its name.
        if (toNumber(general, probe)) {
            // One form in the funds whatever the user's locale shows.
            text = QString::number(sheet.number(row, col), 'g', QLocale::FloatingPointShortest);
        } else {
            text = general;
        }
    } else {
        text = sheet.text(row, col);
    }
    return text.trimmed().left(kMaxValueLength);
}

} // namespace CellValues

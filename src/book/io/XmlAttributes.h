#pragma once

#include <QLatin1String>
#include <QStringView>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>

// Attributes by local name, whatever prefix the file binds their namespace to.
namespace XmlAttributes {

// A name against a literal whose length is known when compiled: comparing with a bare
// u"…" measures the literal on every call, which shows in the per-cell loops.
template <qsizetype N> inline bool is(QStringView name, const char16_t (&literal)[N]) {
    return name.size() == N - 1 &&
           std::memcmp(name.utf16(), literal, (N - 1) * sizeof(char16_t)) == 0;
}

inline const QXmlStreamAttribute* find(const QXmlStreamAttributes& a, QLatin1String name) {
    for (const QXmlStreamAttribute& at : a)
        if (at.name() == name)
            return &at;
    return nullptr;
}

inline bool has(const QXmlStreamAttributes& a, QLatin1String name) {
    return find(a, name) != nullptr;
}

inline QStringView value(const QXmlStreamAttributes& a, QLatin1String name) {
    const QXmlStreamAttribute* at = find(a, name);
    return at ? at->value() : QStringView();
}

// An attribute of the element the reader stands on, valid until it reads on. No copy of the
// reader's list outlives the call: one kept while the reader moves on leaves its buffers
// shared, and it then reallocates them at every token that follows.
inline QStringView current(const QXmlStreamReader& x, QLatin1String name) {
    return value(x.attributes(), name);
}

// A decimal of at most 15 digits without exponent ("1234.5", "-0.25"), as most values are:
// its digits and the power of ten are both exact in a double, so one division gives the
// correctly rounded value, the one a full conversion gives. False for any other form.
inline bool plainDecimal(QStringView text, double* value) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative || (!text.isEmpty() && text[0] == u'+'))
        ++i;
    quint64 digits = 0;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9' && integerDigits + fractionDigits < 15) {
            digits = digits * 10 + (c - u'0');
            ++(point ? fractionDigits : integerDigits);
        } else if (c == u'.' && !point && integerDigits > 0) {
            point = true;
        } else {
            return false;
        }
    }
    if (integerDigits == 0 || (point && fractionDigits == 0))
        return false;
    const double v = double(digits) / kPow10[fractionDigits];
    *value = negative ? -v : v;
    return true;
}

// A number as XML writes it ("1234.5", "-1E-3"), without the cost of a locale-aware
// conversion; NaN when the text is no finite number.
inline double number(QStringView text) {
    text = text.trimmed();
    double quick = 0;
    if (plainDecimal(text, &quick))
        return quick;
    char buffer[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return std::nan("");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return std::nan("");
        buffer[i] = char(c);
    }
    const char* begin = buffer[0] == '+' ? buffer + 1 : buffer;
    const char* end = buffer + text.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nan("");
    return value;
}

} // namespace XmlAttributes

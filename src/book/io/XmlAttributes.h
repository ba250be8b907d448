#pragma once

#include <QLatin1String>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <charconv>
#include <cmath>

// Attributes by local name, whatever prefix the file binds their namespace to.
namespace XmlAttributes {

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

// A number as XML writes it ("1234.5", "-1E-3"), without the cost of a locale-aware
// conversion; NaN when the text is no finite number.
inline double number(QStringView text) {
    text = text.trimmed();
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

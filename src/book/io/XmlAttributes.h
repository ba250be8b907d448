#pragma once

#include <QLatin1String>
#include <QStringView>
#include <QXmlStreamAttributes>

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

} // namespace XmlAttributes

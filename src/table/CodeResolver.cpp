/*
 * Resolves typed codes to directory entries through named database queries. Indicators are found
 * either by their internal code after a minus or by their alternative code. Objects are found by
 * number, in the aggregations and in the objects directory. A result with ok false means a message
 * has already been shown. A result with ok true and empty fields means the entry was cleared.
 * Every query is opened and closed within the call that uses it.
 */
#include "table/CodeResolver.h"

#include "core/db/DbStatement.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("Код не найден в справочнике");

// A blank entry or a lone "0" clears it; " 0 " counts after trimming, but "00" does not.
bool isCleared(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

} // namespace

CodeResolver::CodeResolver(TdmMSSQL& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

IndicatorEntry CodeResolver::ResolveIndicatorEntry(const QString& typed) {
    IndicatorEntry result;
    if (isCleared(typed)) {
        result.ok = true;
        return result;
    }
    const QString text = typed.trimmed();
    // A leading minus gives the internal code directly, so "-125" looks up 125. The range check
    // keeps the value within int, and "-0" or "-abc" get the message.
    if (text.startsWith(u'-')) {
        bool ok = false;
        const qlonglong n = text.mid(1).trimmed().toLongLong(&ok);
        if (!ok || n <= 0 || n > 2147483647LL) {
            m_prompter.plain(QStringLiteral("Введено не число или слишком большое число"));
            return result;
        }
        DbStatement& q = m_dm.query(QStringLiteral("quFindPok"));
        q.setParam(QStringLiteral("KODELMT"), int(n));
        q.open();
        const bool found = !q.isEmpty();
        if (found) {
            result.name = q.value(QStringLiteral("NAMEFOLDER")).toString();
            result.kodAlt = q.value(QStringLiteral("KODALT")).toString();
        }
        q.close();
        if (!found) {
            m_prompter.plain(kNotFound);
            return result;
        }
        result.code = int(n);
        result.ok = true;
        return result;
    }
    // The alternative code is looked up with the untrimmed typed text, cut to 20 characters; the
    // internal code then comes from the found row.
    DbStatement& q = m_dm.query(QStringLiteral("quFindPokAlt"));
    q.setParam(QStringLiteral("KODALT"), typed.left(20));
    q.open();
    const bool found = !q.isEmpty();
    if (found) {
        result.code = q.value(QStringLiteral("KODELMT")).toInt();
        result.name = q.value(QStringLiteral("NAMEFOLDER")).toString();
        result.kodAlt = typed.left(20);
    }
    q.close();
    if (!found) {
        m_prompter.plain(kNotFound);
        return result;
    }
    result.ok = true;
    return result;
}

// The reverse lookup: the alternative code when it is set, otherwise minus the internal code (125
// with a blank alternative code shows "-125"). The result is empty when no indicator is found.
QString CodeResolver::displayedCode(int internalCode) {
    DbStatement& q = m_dm.query(QStringLiteral("quFindPok"));
    q.setParam(QStringLiteral("KODELMT"), internalCode);
    q.open();
    QString shown;
    if (!q.isEmpty()) {
        const QString alt = q.value(QStringLiteral("KODALT")).toString();
        shown = IsBlank(alt) ? QString::number(-qlonglong(internalCode)) : alt;
    }
    q.close();
    return shown;
}

ObjectEntry CodeResolver::ResolveObjectEntry(const QString& typed) {
    ObjectEntry result;
    if (isCleared(typed)) {
        result.ok = true;
        return result;
    }
    bool ok = false;
    // The sign is ignored and a comma counts as the decimal point, so "-12,0" gives 12.
    const double number = std::fabs(typed.trimmed().replace(u',', u'.').toDouble(&ok));
    if (!ok) {
        m_prompter.plain(QStringLiteral("Код объекта должен быть числовым"));
        return result;
    }
    // Directory keys are whole numbers: a fraction or a huge number names no entry.
    if (number != std::trunc(number) || number >= 2147483648.0) {
        m_prompter.plain(kNotFound);
        return result;
    }
    const int code = int(number);

    struct Found {
        int numAgr;
        QString name;
    };
    std::vector<Found> aggregations;
    DbStatement& agr = m_dm.query(QStringLiteral("quFindAgr"));
    agr.setParam(QStringLiteral("KODFOLDER"), double(code));
    agr.open();
    // Every aggregation holding the code is collected, since several can share it.
    for (agr.first(); !agr.eof(); agr.next())
        aggregations.push_back({agr.value(QStringLiteral("NUMAGR")).toInt(),
                                agr.value(QStringLiteral("NAMEFOLDER")).toString()});
    agr.close();

    DbStatement& elm = m_dm.query(QStringLiteral("quFindElm"));
    elm.setParam(QStringLiteral("KODFOLDER"), code);
    elm.open();
    const bool inObjects = !elm.isEmpty();
    const QString objectName =
        inObjects ? elm.value(QStringLiteral("NAMEFOLDER")).toString() : QString();
    elm.close();

    if (aggregations.empty() && !inObjects) {
        m_prompter.plain(kNotFound);
        return result;
    }
    result.code = code;
    // One aggregation and no object takes that aggregation; no aggregation takes the objects
    // directory. Anything else asks the user: for example, two aggregations plus an object give
    // three items, with the objects directory last.
    if (aggregations.size() == 1 && !inObjects) {
        result.type = aggregations.front().numAgr;
        result.name = aggregations.front().name;
    } else if (aggregations.empty()) {
        result.type = kObjectsDirectoryType;
        result.name = objectName;
    } else {
        QStringList items;
        for (const Found& f : aggregations)
            items << aggregationName(f.numAgr);
        if (inObjects)
            items << objectsDirectoryName();
        int chosen = -1;
        // The choice cannot be dismissed: the code is ambiguous until a directory is named.
        for (int attempt = 0; chosen < 0 && attempt < kChoiceAttempts; ++attempt) {
            chosen = m_prompter.choose({}, items, 0);
            if (chosen >= items.size())
                chosen = -1;
        }
        if (chosen < 0)
            return result;
        // The objects directory item is always last; the other indices match aggregations because
        // items were added in that order.
        if (inObjects && chosen == items.size() - 1) {
            result.type = kObjectsDirectoryType;
            result.name = objectName;
        } else {
            result.type = aggregations[size_t(chosen)].numAgr;
            result.name = aggregations[size_t(chosen)].name;
        }
    }
    result.ok = true;
    return result;
}

// Opens the whole aggregation list and locates the number; returns the trimmed name, or an empty
// string when the number is absent.
QString CodeResolver::aggregationName(int numAgr) {
    DbStatement& q = m_dm.query(QStringLiteral("quSpisAgr"));
    q.open();
    QString name;
    if (q.locate(QStringLiteral("NUMAGR"), numAgr))
        name = q.value(QStringLiteral("NAMEAGR")).toString().trimmed();
    q.close();
    return name;
}

QString CodeResolver::objectsDirectoryName() {
    DbStatement& q = m_dm.query(QStringLiteral("quNast"));
    q.open();
    QString name = q.isEmpty() ? QString() : q.value(QStringLiteral("NAMEELM")).toString();
    q.close();
    // The fixed caption is used when the settings query returns no row or a blank name.
    return IsBlank(name) ? QStringLiteral("Подчиненные объекты") : name.trimmed();
}

/*
 * Turns a cell request into the fund table's name, its key columns and matching values, and a
 * WHERE clause with one placeholder per column, in the same order as the values; also parses fund
 * text as a number and spots server errors about unknown names.
 */
#include "exchange/FundCell.h"

#include <QLocale>

#include <cmath>

FundCell::FundCell(const CellRequest& request, int aggrCount) {
    const bool oper = request.god >= 1;
    const bool objects = request.object.type >= kObjectsDirectoryType;
    // For example, god 0 and a non-object request give "FD_DOLGAGR".
    table = QStringLiteral("FD_%1%2").arg(oper ? QStringLiteral("OPER") : QStringLiteral("DOLG"),
                                          objects ? QStringLiteral("ELM") : QStringLiteral("AGR"));
    if (objects) {
        keyColumns << QStringLiteral("KODFOLDER");
        keyValues.emplace_back(request.object.code);
    } else {
        const QList<double> ko = BuildKoVector(request, aggrCount);
        for (int i = 0; i < aggrCount; ++i) {
            keyColumns << QStringLiteral("KOD%1").arg(i + 1);
            keyValues.emplace_back(ko[i]);
        }
    }
    keyColumns << QStringLiteral("KODPOK") << QStringLiteral("KODPOK1")
               << QStringLiteral("KODPOK2");
    keyValues.emplace_back(request.kodpok);
    keyValues.emplace_back(request.kodpok1);
    keyValues.emplace_back(request.kodpok2);
    if (oper) {
        keyColumns << QStringLiteral("GOD");
        keyValues.emplace_back(request.god);
    }
    where = keyColumns.join(QStringLiteral("=? AND ")) + QStringLiteral("=?");
}

bool FundNumber(const QString& text, double& value) {
    QString t = text.trimmed();
    // Accepts "1,5" as 1.5 under the C locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(t, &ok);
    // Rejects infinities or NaN even when parsing succeeded.
    return ok && std::isfinite(value);
}

bool NamesChangedStructure(const QString& serverText) {
    return serverText.contains(QLatin1String("Column unknown"), Qt::CaseInsensitive) ||
           serverText.contains(QLatin1String("Table unknown"), Qt::CaseInsensitive);
}

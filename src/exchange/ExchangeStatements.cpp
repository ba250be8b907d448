/*
 * Builds the SQL texts that read, check, update and insert rows of the four fund tables. A table's
 * key depends on two things: Elm tables are keyed by KODFOLDER and Agr ones by KOD1..KODn, and
 * Oper tables add GOD. The line-based texts use named parameters such as :KODPOK, :KO1 and :D1,
 * and keep the value column in a line of its own. The bulk texts use positional marks instead. The
 * statement names pair each table with a suffix indexed by its enum value.
 */
#include "exchange/ExchangeStatements.h"

namespace ExchangeStatements {

namespace {

const char* fundTableName(FundTable t) {
    switch (t) {
    case FundTable::OperAgr:
        return "FD_OPERAGR";
    case FundTable::DolgAgr:
        return "FD_DOLGAGR";
    case FundTable::OperElm:
        return "FD_OPERELM";
    case FundTable::DolgElm:
        return "FD_DOLGELM";
    }
    // Reached only for a value outside the four cases.
    return "";
}

bool isOper(FundTable t) {
    return t == FundTable::OperAgr || t == FundTable::OperElm;
}
bool isElm(FundTable t) {
    return t == FundTable::OperElm || t == FundTable::DolgElm;
}

QString whereText(FundTable t) {
    // For OperElm this gives "WHERE KODFOLDER=:KODFOLDER and KODPOK=:KODPOK and KODPOK1=:KODPOK1
    // and KODPOK2=:KODPOK2 and GOD=:GOD"; Agr tables get their KOD conditions from koList instead.
    QString w = QStringLiteral("WHERE ");
    if (isElm(t))
        w += QStringLiteral("KODFOLDER=:KODFOLDER and ");
    w += QStringLiteral("KODPOK=:KODPOK and KODPOK1=:KODPOK1 and KODPOK2=:KODPOK2");
    if (isOper(t))
        w += QStringLiteral(" and GOD=:GOD");
    return w;
}

// For DolgAgr with n = 2, the prefixes "" and "KOD" give "KOD1,KOD2,KODPOK,KODPOK1,KODPOK2". The
// prefixes ":" and ":KO" give ":KO1,:KO2,:KODPOK,:KODPOK1,:KODPOK2", whose names match koList's
// parameters.
QString keyColumns(FundTable t, int n, const QString& prefix, const QString& koPrefix) {
    QStringList cols;
    if (isElm(t)) {
        cols << prefix + QStringLiteral("KODFOLDER");
    } else {
        for (int i = 1; i <= n; ++i)
            cols << koPrefix + QString::number(i);
    }
    cols << prefix + QStringLiteral("KODPOK") << prefix + QStringLiteral("KODPOK1")
         << prefix + QStringLiteral("KODPOK2");
    if (isOper(t))
        cols << prefix + QStringLiteral("GOD");
    return cols.join(QLatin1Char(','));
}

const std::array<const char*, 4> kSuffix = {"OperAgr", "DolgAgr", "OperElm", "DolGElm"};
const std::array<const char*, 4> kStoreSuffix = {"OperAgr", "DolgAgr", "OperElm", "DolgElm"};

} // namespace

QString koList(int n) {
    QString s;
    // For n = 2 this gives " and KOD1=:KO1 and KOD2=:KO2"; both %1 marks take i.
    for (int i = 1; i <= n; ++i)
        s += QStringLiteral(" and KOD%1=:KO%1").arg(i);
    return s;
}

QStringList readLines(FundTable t, int n) {
    QStringList lines{QStringLiteral("SELECT D1"),
                      QStringLiteral("FROM %1 ").arg(QLatin1String(fundTableName(t))) +
                          whereText(t)};
    // Only Agr tables need the KOD conditions; the first line is later replaced by selectLine for
    // each request.
    if (!isElm(t))
        lines << koList(n);
    return lines;
}

QString selectLine(const CellRequest& q) {
    QStringList cols;
    for (int k : q.valueCols) {
        // Any column below 1, or above 12 in an operational table, falls back to every column;
        // {3,5} gives "SELECT D3,D5".
        if (k < 1 || (q.operational() && k > 12))
            return QStringLiteral("SELECT *");
        cols << QStringLiteral("D%1").arg(k);
    }
    if (cols.isEmpty())
        return QStringLiteral("SELECT *");
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(','));
}

std::array<StoreTexts, 4> PrepareQueries(int n) {
    std::array<StoreTexts, 4> all;
    for (int i = 0; i < 4; ++i) {
        const FundTable t = FundTable(i);
        const QString name = QLatin1String(fundTableName(t));
        StoreTexts& s = all[size_t(i)];
        // Index i is taken as the table's enum value. For OperAgr with n = 1, the update lines are
        // "UPDATE FD_OPERAGR SET", "D1=:D1", the WHERE line and " and KOD1=:KO1".
        s.update = {QStringLiteral("UPDATE %1 SET").arg(name), updateValueLine(1), whereText(t)};
        s.check = {QStringLiteral("SELECT KODPOK FROM %1 ").arg(name) + whereText(t)};
        // Agr tables add the KOD conditions to update and check. The insert lists KOD1..KODn
        // itself through keyColumns: OperAgr with n = 1 inserts
        // "(KOD1,KODPOK,KODPOK1,KODPOK2,GOD,D1)" from "(:KO1,:KODPOK,:KODPOK1,:KODPOK2,:GOD,:D1)".
        if (!isElm(t)) {
            s.update << koList(n);
            s.check << koList(n);
        }
        // With no aggregation directory the key starts at KODPOK: there is no KOD1.
        s.insert = {QStringLiteral("INSERT INTO %1 (").arg(name),
                    keyColumns(t, n, QString(), QStringLiteral("KOD")), insertColumnLine(1),
                    QStringLiteral("VALUES (") +
                        keyColumns(t, n, QStringLiteral(":"), QStringLiteral(":KO")),
                    insertValueLine(1)};
    }
    return all;
}

QString updateValueLine(int k) {
    return QStringLiteral("D%1=:D%1").arg(k);
}
// Each insert line carries the closing parenthesis, so an insert stores exactly one value column:
// k = 4 gives ",D4)" and ",:D4)".
QString insertColumnLine(int k) {
    return QStringLiteral(",D%1)").arg(k);
}
QString insertValueLine(int k) {
    return QStringLiteral(",:D%1)").arg(k);
}

QString tableName(FundTable t) {
    return QLatin1String(fundTableName(t));
}

QStringList keyColumnNames(FundTable t, int n) {
    // Splits the comma-joined key list back into single names.
    return keyColumns(t, n, QString(), QStringLiteral("KOD")).split(QLatin1Char(','));
}

namespace {

QStringList valueColumns(const QList<int>& cols, const QString& suffix = QString()) {
    QStringList out;
    for (int k : cols)
        out << QStringLiteral("D%1").arg(k) + suffix;
    return out;
}

} // namespace

QString bulkReadText(FundTable t, int n, const QList<int>& cols, const QList<KeyBound>& kinds,
                     const QString& keyIndex, const QString& selected) {
    const QStringList keys = keyColumnNames(t, n);
    QStringList bounds;
    for (qsizetype i = 0; i < keys.size(); ++i)
        switch (kinds.value(i, KeyBound::Range)) {
        case KeyBound::Single:
            bounds << keys[i] + QStringLiteral("=?");
            break;
        case KeyBound::Unindexed:
            bounds << keys[i] + QStringLiteral("+0 BETWEEN ? AND ?");
            break;
        case KeyBound::Range:
            bounds << keys[i] + QStringLiteral(" BETWEEN ? AND ?");
            break;
        }
    // For OperElm with cols {1} and kinds {Single}, this gives "SELECT
    // KODFOLDER,KODPOK,KODPOK1,KODPOK2,GOD,D1 FROM FD_OPERELM WHERE KODFOLDER=? and KODPOK BETWEEN
    // ? AND ? and …".
    QString text =
        QStringLiteral("SELECT ") +
        (selected.isEmpty() ? (keys + valueColumns(cols)).join(QLatin1Char(',')) : selected) +
        QStringLiteral(" FROM ") + tableName(t) + QStringLiteral(" WHERE ") +
        bounds.join(QStringLiteral(" and "));
    // Double quotes inside the index name are doubled, so the name stays one quoted identifier.
    if (!keyIndex.isEmpty() && kinds.value(0, KeyBound::Range) == KeyBound::Single)
        text += QStringLiteral(" PLAN (%1 INDEX (\"%2\"))")
                    .arg(tableName(t),
                         QString(keyIndex).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    return text;
}

QString bulkInsertText(FundTable t, int n, const QList<int>& cols) {
    // There is one mark per name: DolgAgr with n = 1 and cols {1,2} has four key columns and two
    // value columns, so six marks.
    const QStringList names = keyColumnNames(t, n) + valueColumns(cols);
    return QStringLiteral("INSERT INTO ") + tableName(t) + QStringLiteral(" (") +
           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
           QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

QString bulkUpdateText(FundTable t, int n, const QList<int>& cols) {
    QStringList keys = keyColumnNames(t, n);
    for (QString& c : keys)
        c += QStringLiteral("=?");
    // The SET values come before the WHERE keys, so the parameters bind the values first.
    return QStringLiteral("UPDATE ") + tableName(t) + QStringLiteral(" SET ") +
           valueColumns(cols, QStringLiteral("=?")).join(QLatin1Char(',')) +
           QStringLiteral(" WHERE ") + keys.join(QStringLiteral(" and "));
}

QString readName(FundTable t) {
    // Read and check names share one suffix table; the check name adds a leading underscore.
    return QStringLiteral("quFFD") + QLatin1String(kSuffix[size_t(t)]);
}
QString updateName(FundTable t) {
    return QStringLiteral("quUFD") + QLatin1String(kStoreSuffix[size_t(t)]);
}
QString checkName(FundTable t) {
    return QStringLiteral("_quFFD") + QLatin1String(kSuffix[size_t(t)]);
}
QString insertName(FundTable t) {
    return QStringLiteral("quIFD") + QLatin1String(kStoreSuffix[size_t(t)]);
}

} // namespace ExchangeStatements

#include "outline/ColumnWidth.h"

#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"

#include <QHash>
#include <QStringList>

namespace {

// The tables whose text columns the windows size and limit: their widths come in one
// statement at the first question on a connection, not one round trip per table.
const QStringList kSized{QStringLiteral("SBR"), QStringLiteral("CAT"), QStringLiteral("RUB"),
                         QStringLiteral("AGR"), QStringLiteral("POK"), QStringLiteral("ELM"),
                         QStringLiteral("SPIS")};

// The widths of a connection's text columns, as one opening of it read them. Only a
// change of metadata changes them, and this program's own changes move the
// connection's cache epoch on.
struct Widths {
    int generation = -1;
    int epoch = -1;
    QHash<QString, QHash<QString, int>> ofTable;
};

} // namespace

int DeclaredColumnWidth(DbConnection& connection, const QString& table, const QString& column) {
    static QHash<const DbConnection*, Widths> known;
    const QString name = table.toUpper();
    Widths& entry = known[&connection];
    connection.ensureConnected();
    const bool current =
        entry.generation == connection.generation() && entry.epoch == connection.cacheEpoch();
    if (!current || !entry.ofTable.contains(name)) {
        QStringList tables = kSized;
        if (!tables.contains(name))
            tables << name;
        QStringList marks;
        for (qsizetype i = 0; i < tables.size(); ++i)
            marks << QStringLiteral("?");
        DbStatement& st = connection.statement(QStringLiteral("quColumnWidth"));
        st.setSql(QStringList{
            QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME), TRIM(R.RDB$FIELD_NAME),"),
            QStringLiteral("  F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R"),
            QStringLiteral("  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"),
            QStringLiteral("  WHERE F.RDB$CHARACTER_LENGTH IS NOT NULL AND"),
            QStringLiteral("  R.RDB$RELATION_NAME IN (%1)").arg(marks.join(QLatin1Char(',')))});
        std::vector<QVariant> values(tables.begin(), tables.end());
        st.setPositionalParams(std::move(values));
        st.open();
        if (!current)
            entry = {connection.generation(), connection.cacheEpoch(), {}};
        for (const QString& t : tables)
            entry.ofTable[t].clear();
        for (st.first(); !st.eof(); st.next())
            entry.ofTable[st.value(0).toString()].insert(st.value(1).toString(),
                                                         st.value(2).toInt());
        st.close();
    }
    return entry.ofTable.value(name).value(column.toUpper(), 0);
}

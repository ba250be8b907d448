#include "outline/ColumnWidth.h"

#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"

#include <QHash>

namespace {

// The widths of one table's text columns, as one opening of a connection read them.
// Only a change of metadata changes them, and this program's own changes move the
// connection's cache epoch on.
struct TableWidths {
    int generation = -1;
    int epoch = -1;
    QHash<QString, int> widths;
};

} // namespace

int DeclaredColumnWidth(DbConnection& connection, const QString& table, const QString& column) {
    static QHash<QString, TableWidths> known;
    const QString name = table.toUpper();
    TableWidths& entry = known[name];
    connection.ensureConnected();
    if (entry.generation != connection.generation() || entry.epoch != connection.cacheEpoch()) {
        DbStatement& st = connection.statement(QStringLiteral("quColumnWidth"));
        st.setSql(QStringList{
            QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH"),
            QStringLiteral("  FROM RDB$RELATION_FIELDS R"),
            QStringLiteral("  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"),
            QStringLiteral("  WHERE R.RDB$RELATION_NAME = :T")});
        st.setParam(QStringLiteral("T"), name);
        st.open();
        QHash<QString, int> widths;
        for (st.first(); !st.eof(); st.next())
            widths.insert(st.value(0).toString(), st.value(1).toInt());
        st.close();
        entry = {connection.generation(), connection.cacheEpoch(), widths};
    }
    return entry.widths.value(column.toUpper(), 0);
}

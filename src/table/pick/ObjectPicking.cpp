/*
 * Builds the objects picker's list. load reads which aggregation directories are attached (ISINELM
 * "T"). It caches each directory's nodes and a code-to-name map, hands the directories to the
 * filter and reads the list. reread runs listSql with the filter's conditions bound. Column j of
 * the memberships, the names, the filter names and the node lists always refers to the same
 * attached directory, so these lists must stay in step. Database errors pass through uncaught.
 */
#include "table/pick/ObjectPicking.h"

#include "core/db/DbStatement.h"
#include "core/Helpers.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"

#include <algorithm>

void ObjectPicking::load() {
    QList<int> attached;
    QStringList names;
    DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
    q.clearParams();
    q.setSql(QStringLiteral("SELECT NUMAGR, NAMEAGR, ISINELM FROM SPISAGR ORDER BY NUMAGR"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.value(2).toString().trimmed().toUpper() == QLatin1String("T")) {
            attached << q.value(0).toInt();
            names << q.value(1).toString().trimmed();
        }
    q.close();
    m_nodes.clear();
    m_nodeNames.clear();
    for (int n : attached) {
        const QList<AgrNode> nodes = ReadAgrNodes(m_dm, n);
        QHash<double, QString> byKey;
        for (const AgrNode& node : nodes)
            byKey.insert(node.key, node.name.trimmed());
        m_nodes << nodes;
        m_nodeNames << byKey;
    }
    m_filter.setDirectories(attached);
    m_names = names;
    // One empty filter name per column: no column starts out filtered.
    m_filterNames = QStringList(attached.size(), QString());
    reread();
}

QString ObjectPicking::columnTitle(int j) const {
    return m_filter.isSet(j) ? m_filterNames.value(j) : m_names.value(j);
}

QString ObjectPicking::listSql() const {
    QString sql = QStringLiteral("SELECT KODFOLDER, NAMEFOLDER");
    for (int n : m_filter.directories())
        sql += QStringLiteral(", KOD%1").arg(n);
    sql += QStringLiteral(" FROM ELM");
    const QString where = m_filter.whereClause();
    if (!where.isEmpty())
        sql += QStringLiteral(" ") + where;
    return sql + QStringLiteral(" ORDER BY NPP");
}

void ObjectPicking::reread() {
    m_rows.clear();
    DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
    q.setSql(listSql());
    q.clearParams();
    m_filter.bind(q);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Row row{q.value(0).toDouble(), q.value(1).toString().trimmed(), {}};
        for (int j = 0; j < m_filter.size(); ++j)
            row.memberships << q.value(2 + j);
        m_rows << row;
    }
    q.close();
}

int ObjectPicking::indexOf(double code) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == code)
            return i;
    return -1;
}

QString ObjectPicking::membershipText(int row, int j) const {
    const QVariant kod = m_rows.value(row).memberships.value(j);
    // A null value (the object is in no node of that directory) shows as empty. A code missing
    // from the node map shows as the code itself.
    if (kod.isNull() || !kod.isValid())
        return {};
    return m_nodeNames.value(j).value(kod.toDouble(), CodeText(kod.toDouble()));
}

void ObjectPicking::filterBy(int j, double node, const QString& nodeName) {
    if (j < 0 || j >= m_filter.size())
        return;
    m_filter.set(j, node);
    // kNone clears the stored name, so columnTitle falls back to the directory's name.
    m_filterNames[j] = node == ObjectFilter::kNone ? QString() : nodeName.trimmed();
    reread();
}

void ObjectPicking::removeFilter() {
    m_filter.clear();
    for (QString& name : m_filterNames)
        name.clear();
    reread();
}

QList<PickedEntry> ObjectPicking::chosen(QList<int> selectedRows) const {
    // Sorting and removing duplicates gives list order whatever order the rows were selected in.
    // Indexes outside the list are dropped below.
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    QList<PickedEntry> entries;
    for (int r : selectedRows) {
        if (r < 0 || r >= m_rows.size())
            continue;
        PickedEntry e;
        e.code = m_rows[r].code;
        e.directory = kObjectsDirectoryType;
        e.name = m_rows[r].name;
        entries << e;
    }
    return entries;
}

QString ObjectPicking::modeQuestion(PlacementMode mode) {
    // The mode is clamped to 0…2, so any other value reads a name inside the array.
    static const char* const names[] = {"Поставить", "Дополнить", "Развернуть"};
    return QStringLiteral("Режим идентификации: \"%1\". Правильно ?")
        .arg(QString::fromUtf8(names[std::clamp(int(mode), 0, 2)]));
}

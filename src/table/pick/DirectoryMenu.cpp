/*
 * Rebuilds the directory menu from one database query: aggregation directories, the subordinate
 * objects entry and, on request, object lists after a separator. update() resets every field
 * first, so a database error leaves an empty menu with no objects entry.
 */
#include "table/pick/DirectoryMenu.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/StoredFlag.h"
#include "core/db/TdmMSSQL.h"

void DirectoryMenu::update(bool withLists) {
    m_items.clear();
    m_aggregations = 0;
    m_objects = false;
    m_lists = 0;
    m_first = {};
    QList<DirectoryMenuItem> aggregations, lists;
    QString objectsName;
    try {
        // The aggregation directories by number, the objects' settings, the object lists
        // by name: one statement, as the menu is read again whenever it is shown.
        DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
        q.clearParams();
        q.setSql(QStringLiteral(
            "SELECT 1, NUMAGR, NAMEAGR, CAST(NULL AS VARCHAR(100)) FROM SPISAGR "
            "UNION ALL SELECT 2, CAST(NULL AS INTEGER), NAMEELM, ISELMENABLED FROM NAST "
            "UNION ALL SELECT 3, KODSPIS, NAME, NAME FROM SPIS ORDER BY 1, 4, 2"));
        q.open();
        bool settingsRead = false;
        // Rows come grouped by the tag in column 0: 1 for aggregations, 2 for objects settings, 3
        // for lists; only the first settings row counts.
        for (q.first(); !q.eof(); q.next()) {
            switch (q.value(0).toInt()) {
            case 1:
                aggregations.append({DirectoryMenuItem::Aggregation, q.value(1).toInt(),
                                     q.value(2).toString().trimmed()});
                break;
            case 2:
                if (!settingsRead) {
                    m_objects = IsStoredTrue(q.value(3));
                    objectsName = q.value(2).toString().trimmed();
                    settingsRead = true;
                }
                break;
            default:
                lists.append(
                    {DirectoryMenuItem::ObjectList, q.value(1).toInt(), q.value(2).toString()});
            }
        }
        q.close();
    } catch (const DbError&) {
        m_objects = false;
        return;
    }
    m_aggregations = int(aggregations.size());
    if (!aggregations.isEmpty())
        m_first = aggregations.first();
    m_lists = int(lists.size());
    // A single aggregation with nothing else gives no items, though m_first still holds it; it is
    // listed once objects or requested lists join it.
    const bool several =
        m_aggregations > 1 || (m_aggregations == 1 && (m_objects || (withLists && m_lists > 0)));
    if (several || m_objects)
        m_items = aggregations;
    if (m_objects)
        m_items.append(
            {DirectoryMenuItem::Objects, 99,
             objectsName.isEmpty() ? QStringLiteral("Подчиненные объекты") : objectsName});
    if (withLists && m_lists > 0) {
        m_items.append({DirectoryMenuItem::Separator, 0, QStringLiteral("-")});
        m_items.append(lists);
    }
}

/*
 * Builds the text of one six-column query over the server's system tables that lists every column
 * of the FD_ tables (kind C) and each of their unique indexes (kind I) with its inactive flag and
 * first two segment columns, and reads the rows of such a statement into a FundStructure. With
 * sizes, two more branches add the row counts of ELM and POK (kinds E and P), each as one row.
 */
#include "exchange/FundStructure.h"

#include "core/db/DbStatement.h"

namespace {

// The value columns and the unique indexes (with their first two columns; none for an
// index over an expression).
const QString kStructureText = QStringLiteral(
    "SELECT 'C', TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), 0, CAST(NULL AS "
    "VARCHAR(63)), CAST(NULL AS VARCHAR(63)) FROM RDB$RELATION_FIELDS WHERE "
    "RDB$RELATION_NAME STARTING WITH 'FD_' UNION ALL SELECT 'I', TRIM(I.RDB$RELATION_NAME), "
    "TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$INDEX_INACTIVE, 0), (SELECT "
    "TRIM(S.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = "
    "I.RDB$INDEX_NAME AND S.RDB$FIELD_POSITION = 0), (SELECT TRIM(S.RDB$FIELD_NAME) FROM "
    "RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND "
    "S.RDB$FIELD_POSITION = 1) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME STARTING WITH "
    "'FD_' AND I.RDB$UNIQUE_FLAG = 1");
// The directories' sizes as rows of their own.
const QString kSizesText =
    QStringLiteral(
        " UNION ALL SELECT 'E', %1, %1, (SELECT COUNT(*) FROM ELM), %1, %1 FROM RDB$DATABASE "
        "UNION ALL SELECT 'P', %1, %1, (SELECT COUNT(*) FROM POK), %1, %1 FROM RDB$DATABASE")
        .arg(QStringLiteral("CAST(NULL AS VARCHAR(63))"));

} // namespace

// The size branches begin with UNION ALL, so they only ever follow the structure text.
QString FundStructureText(bool withSizes) {
    return withSizes ? kStructureText + kSizesText : kStructureText;
}

FundStructure FundStructureRows(DbStatement& q) {
    FundStructure rows;
    for (q.first(); !q.eof(); q.next()) {
        // Trimmed so that a padded kind still matches.
        const QString kind = q.value(0).toString().trimmed();
        if (kind != QLatin1String("C") && kind != QLatin1String("I") &&
            kind != QLatin1String("E") && kind != QLatin1String("P"))
            continue;
        // Column 3 is the inactive flag for an index and the row count for a size.
        rows.push_back({kind, q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                        q.value(4).toString(), q.value(5).toString()});
    }
    return rows;
}

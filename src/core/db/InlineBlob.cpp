#include "core/db/InlineBlob.h"

#include "core/db/DbStatement.h"

namespace {

// Well inside the 64 KB of a row message, with room for the rest of the row.
constexpr int kInlineLimit = 32000;

QString inlineName(const QString& column) {
    return column + QStringLiteral("_INLINE");
}

} // namespace

namespace InlineBlob {

QString selectItems(const QString& column) {
    return QStringLiteral("CASE WHEN OCTET_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2) "
                          "CHARACTER SET OCTETS) END AS %3, CASE WHEN OCTET_LENGTH(%1) > %2 "
                          "THEN %1 END AS %1")
        .arg(column)
        .arg(kInlineLimit)
        .arg(inlineName(column));
}

QByteArray bytes(const DbStatement& statement, const QString& column) {
    const QVariant small = statement.value(inlineName(column));
    if (!small.isNull())
        return small.toByteArray();
    return statement.value(column).toByteArray();
}

} // namespace InlineBlob

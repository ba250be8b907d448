/*
 * Builds the SQL select items and output descriptions that bring a blob column's bytes inside the
 * row as a VARCHAR OCTETS value when they fit in kInlineLimit, and reads them back from a
 * DbStatement. The builders and readers agree through the NAME_INLINE and NAME_SIZE aliases. A
 * small value is read from the inline item, and a larger one from the blob, or it is reported as
 * absent when only its size was selected.
 */
#include "core/db/InlineBlob.h"

#include "core/db/DbStatement.h"
#include "core/db/FbImmediate.h"

namespace {

// Well inside the 64 KB of a row message, with room for the rest of the row.
constexpr int kInlineLimit = 32000;

QString inlineName(const QString& column) {
    return column + QStringLiteral("_INLINE");
}

// The CASE has no ELSE, so the item is NULL when the column is NULL or longer than the limit. For
// example, 100 bytes come back as a 100-byte value, and 40000 bytes come back as NULL.
QString inlineItem(const QString& column, const QString& name) {
    return QStringLiteral("CASE WHEN OCTET_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2) "
                          "CHARACTER SET OCTETS) END AS %3")
        .arg(column)
        .arg(kInlineLimit)
        .arg(inlineName(name));
}

} // namespace

namespace InlineBlob {

QString selectItems(const QString& column, const QString& name) {
    const QString as = name.isEmpty() ? column : name;
    // This item carries the blob only when it is over the limit, so at most one of the two items
    // is non-NULL and a small value never opens a blob.
    return inlineItem(column, as) +
           QStringLiteral(", CASE WHEN OCTET_LENGTH(%1) > %2 THEN %1 END AS %3")
               .arg(column)
               .arg(kInlineLimit)
               .arg(as);
}

QString smallOnlyItems(const QString& column, const QString& name) {
    return inlineItem(column, name) +
           QStringLiteral(", OCTET_LENGTH(%1) AS %2_SIZE").arg(column, name);
}

// The order, types and width must match smallOnlyItems(): the inline bytes first with room for
// kInlineLimit, then the size as a 64-bit integer.
std::vector<fb::Output> smallOnlyOutputs(const QString& name) {
    return {{QMetaType::QByteArray, unsigned(kInlineLimit), inlineName(name)},
            {QMetaType::LongLong, 0, name + QStringLiteral("_SIZE")}};
}

std::optional<QByteArray> smallBytes(const DbStatement& statement, const QString& name) {
    const QVariant small = statement.value(inlineName(name));
    if (!small.isNull())
        return small.toByteArray();
    const QVariant size = statement.value(name + QStringLiteral("_SIZE"));
    // A NULL inline item with a NULL or zero size means a NULL or empty column, which reads as
    // empty bytes. A non-zero size means the value was over the limit.
    if (size.isNull() || size.toLongLong() == 0)
        return QByteArray();
    return std::nullopt;
}

QByteArray bytes(const DbStatement& statement, const QString& column) {
    const QVariant small = statement.value(inlineName(column));
    if (!small.isNull())
        return small.toByteArray();
    // Over the limit the blob comes under the column's own name. A NULL column gives a null
    // QVariant, which converts to empty bytes.
    return statement.value(column).toByteArray();
}

} // namespace InlineBlob

/*
 * Describes a table's catalogue row and the rules read from it: which actions its password guards,
 * and whether its alternate code is one of two fixed values. read fetches the CAT row with its
 * collection from SBR and the workbook column in one query, so the gate's collection check needs
 * no second read. writeListLink stores a new KODSPIS and refreshes the catalogue query if it is
 * open.
 */
#include "table/TableRef.h"

#include "core/Helpers.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/FbImmediate.h"
#include "core/db/InlineBlob.h"
#include "core/db/TdmMSSQL.h"

// A password guards saving unless typeUse is 1. With a null typeUse neither scope predicate is
// true, even when a password is set.
bool TableRef::passwordGuardsSaving() const {
    return !IsBlank(parol) && typeUse.has_value() && *typeUse != 1;
}

bool TableRef::passwordGuardsOpening() const {
    return !IsBlank(parol) && typeUse.has_value() && *typeUse != 2;
}

// The alternate code is trimmed and then compared exactly, case included, with the two literals.
bool TableRef::tenderVisible() const {
    const QString alt = kodAlt.trimmed();
    return alt == QStringLiteral("Пост.") || alt == QStringLiteral("Спец.");
}

// Only the plain CAT columns are filled here. kodFolder, collection and workbook keep their
// defaults, and a null TYPEUSE leaves typeUse empty.
TableRef TableRef::fromCatRow(const DbStatement& q) {
    TableRef t;
    t.kodElmt = q.value(QStringLiteral("KODELMT")).toInt();
    t.name = q.value(QStringLiteral("NAMEFOLDER")).toString();
    t.kodAlt = q.value(QStringLiteral("KODALT")).toString();
    t.kodSpis = q.value(QStringLiteral("KODSPIS")).toInt();
    t.parol = q.value(QStringLiteral("PAROL")).toString();
    const QVariant typeUse = q.value(QStringLiteral("TYPEUSE"));
    if (!typeUse.isNull())
        t.typeUse = typeUse.toInt();
    return t;
}

// The LEFT JOIN keeps a table that has no SBR row. A null SBR_KOD then marks the collection as not
// found.
std::optional<TableRef> TableRef::read(TdmMSSQL& dm, int kodElmt) {
    DbStatement& q = dm.dbTab.statement(QStringLiteral("quTableRef"));
    q.setSql(QStringList{
        QStringLiteral("SELECT C.KODELMT, C.NAMEFOLDER, C.KODALT, C.KODSPIS, C.PAROL, C.TYPEUSE,"),
        QStringLiteral("  C.KODFOLDER, S.KODFOLDER AS SBR_KOD, S.NAMEFOLDER AS SBR_NAME,"),
        QStringLiteral("  S.PAROL AS SBR_PAROL, ") +
            InlineBlob::smallOnlyItems(QStringLiteral("C.TABF1"), QStringLiteral("TABF1")),
        QStringLiteral("FROM CAT C LEFT JOIN SBR S ON S.KODFOLDER = C.KODFOLDER"),
        QStringLiteral("WHERE C.KODELMT = :KODELMT")});
    q.setParam(QStringLiteral("KODELMT"), kodElmt);
    // Read by its key: one row at most, described with room for columns made longer.
    using fb::Output;
    std::vector<Output> columns{Output::number(QStringLiteral("KODELMT")),
                                Output::text(QStringLiteral("NAMEFOLDER"), 250),
                                Output::text(QStringLiteral("KODALT"), 60),
                                Output::number(QStringLiteral("KODSPIS")),
                                Output::text(QStringLiteral("PAROL"), 32),
                                Output::number(QStringLiteral("TYPEUSE")),
                                Output::number(QStringLiteral("KODFOLDER")),
                                Output::number(QStringLiteral("SBR_KOD")),
                                Output::text(QStringLiteral("SBR_NAME"), 250),
                                Output::text(QStringLiteral("SBR_PAROL"), 32)};
    // The workbook columns come from the InlineBlob helpers and are appended after the fixed
    // columns. InlineBlob::smallBytes reads them back from the same row.
    for (Output& o : InlineBlob::smallOnlyOutputs(QStringLiteral("TABF1")))
        columns.push_back(std::move(o));
    q.openRow(columns);
    std::optional<TableRef> t;
    if (!q.isEmpty()) {
        t = fromCatRow(q);
        t->kodFolder = q.value(QStringLiteral("KODFOLDER")).toInt();
        t->collection = CollectionRow{!q.value(QStringLiteral("SBR_KOD")).isNull(),
                                      q.value(QStringLiteral("SBR_NAME")).toString(),
                                      q.value(QStringLiteral("SBR_PAROL")).toString()};
        t->workbook = InlineBlob::smallBytes(q, QStringLiteral("TABF1"));
    }
    q.close();
    return t;
}

// The list code and the key are written into the SQL text. The shared statement's parameters are
// cleared first because this SQL has none.
void TableRef::writeListLink(TdmMSSQL& dm, int list) {
    DbStatement& q = dm.query(QStringLiteral("quCommonTAB"));
    q.setSql(QStringLiteral("Update CAT set KODSPIS = ") + QString::number(list) +
             QStringLiteral(" where kodelmt=") + QString::number(kodElmt));
    q.clearParams();
    // kodSpis is updated only after the transaction runs. If execute throws, the object keeps the
    // old link.
    RunInTransaction(dm.dbTab, [&] { q.execute(); });
    kodSpis = list;
    DbStatement& cat = dm.query(QStringLiteral("quCAT"));
    // An open catalogue query is reopened so that it shows the new KODSPIS, then positioned back
    // on this table.
    if (cat.isOpen()) {
        cat.close();
        cat.open();
        cat.locate(QStringLiteral("KODELMT"), kodElmt);
    }
}

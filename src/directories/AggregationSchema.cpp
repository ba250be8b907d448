/*
 * Builds and runs the schema changes that add aggregation directory number n: a KODn column in
 * FD_DOLGAGR and FD_OPERAGR, the key indexes of both tables rebuilt for n directories, a directory
 * entry through spInsSpisAgr, and KODn/AGRn columns in ELM with a foreign key to AGR. addDirectory
 * runs these as three stages, each in its own transactions. When a stage fails it records a
 * Failure with the step and the server's text, then undoes what earlier stages added through undo
 * statements that each run in their own transaction with errors swallowed. After the last stage
 * the fund journal schema is ensured.
 */
#include "directories/AggregationSchema.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/FundJournalSchema.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

namespace {

// KOD1,KOD2,...,KODk, (each followed by a comma).
QString kodList(int k) {
    // kodList(3) gives "KOD1,KOD2,KOD3,"; the trailing comma lets callers append KODPOK straight
    // after.
    QString list;
    for (int i = 1; i <= k; ++i)
        list += QStringLiteral("KOD%1,").arg(i);
    return list;
}

// Every column of the key as one text: two keys are equal exactly when every
// column is (codes are written in full, '/' between them).
QString composedKey(int k, bool withYear) {
    // composedKey(2, false) gives KOD1 || '/' || KOD2 || '/' || KODPOK || '/' || KODPOK1 || '/' ||
    // KODPOK2.
    QStringList parts;
    for (int i = 1; i <= k; ++i)
        parts << QStringLiteral("KOD%1").arg(i);
    parts << QStringLiteral("KODPOK") << QStringLiteral("KODPOK1") << QStringLiteral("KODPOK2");
    if (withYear)
        parts << QStringLiteral("GOD");
    return parts.join(QStringLiteral(" || '/' || "));
}

} // namespace

// Gives the statement adding column KODn to the table: for ("FD_DOLGAGR", 3) it adds KOD3.
QString AggregationSchema::fundColumn(const QString& table, int n) {
    // A default lets the server add the column to a table holding rows, and lets
    // programs still working with the older layout insert.
    return QStringLiteral("ALTER TABLE %1 ADD KOD%2 DOUBLE PRECISION DEFAULT 0 NOT NULL")
        .arg(table)
        .arg(n);
}

// None for n ≤ 0. Up to kPlainKeyDirectories, both indexes are unique over every code column.
// Above that, plain indexes cover only the first kPlainKeyDirectories codes, and two unique
// COMPUTED BY indexes over composedKey carry uniqueness.
QStringList AggregationSchema::createIndexes(int n) {
    if (n <= 0)
        return {};
    if (n <= kPlainKeyDirectories) {
        // The statements match the general form with kodList(1); only their order differs.
        if (n == 1)
            return {QStringLiteral("CREATE UNIQUE INDEX INDFDOAGR ON FD_OPERAGR "
                                   "(KOD1,KODPOK,KODPOK1,KODPOK2,GOD)"),
                    QStringLiteral("CREATE UNIQUE INDEX INDFDDAGR ON FD_DOLGAGR "
                                   "(KOD1,KODPOK,KODPOK1,KODPOK2)")};
        return {QStringLiteral("CREATE UNIQUE INDEX INDFDDAGR ON FD_DOLGAGR (") + kodList(n) +
                    QStringLiteral("KODPOK,KODPOK1,KODPOK2)"),
                QStringLiteral("CREATE UNIQUE INDEX INDFDOAGR ON FD_OPERAGR (") + kodList(n) +
                    QStringLiteral("KODPOK,KODPOK1,KODPOK2,GOD)")};
    }
    // The first twelve codes still serve look-ups; uniqueness over all of them.
    const QString twelve = kodList(kPlainKeyDirectories);
    return {QStringLiteral("CREATE INDEX INDFDDAGR ON FD_DOLGAGR (") + twelve +
                QStringLiteral("KODPOK,KODPOK1,KODPOK2)"),
            QStringLiteral("CREATE INDEX INDFDOAGR ON FD_OPERAGR (") + twelve +
                QStringLiteral("KODPOK,KODPOK1,KODPOK2,GOD)"),
            QStringLiteral("CREATE UNIQUE INDEX INDFDDAGRK ON FD_DOLGAGR COMPUTED BY (") +
                composedKey(n, false) + QStringLiteral(")"),
            QStringLiteral("CREATE UNIQUE INDEX INDFDOAGRK ON FD_OPERAGR COMPUTED BY (") +
                composedKey(n, true) + QStringLiteral(")")};
}

// Mirrors createIndexes(n): the two plain-named indexes always, and the K-suffixed computed ones
// only above kPlainKeyDirectories. So dropIndexes(n - 1) removes what the previous directory count
// built.
QStringList AggregationSchema::dropIndexes(int n) {
    if (n <= 0)
        return {};
    QStringList drops{QStringLiteral("DROP INDEX INDFDDAGR"),
                      QStringLiteral("DROP INDEX INDFDOAGR")};
    if (n > kPlainKeyDirectories)
        drops << QStringLiteral("DROP INDEX INDFDDAGRK") << QStringLiteral("DROP INDEX INDFDOAGRK");
    return drops;
}

// Every statement goes through the shared quCommonMAIN query with its parameters cleared; the
// caller supplies the transaction.
void AggregationSchema::run(const QString& sql) {
    DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
    st.setSql(sql);
    st.clearParams();
    st.execute();
}

// Swallows any std::exception, so a failing undo step does not stop the steps after it.
void AggregationSchema::undoGroup(const QStringList& statements) {
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            for (const QString& sql : statements)
                run(sql);
        });
    } catch (const std::exception&) {
        // The user is told to restart; nothing more can be done here.
    }
}

// Runs each statement in its own transaction, so one failing drop does not roll back the others.
void AggregationSchema::undo(const QStringList& statements) {
    for (const QString& sql : statements)
        undoGroup({sql});
}

// Returns false with failure() naming the stage that failed. The opening rollback keeps a leftover
// transaction on the connection out of the schema changes.
bool AggregationSchema::addDirectory(int n) {
    m_failure = {};
    DbConnection& c = m_dm.dbMain;
    RollbackQuietly(c);
    const QString dolg = QStringLiteral("FD_DOLGAGR");
    const QString oper = QStringLiteral("FD_OPERAGR");

    // Tracks which columns this call added, so undo drops only those.
    bool dolgAdded = false;
    bool operAdded = false;
    try {
        RunInTransaction(c, [&] { run(fundColumn(dolg, n)); });
        dolgAdded = true;
        // Existing rows get 0 in the new column in a separate transaction after the column itself
        // is added.
        RunInTransaction(c, [&] { run(QStringLiteral("UPDATE FD_DOLGAGR SET KOD%1 = 0").arg(n)); });
        RunInTransaction(c, [&] { run(fundColumn(oper, n)); });
        operAdded = true;
        RunInTransaction(c, [&] { run(QStringLiteral("UPDATE FD_OPERAGR SET KOD%1 = 0").arg(n)); });
    } catch (const std::exception& e) {
        RollbackQuietly(c);
        // Only this stage tests for the owner-only refusal; the other stages record false.
        m_failure = {Step::Funds, ExceptionMessage(e), IsOwnerOnlyError(ExceptionMessage(e))};
        // Only what this run added goes: a column that was there before stays.
        if (operAdded)
            undo({QStringLiteral("ALTER TABLE FD_OPERAGR DROP KOD%1").arg(n)});
        if (dolgAdded)
            undo({QStringLiteral("ALTER TABLE FD_DOLGAGR DROP KOD%1").arg(n)});
        return false;
    }
    // From here on, a later failure drops both new fund columns.
    const QStringList dropFunds{QStringLiteral("ALTER TABLE FD_DOLGAGR DROP KOD%1").arg(n),
                                QStringLiteral("ALTER TABLE FD_OPERAGR DROP KOD%1").arg(n)};

    try {
        RunInTransaction(c, [&] {
            // The index set for n - 1 directories is dropped and the set for n created in one
            // transaction. For n = 1, dropIndexes(0) is empty, so this only creates.
            for (const QString& sql : dropIndexes(n - 1) + createIndexes(n))
                run(sql);
        });
    } catch (const std::exception& e) {
        // Only the fund columns are undone here, because the index statements all ran in the one
        // transaction that failed.
        RollbackQuietly(c);
        m_failure = {Step::Indexes, ExceptionMessage(e), false};
        undo(dropFunds);
        return false;
    }

    // elmAdded becomes true only once the transaction adding the directory entry and both ELM
    // columns has completed.
    bool elmAdded = false;
    try {
        RunInTransaction(c, [&] {
            DbProcedure& sp = m_dm.storedProc(QStringLiteral("spInsSpisAgr"));
            sp.clearParams();
            sp.setParam(QStringLiteral("NAMEAGR"), QStringLiteral(" "));
            sp.setParam(QStringLiteral("NAMEAGRZAG"), QStringLiteral(" "));
            sp.setParam(QStringLiteral("NUM_AGR"), n);
            sp.setParam(QStringLiteral("ISINELM"), QStringLiteral("F"));
            sp.execute();
            run(QStringLiteral("ALTER TABLE ELM ADD KOD%1 DOUBLE PRECISION").arg(n));
            run(QStringLiteral("ALTER TABLE ELM ADD AGR%1 INTEGER").arg(n));
        });
        elmAdded = true;
        RunInTransaction(c, [&] {
            DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
            // Every existing ELM row gets AGRn = n, the directory number that the foreign key
            // pairs with KODn.
            st.setSql(QStringLiteral("UPDATE ELM SET AGR%1 = :KolAgr").arg(n));
            st.clearParams();
            st.setParam(QStringLiteral("KolAgr"), n);
            st.execute();
        });
        // Memberships name nodes of their own directory; a node's new code carries over.
        RunInTransaction(c, [&] {
            run(QStringLiteral(
                    "ALTER TABLE ELM ADD CONSTRAINT INTEGELM_%1 FOREIGN KEY (KOD%1, AGR%1) "
                    "REFERENCES AGR (KODFOLDER, NUMAGR) ON UPDATE CASCADE")
                    .arg(n));
        });
    } catch (const std::exception& e) {
        // Undoes in reverse: the ELM columns and directory entry if added, the new indexes, the
        // fund columns, and finally the index set for n - 1 directories, rebuilt so the keys fit
        // the previous count.
        RollbackQuietly(c);
        m_failure = {Step::Objects, ExceptionMessage(e), false};
        if (elmAdded) {
            undo({QStringLiteral("ALTER TABLE ELM DROP KOD%1").arg(n),
                  QStringLiteral("ALTER TABLE ELM DROP AGR%1").arg(n)});
            undoGroup({QStringLiteral("DELETE FROM SPISAGR WHERE NUMAGR = %1").arg(n)});
        }
        undo(dropIndexes(n));
        undo(dropFunds);
        if (n > 1)
            undoGroup(createIndexes(n - 1));
        return false;
    }
    // The journal's triggers write the node codes of the key: the new one joins them.
    FundJournalSchema::Ensure(c);
    return true;
}

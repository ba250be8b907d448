/*
 * Runs the flag protocol through stored procedures on the main connection and counts each
 * statement in m_statements. FlagChangeForOthers raises the flags only when spGetNumUsers reports
 * more than one user. CheckChangeFlag reads this instance's flag; when it is raised, it reopens
 * the dataset, clears the flag and relocates the key. ownKey gives the instance key, or a null
 * QVariant when there is none.
 */
#include "outline/ChangeFlags.h"

#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "core/db/InstanceRows.h"
#include "core/db/TdmMSSQL.h"

QString WithServerText(const QString& text, const QString& server) {
    // An empty line separates the message from the server's text.
    return text + QStringLiteral("\r\n\r\n") + server;
}

QVariant ChangeFlags::ownKey() const {
    const auto key = m_dm.instanceKey();
    return key ? QVariant(*key) : QVariant();
}

void ChangeFlags::FlagChangeForOthers(const QString& oneProc) {
    // Commit is reached only when both calls succeed.
    DbTransaction transaction(m_dm.dbMain);
    DbProcedure& count = m_dm.storedProc(QStringLiteral("spGetNumUsers"));
    count.clearParams();
    count.execute();
    ++m_statements;
    // With one user, only the count runs, and m_statements grows by 1.
    if (count.output(QStringLiteral("KOL_USERS")).toInt() > 1) {
        DbProcedure& one = m_dm.storedProc(oneProc);
        one.clearParams();
        one.setParam(QStringLiteral("KOD_USER"), ownKey());
        one.execute();
        ++m_statements;
    }
    transaction.commit();
}

void ChangeFlags::FlagAndCommit(const QString& oneProc) {
    FlagChangeForOthers(oneProc);
    // Each connection is committed only if it has a transaction open.
    if (m_dm.dbTab.inTransaction())
        m_dm.dbTab.commit();
    if (m_dm.dbMain.inTransaction())
        m_dm.dbMain.commit();
}

void ChangeFlags::ClearOwnChangeFlag(const QString& zeroProc) {
    DbProcedure& zero = m_dm.storedProc(zeroProc);
    zero.clearParams();
    zero.setParam(QStringLiteral("KOD_USER"), ownKey());
    RunInTransaction(m_dm.dbMain, [&] { zero.execute(); });
    ++m_statements;
}

ChangeFlags::Result ChangeFlags::CheckChangeFlag(const QString& keyField,
                                                 const std::optional<QVariant>& key,
                                                 DbStatement& dataset, const QString& flagColumn,
                                                 const QString& zeroProc) {
    try {
        const auto own = m_dm.instanceKey();
        // Without an instance key the flag counts as not raised, and the result is Unchanged.
        const bool raised = own && InstanceRows::flagRaised(m_dm.dbMain, *own, flagColumn);
        ++m_statements;
        if (!raised)
            return Unchanged;
        // Close then open forces the rows to be read again.
        dataset.close();
        dataset.open();
        ClearOwnChangeFlag(zeroProc);
        if (!key)
            return ChangedKeyFound;
        if (dataset.locate(keyField, *key))
            return ChangedKeyFound;
        // The key is gone: the dataset is left on its first row.
        dataset.first();
        return ChangedKeyLost;
    } catch (const DbError& e) {
        // Rights errors and lost connections are reported. Any other DbError gives Failed with no
        // message here.
        if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.error(WithServerText(
                QStringLiteral("Пользователь не имеет прав на данную операцию"), e.message()));
        else if (e.connectionLost())
            // The command is not done: the user is told why and how to do it later.
            m_prompter.error(e.message());
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        return Failed;
    }
}

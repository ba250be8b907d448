#pragma once

#include "core/db/DbError.h"
#include "core/db/LockFolderMark.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

class DbStatement;
class DbProcedure;

namespace Firebird {
class IAttachment;
class ITransaction;
class FbException;
} // namespace Firebird
namespace fb {
class Status;
class Prepared;
} // namespace fb

// One Firebird connection over the client library's object interface. A local
// path opens the embedded engine, "host:/path" a Firebird server. The client
// always talks UTF8, so the server transliterates to and from the WIN1251
// columns. Transactions use the program's one descriptor (TransactionDescriptor:
// read committed, waiting for locked rows). Statements and procedures are kept
// by name; their server statements are prepared once per opening and kept in a
// cache keyed by the statement text.
class DbConnection {
public:
    DbConnection(QString componentName, int tag);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& name() const { return m_name; }
    // 0 for the fact database, 1 for the table materials.
    int tag() const { return m_tag; }

    // The connection must be closed.
    void setParams(const QString& database, const QString& user, const QString& password);
    void setRole(const QString& role) { m_role = role; }
    const QString& database() const { return m_database; }
    const QString& userName() const { return m_user; }
    const QString& password() const { return m_password; }

    void open(); // throws DbError
    // Opened by its first statement instead: a command that may not need the database
    // does not pay for opening it (four round trips over a slow link). Ended by close().
    void openWhenNeeded() { m_openWhenNeeded = true; }
    void close(); // rolls back what is pending; never throws
    bool connected() const;
    // The connection went away by itself (not closed on purpose).
    bool lost() const { return m_lost; }
    // Opens a lost connection again, unless a transaction was cut off by the loss and
    // has not been rolled back yet (its remaining statements must not run on their own;
    // rollback() ends it even when the loss already took the transaction).
    // False when there is nothing to reopen or the server does not answer yet.
    bool reopenAfterLoss() noexcept;
    // Reopens a lost connection when it can; otherwise throws the DbError saying why
    // there is no connection.
    void ensureConnected();
    // Run after a lost connection is opened again (the fact database re-registers
    // the instance there).
    void setOnReopened(std::function<void()> reopened) { m_onReopened = std::move(reopened); }
    // Run after work the server took: a statement outside a transaction, or a commit
    // (the running instance says it is there).
    void setOnWorked(std::function<void()> worked) { m_onWorked = std::move(worked); }
    // Runs one statement; when it finds the connection gone and a new one opens at once
    // (the server came back meanwhile), the statement runs once more on the new one.
    template <class Statement> void repeatOnceAfterLoss(Statement&& statement) {
        try {
            statement();
        } catch (const DbError& e) {
            if (!e.connectionLost() || !reopenAfterLoss())
                throw;
            statement();
        }
    }
    // Grows with every opening, so statements know to prepare again; no two openings
    // of any connections of the process share one.
    int generation() const { return m_generation; }

    bool inTransaction() const { return m_transaction != nullptr; }
    // Changes whenever a transaction starts or ends.
    int transactionSerial() const { return m_transactionSerial; }
    void startTransaction();
    void commit();
    void rollback();

    DbStatement& statement(const QString& componentName);
    DbProcedure& procedure(const QString& procedureName);
    // Closes every open statement of this connection.
    void closeStatements();

    // For statements and procedures: the server statement for a text with
    // ":NAME" or "?" parameters, prepared once and kept. The reference holds
    // until the cache epoch moves on.
    fb::Prepared& prepared(const QString& sql);
    std::unique_ptr<fb::Prepared> prepareUncached(const QString& sql);
    int cacheEpoch() const { return m_cacheEpoch; }
    // Frees every kept server statement (before a change of metadata).
    void dropPrepared();
    int preparedCount() const { return int(m_prepared.size()); }
    // Through a server, whether a statement text that returns nothing goes unprepared
    // (one round trip instead of two): the first time it runs on this opening, when it
    // is not kept already. The second time it is prepared and kept.
    bool runsUnprepared(const QString& sql);
    // The texts of the kept server statements, and the server's plan for one text
    // (benchmarks show how each look-up is read).
    QStringList preparedTexts() const;
    QString plan(const QString& sql);
    // Rows the last execution of a kept server statement changed.
    quint64 affectedRows(fb::Prepared& prepared);

    // Runs work in the explicit transaction, or outside one in a transaction of
    // its own: a read-only one kept for reads, a new one committed after writes.
    // A row changed meanwhile by another transaction makes a write run again on
    // the new version; server errors become DbError, where busyWhat names what a
    // lock timeout found busy.
    using Work = std::function<void(Firebird::ITransaction*)>;
    void run(bool writes, const std::function<QString()>& busyWhat, const Work& work);
    fb::Status& status() { return *m_status; }
    Firebird::IAttachment* attachment() const { return m_attachment; }

private:
    DbError failure(const Firebird::FbException& e, const QString& busyWhat);
    // Marked with the conflict, WaitRanOut or KeptChanging, whose words it says.
    DbError busy(const Firebird::FbException& e, const QString& busyWhat,
                 DbError::Conflict conflict = DbError::Conflict::WaitRanOut);
    Firebird::ITransaction* readTransaction();
    Firebird::ITransaction* anyTransaction();
    void endReadTransaction() noexcept;
    // The connection went away: let go of every server object without asking.
    void forgetAttachment() noexcept;
    DbError lostError(const QString& server) const;
    // Prepared statements and both transactions ended, the attachment kept.
    void endWork() noexcept;
    void worked() noexcept;

    QString m_name;
    int m_tag;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_role;
    int m_generation = 0;
    int m_transactionSerial = 0;
    int m_cacheEpoch = 0;
    bool m_lost = false;
    bool m_openWhenNeeded = false;
    bool m_lostMidTransaction = false;
    std::function<void()> m_onReopened;
    std::function<void()> m_onWorked;
    std::unique_ptr<fb::Status> m_status;
    Firebird::IAttachment* m_attachment = nullptr;
    LockFolderMark m_mark;
    Firebird::ITransaction* m_transaction = nullptr;
    Firebird::ITransaction* m_reader = nullptr;
    std::unordered_map<QString, std::unique_ptr<fb::Prepared>> m_prepared;
    QSet<QString> m_ranUnprepared;
    std::map<QString, std::unique_ptr<DbStatement>> m_statements;
    std::map<QString, std::unique_ptr<DbProcedure>> m_procedures;
};

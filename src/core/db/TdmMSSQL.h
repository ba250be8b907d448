#pragma once

#include "core/ZemrakConfig.h"
#include "core/db/DbConnection.h"
#include "core/db/DbProcedure.h"
#include "core/db/DbStatement.h"
#include "core/db/LoginLauncher.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

class Prompter;

// The data module: the one owner of both connections and of every statement and
// procedure component, reached by every window. dbMain (tag 0) is the fact
// database, dbTab (tag 1) the table materials.
class TdmMSSQL {
public:
    explicit TdmMSSQL(Prompter& prompter);
    ~TdmMSSQL();
    TdmMSSQL(const TdmMSSQL&) = delete;
    TdmMSSQL& operator=(const TdmMSSQL&) = delete;

    DbConnection dbMain{QStringLiteral("dbMain"), 0};
    DbConnection dbTab{QStringLiteral("dbTab"), 1};

    DbConnection& connection(DatabaseTag tag) { return tag == DatabaseTag::Tab ? dbTab : dbMain; }
    Prompter& prompter() { return m_prompter; }
    void setLoginLauncher(LoginLauncher* launcher) { m_launcher = launcher; }

    // What the creation of the data module does: the MEDCTAT folder, the
    // configuration, the connection parameters and OpenConnections.
    void create();

    void ReadConfig();
    void SetConnectionParams(DbConnection& connection, const QString& path, const QString& password,
                             const QString& user);
    // False when Zemrak.INI cannot be written.
    bool SaveConnectionConfig(DbConnection& connection, QString* error = nullptr);
    void OpenConnections();
    // `reason` is the error that made the choice necessary, if any.
    LoginResult ChooseDatabase(int which, const QString& reason = {});
    bool CloseAllQueries();

    // The dialog as every caller shows it: fields from the process-wide
    // settings; true when it ends with continue. A failure to show it gives
    // "Ошибка при работе с BDE" and counts as end-work.
    bool ShowLoginDialog(const LoginRequest& request);

    // Closes the connection and opens it with new settings (throws DbError; the
    // connection is then closed). The instance's USERS row follows the fact
    // database: it leaves the old one and is made in the new one, so that the
    // others' change flags reach this instance there.
    void reconnect(DbConnection& connection, const QString& path, const QString& password,
                   const QString& user);

    // The running instance's USERS row.
    void registerInstance(); // throws DbError
    void unregisterInstance() noexcept;
    std::optional<double> instanceKey() const { return m_instanceKey; }

    // A table opened in the editor: CAT.ISINUSE goes up by one (on the server, so two
    // programs opening at once both count) and the instance row names the table.
    // The count with this program's: more than one says others hold it too.
    int holdTable(int kodElmt); // throws DbError
    // The table is let go at once when the server answers; otherwise the error is
    // thrown and the release is done when the server answers again (at the next
    // command or heartbeat, at the latest at exit).
    void releaseTable(int kodElmt); // throws DbError
    int heldTable() const { return m_heldTable; }
    // Releases still to be done.
    int pendingReleases() const { return int(m_pendingReleases.size()); }
    // The instance says it is there, as the heartbeat and every command do when it is
    // due (`due` false: now). After an outage or a restart this is where the instance
    // comes back: releases left undone are done, and a row another program took for
    // ended is made anew with the held table counted again. Never throws.
    void keepAlive(bool due = false) noexcept;
    // Instance rows of programs whose connection is gone: removed, and the tables they
    // held released. Never throws; the number of rows removed.
    int releaseDeadInstances() noexcept;
    // Who else holds the table open, as the status bar says it; empty when nobody.
    QString otherHoldersText(int kodElmt) noexcept;
    // The same as the holding of the table read it, once: for the editor opened at once
    // after holdTable.
    std::optional<QString> othersWhenHeld(int kodElmt) noexcept;
    // The live programs that hold the table open (after the ended ones are cleared):
    // their count and who they are; nothing when the rows do not tell.
    struct LiveHolders {
        int count = 0;
        QString who;
    };
    std::optional<LiveHolders> liveHolders(int kodElmt);
    // The table's in-use count as stored now (0 when the table is gone).
    int inUseCount(int kodElmt);

    // The exit steps: passwords written back, transactions rolled back, the
    // instance unregistered, both connections closed.
    void shutdown();

    // Statement and procedure components by their names (quSBR, spInsertSBR, …).
    DbStatement& query(const QString& component);
    DbProcedure& storedProc(const QString& component);

private:
    Prompter& m_prompter;
    LoginLauncher* m_launcher = nullptr;
    std::optional<double> m_instanceKey;
    // Set once the instance asked to be registered: from then on every fact
    // database it connects to gets its row.
    bool m_registering = false;
    int m_heldTable = 0;
    std::optional<QString> m_othersWhenHeld;
    // A table let go whose release did not reach the server: its count is lowered once
    // the row of the instance (`key`) no longer names it; a row another program removed
    // was released by that program.
    struct PendingRelease {
        int kodElmt;
        double key;
        bool unnamed;
    };
    std::vector<PendingRelease> m_pendingReleases;
    bool m_keepingAlive = false;
    // The opening of dbMain the row's stretch of being heard of started with.
    int m_sinceOpening = -1;
    QElapsedTimer m_lastHeard;
    std::unique_ptr<QTimer> m_heartbeat;
    void startHeartbeat();
    void finishReleases();
    void rejoin();
    // The count after the change (0 when there is none to lower or no such table).
    int changeInUse(int kodElmt, int by);
};

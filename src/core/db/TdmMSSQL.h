#pragma once

#include "DbConnection.h"
#include "DbProcedure.h"
#include "DbStatement.h"
#include "LoginLauncher.h"
#include "ZemrakConfig.h"

#include <QString>

#include <optional>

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
    void holdTable(int kodElmt);    // throws DbError
    void releaseTable(int kodElmt); // throws DbError
    int heldTable() const { return m_heldTable; }
    // Instance rows of programs whose connection is gone: removed, and the tables they
    // held released. Never throws; the number of rows removed.
    int releaseDeadInstances() noexcept;
    // Who else holds the table open, as the status bar says it; empty when nobody.
    QString otherHoldersText(int kodElmt) noexcept;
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
    // After the server came back: the row again names this connection (or is made
    // anew when another program removed it meanwhile) and the held table is counted.
    void instanceReconnected();
    void changeInUse(int kodElmt, int by);
};

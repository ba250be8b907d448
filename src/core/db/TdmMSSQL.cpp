#include "core/db/TdmMSSQL.h"

#include "core/AppContext.h"
#include "core/Prompter.h"
#include "core/db/DataModuleComponents.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/InstanceRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

TdmMSSQL::TdmMSSQL(Prompter& prompter) : m_prompter(prompter) {
    for (const QueryComponent& q : QueryComponents())
        connection(DatabaseTag(q.tag)).statement(q.name).setSql(q.lines);
    for (DbConnection* c : {&dbMain, &dbTab}) {
        c->setOnReopened([this] { keepAlive(); });
        c->setOnWorked([this] { keepAlive(true); });
    }
}

TdmMSSQL::~TdmMSSQL() = default;

void TdmMSSQL::create() {
    // The dBase files of the health-ministry report live in MEDCTAT. Without it
    // only that report is lost, so the databases are still configured and opened.
    const QString medstat = AppContext::medstatFolder();
    if (!QDir().mkpath(medstat) || !QFileInfo(medstat).isDir())
        m_prompter.info(QStringLiteral("Ошибка базы данных dbf."));
    ReadConfig();
    const ConnectionSettings& s = AppContext::settings();
    SetConnectionParams(dbMain, s.mainPath, s.mainPassword, s.mainUser);
    SetConnectionParams(dbTab, s.tabPath, s.tabPassword, s.tabUser);
    OpenConnections();
}

void TdmMSSQL::ReadConfig() {
    AppContext::settings() = ZemrakConfig(AppContext::configPath()).read();
}

void TdmMSSQL::SetConnectionParams(DbConnection& connection, const QString& path,
                                   const QString& password, const QString& user) {
    connection.setParams(path, user, password);
}

bool TdmMSSQL::SaveConnectionConfig(DbConnection& connection, QString* error) {
    const DatabaseTag tag = connection.tag() == 1 ? DatabaseTag::Tab : DatabaseTag::Main;
    return ZemrakConfig(AppContext::configPath())
        .save(tag, connection.database(), connection.userName(), connection.password(), error);
}

void TdmMSSQL::OpenConnections() {
    try {
        dbTab.open();
    } catch (const DbError& e) {
        ChooseDatabase(1, e.message());
    }
    try {
        dbMain.open();
    } catch (const DbError& e) {
        ChooseDatabase(0, e.message());
    }
}

LoginResult TdmMSSQL::ChooseDatabase(int which, const QString& reason) {
    LoginRequest request;
    request.reason = reason;
    request.which = which == 1 ? DatabaseTag::Tab : DatabaseTag::Main;
    request.mode = LoginMode::DatabaseChoice;
    request.windowCaption = QStringLiteral("Сменить БД");
    request.groupCaption = LoginGroupCaption(request.which);
    if (!ShowLoginDialog(request))
        return LoginResult::EndWork;
    if (request.which == DatabaseTag::Tab && dbTab.connected()) {
        DbStatement& sbr = query(QStringLiteral("quSBR"));
        try {
            sbr.close();
            sbr.open();
        } catch (const DbError& e) {
            m_prompter.error(e.message());
        }
    }
    return LoginResult::Continue;
}

bool TdmMSSQL::ShowLoginDialog(const LoginRequest& request) {
    try {
        if (!m_launcher)
            throw DbError(QStringLiteral("Окно регистрации недоступно"), 0,
                          QStringLiteral("Exception"));
        return m_launcher->showLogin(*this, request) == LoginResult::Continue;
    } catch (const std::exception& e) {
        m_prompter.message(QStringLiteral("Ошибка при работе с BDE\r\n\r\n") +
                               ExceptionClassName(e) + QStringLiteral("\r\n") + ExceptionMessage(e),
                           QStringLiteral("Сообщение"), PromptIcon::Error);
        return false;
    }
}

bool TdmMSSQL::CloseAllQueries() {
    try {
        dbMain.closeStatements();
        dbTab.closeStatements();
        return true;
    } catch (const std::exception& e) {
        m_prompter.message(QStringLiteral("Не удалось обновить соединение с БД\r\n\r\n") +
                               ExceptionClassName(e) + QStringLiteral("\r\n") + ExceptionMessage(e),
                           QStringLiteral("Сообщение"), PromptIcon::Error);
        return false;
    }
}

void TdmMSSQL::reconnect(DbConnection& connection, const QString& path, const QString& password,
                         const QString& user) {
    const bool fact = &connection == &dbMain;
    // Another fact database: the row in the old one would be stale there. One in a
    // database no longer open cannot be removed from here.
    if (fact && connection.database() != path) {
        unregisterInstance();
        m_instanceKey.reset();
    }
    if (connection.connected())
        connection.close();
    SetConnectionParams(connection, path, password, user);
    connection.open();
    if (fact && m_registering && !m_instanceKey) {
        try {
            registerInstance();
        } catch (const DbError&) {
            connection.close();
            throw;
        }
    }
}

void TdmMSSQL::registerInstance() {
    m_registering = true;
    // The rows of programs that ended are cleared before this one joins.
    releaseDeadInstances();
    // Databases made before the row told its connection get the columns first: a
    // change of definition is not used before it is committed.
    try {
        InstanceRows::ensureColumns(dbMain);
    } catch (const DbError&) {
    }
    FundJournalSchema::Ensure(dbMain);
    std::optional<double> key = InstanceRows::insertDescribed(dbMain);
    if (!key) {
        DbProcedure& sp = storedProc(QStringLiteral("spInsertUsers"));
        sp.clearParams();
        RunInTransaction(dbMain, [&] { sp.execute(); });
        key = sp.output(QStringLiteral("KOD_USER")).toDouble();
    }
    m_instanceKey = key;
    m_sinceOpening = dbMain.generation();
    m_lastHeard.start();
    startHeartbeat();
}

void TdmMSSQL::startHeartbeat() {
    // Windows run an event loop; a tool speaks at its commands only.
    if (m_heartbeat || !QCoreApplication::instance())
        return;
    m_heartbeat = std::make_unique<QTimer>();
    QObject::connect(m_heartbeat.get(), &QTimer::timeout, [this] { keepAlive(); });
    m_heartbeat->start(InstanceRows::heartbeat().everySeconds * 1000);
}

void TdmMSSQL::keepAlive(bool due) noexcept {
    if (m_keepingAlive || !m_registering || !m_instanceKey)
        return;
    if (due && m_lastHeard.isValid() &&
        m_lastHeard.elapsed() < InstanceRows::heartbeat().everySeconds * 1000)
        return;
    // Inside a command's transaction nothing is said: it would end with that
    // transaction. The commit says it.
    if (dbMain.inTransaction() || dbTab.inTransaction())
        return;
    m_keepingAlive = true;
    // A server that does not answer is asked again at the next beat or reconnection,
    // not at every statement.
    m_lastHeard.start();
    try {
        // Before the row is made anew: a release must know whether the old row that
        // named the table is still there.
        finishReleases();
        if (!InstanceRows::refresh(dbMain, *m_instanceKey, m_sinceOpening))
            rejoin();
    } catch (...) {
        // The server does not answer yet: said again at the next chance.
    }
    m_keepingAlive = false;
}

void TdmMSSQL::rejoin() {
    // Taken for ended while away: the row and the held table's count are gone. The old
    // key stays until a new row is made, so that the next beat tries again.
    registerInstance();
    if (m_heldTable > 0) {
        changeInUse(m_heldTable, +1);
        InstanceRows::recordHeld(dbMain, *m_instanceKey, m_heldTable);
    }
}

void TdmMSSQL::finishReleases() {
    while (!m_pendingReleases.empty()) {
        PendingRelease& p = m_pendingReleases.front();
        if (!p.unnamed) {
            const bool described = InstanceRows::ensureColumns(dbMain);
            if (described && m_instanceKey != p.key) {
                // The row that named the table was removed, and its remover released it.
                m_pendingReleases.erase(m_pendingReleases.begin());
                continue;
            }
            // Whoever takes the name out of the row lowers the count: a row that no
            // longer names the table was removed, or never named it.
            if (described && !InstanceRows::unname(dbMain, p.key, p.kodElmt) &&
                !InstanceRows::rowExists(dbMain, p.key)) {
                m_pendingReleases.erase(m_pendingReleases.begin());
                continue;
            }
            p.unnamed = true;
        }
        changeInUse(p.kodElmt, -1);
        m_pendingReleases.erase(m_pendingReleases.begin());
    }
}

int TdmMSSQL::changeInUse(int kodElmt, int by) {
    int count = 0;
    RunInTransaction(dbTab, [&] {
        DbStatement& st = dbTab.statement(QStringLiteral("quInUseChange"));
        st.close();
        st.clearParams();
        // The count comes back with the change: no read of its own.
        st.setSql(by > 0 ? QStringLiteral("UPDATE CAT SET ISINUSE = COALESCE(ISINUSE, 0) + 1 "
                                          "WHERE KODELMT = :K RETURNING ISINUSE")
                         : QStringLiteral("UPDATE CAT SET ISINUSE = ISINUSE - 1 "
                                          "WHERE KODELMT = :K AND ISINUSE > 0 RETURNING ISINUSE"));
        st.setParam(QStringLiteral("K"), kodElmt);
        count = st.executeReturning({QMetaType::Int}).front().toInt();
    });
    return count;
}

int TdmMSSQL::inUseCount(int kodElmt) {
    // Not the statement of changeInUse: the heartbeat after this read may change a count.
    DbStatement& st = dbTab.statement(QStringLiteral("quInUseCount"));
    st.close();
    st.clearParams();
    st.setSql(QStringLiteral("SELECT ISINUSE FROM CAT WHERE KODELMT = :K"));
    st.setParam(QStringLiteral("K"), kodElmt);
    st.open();
    const int count = st.isEmpty() ? 0 : st.value(0).toInt();
    st.close();
    return count;
}

int TdmMSSQL::holdTable(int kodElmt) {
    // Counted before the row names it: a row naming a table it never counted would
    // let a program clearing it lower another holder's count.
    const int count = changeInUse(kodElmt, +1);
    m_heldTable = kodElmt;
    m_othersWhenHeld.reset();
    if (m_instanceKey) {
        try {
            if (const auto others = InstanceRows::recordHeld(dbMain, *m_instanceKey, kodElmt))
                m_othersWhenHeld = InstanceRows::holdersText(*others);
        } catch (const DbError&) {
            // the table is counted; only the name in the row is missing
        }
    }
    return count;
}

void TdmMSSQL::releaseTable(int kodElmt) {
    m_heldTable = 0;
    m_othersWhenHeld.reset();
    // Without a row the count alone is lowered.
    m_pendingReleases.push_back({kodElmt, m_instanceKey.value_or(-1.0), !m_instanceKey});
    finishReleases();
}

int TdmMSSQL::releaseDeadInstances() noexcept {
    int removed = 0;
    try {
        for (const InstanceRows::Dead& dead : InstanceRows::deadRows(dbMain, m_instanceKey)) {
            // Whoever removes the row releases its table, so two programs clearing at
            // once never count a table down twice.
            if (!InstanceRows::removeRow(dbMain, dead.key))
                continue;
            ++removed;
            // The holders read with this program's mark may have been among them.
            m_othersWhenHeld.reset();
            if (dead.heldTable <= 0)
                continue;
            // The row is gone: its table's count is this program's to lower, now or
            // when the table materials answer.
            m_pendingReleases.push_back({dead.heldTable, dead.key, true});
            finishReleases();
        }
    } catch (...) {
        RollbackQuietly(dbMain);
        RollbackQuietly(dbTab);
    }
    return removed;
}

std::optional<TdmMSSQL::LiveHolders> TdmMSSQL::liveHolders(int kodElmt) {
    releaseDeadInstances();
    if (!InstanceRows::heartbeatColumns(dbMain))
        return std::nullopt;
    const std::vector<InstanceRows::Holder> found =
        InstanceRows::holders(dbMain, kodElmt, {}, true);
    return LiveHolders{int(found.size()), InstanceRows::holdersList(found)};
}

std::optional<QString> TdmMSSQL::othersWhenHeld(int kodElmt) noexcept {
    if (kodElmt != m_heldTable)
        return std::nullopt;
    return std::exchange(m_othersWhenHeld, std::nullopt);
}

QString TdmMSSQL::otherHoldersText(int kodElmt) noexcept {
    try {
        return InstanceRows::holdersText(InstanceRows::holders(dbMain, kodElmt, m_instanceKey));
    } catch (...) {
        return {};
    }
}

void TdmMSSQL::unregisterInstance() noexcept {
    // A connection the server dropped is opened again for the last word.
    if (!m_instanceKey || (!dbMain.connected() && !dbMain.lost()))
        return;
    try {
        DbProcedure& sp = storedProc(QStringLiteral("spDeleteUsers"));
        sp.clearParams();
        sp.setParam(QStringLiteral("KOD_USER"), *m_instanceKey);
        RunInTransaction(dbMain, [&] { sp.execute(); });
        m_instanceKey.reset();
    } catch (...) {
        RollbackQuietly(dbMain);
    }
}

void TdmMSSQL::shutdown() {
    auto passwordOf = [](const DbConnection& c) -> std::optional<QString> {
        if (c.connected())
            return c.password();
        return std::nullopt;
    };
    QString error;
    if (!ZemrakConfig(AppContext::configPath())
             .rewritePasswords(passwordOf(dbMain), passwordOf(dbTab), &error))
        m_prompter.error(error);
    // The last chance for releases the server did not take: a program that has ended
    // holds nothing. If the server is still away the row stays naming the table, and
    // another program clears it once the row has gone unheard of long enough.
    m_registering = false;
    m_heartbeat.reset();
    RollbackQuietly(dbTab);
    RollbackQuietly(dbMain);
    try {
        finishReleases();
    } catch (...) {
        RollbackQuietly(dbTab);
        RollbackQuietly(dbMain);
    }
    if (dbTab.connected()) {
        RollbackQuietly(dbTab);
        dbTab.close();
    }
    RollbackQuietly(dbMain);
    unregisterInstance();
    if (dbMain.connected())
        dbMain.close();
}

DbStatement& TdmMSSQL::query(const QString& component) {
    for (const QueryComponent& q : QueryComponents())
        if (q.name == component)
            return connection(DatabaseTag(q.tag)).statement(component);
    throw DbError(QStringLiteral("Нет компонента %1").arg(component));
}

DbProcedure& TdmMSSQL::storedProc(const QString& component) {
    for (const ProcedureComponent& p : ProcedureComponents())
        if (p.name == component)
            return connection(DatabaseTag(p.tag)).procedure(p.procedure);
    throw DbError(QStringLiteral("Нет компонента %1").arg(component));
}

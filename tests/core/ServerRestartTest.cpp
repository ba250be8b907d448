#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "core/db/DbTransaction.h"
#include "core/db/InstanceRows.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "core/db/UserRights.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// A Firebird server of the test's own (scripts/private-fbserver), stopped and started
// again as an administrator would restart it; the shared server is never touched.
class PrivateServer {
public:
    explicit PrivateServer(const QString& folder) : m_folder(folder) {}
    ~PrivateServer() { run({QStringLiteral("stop"), m_folder}); }

    // Tries a few ports; the error of the last try when none starts.
    QString start() {
        QString error;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port =
                m_port
                    ? m_port
                    : 30000 + (int(QCoreApplication::applicationPid()) * 7 + attempt * 131) % 20000;
            error = run({QStringLiteral("start"), m_folder, QString::number(port)});
            if (error.isEmpty()) {
                m_port = port;
                return {};
            }
            if (m_port)
                break;
        }
        return error;
    }
    // At once, as a server whose machine went down: no attachment is told.
    void stop() { run({QStringLiteral("stop"), m_folder, QStringLiteral("--now")}); }
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }

private:
    QString run(const QStringList& arguments) {
        QProcess script;
        script.start(QStringLiteral(ZEMRAK_PRIVATE_SERVER), arguments);
        if (!script.waitForFinished(30000))
            return QStringLiteral("the script did not finish");
        if (script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
            return {};
        return QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
    }

    QString m_folder;
    int m_port = 0;
};

const QString kClerk = QStringLiteral("ZCLERK");
const QString kClerkPassword = QStringLiteral("clerk-pw");

// A running program as the windows make it: both connections and its instance row.
std::unique_ptr<TdmMSSQL> program(Prompter& prompter, const TestDatabases& dbs, const QString& user,
                                  const QString& password) {
    auto dm = std::make_unique<TdmMSSQL>(prompter);
    dm->SetConnectionParams(dm->dbMain, dbs.factPath(), password, user);
    dm->SetConnectionParams(dm->dbTab, dbs.tabPath(), password, user);
    dm->dbMain.open();
    dm->dbTab.open();
    dm->registerInstance();
    return dm;
}

} // namespace

// Programs of a non-administrator on a server that is restarted while they run: the
// live ones keep their tables, whatever the first program to come back decides; one
// that ended while the server was away is cleared by any user once the rows show it
// unheard of long enough; releases the outage stopped are done when the server answers,
// at the latest at exit.
TEST(FirebirdServerRestart, LiveProgramsKeepTheirTablesAndAnEndedOneIsCleared) {
    const QString adminPassword = qEnvironmentVariable("ZEMRAK_FB_SERVER_PASSWORD");
    if (adminPassword.isEmpty())
        GTEST_SKIP() << "the private server copies the system's security database: SYSDBA's "
                        "password there is needed (ZEMRAK_FB_SERVER_PASSWORD)";
    QTemporaryDir folder;
    PrivateServer server(folder.path());
    if (const QString error = server.start(); !error.isEmpty())
        GTEST_SKIP() << "a Firebird server of the test's own does not start: "
                     << error.toStdString();
    const InstanceRows::Heartbeat pace = InstanceRows::heartbeat();
    InstanceRows::setHeartbeat({1, 4});
    const TestDatabases::Server admin{server.host(), QStringLiteral("SYSDBA"), adminPassword};
    TestDatabases dbs(admin);
    ScriptedPrompter prompter;
    std::vector<int> tables;
    {
        auto fact = dbs.connect(0);
        exec(*fact, QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(kClerk, kClerkPassword));
        auto tab = dbs.connect(1);
        for (int i = 1; i <= 2; ++i)
            tables.push_back(call(*tab, "INSERT_CAT",
                                  {{"NPP", i},
                                   {"KODFOLDER", 1},
                                   {"NAMEFOLDER", QStringLiteral("Таблица %1").arg(i)},
                                   {"KODALT", QString()},
                                   {"KODSPIS", 0}})
                                 .output(QStringLiteral("KOD_ELMT"))
                                 .toInt());
        TdmMSSQL rights(prompter);
        rights.SetConnectionParams(rights.dbMain, dbs.factPath(), adminPassword, admin.user);
        rights.SetConnectionParams(rights.dbTab, dbs.tabPath(), adminPassword, admin.user);
        rights.dbMain.open();
        rights.dbTab.open();
        ASSERT_TRUE(UserRights::Apply(rights, kClerk, UserRights::Level::ReadOnlyDirectories).ok);
    }
    auto inUse = [&](int table) {
        auto tab = dbs.connect(1);
        return scalar(*tab, QStringLiteral("SELECT ISINUSE FROM CAT WHERE KODELMT = %1").arg(table))
            .toInt();
    };
    auto rows = [&] {
        auto fact = dbs.connect(0);
        return scalar(*fact, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt();
    };
    const int shared = tables[0], own = tables[1];

    auto a = program(prompter, dbs, kClerk, kClerkPassword);
    auto b = program(prompter, dbs, kClerk, kClerkPassword);
    auto ended = program(prompter, dbs, kClerk, kClerkPassword);
    a->holdTable(shared);
    ended->holdTable(shared);
    b->holdTable(own);
    const double keyA = *a->instanceKey(), keyB = *b->instanceKey();
    ASSERT_EQ(inUse(shared), 2);
    // Long enough for every row to prove the server ran, and all of them heard of.
    QTest::qWait(5000);

    // The server goes away for longer than a row may go unheard of; one program ends
    // meanwhile without a word.
    server.stop();
    ended.reset();
    QTest::qWait(5000);
    ASSERT_EQ(server.start(), QString());

    // The first program back is an administrator's: attachment numbers started again and
    // every row is old, yet nobody has been given the time to speak, so nobody is cleared.
    auto first = program(prompter, dbs, admin.user, adminPassword);
    EXPECT_EQ(first->releaseDeadInstances(), 0);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(inUse(shared), 2);
    EXPECT_EQ(inUse(own), 1);

    // The live programs speak at their first command (b) or heartbeat (a) and keep their
    // rows; while they go on speaking the ended one stays unheard of.
    EXPECT_EQ(b->inUseCount(own), 1);
    QTest::qWait(6500);
    EXPECT_EQ(*a->instanceKey(), keyA);
    EXPECT_EQ(*b->instanceKey(), keyB);

    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(inUse(shared), 2);

    // A program of the non-administrator, just started, clears the ended one as it
    // registers: the others' rows show the server has run long enough.
    auto clerk = program(prompter, dbs, kClerk, kClerkPassword);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(inUse(shared), 1);
    EXPECT_EQ(inUse(own), 1);
    EXPECT_EQ(clerk->releaseDeadInstances(), 0);

    // Releases the server did not take are done when it answers again: at the next
    // command, or at exit.
    server.stop();
    EXPECT_THROW(a->releaseTable(shared), DbError);
    EXPECT_THROW(b->releaseTable(own), DbError);
    EXPECT_EQ(a->pendingReleases(), 1);
    ASSERT_EQ(server.start(), QString());
    a->keepAlive();
    EXPECT_EQ(a->pendingReleases(), 0);
    EXPECT_EQ(inUse(shared), 0);
    b->shutdown();
    EXPECT_EQ(inUse(own), 0);
    EXPECT_EQ(rows(), 3);
    for (auto* dm : {a.get(), first.get(), clerk.get()})
        dm->shutdown();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
    InstanceRows::setHeartbeat(pace);
}

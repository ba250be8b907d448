/*
 * Drives the data module's start-up, database switching and shutdown against real test databases.
 * A scripted prompter and a scripted login launcher record the message boxes and login dialogs and
 * give queued answers. Each test writes the configuration file, creates a TdmMSSQL and often runs
 * MainWindowConnections over it; the scripted answers must be queued in the order the module asks
 * for them. Results are checked through the connections, the recorded requests and questions, and
 * a separate connection that counts the instance rows in USERS. The databases are shared over the
 * suite, while configuration, folders, settings and USERS are reset before each test.
 */
#include "core/AppContext.h"
#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/IniFile.h"
#include "core/db/InstanceRows.h"
#include "core/db/MainWindowConnections.h"
#include "core/OtherProgram.h"
#include "core/Scramble.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// The question shown when a connection fails is this start, then the error beginning with its
// class name, then this end. Tests match both ends, not the middle.
const QString kQuestionStart =
    QStringLiteral("Не удалось соединиться с БД или с сервером БД\r\n\r\n");
const QString kQuestionEnd = QStringLiteral("\r\n\r\nЖелаете выбрать другую БД ?");

class DataModule : public ::testing::Test {
protected:
    // The databases are made once for the suite; each test's SetUp puts back what the tests
    // change.
    static void SetUpTestSuite() { s_dbs = std::make_unique<TestDatabases>(); }
    static void TearDownTestSuite() { s_dbs.reset(); }

    // Removes the configuration file and whatever stands at MEDCTAT, folder or file, so the
    // folder-creation checks start from nothing.
    void SetUp() override {
        QFile::remove(configPath());
        QDir(QDir(s_dbs->folder()).filePath(QStringLiteral("MEDCTAT"))).removeRecursively();
        QFile::remove(QDir(s_dbs->folder()).filePath(QStringLiteral("MEDCTAT")));
        // Program folder, settings and the continue-startup flag are reset because they are held
        // by AppContext across tests and earlier tests change them.
        AppContext::setProgramFolder(s_dbs->folder());
        AppContext::settings() = {};
        AppContext::setContinueStartup(true);
        // The test's own connection to the fact database. USERS is emptied, so users() starts at
        // 0.
        m_check = s_dbs->connect(0);
        exec(*m_check, QStringLiteral("DELETE FROM USERS"));
    }
    void TearDown() override { AppContext::setProgramFolder({}); }

    static QString configPath() {
        return QDir(s_dbs->folder()).filePath(QStringLiteral("Zemrak.INI"));
    }
    static QString missing() { return QDir(s_dbs->folder()).filePath(QStringLiteral("NONE.GDB")); }
    // Both databases are saved with the test user and password; the path arguments decide which
    // files are tried.
    static void writeConfig(const QString& fact, const QString& tab) {
        const ZemrakConfig config(configPath());
        config.save(DatabaseTag::Main, fact, TestDatabases::user(), TestDatabases::password());
        config.save(DatabaseTag::Tab, tab, TestDatabases::user(), TestDatabases::password());
    }
    int users() { return scalar(*m_check, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(); }

    static inline std::unique_ptr<TestDatabases> s_dbs;
    std::unique_ptr<DbConnection> m_check;
    ScriptedPrompter m_prompter;
    ScriptedLoginLauncher m_login;
};

} // namespace

TEST_F(DataModule, StartsQuietlyOnAWorkingConfiguration) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    EXPECT_TRUE(dm.dbMain.connected());
    EXPECT_TRUE(dm.dbTab.connected());
    EXPECT_EQ(dm.dbMain.database(), s_dbs->factPath());
    EXPECT_EQ(dm.dbTab.userName(), TestDatabases::user());
    // Creation also makes the medstat folder.
    EXPECT_TRUE(QFileInfo(AppContext::medstatFolder()).isDir());

    MainWindowConnections main(dm);
    EXPECT_TRUE(main.connectAtCreation());
    EXPECT_TRUE(main.bothConnectionsOpen());
    EXPECT_TRUE(AppContext::continueStartup());
    // Connecting registers the instance: one USERS row carries its key.
    ASSERT_TRUE(dm.instanceKey().has_value());
    EXPECT_EQ(scalar(*m_check, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE KODUSER = :K"),
                     {{"K", *dm.instanceKey()}})
                  .toInt(),
              1);
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    // A working configuration asks nothing: no message and no login dialog.
    EXPECT_TRUE(m_login.requests().isEmpty());
    EXPECT_EQ(dm.query(QStringLiteral("quElm")).sql(),
              QStringList{QStringLiteral("Select * from SBR")});
}

TEST_F(DataModule, ASecondProgramStartsQuietlyBesideTheFirst) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    // A separate process opens the fact database and registers its own row before this module
    // starts.
    OtherProgram first(s_dbs->factPath());
    ASSERT_EQ(first.greeting(), QStringLiteral("open"));
    ASSERT_FALSE(first.ask(QStringLiteral("register")).startsWith(QLatin1String("error")));
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    MainWindowConnections main(dm);
    EXPECT_TRUE(main.connectAtCreation());
    EXPECT_TRUE(m_login.requests().isEmpty());
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    // The other process counts two rows, its own and this module's.
    EXPECT_EQ(first.ask(QStringLiteral("scalar SELECT COUNT(*) FROM USERS")), QStringLiteral("2"));
}

TEST_F(DataModule, AFactDatabaseHeldByAnEngineOfItsOwnIsToldInTheLoginDialog) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    // The test's own connection to the fact database is closed before the other process opens it.
    m_check.reset();
    QProcessEnvironment exclusive = QProcessEnvironment::systemEnvironment();
    // Pointing FIREBIRD at the system engine gives the other process an engine of its own.
    exclusive.insert(QStringLiteral("FIREBIRD"), SystemFirebirdRoot());
    OtherProgram holder(s_dbs->factPath(), exclusive);
    ASSERT_EQ(holder.greeting(), QStringLiteral("open"));
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // The one login dialog answers by ending work, so creation stops there with the fact database
    // closed.
    m_login.endWork();
    dm.create();
    EXPECT_FALSE(dm.dbMain.connected());
    ASSERT_EQ(m_login.requests().size(), 1);
    const LoginRequest& r = m_login.requests().first();
    EXPECT_EQ(r.which, DatabaseTag::Main);
    // The reason names the file, and the engine's own message follows the explanation.
    EXPECT_TRUE(r.reason.startsWith(
        QStringLiteral("Файл БД %1 занят: другая программа открыла его встроенным сервером "
                       "Firebird для себя одной")
            .arg(s_dbs->factPath())))
        << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QLatin1String("Database already opened")))
        << r.reason.toStdString();
}

TEST_F(DataModule, TableMaterialsLoginComesBeforeTheFactOne) {
    writeConfig(missing(), missing());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // Queued answers are used in order: the first goes to the table-materials dialog and the
    // second to the fact one, matching the order checked below.
    m_login.apply(s_dbs->tabPath(), QStringLiteral("SYSDBA"), QStringLiteral("quillbark"))
        .apply(s_dbs->factPath(), QStringLiteral("SYSDBA"), QStringLiteral("quillbark"));
    dm.create();
    ASSERT_EQ(m_login.requests().size(), 2);
    EXPECT_EQ(m_login.requests()[0].which, DatabaseTag::Tab);
    EXPECT_EQ(m_login.requests()[0].groupCaption, QStringLiteral(" База табличных материалов "));
    EXPECT_EQ(m_login.requests()[1].which, DatabaseTag::Main);
    EXPECT_EQ(m_login.requests()[1].groupCaption, QStringLiteral(" Фактографическая база данных "));
    for (const LoginRequest& r : m_login.requests()) {
        EXPECT_EQ(r.windowCaption, QStringLiteral("Сменить БД"));
        EXPECT_EQ(r.mode, LoginMode::DatabaseChoice);
    }
    // Each dialog says why the connection failed, in the server's words.
    for (const LoginRequest& r : m_login.requests())
        EXPECT_TRUE(r.reason.contains(QLatin1String("NONE.GDB"))) << r.reason.toStdString();
    EXPECT_TRUE(dm.dbMain.connected());
    EXPECT_TRUE(dm.dbTab.connected());
    // The applied settings are now the file's and the run's.
    EXPECT_EQ(ZemrakConfig(configPath()).read().tabPath, s_dbs->tabPath());
    EXPECT_EQ(AppContext::settings().mainPath, s_dbs->factPath());
}

TEST_F(DataModule, NoToAnotherDatabaseEndsTheStartUp) {
    writeConfig(missing(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // The login dialog during creation ends work, and the question after it is answered No.
    m_login.endWork();
    dm.create();
    EXPECT_FALSE(dm.dbMain.connected());

    m_prompter.answer(Answer::No);
    MainWindowConnections main(dm);
    EXPECT_FALSE(main.connectAtCreation());
    EXPECT_FALSE(AppContext::continueStartup());
    ASSERT_EQ(m_prompter.shown().size(), 1);
    const auto& q = m_prompter.shown().first();
    EXPECT_EQ(q.kind, ScriptedPrompter::Kind::Question);
    EXPECT_EQ(q.caption, QStringLiteral("Подтверждение"));
    EXPECT_TRUE(q.text.startsWith(kQuestionStart + QStringLiteral("EDatabaseError\r\n")))
        << q.text.toStdString();
    EXPECT_TRUE(q.text.endsWith(kQuestionEnd));
    // No second login is offered and no instance row is made.
    EXPECT_EQ(m_login.requests().size(), 1);
    EXPECT_EQ(users(), 0);
}

TEST_F(DataModule, YesOffersTheFactDatabaseAndCarriesOn) {
    writeConfig(missing(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // The first dialog, during creation, is cancelled; the second, after Yes, applies the fact
    // path.
    m_login.cancel().apply(s_dbs->factPath(), QStringLiteral("SYSDBA"), QStringLiteral("x"));
    dm.create();
    m_prompter.answer(Answer::Yes);
    MainWindowConnections main(dm);
    EXPECT_TRUE(main.connectAtCreation());
    EXPECT_TRUE(AppContext::continueStartup());
    ASSERT_EQ(m_login.requests().size(), 2);
    EXPECT_EQ(m_login.requests()[1].which, DatabaseTag::Main);
    // The second dialog is the user-registration one, not the database-choice one shown during
    // creation.
    EXPECT_EQ(m_login.requests()[1].windowCaption, QStringLiteral("Регистрация пользователя"));
    EXPECT_TRUE(main.bothConnectionsOpen());
    // Registered after the new login, so the others' change flags reach it.
    EXPECT_TRUE(dm.instanceKey().has_value());
    EXPECT_EQ(users(), 1);
}

TEST_F(DataModule, AnOpenFactDatabaseThatFailsItsStepsIsTheOneOffered) {
    // The table-materials file given as the fact database opens but has no USERS:
    // offering the table materials again would leave no way out but ending.
    writeConfig(s_dbs->tabPath(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    // Two questions are answered Yes and two dialogs are scripted. The first dialog is cancelled
    // and the second ends work, which makes the start-up fail.
    m_prompter.answer(Answer::Yes).answer(Answer::Yes);
    m_login.cancel().endWork();
    MainWindowConnections main(dm);
    EXPECT_FALSE(main.connectAtCreation());
    EXPECT_FALSE(AppContext::continueStartup());
    // "Отменить" changes nothing, so the steps fail again and the question returns.
    ASSERT_EQ(m_login.requests().size(), 2);
    for (const LoginRequest& r : m_login.requests()) {
        EXPECT_EQ(r.which, DatabaseTag::Main);
        EXPECT_TRUE(r.reason.contains(QLatin1String("USERS"))) << r.reason.toStdString();
    }
    EXPECT_EQ(m_prompter.shown().size(), 2);
}

// Another fact database from the menu: the row leaves the old one, a new row is
// made in the new one beside the rows of the instances already working there.
TEST_F(DataModule, SwitchingTheFactDatabaseMovesTheInstanceRow) {
    // A second set of databases to switch to; its USERS is emptied and counted through its own
    // connection.
    TestDatabases other;
    auto otherCheck = other.connect(0);
    exec(*otherCheck, QStringLiteral("DELETE FROM USERS"));
    auto otherUsers = [&] {
        return scalar(*otherCheck, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt();
    };
    writeConfig(other.factPath(), s_dbs->tabPath());
    TdmMSSQL there(m_prompter);
    there.setLoginLauncher(&m_login);
    // Another instance registers on the second fact database first, so it holds one row there.
    there.create();
    ASSERT_TRUE(MainWindowConnections(there).connectAtCreation());

    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    ASSERT_TRUE(MainWindowConnections(dm).connectAtCreation());
    ASSERT_EQ(users(), 1);
    const double oldKey = *dm.instanceKey();

    // Another user on the same database keeps the row and its change flags.
    m_login.apply({}, QStringLiteral("SYSDBA"), QStringLiteral("y"));
    ASSERT_EQ(dm.ChooseDatabase(0), LoginResult::Continue);
    EXPECT_EQ(*dm.instanceKey(), oldKey);
    EXPECT_EQ(users(), 1);

    m_login.apply(other.factPath(), QStringLiteral("SYSDBA"), QStringLiteral("y"));
    ASSERT_EQ(dm.ChooseDatabase(0), LoginResult::Continue);
    EXPECT_EQ(dm.dbMain.database(), other.factPath());
    EXPECT_EQ(users(), 0);
    // The second database now holds two rows, the other instance's and the moved one, and none
    // remains in the first.
    EXPECT_EQ(otherUsers(), 2);
    ASSERT_TRUE(dm.instanceKey().has_value());
    // The new row gets a key of its own, not the other instance's.
    EXPECT_NE(*dm.instanceKey(), *there.instanceKey());
    EXPECT_EQ(scalar(*otherCheck, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE KODUSER = :K"),
                     {{"K", *dm.instanceKey()}})
                  .toInt(),
              1);

    // A failed switch leaves no row behind either; the next good one registers again.
    m_login.apply(missing(), QStringLiteral("SYSDBA"), QStringLiteral("y"), LoginResult::Continue);
    dm.ChooseDatabase(0);
    EXPECT_FALSE(dm.dbMain.connected());
    // The row in the database left behind is removed even though no new connection was made.
    EXPECT_EQ(otherUsers(), 1);
    m_login.apply(s_dbs->factPath(), QStringLiteral("SYSDBA"), QStringLiteral("y"));
    ASSERT_EQ(dm.ChooseDatabase(0), LoginResult::Continue);
    EXPECT_EQ(users(), 1);

    // Shutting down removes each instance's row from the database it is on.
    dm.shutdown();
    there.shutdown();
    EXPECT_EQ(users(), 0);
    EXPECT_EQ(otherUsers(), 0);
}

TEST_F(DataModule, AClosedTableMaterialsConnectionIsTheOneOffered) {
    writeConfig(s_dbs->factPath(), missing());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // The table-materials dialog during creation is cancelled; after Yes, the second dialog
    // applies its path.
    m_login.cancel().apply(s_dbs->tabPath(), QStringLiteral("SYSDBA"), QStringLiteral("x"));
    dm.create();
    m_prompter.answer(Answer::Yes);
    MainWindowConnections main(dm);
    EXPECT_TRUE(main.connectAtCreation());
    ASSERT_EQ(m_login.requests().size(), 2);
    // The question leads to the closed connection's dialog, here the table-materials one.
    EXPECT_EQ(m_login.requests()[1].which, DatabaseTag::Tab);
    EXPECT_TRUE(main.bothConnectionsOpen());
    EXPECT_EQ(users(), 1);
}

TEST_F(DataModule, ALoginDialogThatCannotBeShownCountsAsEndWork) {
    writeConfig(missing(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    // The launcher reports that it cannot show the dialog, so creation shows one message with the
    // error class and text instead.
    m_login.fail();
    dm.create();
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown()[0].text,
              QStringLiteral("Ошибка при работе с BDE\r\n\r\nException\r\nno screen"));
    EXPECT_EQ(m_prompter.shown()[0].caption, QStringLiteral("Сообщение"));
}

TEST_F(DataModule, ExitRewritesOnlyThePasswords) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    MainWindowConnections main(dm);
    ASSERT_TRUE(main.connectAtCreation());
    // The file changes under the running program; exit writes the passwords in use.
    {
        // Stale values are written into the file behind the running module.
        IniFile ini;
        ini.load(configPath());
        ini.setValue(QStringLiteral("Password"), QStringLiteral("PasswordMAIN"), "stale");
        ini.setValue(QStringLiteral("User"), QStringLiteral("UserMain"), "SOMEONE");
        ini.setValue(QStringLiteral("Other"), QStringLiteral("Key"), "kept");
        ASSERT_TRUE(ini.save(configPath()));
    }
    IniFile before;
    before.load(configPath());
    // With the table-materials connection closed, its password is written empty.
    dm.dbTab.close();
    // A transaction left open does not keep shutdown from disconnecting and removing the row.
    dm.dbMain.startTransaction(); // left open by some command
    main.shutdown();

    EXPECT_FALSE(dm.dbMain.connected());
    EXPECT_EQ(users(), 0);
    IniFile after;
    after.load(configPath());
    // The stored password is escaped and scrambled. Read back through both, it is the one in use,
    // not the stale one.
    EXPECT_EQ(UnscramblePassword(UnescapeIniBytes(
                  after.value(QStringLiteral("Password"), QStringLiteral("PasswordMAIN")))),
              TestDatabases::password());
    EXPECT_TRUE(after.value(QStringLiteral("Password"), QStringLiteral("PasswordTAB")).isEmpty());
    // Paths, user names and unrelated keys are left as the file had them, including the user name
    // changed under the program.
    for (const auto& [section, key] : {std::pair{"DB", "DBMain"},
                                       {"DB", "DBTab"},
                                       {"User", "UserMain"},
                                       {"User", "UserTab"},
                                       {"Other", "Key"}})
        EXPECT_EQ(after.value(QLatin1String(section), QLatin1String(key)),
                  before.value(QLatin1String(section), QLatin1String(key)))
            << key;
}

TEST_F(DataModule, AMissingDbfFolderStillLeavesTheDatabasesOpen) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    // A file at the medstat folder's path keeps creation from making the folder.
    QFile blocker(AppContext::medstatFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    // Only one message is shown, and both databases are still open.
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Ошибка базы данных dbf.")});
    EXPECT_TRUE(dm.dbMain.connected());
    EXPECT_TRUE(dm.dbTab.connected());
}

TEST_F(DataModule, TwoInstancesSeeEachOtherAndLeaveAlone) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL first(m_prompter), second(m_prompter);
    // Both instances start on the same databases with the same scripted prompter and launcher.
    for (TdmMSSQL* dm : {&first, &second}) {
        dm->setLoginLauncher(&m_login);
        dm->create();
        ASSERT_TRUE(MainWindowConnections(*dm).connectAtCreation());
    }
    EXPECT_NE(*first.instanceKey(), *second.instanceKey());
    DbProcedure& count = second.storedProc(QStringLiteral("spGetNumUsers"));
    // The procedure runs in a transaction, and its output counts the registered instances.
    RunInTransaction(second.dbMain, [&] { count.execute(); });
    EXPECT_EQ(count.output(QStringLiteral("KOL_USERS")).toInt(), 2);
    // A flag set through the first instance, under its own key, shows in the second instance's row
    // as PCAT 1.
    DbProcedure& flag = first.storedProc(QStringLiteral("spOneUCAT"));
    flag.setParam(QStringLiteral("KOD_USER"), *first.instanceKey());
    RunInTransaction(first.dbMain, [&] { flag.execute(); });
    DbStatement& mine = second.query(QStringLiteral("quUser"));
    mine.setParam(QStringLiteral("KOD_USER"), *second.instanceKey());
    mine.open();
    EXPECT_EQ(mine.value(QStringLiteral("PCAT")).toInt(), 1);
    mine.close();
    // Each shutdown removes only its own row.
    first.shutdown();
    EXPECT_EQ(users(), 1);
    second.shutdown();
    EXPECT_EQ(users(), 0);
}

TEST_F(DataModule, AProgramThatDiedLetsGoOfItsRowAndItsTable) {
    // The heartbeat is shortened for this test and restored at the end.
    const InstanceRows::Heartbeat pace = InstanceRows::heartbeat();
    InstanceRows::setHeartbeat({1, 2});
    // A database made before the rows told their connection gets the columns at start.
    exec(*m_check, QStringLiteral("ALTER TABLE USERS DROP ATTACHID, DROP USERNAME, DROP "
                                  "HOSTNAME, DROP KODELMT, DROP OPENED, DROP SEEN, DROP SINCE"));
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL first(m_prompter);
    first.setLoginLauncher(&m_login);
    first.create();
    ASSERT_TRUE(MainWindowConnections(first).connectAtCreation());
    EXPECT_EQ(scalar(*m_check, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                              "RDB$RELATION_NAME = 'USERS' AND RDB$FIELD_NAME "
                                              "IN ('ATTACHID', 'USERNAME', 'KODELMT', "
                                              "'SEEN', 'SINCE')"))
                  .toInt(),
              5);
    auto tab = s_dbs->connect(1);
    // A table entry is made in the table-materials database; its key is what the holders refer to.
    const int table = call(*tab, "INSERT_CAT",
                           {{"NPP", 1},
                            {"KODFOLDER", 1},
                            {"NAMEFOLDER", QStringLiteral("Коечный фонд")},
                            {"KODALT", QString()},
                            {"KODSPIS", 0}})
                          .output(QStringLiteral("KOD_ELMT"))
                          .toInt();
    auto inUse = [&] {
        return scalar(*tab, QStringLiteral("SELECT ISINUSE FROM CAT WHERE KODELMT = %1").arg(table))
            .toInt();
    };
    {
        // Another process on the embedded engine opens the table, as the program does.
        OtherProgram other(s_dbs->factPath());
        ASSERT_EQ(other.greeting(), QStringLiteral("open"));
        const QString key = other.ask(QStringLiteral("register"));
        // The other process marks its row as connected, seen and holding the table, as the program
        // does when it opens one.
        ASSERT_EQ(other.ask(QStringLiteral("exec UPDATE USERS SET ATTACHID = CURRENT_CONNECTION, "
                                           "USERNAME = CURRENT_USER, KODELMT = %1, SEEN = "
                                           "CURRENT_TIMESTAMP, SINCE = CURRENT_TIMESTAMP WHERE "
                                           "KODUSER = %2")
                                .arg(table)
                                .arg(key)),
                  QStringLiteral("ok"));
        exec(*tab, QStringLiteral("UPDATE CAT SET ISINUSE = 1 WHERE KODELMT = %1").arg(table));
        EXPECT_EQ(first.releaseDeadInstances(), 0) << "a live program keeps its row";
        // The holders text names the other process's user.
        EXPECT_TRUE(first.otherHoldersText(table).startsWith(
            QStringLiteral("Таблица открыта также: SYSDBA")));
        // The process is killed, so neither its row nor the table's in-use mark is cleared by a
        // shutdown.
        other.kill();
    }
    EXPECT_EQ(users(), 2);
    EXPECT_EQ(inUse(), 1);
    // Until the first program has been heard of through a connection that outlasted
    // the gap, nobody can tell the silent one ended.
    EXPECT_EQ(first.releaseDeadInstances(), 0);
    // The local engine first waits for what the killed process held (the first beat
    // stalls); the beats after it are heard of.
    QTest::qWait(2500);
    QTest::qWait(2500);
    // The next program to start clears the dead one's row and releases its table.
    TdmMSSQL second(m_prompter);
    second.setLoginLauncher(&m_login);
    second.create();
    ASSERT_TRUE(MainWindowConnections(second).connectAtCreation());
    // Two rows: the dead one is gone and the second instance's has been added. The table is free
    // again.
    EXPECT_EQ(users(), 2);
    EXPECT_EQ(inUse(), 0);
    EXPECT_TRUE(first.otherHoldersText(table).isEmpty());
    first.shutdown();
    second.shutdown();
    EXPECT_EQ(users(), 0);
    InstanceRows::setHeartbeat(pace);
}

TEST_F(DataModule, CloseAllQueriesClosesWhatIsOpen) {
    writeConfig(s_dbs->factPath(), s_dbs->tabPath());
    TdmMSSQL dm(m_prompter);
    dm.setLoginLauncher(&m_login);
    dm.create();
    DbStatement& sbr = dm.query(QStringLiteral("quSBR"));
    DbStatement& nast = dm.query(QStringLiteral("quNast"));
    sbr.open();
    nast.open();
    EXPECT_EQ(nast.value(QStringLiteral("NAMEELM")).toString(), QStringLiteral("Объекты"));
    EXPECT_TRUE(dm.CloseAllQueries());
    EXPECT_FALSE(sbr.isOpen());
    EXPECT_FALSE(nast.isOpen());
    // An unknown query name throws DbError rather than giving a statement.
    EXPECT_THROW(dm.query(QStringLiteral("quNoSuch")), DbError);
}

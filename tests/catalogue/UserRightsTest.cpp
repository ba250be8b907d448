/*
 * Tests how user rights are built, granted and enforced on the fact and table-materials databases.
 * UserRights::IsValidUserName and UserRights::Stages are checked directly on small hand-built
 * schemas. Stages turns a user, a level and each database's tables, procedures, triggers and
 * generators into staged GRANT and REVOKE lists. IBRightsController::apply runs those stages
 * through an administrator Session, after which privileges are read back from RDB$USER_PRIVILEGES.
 * CheckLevel then opens a second Session as the user to see what each level may do. A Session
 * opens both databases and registers in USERS when built, and rolls back and unregisters when
 * destroyed, so it must go before the databases it uses.
 */
#include "outline/OutlineTestSupport.h"

#include "catalogue/CollectionsController.h"
#include "catalogue/CopyPasteController.h"
#include "core/db/DbError.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "catalogue/IBRightsController.h"
#include "core/db/MainWindowConnections.h"
#include "core/db/UserRights.h"

#include <gtest/gtest.h>

#include <optional>

using namespace dbtest;
using UserRights::Level;

namespace {

// A program of one server user: its data module registered in USERS, the collections
// tree and the indicators of a rubric.
struct Session {
    // The members are initialized in declaration order, and each engine and the indicator
    // operations take dm, prompter, state and the trees declared above them; rows takes the quPOK
    // statement from dm before the databases open.
    Session(const TestDatabases& dbs, const QString& user, const QString& password)
        : tree(dm, OutlineDescriptor::Collections(), collections, prompter, state),
          rubrics(dm, OutlineDescriptor::Rubrics(), rubricTree, prompter, state),
          rows(dm.query(QStringLiteral("quPOK"))),
          indicators(dm, ElementDescriptor::Indicators(), rows, prompter, state) {
        dm.dbMain.setParams(dbs.factPath(), user, password);
        dm.dbTab.setParams(dbs.tabPath(), user, password);
        dm.dbMain.open();
        dm.dbTab.open();
        // The instance is registered before either tree is read.
        dm.registerInstance();
        tree.BuildOutline();
        rubrics.BuildOutline();
    }
    // Any transaction a test left open on either database is rolled back without a report, then
    // the instance's USERS registration is removed.
    ~Session() {
        RollbackQuietly(dm.dbMain);
        RollbackQuietly(dm.dbTab);
        dm.unregisterInstance();
    }
    ScriptedPrompter prompter;
    TdmMSSQL dm{prompter};
    OutlineState state;
    OutlineTree collections;
    OutlineTree rubricTree;
    OutlineEngine<int> tree;
    OutlineEngine<int> rubrics;
    ElementRowSet rows;
    ElementOperations indicators;
};

// Privileges of a user on one database, one "PRIVILEGE OBJECT" a line, sorted.
QStringList Privileges(DbConnection& c, const QString& user) {
    QStringList out;
    for (const QVariant& v :
         column(c,
                QStringLiteral("SELECT TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) "
                               "FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U"),
                {{"U", user}}))
        out << v.toString();
    out.sort();
    return out;
}

// Compared only as a prefix, so whatever follows the blank line is not checked.
const QString kNoAdd = QStringLiteral("Пользователь не имеет прав на добавление\r\n\r\n");

// What a user of each level may do: collections always, indicators and rubrics only
// with all rights. Run on the databases of `dbs` as `user`.
void CheckLevel(const TestDatabases& dbs, const QString& user, const QString& password,
                Level level) {
    Session s(dbs, user, password);
    // Start-up: the instance registered, the fact database answering, the tree read.
    MainWindowConnections startup(s.dm);
    // An empty first argument, with a callback that rebuilds the collections tree; on false the
    // start-up prompts are printed.
    ASSERT_TRUE(startup.connectAtCreation({}, [&] { s.tree.BuildOutline(); }))
        << s.prompter.texts().join(QLatin1Char('|')).toStdString();
    // Both levels must manage collections: add one, rename it, then delete it.
    ASSERT_TRUE(s.tree.AddOutlineNode()) << s.prompter.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(s.tree.RenameNode(s.collections.current(), QStringLiteral("new")));
    // A command is begun before the subtree is deleted; the delete takes the current node, the
    // collection just renamed.
    ASSERT_TRUE(s.tree.BeginCommand());
    ASSERT_TRUE(s.tree.DeleteOutlineSubtree());
    s.rubrics.selectNode(s.rubricTree.topLevel(0));
    // Opens the indicators of the first rubric, the one each setup inserts.
    s.indicators.openFolder(s.rubrics.keyOf(s.rubricTree.topLevel(0)));
    const int before = s.indicators.rows().count();
    const bool added = s.indicators.AddElement();
    // Full level: the indicator is added and deleted again, a rubric can be added, and nothing is
    // shown.
    if (level == Level::All) {
        EXPECT_TRUE(added) << s.prompter.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.indicators.rows().count(), before + 1);
        EXPECT_TRUE(s.indicators.DeleteElement());
        EXPECT_TRUE(s.rubrics.AddOutlineNode());
        EXPECT_TRUE(s.prompter.shown().isEmpty());
    } else {
        EXPECT_FALSE(added);
        ASSERT_EQ(s.prompter.shown().size(), 1);
        EXPECT_TRUE(s.prompter.lastText().startsWith(kNoAdd))
            << s.prompter.lastText().toStdString();
        EXPECT_FALSE(s.rubrics.AddOutlineNode());
        EXPECT_TRUE(s.prompter.lastText().startsWith(kNoAdd));
        EXPECT_EQ(s.indicators.rows().count(), before);
    }
}

class Rights : public ::testing::Test {
protected:
    // Each test gets fresh databases holding one rubric, plus an administrator Session running as
    // the test user.
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>();
        std::unique_ptr<DbConnection> fact = m_dbs->connect(0);
        call(*fact, "INSERT_RUB", {{"NPP", 100}, {"NAMEFOLDER", "Раздел"}, {"NLEVEL", 1}});
        m_admin.emplace(*m_dbs, TestDatabases::user(), TestDatabases::password());
    }
    void TearDown() override {
        // The Session goes first, because its destructor rolls back and unregisters on the
        // databases that m_dbs owns.
        m_admin.reset();
        m_dbs.reset();
    }
    // Tag 0 is the fact database and 1 the table materials, as in SetUp; ANALYST's privileges are
    // read over a fresh connection.
    QStringList privileges(int tag) {
        std::unique_ptr<DbConnection> c = m_dbs->connect(tag);
        return Privileges(*c, QStringLiteral("ANALYST"));
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::optional<Session> m_admin;
};

} // namespace

TEST(UserNames, OnlyPlainIdentifiersAreQuotedIntoStatements) {
    // Accepted names start with a Latin letter, use letters, digits, _ and $, and run up to 31
    // characters; a leading digit or underscore, a space, a quote, Cyrillic, an empty name, public
    // and 32 characters are refused.
    EXPECT_TRUE(UserRights::IsValidUserName(QStringLiteral("analyst_2$")));
    EXPECT_TRUE(UserRights::IsValidUserName(QString(31, QLatin1Char('A'))));
    for (const char* bad :
         {"X; DROP TABLE SBR", "2nd", "_a", "a b", "a\"b", "", "Иванов", "public"})
        EXPECT_FALSE(UserRights::IsValidUserName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(UserRights::IsValidUserName(QString(32, QLatin1Char('A'))));
    UserRights::Schema fact;
    fact.tables << QStringLiteral("POK");
    // For an accepted name, every statement ends with the user upper-cased and double-quoted, so
    // 'analyst' becomes "ANALYST".
    for (const UserRights::Stage& stage :
         UserRights::Stages(fact, {}, QStringLiteral("analyst"), Level::All))
        for (const QString& sql : stage.statements)
            EXPECT_TRUE(sql.endsWith(QStringLiteral(" TO \"ANALYST\"")) ||
                        sql.endsWith(QStringLiteral(" FROM \"ANALYST\"")))
                << sql.toStdString();
}

// A procedure is executable when all it changes may be changed; a generator is
// usable when a granted procedure or a trigger of a changeable table draws from it.
TEST(UserGrants, FollowFromWhatTheDatabaseRoutinesChange) {
    using UserRights::ReadRoutine;
    UserRights::Schema fact;
    fact.tables << QStringLiteral("POK") << QStringLiteral("USERS") << QStringLiteral("SBR");
    fact.generators << QStringLiteral("GET_KOD_POK") << QStringLiteral("GET_KOD_USERS")
                    << QStringLiteral("GET_KOD_SPIS");
    fact.procedures
        << ReadRoutine(QStringLiteral("INSERT_POK"),
                       QStringLiteral("AS BEGIN\n  insert into POK (NPP) values (1); END"))
        << ReadRoutine(QStringLiteral("INSERT_USERS"),
                       QStringLiteral("AS BEGIN K = GEN_ID(GET_KOD_USERS, 1);\n"
                                      "  INSERT INTO USERS (KODUSER) VALUES (:K);\n"
                                      "  -- UPDATE POK here once\n"
                                      "  /* DELETE FROM POK */ END"))
        << ReadRoutine(QStringLiteral("COUNT_POK"),
                       QStringLiteral("AS BEGIN FOR SELECT NPP FROM POK FOR UPDATE DO "
                                      "SUSPEND; END"))
        << ReadRoutine(QStringLiteral("RENAME_ANY"),
                       QStringLiteral("AS BEGIN EXECUTE STATEMENT 'UPDATE ' || T; END"));
    // The only draw on GET_KOD_POK is this trigger on POK; GET_KOD_SPIS is drawn by nothing.
    fact.triggers << ReadRoutine(
        QStringLiteral("POK"),
        QStringLiteral("AS BEGIN NEW.KODELMT = GEN_ID(GET_KOD_POK, 1); END"));
    UserRights::Schema tab;
    tab.tables << QStringLiteral("CAT");

    const QList<UserRights::Stage> readOnly =
        UserRights::Stages(fact, tab, QStringLiteral("ivanov"), Level::ReadOnlyDirectories);
    // Stage 0 revokes all on POK and SBR, stage 1 grants all on the table-materials tables, and
    // stage 2 sets the fact database's grants for the level; USERS is never revoked and gets ALL
    // at both levels.
    ASSERT_EQ(readOnly.size(), 3);
    const QString to = QStringLiteral(" TO \"IVANOV\""), from = QStringLiteral(" FROM \"IVANOV\"");
    EXPECT_EQ(readOnly[0].statements,
              QStringList({"REVOKE ALL ON POK" + from, "REVOKE ALL ON SBR" + from}));
    EXPECT_EQ(readOnly[1].statements, QStringList({"GRANT ALL ON CAT" + to}));
    // Read-only: POK and SBR become SELECT; INSERT_POK is revoked as it inserts into POK, and
    // RENAME_ANY is revoked as its target is unknown; INSERT_USERS and COUNT_POK are granted.
    // GET_KOD_USERS is usable through INSERT_USERS, while GET_KOD_POK is revoked because POK
    // cannot be changed.
    EXPECT_EQ(
        readOnly[2].statements,
        QStringList({"GRANT SELECT ON POK" + to, "GRANT ALL ON USERS" + to,
                     "GRANT SELECT ON SBR" + to, "REVOKE EXECUTE ON PROCEDURE INSERT_POK" + from,
                     "GRANT EXECUTE ON PROCEDURE INSERT_USERS" + to,
                     "GRANT EXECUTE ON PROCEDURE COUNT_POK" + to,
                     "REVOKE EXECUTE ON PROCEDURE RENAME_ANY" + from,
                     "REVOKE USAGE ON GENERATOR GET_KOD_POK" + from,
                     "GRANT USAGE ON GENERATOR GET_KOD_USERS" + to,
                     "REVOKE USAGE ON GENERATOR GET_KOD_SPIS" + from}));
    const QList<UserRights::Stage> all =
        UserRights::Stages(fact, tab, QStringLiteral("ivanov"), Level::All);
    EXPECT_EQ(all[0].statements, readOnly[0].statements);
    // Full level: ALL on every table and EXECUTE on every procedure, RENAME_ANY included, so
    // GET_KOD_POK becomes usable through the POK trigger; GET_KOD_SPIS stays revoked because
    // nothing draws from it.
    EXPECT_EQ(all[2].statements,
              QStringList({"GRANT ALL ON POK" + to, "GRANT ALL ON USERS" + to,
                           "GRANT ALL ON SBR" + to, "GRANT EXECUTE ON PROCEDURE INSERT_POK" + to,
                           "GRANT EXECUTE ON PROCEDURE INSERT_USERS" + to,
                           "GRANT EXECUTE ON PROCEDURE COUNT_POK" + to,
                           "GRANT EXECUTE ON PROCEDURE RENAME_ANY" + to,
                           "GRANT USAGE ON GENERATOR GET_KOD_POK" + to,
                           "GRANT USAGE ON GENERATOR GET_KOD_USERS" + to,
                           "REVOKE USAGE ON GENERATOR GET_KOD_SPIS" + from}));
}

TEST(UserNames, TheDialogOffersLevelsToOthersThanSysdba) {
    // A blank name and SYSDBA in any case are offered no level, while a name that only begins with
    // sysdba is.
    EXPECT_FALSE(IBRightsController::offersLevel(QStringLiteral("  ")));
    EXPECT_FALSE(IBRightsController::offersLevel(QStringLiteral("SysDba")));
    EXPECT_TRUE(IBRightsController::offersLevel(QStringLiteral("sysdba1")));
}

TEST_F(Rights, EachLevelGivesItsPrivilegesAndTheSameAgain) {
    IBRightsController rights(m_admin->dm, m_admin->prompter);
    // Given with spaces and in lower case, the name still gets its privileges as ANALYST.
    ASSERT_TRUE(rights.apply(QStringLiteral(" analyst "), Level::ReadOnlyDirectories));
    EXPECT_TRUE(m_admin->prompter.shown().isEmpty()) << m_admin->prompter.lastText().toStdString();
    const QStringList readFact = privileges(0), readTab = privileges(1);
    EXPECT_TRUE(readFact.contains(QStringLiteral("S POK")));
    EXPECT_FALSE(readFact.contains(QStringLiteral("I POK")));
    EXPECT_FALSE(readFact.contains(QStringLiteral("X INSERT_POK")));
    EXPECT_FALSE(readFact.contains(QStringLiteral("X RENUM_POK")));
    // SBR, INSERT_USERS and INSERT_CAT stay available to the read-only level.
    EXPECT_TRUE(readFact.contains(QStringLiteral("S SBR"))); // read at start-up
    EXPECT_TRUE(readFact.contains(QStringLiteral("X INSERT_USERS")));
    EXPECT_TRUE(readTab.contains(QStringLiteral("X INSERT_CAT")));
    CheckLevel(*m_dbs, QStringLiteral("ANALYST"), QStringLiteral("any"),
               Level::ReadOnlyDirectories);

    // The same level again: no error, the same privileges.
    ASSERT_TRUE(rights.apply(QStringLiteral("ANALYST"), Level::ReadOnlyDirectories));
    EXPECT_TRUE(m_admin->prompter.shown().isEmpty()) << m_admin->prompter.lastText().toStdString();
    EXPECT_EQ(privileges(0), readFact);
    EXPECT_EQ(privileges(1), readTab);

    // Mixed case reaches the same user, and the full level adds INSERT on POK and EXECUTE of
    // INSERT_POK.
    ASSERT_TRUE(rights.apply(QStringLiteral("Analyst"), Level::All));
    const QStringList allFact = privileges(0);
    EXPECT_TRUE(allFact.contains(QStringLiteral("I POK")));
    EXPECT_TRUE(allFact.contains(QStringLiteral("X INSERT_POK")));
    CheckLevel(*m_dbs, QStringLiteral("ANALYST"), QStringLiteral("any"), Level::All);
    ASSERT_TRUE(rights.apply(QStringLiteral("ANALYST"), Level::All));
    EXPECT_EQ(privileges(0), allFact);
    // The table-materials privileges are the same at both levels.
    EXPECT_EQ(privileges(1), readTab);
    EXPECT_TRUE(m_admin->prompter.shown().isEmpty()) << m_admin->prompter.lastText().toStdString();

    // And back.
    ASSERT_TRUE(rights.apply(QStringLiteral("ANALYST"), Level::ReadOnlyDirectories));
    EXPECT_EQ(privileges(0), readFact);
}

TEST_F(Rights, AnInvalidNameIsRefusedAndNothingIsRun) {
    IBRightsController rights(m_admin->dm, m_admin->prompter);
    // The name fails validation, so one error prompt is shown and no statement runs.
    EXPECT_FALSE(rights.apply(QStringLiteral("X; DROP TABLE SBR"), Level::All));
    EXPECT_EQ(m_admin->prompter.lastText(),
              QStringLiteral("Недопустимое имя пользователя: X; DROP TABLE SBR\r\nИмя "
                             "пользователя сервера состоит из латинских букв, цифр и знаков _ и "
                             "$, начинается с буквы и не длиннее 31 знака"));
    EXPECT_EQ(m_admin->prompter.shown().last().icon, PromptIcon::Error);
    std::unique_ptr<DbConnection> tab = m_dbs->connect(1);
    // No privileges exist for any user name starting with X.
    EXPECT_EQ(scalar(*tab, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE "
                                          "RDB$USER STARTING WITH 'X'"))
                  .toInt(),
              0);
    // Blank and SYSDBA only close the dialog.
    m_admin->prompter.clear();
    // SYSDBA returns true without a prompt or any grant.
    EXPECT_TRUE(rights.apply(QStringLiteral("sysdba"), Level::ReadOnlyDirectories));
    EXPECT_TRUE(m_admin->prompter.shown().isEmpty());
}

TEST_F(Rights, AFailureNamesTheDatabaseWhoseStatementFailed) {
    // Only the owner may grant on the table materials.
    m_admin->dm.dbTab.close();
    // Only the table-materials connection is reopened as NOBODY; the fact connection stays with
    // the administrator.
    m_admin->dm.dbTab.setParams(m_dbs->tabPath(), QStringLiteral("NOBODY"), QStringLiteral("x"));
    m_admin->dm.dbTab.open();
    IBRightsController rights(m_admin->dm, m_admin->prompter);
    // apply still returns true, and the failure comes in its single prompt, which names the
    // table-materials path and the CAT statement.
    EXPECT_TRUE(rights.apply(QStringLiteral("ANALYST"), Level::All));
    ASSERT_EQ(m_admin->prompter.shown().size(), 1);
    const QString text = m_admin->prompter.lastText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Нарушена структура БД ") + m_dbs->tabPath() +
                                QStringLiteral("\r\nДальнейшая работа с ней невозможна\r\n\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CAT"))) << text.toStdString();
    // No transaction is left open on the table materials after the failure.
    EXPECT_FALSE(m_admin->dm.dbTab.inTransaction());
    // The table-materials stage was rolled back whole; the fact database's first stage
    // stays committed, its last one never ran.
    EXPECT_TRUE(privileges(1).isEmpty());
    EXPECT_FALSE(privileges(0).contains(QStringLiteral("X INSERT_USERS")));
}

// The same with real server users: a user made with CREATE USER logs in with its own
// password. Runs where ZEMRAK_FB_SERVER names a Firebird server.
TEST(ServerRights, ARestrictedServerUserSeesTheRightsMessages) {
    const auto server = TestDatabases::givenServer();
    // Skipped unless ZEMRAK_FB_SERVER is set.
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    std::unique_ptr<DbConnection> fact = dbs.connect(0);
    const QString user = QStringLiteral("ZEMRAK_RIGHTS_TEST");
    const QString password = QStringLiteral("rt-8841");
    try {
        // A user that may remain from an earlier run is dropped first, and the error raised when
        // none exists is ignored.
        exec(*fact, QStringLiteral("DROP USER ") + user);
    } catch (const DbError&) {
    }
    exec(*fact, QStringLiteral("CREATE USER ") + user + QStringLiteral(" PASSWORD '") + password +
                    QLatin1Char('\''));
    call(*fact, "INSERT_RUB", {{"NPP", 100}, {"NAMEFOLDER", "Раздел"}, {"NLEVEL", 1}});
    // Drops the server user however the test ends, a failed ASSERT included, and ignores errors.
    struct DropUser {
        DbConnection& c;
        QString name;
        ~DropUser() {
            try {
                exec(c, QStringLiteral("DROP USER ") + name);
            } catch (const DbError&) {
            }
        }
    } dropUser{*fact, user};
    {
        // Each administrator Session is scoped so that it rolls back and unregisters before
        // CheckLevel opens the user's own Session.
        Session admin(dbs, dbs.ownerUser(), dbs.ownerPassword());
        IBRightsController rights(admin.dm, admin.prompter);
        ASSERT_TRUE(rights.apply(user.toLower(), Level::ReadOnlyDirectories));
        EXPECT_TRUE(admin.prompter.shown().isEmpty()) << admin.prompter.lastText().toStdString();
    }
    CheckLevel(dbs, user, password, Level::ReadOnlyDirectories);
    {
        Session admin(dbs, dbs.ownerUser(), dbs.ownerPassword());
        IBRightsController rights(admin.dm, admin.prompter);
        ASSERT_TRUE(rights.apply(user, Level::All));
        // Applying the full level a second time must also succeed without a prompt.
        ASSERT_TRUE(rights.apply(user, Level::All));
        EXPECT_TRUE(admin.prompter.shown().isEmpty()) << admin.prompter.lastText().toStdString();
    }
    CheckLevel(dbs, user, password, Level::All);
}

TEST_F(Rights, APasteRefusedByTheServerSaysWhoMayNotCopy) {
    IBRightsController rights(m_admin->dm, m_admin->prompter);
    ASSERT_TRUE(rights.apply(QStringLiteral("ANALYST"), Level::All));
    {
        std::unique_ptr<DbConnection> tab = m_dbs->connect(1);
        SeedSbr(*tab, {"A:1", "B:1"});
        // ANALYST is left with SELECT and UPDATE on CAT but no INSERT, so the server refuses the
        // paste.
        exec(*tab, QStringLiteral("REVOKE ALL ON CAT FROM ANALYST"));
        exec(*tab, QStringLiteral("GRANT SELECT, UPDATE ON CAT TO ANALYST"));
        call(*tab, "INSERT_CAT",
             {{"NPP", 100},
              {"KODFOLDER", scalar(*tab, QStringLiteral("SELECT MIN(KODFOLDER) FROM SBR"))},
              {"NAMEFOLDER", "t"},
              {"KODALT", ""}});
    }
    Session s(*m_dbs, QStringLiteral("ANALYST"), QStringLiteral("any"));
    ElementRowSet rows(s.dm.query(QStringLiteral("quCAT")));
    ElementOperations tables(s.dm, ElementDescriptor::Tables(), rows, s.prompter, s.state);
    // The controllers share the Session's collections tree, and the tables operations run over
    // quCAT.
    CollectionsController collections(s.dm, s.prompter, s.tree, tables);
    CopyPasteController copyPaste(s.dm, s.prompter, s.tree, tables, collections);
    s.tree.selectNode(FindNode(s.collections, QStringLiteral("A")));
    ASSERT_TRUE(copyPaste.copy());
    s.tree.selectNode(FindNode(s.collections, QStringLiteral("B")));
    EXPECT_FALSE(copyPaste.paste());
    // The refusal names the user who may not copy.
    EXPECT_TRUE(s.prompter.lastText().startsWith(
        QStringLiteral("Пользователю ANALYST не разрешено копирование\r\n\r\n")))
        << s.prompter.lastText().toStdString();
    EXPECT_FALSE(s.dm.dbTab.inTransaction());
    // After the refusal the tree still shows only A and B, and SBR still has two rows, so nothing
    // of the paste remains.
    EXPECT_EQ(Outline(s.collections), QStringLiteral("A B"));
    std::unique_ptr<DbConnection> tab = m_dbs->connect(1);
    EXPECT_EQ(scalar(*tab, QStringLiteral("SELECT COUNT(*) FROM SBR")).toInt(), 2);
}

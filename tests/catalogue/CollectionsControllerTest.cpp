/*
 * Tests CollectionsController over a tree of collections (SBR) and a grid of their tables (CAT) in
 * freshly made test databases, with ScriptedPrompter answers queued ahead of each command. Each
 * test seeds A, A1 under A, and B. It then builds a Window: a running program with the collections
 * outline, the row set of quCAT, ElementOperations over that row set, and the controller over them
 * all. Helpers add tables through INSERT_CAT with a password and its scope in TYPEUSE, and read or
 * set the ISINUSE counter. With these, tests can check the counter raised while a table's editor
 * is open, password checks by scope, deletes refused while a table is in use, and commands while
 * the fact database file is unreachable.
 */
#include "outline/OutlineTestSupport.h"

#include "catalogue/CollectionsController.h"
#include "core/AppContext.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "support/ScriptedLoginLauncher.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// The message boxes shown, without the password fields asked.
QStringList Messages(const ScriptedPrompter& prompter) {
    // Password inputs are also recorded in shown(). Only message boxes are kept, so tests compare
    // just the texts the user is told.
    QStringList out;
    for (const ScriptedPrompter::Shown& s : prompter.shown())
        if (s.kind == ScriptedPrompter::Kind::Message)
            out << s.text;
    return out;
}

// One running program with the collections window's logic over its tree and grid.
struct Window {
    Window(const TestDatabases& dbs, const QString& user = TestDatabases::user())
        : program(dbs, OutlineDescriptor::Collections(), user),
          rows(program.dm.query(QStringLiteral("quCAT"))),
          elements(program.dm, ElementDescriptor::Tables(), rows, program.prompter, program.state),
          controller(program.dm, program.prompter, program.engine, elements) {
        // The tree is built once here, so select() and FindNode find the seeded collections.
        program.engine.BuildOutline();
    }
    // Declaration order is initialisation order. rows needs program.dm, elements needs rows, and
    // the controller needs elements, so these members must stay in this order.
    Instance program;
    ElementRowSet rows;
    ElementOperations elements;
    CollectionsController controller;
    ScriptedPrompter& prompter() { return program.prompter; }
    // Makes the named node current. The controller's commands act on the current node.
    void select(const QString& name) { program.tree.setCurrent(FindNode(program.tree, name)); }
    // Selects a collection without sub-collections and shows its tables.
    void openTables(const QString& name) {
        select(name);
        // An ASSERT in a void member returns only from openTables, and the test continues.
        ASSERT_TRUE(controller.openCollection());
        // Shows the tables of the collection the controller has just opened in the grid.
        elements.openFolder(controller.currentCollection());
    }
};

class Collections : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets new databases, so counters and passwords set in one test never reach
        // another.
        m_dbs = std::make_unique<TestDatabases>();
        m_tab = m_dbs->connect(1);
        // Each "name:level" entry gives one collection and its tree level, so A1 lies under A.
        SeedSbr(*m_tab, {"A:1", "A1:2", "B:1"});
    }
    void TearDown() override {
        // The connection is dropped before the databases it is attached to.
        m_tab.reset();
        m_dbs.reset();
    }
    int folder(const QString& name) {
        return scalar(*m_tab, QStringLiteral("SELECT KODFOLDER FROM SBR WHERE NAMEFOLDER = '") +
                                  name + QLatin1Char('\''))
            .toInt();
    }
    // A table in a collection; returns its key.
    int table(const QString& collection, const QString& name, const QString& parol = {},
              const QVariant& typeUse = QVariant()) {
        // NPP grows by 100 per table: 100 for the first, 200 for the second. The new key comes
        // back in the KOD_ELMT output.
        const int key = call(*m_tab, "INSERT_CAT",
                             {{"NPP", 100 * (++m_tables)},
                              {"KODFOLDER", folder(collection)},
                              {"NAMEFOLDER", name},
                              {"KODALT", ""},
                              {"KODSPIS", 0}})
                            .output(QStringLiteral("KOD_ELMT"))
                            .toInt();
        // An empty QVariant for typeUse stores NULL, which is the "no scope" case.
        exec(*m_tab, QStringLiteral("UPDATE CAT SET PAROL = :P, TYPEUSE = :T WHERE KODELMT = :K"),
             {{"P", parol}, {"T", typeUse}, {"K", key}});
        return key;
    }
    int inUse(int key) {
        return scalar(*m_tab, QStringLiteral("SELECT ISINUSE FROM CAT WHERE KODELMT = ") +
                                  QString::number(key))
            .toInt();
    }
    void setInUse(int key, int value) {
        exec(*m_tab, QStringLiteral("UPDATE CAT SET ISINUSE = :V WHERE KODELMT = :K"),
             {{"V", value}, {"K", key}});
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_tab;
    int m_tables = 0;
};

} // namespace

TEST_F(Collections, OnlyACollectionWithoutSubCollectionsShowsTables) {
    Window w(*m_dbs);
    // A has sub-collection A1, so it cannot show tables and the mode stays Collections.
    w.select(QStringLiteral("A"));
    EXPECT_FALSE(w.controller.openCollection());
    EXPECT_EQ(w.controller.mode(), CollectionsController::Mode::Collections);
    w.openTables(QStringLiteral("A1"));
    EXPECT_EQ(w.controller.mode(), CollectionsController::Mode::Tables);
    EXPECT_EQ(w.controller.currentCollection(), folder(QStringLiteral("A1")));
    EXPECT_EQ(w.controller.tablesCaption(), QStringLiteral("Таблицы сборника \"A1\""));
    // Going back to the tree switches the mode back without any message.
    w.controller.enterTree();
    EXPECT_EQ(w.controller.mode(), CollectionsController::Mode::Collections);
    EXPECT_TRUE(w.prompter().texts().isEmpty());
}

TEST_F(Collections, CollectionPasswordGuardsItsTables) {
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = 'Key' WHERE NAMEFOLDER = 'B'"));
    Window w(*m_dbs);
    w.select(QStringLiteral("B"));
    // Passwords are case-sensitive, so "key" is refused. The queued cancel then ends the attempt
    // with false.
    w.prompter().input(QStringLiteral("key")).input(std::nullopt);
    EXPECT_FALSE(w.controller.openCollection());
    EXPECT_EQ(Messages(w.prompter()), QStringList{QStringLiteral("Неверный пароль")});
    w.prompter().input(QStringLiteral("Key"));
    EXPECT_TRUE(w.controller.openCollection());
    EXPECT_TRUE(w.prompter().allAnswersUsed());
}

TEST_F(Collections, DeleteIsRefusedWhileATableOfTheSubtreeIsInUse) {
    const int key = table(QStringLiteral("A1"), QStringLiteral("t"));
    // The in-use table lies in A1. Deleting A covers its whole subtree, so it is refused.
    setInUse(key, 1);
    Window w(*m_dbs);
    w.select(QStringLiteral("A"));
    EXPECT_FALSE(w.controller.deleteCollection());
    EXPECT_EQ(w.prompter().lastText(), QStringLiteral("Сборник занят другими пользователями"));
    EXPECT_EQ(ReadRows(*m_tab, QStringLiteral("SBR")).size(), 3u);

    setInUse(key, 0);
    w.prompter().clear();
    w.prompter().answer(Answer::No);
    EXPECT_FALSE(w.controller.deleteCollection());
    ASSERT_EQ(w.prompter().shown().size(), 1);
    EXPECT_EQ(w.prompter().shown()[0].text,
              QStringLiteral("Вы действительно хотите удалить сборник и все его таблицы ?"));
    // The confirmation defaults to No, and No keeps all three collections.
    EXPECT_EQ(w.prompter().shown()[0].defaultButton, Answer::No);
    EXPECT_EQ(ReadRows(*m_tab, QStringLiteral("SBR")).size(), 3u);

    w.prompter().answer(Answer::Yes);
    EXPECT_TRUE(w.controller.deleteCollection());
    // A and A1 go together with their tables, which leaves only B.
    EXPECT_EQ(Outline(w.program.tree), QStringLiteral("B"));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM CAT")).toInt(), 0);
}

TEST_F(Collections, OpeningATableRaisesTheCounterOnlyWhileTheEditorIsOpen) {
    // Scope 2 guards saving only, so opening this table asks nothing.
    const int guarded = table(QStringLiteral("B"), QStringLiteral("save-only"), "pw", 2);
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    ASSERT_TRUE(w.rows.locate(QStringLiteral("KODELMT"), guarded));
    int during = -1;
    int opened = 0;
    // The callback stands for the open editor. The counter is read while it runs.
    EXPECT_TRUE(w.controller.openTable([&](const TableRef& table) {
        opened = table.kodElmt;
        during = inUse(table.kodElmt);
    }));
    EXPECT_EQ(opened, guarded);
    EXPECT_EQ(during, 1);
    // Once the editor closes, the counter is back to 0.
    EXPECT_EQ(inUse(guarded), 0);
    EXPECT_TRUE(w.prompter().shown().isEmpty()); // scope 2 guards saving only

    // Another instance clears the counter while the editor is open: it stays 0.
    setInUse(guarded, 0);
    // The counter was cleared from outside during the editor's life. Releasing afterwards leaves
    // it at 0, not below.
    EXPECT_TRUE(w.controller.openTable([&](const TableRef& table) { setInUse(table.kodElmt, 0); }));
    EXPECT_EQ(inUse(guarded), 0);
    // Someone else has it open too: ours comes and goes on top of theirs.
    setInUse(guarded, 1);
    // The row set is reopened so the grid sees the counter set from outside.
    w.rows.open();
    EXPECT_TRUE(
        w.controller.openTable([&](const TableRef& table) { during = inUse(table.kodElmt); }));
    // Another holder's 1 plus this program's own gives 2, then 1 again after closing.
    EXPECT_EQ(during, 2);
    EXPECT_EQ(inUse(guarded), 1);
    // Taking the table says the count with this program's: others' holds show in it.
    EXPECT_EQ(w.program.dm.holdTable(guarded), 2);
    w.program.dm.releaseTable(guarded);
    setInUse(guarded, 0);
    EXPECT_EQ(w.program.dm.holdTable(guarded), 1);
    w.program.dm.releaseTable(guarded);
    EXPECT_EQ(inUse(guarded), 0);
}

TEST_F(Collections, ATablePasswordGuardsOpeningByItsScope) {
    // Scope 0 guards opening, and the second table's scope is NULL.
    const int both = table(QStringLiteral("B"), QStringLiteral("both"), "Pw", 0);
    const int none = table(QStringLiteral("B"), QStringLiteral("no scope"), "Pw", QVariant());
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    ASSERT_TRUE(w.rows.locate(QStringLiteral("KODELMT"), both));
    bool shown = false;
    w.prompter().input(std::nullopt);
    // Cancelling the password opens nothing and leaves the counter at 0.
    EXPECT_FALSE(w.controller.openTable([&](const TableRef&) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(inUse(both), 0);
    // "pw" is refused with one message, and the password is asked again.
    w.prompter().input(QStringLiteral("pw")).input(QStringLiteral("Pw"));
    EXPECT_TRUE(w.controller.openTable([&](const TableRef&) { shown = true; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Messages(w.prompter()), QStringList{QStringLiteral("Неверный пароль")});

    ASSERT_TRUE(w.rows.locate(QStringLiteral("KODELMT"), none));
    // With a NULL scope, opening asks no password here, since no answer is left queued.
    EXPECT_TRUE(w.controller.openTable([](const TableRef&) {}));
    EXPECT_TRUE(w.prompter().allAnswersUsed());
}

TEST_F(Collections, OpeningATableDeletedMeanwhileTellsTheUser) {
    const int key = table(QStringLiteral("B"), QStringLiteral("t"));
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    // The row stays in the grid while the table is removed underneath it.
    exec(*m_tab, QStringLiteral("DELETE FROM CAT WHERE KODELMT = ") + QString::number(key));
    bool shown = false;
    EXPECT_FALSE(w.controller.openTable([&](const TableRef&) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(w.prompter().lastText(),
              QStringLiteral("Выбранная таблица удалена другим пользователем"));
}

TEST_F(Collections, DeletingATableChecksUseConfirmsAndAsksItsPassword) {
    const int key = table(QStringLiteral("B"), QStringLiteral("t"), "Pw", 1);
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    setInUse(key, 1);
    // A table in use is refused before any question.
    EXPECT_FALSE(w.controller.deleteTable());
    EXPECT_EQ(w.prompter().lastText(),
              QStringLiteral("Таблица занята другим пользователем - удалить нельзя"));

    setInUse(key, 0);
    w.prompter().clear();
    // Yes to the confirmation, then a cancelled password: nothing is deleted.
    w.prompter().answer(Answer::Yes).input(std::nullopt);
    EXPECT_FALSE(w.controller.deleteTable());
    EXPECT_EQ(w.prompter().shown()[0].text,
              QStringLiteral("Вы действительно хотите удалить таблицу ?"));
    EXPECT_EQ(inUse(key), 0);

    // Yes and the right password delete the CAT row.
    w.prompter().answer(Answer::Yes).input(QStringLiteral("Pw"));
    EXPECT_TRUE(w.controller.deleteTable());
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM CAT")).toInt(), 0);
}

TEST_F(Collections, F12ReleasesACounterLeftBehindButNotWhatALiveProgramHolds) {
    const int key = table(QStringLiteral("B"), QStringLiteral("t"));
    // A count of 3 that no running program holds.
    setInUse(key, 3);
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    // F12 clears that count to 0 and updates the grid row as well.
    EXPECT_TRUE(w.controller.releaseTable());
    EXPECT_EQ(inUse(key), 0);
    EXPECT_EQ(w.rows.value(QStringLiteral("ISINUSE")).toInt(), 0);
    // A second F12 finds nothing to release and returns false.
    EXPECT_FALSE(w.controller.releaseTable());

    // Another running program has the table open: F12 leaves its count and says who.
    Window other(*m_dbs);
    // A second Window stands for another running program that holds the table.
    other.program.dm.holdTable(key);
    setInUse(key, 4);
    w.rows.open();
    ASSERT_TRUE(w.rows.locate(QStringLiteral("KODELMT"), key));
    // Only the count held by live programs is kept. From 4 it drops to that program's 1, with one
    // message naming the user.
    EXPECT_TRUE(w.controller.releaseTable());
    EXPECT_EQ(inUse(key), 1);
    ASSERT_EQ(Messages(w.prompter()).size(), 1);
    EXPECT_TRUE(Messages(w.prompter())[0].startsWith(
        QStringLiteral("Таблица открыта в работающей программе: SYSDBA")))
        << Messages(w.prompter())[0].toStdString();
    EXPECT_TRUE(Messages(w.prompter())[0].endsWith(QStringLiteral(". Занятость таблицы не снята")));
    other.program.dm.releaseTable(key);
    // The other program's release brings the counter to 0.
    EXPECT_EQ(inUse(key), 0);
}

// The fact database cannot be reached: each command of the window says so and does
// nothing; once it can, the same command works.
TEST_F(Collections, WhileTheDatabaseIsAwayCommandsSaySo) {
    Window w(*m_dbs);
    w.select(QStringLiteral("B"));
    {
        auto admin = m_dbs->connect(0);
        // Drops every other user attachment, so that no open connection holds the fact file while
        // it is renamed.
        exec(*admin, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                    "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    }
    const QString path = m_dbs->factPath();
    // While the file is renamed away, each command fails and adds one message.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    EXPECT_FALSE(w.controller.addCollection());
    EXPECT_FALSE(w.controller.openCollection());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    const QStringList said = Messages(w.prompter());
    ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
    for (const QString& text : said) {
        // Each message names the lost database's path and asks for the command again.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Соединение с БД %1 потеряно").arg(path)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Повторите команду"))) << text.toStdString();
    }
    // With the file back, the same command works without a restart.
    EXPECT_TRUE(w.controller.openCollection());
}

TEST_F(Collections, FortyFiveDirectoriesMakeThreeMenuColumns) {
    std::unique_ptr<DbConnection> fact = m_dbs->connect(0);
    exec(*fact, QStringLiteral("DELETE FROM SPISAGR"));
    for (int n = 1; n <= 45; ++n)
        exec(*fact,
             QStringLiteral("INSERT INTO SPISAGR (NUMAGR, NAMEAGR, ISINELM) VALUES (:N, :A, :E)"),
             {{"N", n}, {"A", QStringLiteral(" Справочник %1 ").arg(n)}, {"E", n % 2 ? "T" : "F"}});
    exec(*fact, QStringLiteral("UPDATE NAST SET ISELMENABLED = 'T', NAMEELM = ' Объекты  '"));
    Window w(*m_dbs);
    DirectoryMenuModel menu = w.controller.readDirectoryMenu();
    ASSERT_EQ(menu.names.size(), 45);
    // Leading and trailing spaces are trimmed from the names.
    EXPECT_EQ(menu.names[0], QStringLiteral("Справочник 1"));
    // 45 names fill three menu columns, broken at indexes 19 and 39.
    EXPECT_EQ(menu.columnBreaks, (QList<int>{19, 39}));
    EXPECT_EQ(menu.inElements.size(), 23);
    EXPECT_TRUE(menu.objectsEnabled);
    // The objects caption is trimmed the same way.
    EXPECT_EQ(menu.objectsCaption, QStringLiteral("Объекты"));

    exec(*fact, QStringLiteral("DELETE FROM SPISAGR WHERE NUMAGR > 20"));
    exec(*fact, QStringLiteral("UPDATE NAST SET ISELMENABLED = 'F'"));
    menu = w.controller.readDirectoryMenu();
    // Twenty names fit in one column, so there are no breaks.
    EXPECT_TRUE(menu.columnBreaks.isEmpty());
    EXPECT_FALSE(menu.objectsEnabled);
}

TEST_F(Collections, AdministratorCommandsNeedSysdbaInAnyCase) {
    // Both names differ from SYSDBA by more than letter case, so both are refused.
    for (const QString& user : {QStringLiteral("Sysdba2"), QStringLiteral("SYSDB")}) {
        ScriptedPrompter prompter;
        // The controller is built by hand so that the login user can be set per loop pass.
        TdmMSSQL dm(prompter);
        dm.dbMain.setParams(m_dbs->factPath(), user, TestDatabases::password());
        OutlineState state;
        OutlineTree tree;
        OutlineEngine<int> engine(dm, OutlineDescriptor::Collections(), tree, prompter, state);
        ElementRowSet rows(dm.query(QStringLiteral("quCAT")));
        ElementOperations elements(dm, ElementDescriptor::Tables(), rows, prompter, state);
        CollectionsController c(dm, prompter, engine, elements);
        EXPECT_FALSE(c.mayChangePeriods());
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Изменить периоды хранения\r\nимеет право "
                                                      "только администратор БД (SYSDBA)"));
        EXPECT_FALSE(c.mayChangeComposition());
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Изменить состав справочников\r\nимеет "
                                                      "право только администратор БД (SYSDBA)"));
        dm.dbMain.setParams(m_dbs->factPath(), QStringLiteral("sysdba"), {});
        // "sysdba" in lower case is accepted, because the check ignores case.
        EXPECT_TRUE(c.mayChangePeriods());
        EXPECT_TRUE(c.mayChangeComposition());
        // Only the two refusal messages were shown in each pass.
        EXPECT_EQ(prompter.shown().size(), 2);
    }
}

TEST_F(Collections, SwitchingTheTableMaterialsShowsTheOtherCollections) {
    TestDatabases other;
    {
        std::unique_ptr<DbConnection> tab = other.connect(1);
        SeedSbr(*tab, {"Другой:1"});
    }
    // The config written into the program folder lists the databases that switchDatabase offers.
    AppContext::setProgramFolder(m_dbs->folder());
    m_dbs->writeConfig();
    Window w(*m_dbs);
    EXPECT_EQ(Outline(w.program.tree), QStringLiteral("A .A1 B"));
    EXPECT_TRUE(w.controller.bothConnected());
    EXPECT_EQ(w.controller.changeUserCaption(),
              QStringLiteral("Сменить пользователя фактографической БД"));
    ScriptedLoginLauncher login;
    w.program.dm.setLoginLauncher(&login);
    login.apply(other.tabPath(), TestDatabases::user(), TestDatabases::password());
    // Switching to the other table database rebuilds the tree from its collections.
    EXPECT_TRUE(w.controller.switchDatabase(1));
    EXPECT_EQ(Outline(w.program.tree), QStringLiteral("Другой"));
    ASSERT_EQ(login.requests().size(), 1);
    EXPECT_EQ(login.requests()[0].windowCaption, QStringLiteral("Сменить БД"));

    // The scripted login ends without a new login, so changeUser returns false.
    login.endWork();
    EXPECT_FALSE(w.controller.changeUser(1));
    EXPECT_EQ(login.requests()[1].mode, LoginMode::UserChange);
    EXPECT_TRUE(w.controller.mayViewPasswords());
    EXPECT_TRUE(w.controller.mayEditRights());
}

TEST_F(Collections, PasswordsAreStoredWithTheirScope) {
    const int key = table(QStringLiteral("B"), QStringLiteral("t"));
    Window w(*m_dbs);
    w.select(QStringLiteral("B"));
    // The collection password goes to SBR.PAROL. It is read back trimmed.
    ASSERT_TRUE(w.controller.setCollectionPassword(QStringLiteral("Sb")));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT PAROL FROM SBR WHERE NAMEFOLDER = 'B'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("Sb"));
    // B is now protected, so showing its tables asks for "Sb".
    w.prompter().input(QStringLiteral("Sb"));
    w.openTables(QStringLiteral("B"));
    const auto stored = [&] {
        return scalar(*m_tab, QStringLiteral("SELECT PAROL || ':' || COALESCE(TYPEUSE, -1) FROM "
                                             "CAT WHERE KODELMT = ") +
                                  QString::number(key))
            .toString();
    };
    // The flags are for opening and saving. Save only is stored as 2, and the grid row follows.
    ASSERT_TRUE(w.controller.setTablePassword(QStringLiteral("Tb"), false, true));
    EXPECT_EQ(stored(), QStringLiteral("Tb:2"));
    EXPECT_EQ(w.rows.value(QStringLiteral("TYPEUSE")).toInt(), 2);
    // Neither flag is also stored as 1.
    ASSERT_TRUE(w.controller.setTablePassword(QStringLiteral("Tb"), false, false));
    EXPECT_EQ(stored(), QStringLiteral("Tb:1"));
    ASSERT_TRUE(w.controller.setTablePassword(QStringLiteral("Tb"), true, true));
    // Both flags give 0.
    EXPECT_EQ(stored(), QStringLiteral("Tb:0"));
    // A blank password is stored empty with scope 1. Opening the table then asks nothing.
    ASSERT_TRUE(w.controller.setTablePassword(QStringLiteral("  "), true, true));
    EXPECT_EQ(stored(), QStringLiteral(":1"));
    EXPECT_TRUE(w.controller.openTable([](const TableRef&) {}));
    EXPECT_TRUE(w.prompter().allAnswersUsed());

    w.controller.showTablePassword();
    EXPECT_EQ(w.prompter().lastText(), QStringLiteral("Пароль не задан"));
}

TEST_F(Collections, NamesTypedInTheGridAreStoredAtOnce) {
    const int key = table(QStringLiteral("B"), QStringLiteral("old"));
    Window w(*m_dbs);
    w.openTables(QStringLiteral("B"));
    w.controller.attachGridEditing();
    // Once grid editing is attached, posting a typed name writes it to CAT at once.
    w.rows.edit(QStringLiteral("NAMEFOLDER"), QStringLiteral("new"));
    w.rows.post();
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT NAMEFOLDER FROM CAT WHERE KODELMT = ") +
                                 QString::number(key))
                  .toString(),
              QStringLiteral("new"));
}

TEST_F(Collections, EnteringPasswordsAsksTheOldOneFirst) {
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = 'Old' WHERE NAMEFOLDER = 'B'"));
    table(QStringLiteral("B"), QStringLiteral("t"), "Tp", 2);
    Window w(*m_dbs);
    w.select(QStringLiteral("B"));
    // "old" does not match "Old", and the queued cancel ends the change with false.
    w.prompter().input(QStringLiteral("old"));
    w.prompter().input(std::nullopt);
    EXPECT_FALSE(w.controller.enterCollectionPassword());
    // The old password, then the new one.
    w.prompter().input(QStringLiteral("Old")).input(QStringLiteral("New"));
    EXPECT_TRUE(w.controller.enterCollectionPassword());
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT PAROL FROM SBR WHERE NAMEFOLDER = 'B'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("New"));

    w.prompter().input(QStringLiteral("New"));
    w.openTables(QStringLiteral("B"));
    // The old table password is asked before the editor callback runs.
    w.prompter().input(QStringLiteral("Tp"));
    bool shownOpen = true, shownSave = false;
    EXPECT_TRUE(w.controller.enterTablePassword(
        [&](const QString& parol, bool onOpen, bool onSave,
            const CollectionsController::TablePasswordStore& store) {
            // The callback gets the current password and its scope. Scope 2 arrives as open false,
            // save true.
            shownOpen = onOpen;
            shownSave = onSave;
            EXPECT_EQ(parol, QStringLiteral("Tp"));
            // Storing with opening on makes both flags true, so TYPEUSE becomes 0.
            return store(parol, true, onSave);
        }));
    EXPECT_FALSE(shownOpen);
    EXPECT_TRUE(shownSave);
    EXPECT_EQ(w.rows.value(QStringLiteral("TYPEUSE")).toInt(), 0);
    EXPECT_TRUE(w.prompter().allAnswersUsed());
}

TEST_F(Collections, AProtectedCollectionIsClosedOnlyWithItsPassword) {
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = 'Pa' WHERE NAMEFOLDER = 'A'"));
    Window w(*m_dbs);
    OutlineNode* a = FindNode(w.program.tree, QStringLiteral("A"));
    ASSERT_TRUE(a && !a->expanded());
    // Opening asks nothing.
    EXPECT_TRUE(w.controller.toggleFolder(a));
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(a->icon(), IconOpen);
    EXPECT_TRUE(w.prompter().shown().isEmpty());

    // A wrong password is refused, cancelling keeps the collection open.
    w.prompter().input(QStringLiteral("pa")).input(std::nullopt);
    // A wrong password, then cancel: the collection stays open.
    EXPECT_FALSE(w.controller.toggleFolder(a));
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(a->icon(), IconOpen);
    EXPECT_EQ(Messages(w.prompter()), QStringList{QStringLiteral("Неверный пароль")});
    ASSERT_FALSE(w.prompter().shown().isEmpty());
    EXPECT_EQ(w.prompter().shown()[0].caption, QStringLiteral("Пароль сборника"));
    EXPECT_EQ(w.prompter().shown()[0].text, QStringLiteral("Введите пароль сборника :"));

    w.prompter().clear();
    w.prompter().input(QStringLiteral("Pa"));
    // The right password closes it and sets the closed icon.
    EXPECT_TRUE(w.controller.toggleFolder(a));
    EXPECT_FALSE(a->expanded());
    EXPECT_EQ(a->icon(), IconClosed);
    EXPECT_TRUE(w.prompter().allAnswersUsed());

    // A collection without sub-collections is opened, not toggled.
    EXPECT_FALSE(w.controller.toggleFolder(FindNode(w.program.tree, QStringLiteral("B"))));
    EXPECT_FALSE(w.controller.toggleFolder(nullptr));
}

TEST_F(Collections, ArrowKeysAndDoubleClicksOnCollections) {
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = 'Pa' WHERE NAMEFOLDER = 'A'"));
    Window w(*m_dbs);
    OutlineNode* a = FindNode(w.program.tree, QStringLiteral("A"));
    ASSERT_TRUE(a);
    // Right and Left never ask, and do nothing when the collection is already so.
    EXPECT_FALSE(w.controller.collapseFolder(a));
    EXPECT_TRUE(w.controller.expandFolder(a));
    EXPECT_FALSE(w.controller.expandFolder(a));
    EXPECT_EQ(a->icon(), IconOpen);
    EXPECT_TRUE(w.controller.collapseFolder(a));
    EXPECT_EQ(a->icon(), IconClosed);
    // A1 has nothing under it to expand.
    EXPECT_FALSE(w.controller.expandFolder(FindNode(w.program.tree, QStringLiteral("A1"))));
    EXPECT_TRUE(w.prompter().shown().isEmpty());

    // A double click closes an open collection only once the password is given.
    EXPECT_TRUE(w.controller.mayCollapse(a));
    ASSERT_TRUE(w.controller.expandFolder(a));
    // First a cancel, which refuses. Then the right password, which allows.
    w.prompter().input(std::nullopt).input(QStringLiteral("Pa"));
    EXPECT_FALSE(w.controller.mayCollapse(a));
    EXPECT_TRUE(w.controller.mayCollapse(a));
    EXPECT_TRUE(w.prompter().allAnswersUsed());
    // Unprotected collections close without asking.
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = '' WHERE NAMEFOLDER = 'A'"));
    EXPECT_TRUE(w.controller.mayCollapse(a));
    EXPECT_TRUE(w.controller.toggleFolder(a));
    // Only the two password inputs from above were ever shown. The unprotected collection asked
    // nothing.
    EXPECT_EQ(w.prompter().shown().size(), 2);
}

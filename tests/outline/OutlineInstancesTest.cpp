/*
 * Runs two instances, A and B, over the same databases and checks how each learns of the other's
 * changes through the flags PSBR (collections) and PRUB (rubrics) in its USERS row on database 0.
 * A command by one raises the other's flag. The other's next BeginCommand rebuilds its tree, shows
 * a message, clears its flag and returns false, so the user repeats the command. Further tests
 * cover refused rights, a failed command rolling back both databases, and a deletion by the other
 * instance.
 */
#include "outline/OutlineTestSupport.h"

#include "core/db/DbError.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// The exact text B must show after A changed the collections.
const QString kChanged =
    QStringLiteral("Каталог сборников изменен другим пользователем. Повторите...");

class OutlineInstances : public ::testing::Test {
protected:
    // Seeds four folders, which the outlines show as A with child a, then B and C. Both instances
    // build their trees before any change.
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>();
        m_tab = m_dbs->connect(1);
        m_fact = m_dbs->connect(0);
        SeedSbr(*m_tab, {"A:1", "a:2", "B:1", "C:1"});
        m_a = std::make_unique<Instance>(*m_dbs, OutlineDescriptor::Collections());
        m_b = std::make_unique<Instance>(*m_dbs, OutlineDescriptor::Collections());
        m_a->engine.BuildOutline();
        m_b->engine.BuildOutline();
    }
    void TearDown() override {
        m_a.reset();
        m_b.reset();
        m_fact.reset();
        m_tab.reset();
        m_dbs.reset();
    }
    // Reads the given flag column from the instance's own USERS row, found by its instanceKey.
    int flagOf(Instance& i, const char* column) {
        return scalar(*m_fact,
                      QStringLiteral("SELECT %1 FROM USERS WHERE KODUSER = :K")
                          .arg(QString::fromLatin1(column)),
                      {{"K", *i.dm.instanceKey()}})
            .toInt();
    }
    // ASSERT_NE here returns only from the helper, so a missing node leaves the selection
    // unchanged and the test goes on.
    static void select(Instance& i, const QString& name) {
        OutlineNode* n = FindNode(i.tree, name);
        ASSERT_NE(n, nullptr);
        i.engine.selectNode(n);
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_tab;
    std::unique_ptr<DbConnection> m_fact;
    std::unique_ptr<Instance> m_a;
    std::unique_ptr<Instance> m_b;
};

} // namespace

// A moves B up: only B's PSBR is raised, A's own flag stays 0, and PRUB is untouched. B's command
// adds no row, rebuilds to "B A .a C", keeps a selected and A expanded, clears the flag, and
// matches the stored rows.
TEST_F(OutlineInstances, AChangeMakesTheOtherReloadOnceAndReselect) {
    select(*m_b, QStringLiteral("a"));
    select(*m_a, QStringLiteral("B"));
    ASSERT_TRUE(m_a->engine.BeginCommand());
    ASSERT_TRUE(m_a->engine.MoveNodeUp());
    EXPECT_EQ(flagOf(*m_b, "PSBR"), 1);
    EXPECT_EQ(flagOf(*m_a, "PSBR"), 0);
    EXPECT_EQ(flagOf(*m_b, "PRUB"), 0);

    // B's next command reloads, tells, and does nothing else.
    const int rowsBefore = int(ReadRows(*m_tab, QStringLiteral("SBR")).size());
    EXPECT_FALSE(m_b->engine.BeginCommand());
    EXPECT_EQ(m_b->prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(m_b->prompter.shown().first().icon, PromptIcon::Information);
    EXPECT_EQ(int(ReadRows(*m_tab, QStringLiteral("SBR")).size()), rowsBefore);
    EXPECT_EQ(Outline(m_b->tree), QStringLiteral("B A .a C"));
    EXPECT_EQ(m_b->tree.current(), FindNode(m_b->tree, QStringLiteral("a")));
    EXPECT_TRUE(FindNode(m_b->tree, QStringLiteral("A"))->expanded());
    EXPECT_EQ(flagOf(*m_b, "PSBR"), 0);
    EXPECT_EQ(CompareWithStored(m_b->engine, m_b->tree, ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
    // The user repeats the command and this time it runs.
    m_b->prompter.clear();
    // With the flag cleared, the repeated command runs, and B's change raises A's flag.
    EXPECT_TRUE(m_b->engine.BeginCommand());
    ASSERT_TRUE(m_b->engine.AddOutlineNode());
    EXPECT_TRUE(m_b->prompter.shown().isEmpty());
    EXPECT_EQ(flagOf(*m_a, "PSBR"), 1);
}

// The folder B had selected is gone after the rebuild, so the selection falls to the first
// top-level node.
TEST_F(OutlineInstances, ASelectedFolderDeletedByTheOtherFallsBackToTheFirst) {
    select(*m_b, QStringLiteral("C"));
    select(*m_a, QStringLiteral("C"));
    ASSERT_TRUE(m_a->engine.DeleteOutlineSubtree());
    EXPECT_FALSE(m_b->engine.BeginCommand());
    EXPECT_EQ(m_b->prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(Outline(m_b->tree), QStringLiteral("A .a B"));
    EXPECT_EQ(m_b->tree.current(), m_b->tree.topLevel(0));
}

// The other program deletes a folder while this one is typing its name or identifier.
TEST_F(OutlineInstances, RenamingAFolderTheOtherDeletedSaysSoAndStoresNothing) {
    // A's deletion is not yet read by B, so B still holds node C. Neither the identifier set first
    // nor the new name reaches SBR, and C keeps its caption.
    select(*m_a, QStringLiteral("C"));
    ASSERT_TRUE(m_a->engine.DeleteOutlineSubtree());
    OutlineNode* gone = FindNode(m_b->tree, QStringLiteral("C"));
    ASSERT_NE(gone, nullptr);
    m_b->engine.setIdentifier(gone, QStringLiteral("F-7"));
    EXPECT_FALSE(m_b->engine.RenameNode(gone, QStringLiteral("Новое")));
    EXPECT_EQ(m_b->prompter.texts(),
              QStringList{QStringLiteral("Сборник удален другим пользователем")});
    EXPECT_EQ(gone->text(), QStringLiteral("C"));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM SBR WHERE NAMEFOLDER = 'Новое' "
                                            "OR NAMEID = 'F-7'"))
                  .toInt(),
              0);
    EXPECT_FALSE(m_b->dm.dbTab.inTransaction());
    // The next command reads the tree again; a folder still there is renamed as before.
    EXPECT_FALSE(m_b->engine.BeginCommand());
    EXPECT_EQ(Outline(m_b->tree), QStringLiteral("A .a B"));
    EXPECT_TRUE(
        m_b->engine.RenameNode(FindNode(m_b->tree, QStringLiteral("B")), QStringLiteral("Б")));
    EXPECT_EQ(Outline(m_b->tree), QStringLiteral("A .a Б"));
}

// With only A registered no flag is raised. A USERS row added without an instance still gets its
// flag, while A's own stays 0.
TEST_F(OutlineInstances, ALoneInstanceRaisesNoFlags) {
    m_b.reset();
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_EQ(scalar(*m_fact, QStringLiteral("SELECT SUM(PSBR) FROM USERS")).toInt(), 0);
    // A row left behind by a program that ended badly still counts and receives flags.
    call(*m_fact, "INSERT_USERS");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_EQ(scalar(*m_fact, QStringLiteral("SELECT SUM(PSBR) FROM USERS")).toInt(), 1);
    EXPECT_EQ(flagOf(*m_a, "PSBR"), 0);
}

// A rubrics change raises only PRUB. B's collections engine still begins, and its rubrics engine
// rebuilds with its own message.
TEST_F(OutlineInstances, RubricsUseTheirOwnFlagAndMessage) {
    OutlineTree treeA, treeB;
    OutlineEngine<int> a(m_a->dm, OutlineDescriptor::Rubrics(), treeA, m_a->prompter, m_a->state);
    OutlineEngine<int> b(m_b->dm, OutlineDescriptor::Rubrics(), treeB, m_b->prompter, m_b->state);
    a.BuildOutline();
    b.BuildOutline();
    ASSERT_TRUE(a.AddOutlineNode());
    EXPECT_EQ(flagOf(*m_b, "PRUB"), 1);
    EXPECT_EQ(flagOf(*m_b, "PSBR"), 0);
    EXPECT_TRUE(m_b->engine.BeginCommand());
    EXPECT_FALSE(b.BeginCommand());
    EXPECT_EQ(m_b->prompter.texts(),
              QStringList{QStringLiteral("Разделы изменены другим пользователем. Повторите...")});
    EXPECT_EQ(treeB.count(), 1);
    EXPECT_EQ(CompareWithStored(b, treeB, ReadRows(*m_fact, QStringLiteral("RUB"))), QString());
}

namespace {

// A user who may do everything on the catalogues except what the test takes away.
void GrantAnalyst(DbConnection& fact, DbConnection& tab) {
    for (const char* t : {"SBR", "CAT"})
        exec(tab, QStringLiteral("GRANT ALL ON %1 TO ANALYST").arg(QString::fromLatin1(t)));
    for (const char* p :
         {"INSERT_SBR", "DELETE_SBR", "UPDATE_SBR", "UPDATE_LEV_SBR", "UPD_NPPLEV_SBR", "RENUM_SBR",
          "UPDATE_SBRNAME", "INSERT_CAT", "DELETE_CAT", "UPDATE_CAT", "RENUM_CAT"})
        exec(
            tab,
            QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ANALYST").arg(QString::fromLatin1(p)));
    exec(tab, QStringLiteral("GRANT USAGE ON GENERATOR GET_KOD_SBR TO ANALYST"));
    exec(tab, QStringLiteral("GRANT USAGE ON GENERATOR GET_KOD_CAT TO ANALYST"));
    exec(fact, QStringLiteral("GRANT ALL ON USERS TO ANALYST"));
    exec(fact, QStringLiteral("GRANT USAGE ON GENERATOR GET_KOD_USERS TO ANALYST"));
    for (const char* p : {"INSERT_USERS", "DELETE_USERS", "GET_KOL_USERS", "ONE_USBR", "ZERO_USBR",
                          "ONE_UCAT", "ZERO_UCAT"})
        exec(
            fact,
            QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ANALYST").arg(QString::fromLatin1(p)));
}

} // namespace

// Without INSERT_SBR, adding fails with one error prompt: the rights heading followed by further
// text. No transaction is left on either database, and the tree still matches the four stored
// rows.
TEST_F(OutlineInstances, ARightsErrorNamesTheRefusedOperation) {
    GrantAnalyst(*m_fact, *m_tab);
    exec(*m_tab, QStringLiteral("REVOKE EXECUTE ON PROCEDURE INSERT_SBR FROM ANALYST"));
    exec(*m_tab, QStringLiteral("REVOKE EXECUTE ON PROCEDURE UPD_NPPLEV_SBR FROM ANALYST"));
    Instance analyst(*m_dbs, OutlineDescriptor::Collections(), QStringLiteral("ANALYST"));
    analyst.engine.BuildOutline();
    select(analyst, QStringLiteral("B"));
    EXPECT_FALSE(analyst.engine.AddOutlineNode());
    ASSERT_EQ(analyst.prompter.shown().size(), 1);
    const QString text = analyst.prompter.lastText();
    const QString head = QStringLiteral("Пользователь не имеет прав на добавление\r\n\r\n");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_GT(text.size(), head.size());
    EXPECT_EQ(analyst.prompter.shown().first().icon, PromptIcon::Error);
    EXPECT_FALSE(analyst.dm.dbTab.inTransaction());
    EXPECT_FALSE(analyst.dm.dbMain.inTransaction());
    EXPECT_EQ(ReadRows(*m_tab, QStringLiteral("SBR")).size(), 4u);
    EXPECT_EQ(
        CompareWithStored(analyst.engine, analyst.tree, ReadRows(*m_tab, QStringLiteral("SBR"))),
        QString());

    analyst.prompter.clear();
    select(analyst, QStringLiteral("B"));
    // Without UPD_NPPLEV_SBR, moving up fails with the correction heading, while DemoteNode still
    // succeeds.
    EXPECT_FALSE(analyst.engine.MoveNodeUp());
    EXPECT_TRUE(analyst.prompter.lastText().startsWith(
        QStringLiteral("Пользователь не имеет прав на корректировку\r\n\r\n")));
    // Levels it may still change.
    analyst.prompter.clear();
    select(analyst, QStringLiteral("B"));
    EXPECT_TRUE(analyst.engine.DemoteNode());
    EXPECT_TRUE(analyst.prompter.shown().isEmpty());
}

// m_a's add raises the analyst's flag. With ZERO_USBR revoked, the check in BeginCommand fails
// with the general rights message and leaves dbMain without a transaction.
TEST_F(OutlineInstances, ACheckWithoutRightsStopsTheCommand) {
    GrantAnalyst(*m_fact, *m_tab);
    exec(*m_fact, QStringLiteral("REVOKE EXECUTE ON PROCEDURE ZERO_USBR FROM ANALYST"));
    Instance analyst(*m_dbs, OutlineDescriptor::Collections(), QStringLiteral("ANALYST"));
    analyst.engine.BuildOutline();
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_FALSE(analyst.engine.BeginCommand());
    ASSERT_EQ(analyst.prompter.shown().size(), 1);
    EXPECT_TRUE(analyst.prompter.lastText().startsWith(
        QStringLiteral("Пользователь не имеет прав на данную операцию\r\n\r\n")));
    EXPECT_FALSE(analyst.dm.dbMain.inTransaction());
}

// The constraint makes SBR refuse any NPP of 450 or more, so the drop of a below fails partway.
// The change is rolled back, the tree is rebuilt from the rows, dropping the unsaved caption, and
// B's flag is not raised.
TEST_F(OutlineInstances, AnotherFailureRollsBackAndRebuilds) {
    // The server refuses positions past a limit; the command fails half way.
    exec(*m_tab, QStringLiteral("ALTER TABLE SBR ADD CONSTRAINT NPP_LIMIT CHECK (NPP < 450)"));
    select(*m_a, QStringLiteral("a"));
    m_a->tree.setText(FindNode(m_a->tree, QStringLiteral("a")), QStringLiteral("unsaved"));
    EXPECT_FALSE(m_a->engine.DropOutlineNode(nullptr, DropZone::Below));
    const QString head = QStringLiteral("Ошибка при переносе. Повторите...\r\n\r\n");
    EXPECT_TRUE(m_a->prompter.lastText().startsWith(head))
        << m_a->prompter.lastText().toStdString();
    // Rolled back and rebuilt from the rows: the unsaved caption is gone too.
    EXPECT_EQ(Outline(m_a->tree), QStringLiteral("A .a B C"));
    EXPECT_EQ(flagOf(*m_b, "PSBR"), 0);
    EXPECT_EQ(CompareWithStored(m_a->engine, m_a->tree, ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
}

// Without ONE_USBR, raising the other's flag fails after SBR rows were deleted. Those deletions
// are undone, both transactions are closed, and the tree, not rebuilt, still shows C.
TEST_F(OutlineInstances, AFailedFlagUndoesTheChangeInTheOtherDatabase) {
    GrantAnalyst(*m_fact, *m_tab);
    exec(*m_fact, QStringLiteral("REVOKE EXECUTE ON PROCEDURE ONE_USBR FROM ANALYST"));
    Instance analyst(*m_dbs, OutlineDescriptor::Collections(), QStringLiteral("ANALYST"));
    analyst.engine.BuildOutline();
    select(analyst, QStringLiteral("C"));
    EXPECT_FALSE(analyst.engine.DeleteOutlineSubtree());
    EXPECT_TRUE(analyst.prompter.lastText().startsWith(
        QStringLiteral("Пользователь не имеет прав на удаление\r\n\r\n")));
    // The table-materials rows are back and the tree, not rebuilt, still shows C.
    EXPECT_EQ(ReadRows(*m_tab, QStringLiteral("SBR")).size(), 4u);
    EXPECT_EQ(Outline(analyst.tree), QStringLiteral("A .a B C"));
    EXPECT_FALSE(analyst.dm.dbTab.inTransaction());
    EXPECT_FALSE(analyst.dm.dbMain.inTransaction());
}

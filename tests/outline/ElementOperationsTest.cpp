/*
 * Tests adding, deleting and dragging the tables (CAT rows) of one collection folder through
 * ElementOperations, and checks its row set against what is stored. SetUp seeds two SBR folders
 * and works in the first stored one. It builds an Instance, an ElementRowSet over the instance's
 * "quCAT" query and an ElementOperations that drives that set. The tests check positions and names
 * with tables(), which reads CAT through the separate test connection, so they see stored rows
 * rather than the cache. The tests also cover a user without rights, a second instance that sees
 * or makes changes, and grid edits.
 */
#include "outline/OutlineTestSupport.h"

#include "core/db/DbError.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Each test gets fresh databases. The members are created in SetUp in dependency order:
// connection, instance, row set, operations.
class Elements : public ::testing::Test {
protected:
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>();
        m_tab = m_dbs->connect(1);
        SeedSbr(*m_tab, {"A:1", "B:1"});
        // The key of the first stored SBR row is the folder every test adds to, seeds and reads.
        m_folder = rows(QStringLiteral("SBR"))[0].key.toInt();
        m_a = std::make_unique<Instance>(*m_dbs, OutlineDescriptor::Collections());
        m_set = std::make_unique<ElementRowSet>(m_a->dm.query(QStringLiteral("quCAT")));
        // The operations work on m_set, so moves of the current row made by them show in
        // m_set->currentRow() and currentName().
        m_ops = std::make_unique<ElementOperations>(m_a->dm, ElementDescriptor::Tables(), *m_set,
                                                    m_a->prompter, m_a->state);
    }
    // Releases in the reverse of SetUp's order, so the operations go before the row set and
    // instance they were built on, and the connections go last.
    void TearDown() override {
        m_ops.reset();
        m_set.reset();
        m_a.reset();
        m_tab.reset();
        m_dbs.reset();
    }
    std::vector<StoredRow> rows(const QString& table) { return ReadRows(*m_tab, table); }
    // Tables of the folder as "name:npp" in NPP order.
    QStringList tables() {
        // A new element has an empty name and shows as ":150". Comparing whole lists checks both
        // order and numbering at once.
        QStringList out;
        DbStatement& st = m_tab->statement(QStringLiteral("test_cat"));
        st.setSql(
            QStringLiteral("SELECT NAMEFOLDER, NPP FROM CAT WHERE KODFOLDER = :F ORDER BY NPP"));
        st.setParam(QStringLiteral("F"), m_folder);
        st.open();
        for (st.first(); !st.eof(); st.next())
            out << st.value(0).toString() + QLatin1Char(':') + st.value(1).toString();
        st.close();
        return out;
    }
    // Each item must be "name:npp" with a colon. Rows go in through the INSERT_CAT procedure with
    // an empty KODALT and KODSPIS 0, and openFolder then loads them into the row set.
    void seed(const QStringList& items) {
        for (const QString& item : items) {
            const QStringList p = item.split(QLatin1Char(':'));
            call(*m_tab, "INSERT_CAT",
                 {{"NPP", p[1].toInt()},
                  {"KODFOLDER", m_folder},
                  {"NAMEFOLDER", p[0]},
                  {"KODALT", ""},
                  {"KODSPIS", 0}});
        }
        m_ops->openFolder(m_folder);
    }
    QString currentName() { return m_set->value(QStringLiteral("NAMEFOLDER")).toString(); }
    // ASSERT_TRUE inside a helper returns only from the helper, so a test keeps running after a
    // failed locate.
    void go(const QString& name) { ASSERT_TRUE(m_set->locate(QStringLiteral("NAMEFOLDER"), name)); }
    // Names the new (empty-named) elements "n".
    void nameNew() {
        // Plain SQL on the test connection; the row set is not reloaded by it.
        exec(*m_tab, QStringLiteral("UPDATE CAT SET NAMEFOLDER = 'n' WHERE NAMEFOLDER = ''"));
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_tab;
    std::unique_ptr<Instance> m_a;
    std::unique_ptr<ElementRowSet> m_set;
    std::unique_ptr<ElementOperations> m_ops;
    int m_folder = 0;
};

} // namespace

// An empty folder starts with the grid disabled. The first element gets NPP 100, and one added
// after the last gets last + 100 = 200. The current row moves to the new row (row 1), and KODSPIS
// is stored as 0.
TEST_F(Elements, AddingToAnEmptyFolderAndAfterTheLast) {
    m_ops->openFolder(m_folder);
    EXPECT_FALSE(m_ops->commands().gridEnabled);
    ASSERT_TRUE(m_ops->AddElement());
    nameNew();
    EXPECT_EQ(tables(), QStringList{"n:100"});
    EXPECT_TRUE(m_ops->commands().gridEnabled && m_ops->commands().remove);
    // The current row's KODELMT is the key the operations report as last added.
    EXPECT_EQ(m_set->value(QStringLiteral("KODELMT")), m_ops->lastAddedKey());
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"n:100", ":200"}));
    EXPECT_EQ(m_set->currentRow(), 1);
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT KODSPIS FROM CAT WHERE NPP = 200")).toInt(), 0);
}

// With room between 100 and 200, the new element takes the middle, 150, and becomes current at row
// 1.
TEST_F(Elements, AddingBetweenTwoAndMakingRoom) {
    seed({"a:100", "b:200"});
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"a:100", ":150", "b:200"}));
    EXPECT_EQ(m_set->currentRow(), 1);
    EXPECT_EQ(m_set->value(QStringLiteral("NPP")).toInt(), 150);
}

// Three cases without room between 100 and 101. If b's successor is far (c:300), only b moves, to
// 200. If b is last, it moves to 101 + 100 = 201. If b and c are crowded at 100, 101 and 102, all
// rows are renumbered to 100, 200, 300. Each time the new element takes 150.
TEST_F(Elements, NoRoomMovesTheSuccessorOrRenumbers) {
    seed({"a:100", "b:101", "c:300"});
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"a:100", ":150", "b:200", "c:300"}));
    exec(*m_tab, QStringLiteral("DELETE FROM CAT"));
    seed({"a:100", "b:101"});
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"a:100", ":150", "b:201"}));
    exec(*m_tab, QStringLiteral("DELETE FROM CAT"));
    seed({"a:100", "b:101", "c:102"});
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"a:100", ":150", "b:200", "c:300"}));
}

// Before the first element: a:1 leaves no room, so a moves to 200 and the new position is 100.
// With a:1, b:2, c:500, the rows are renumbered to 100, 200 and 300, and the new position is 50,
// half of the first. The current row stays on a.
TEST_F(Elements, BeforeTheFirstElement) {
    seed({"a:1"});
    int npp = 0;
    // The test opens the transaction on dbTab itself around the call.
    RunInTransaction(m_a->dm.dbTab, [&] { npp = m_ops->AllocateElementNpp(); });
    EXPECT_EQ(npp, 100);
    EXPECT_EQ(tables(), QStringList{"a:200"});
    EXPECT_EQ(currentName(), QStringLiteral("a"));
    exec(*m_tab, QStringLiteral("DELETE FROM CAT"));
    seed({"a:1", "b:2", "c:500"});
    RunInTransaction(m_a->dm.dbTab, [&] { npp = m_ops->AllocateElementNpp(); });
    EXPECT_EQ(npp, 50);
    EXPECT_EQ(tables(), (QStringList{"a:100", "b:200", "c:300"}));
}

// Deleting b moves to its successor c. Deleting the last row, c, moves back to a. Deleting the
// only row empties the folder, disables the grid and remove, and a further delete returns false.
TEST_F(Elements, DeletingReturnsToANeighbour) {
    seed({"a:100", "b:200", "c:300"});
    go("b");
    ASSERT_TRUE(m_ops->DeleteElement());
    EXPECT_EQ(currentName(), QStringLiteral("c"));
    ASSERT_TRUE(m_ops->DeleteElement());
    EXPECT_EQ(currentName(), QStringLiteral("a"));
    EXPECT_TRUE(m_ops->commands().gridEnabled);
    ASSERT_TRUE(m_ops->DeleteElement());
    EXPECT_TRUE(tables().isEmpty());
    EXPECT_FALSE(m_ops->commands().gridEnabled);
    EXPECT_FALSE(m_ops->commands().remove);
    EXPECT_FALSE(m_ops->DeleteElement());
}

// MoveElementByDrag(from, to) puts the current row in front of the row it lands on, between that
// row and its predecessor: in front of c (300) with nothing else before it gives 250, and between
// b 250 and c 300 gives 275. Landing on the title row (-1) puts it after the last: 400 + 100 =
// 500.
TEST_F(Elements, DraggingRows) {
    seed({"a:100", "b:200", "c:300", "d:400"});
    // Onto the title row: to the end.
    go("a");
    ASSERT_TRUE(m_ops->MoveElementByDrag(0, -1));
    EXPECT_EQ(tables(), (QStringList{"b:200", "c:300", "d:400", "a:500"}));
    EXPECT_EQ(currentName(), QStringLiteral("a"));
    // Onto the row just below: the order stays.
    go("b");
    ASSERT_TRUE(m_ops->MoveElementByDrag(0, 1));
    EXPECT_EQ(tables(), (QStringList{"b:250", "c:300", "d:400", "a:500"}));
    // Up in front of the target row.
    go("a");
    ASSERT_TRUE(m_ops->MoveElementByDrag(3, 1));
    EXPECT_EQ(tables(), (QStringList{"b:250", "a:275", "c:300", "d:400"}));
    // The grid shows the rows scrolled: only the difference counts.
    go("b");
    // 13 - 10 = 3 rows down from b's row 0 lands on d. b then goes between c 300 and d 400, which
    // is 350.
    ASSERT_TRUE(m_ops->MoveElementByDrag(10, 13));
    EXPECT_EQ(tables(), (QStringList{"a:275", "c:300", "b:350", "d:400"}));
    EXPECT_EQ(currentName(), QStringLiteral("b"));
    // On its own row, or past the rows: nothing.
    EXPECT_FALSE(m_ops->MoveElementByDrag(2, 2));
    EXPECT_FALSE(m_ops->MoveElementByDrag(2, 9));
    EXPECT_TRUE(m_a->prompter.shown().isEmpty());
}

// The analyst gets CAT and UPDATE_CAT but not INSERT_CAT or DELETE_CAT. The USERS grants on
// database 0 are so that only those two rights are missing. Add and delete then fail with the
// rights message, the current row returns to the element it was on, no transaction stays open and
// the stored rows are unchanged.
TEST_F(Elements, ARightsErrorRollsBackAndReturnsToTheElement) {
    exec(*m_tab, QStringLiteral("GRANT ALL ON CAT TO ANALYST"));
    exec(*m_tab, QStringLiteral("GRANT EXECUTE ON PROCEDURE UPDATE_CAT TO ANALYST"));
    auto fact = m_dbs->connect(0);
    exec(*fact, QStringLiteral("GRANT ALL ON USERS TO ANALYST"));
    exec(*fact, QStringLiteral("GRANT USAGE ON GENERATOR GET_KOD_USERS TO ANALYST"));
    for (const char* p : {"INSERT_USERS", "DELETE_USERS", "GET_KOL_USERS", "ONE_UCAT"})
        exec(*fact, QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ANALYST").arg(p));
    seed({"a:100", "b:200"});
    Instance analyst(*m_dbs, OutlineDescriptor::Collections(), QStringLiteral("ANALYST"));
    ElementRowSet set(analyst.dm.query(QStringLiteral("quCAT")));
    ElementOperations ops(analyst.dm, ElementDescriptor::Tables(), set, analyst.prompter,
                          analyst.state);
    ops.openFolder(m_folder);
    set.last();
    EXPECT_FALSE(ops.DeleteElement());
    EXPECT_TRUE(analyst.prompter.lastText().startsWith(
        QStringLiteral("Пользователь не имеет прав на удаление\r\n\r\n")));
    EXPECT_EQ(set.value(QStringLiteral("NAMEFOLDER")).toString(), QStringLiteral("b"));
    analyst.prompter.clear();
    set.first();
    EXPECT_FALSE(ops.AddElement());
    EXPECT_TRUE(analyst.prompter.lastText().startsWith(
        QStringLiteral("Пользователь не имеет прав на добавление\r\n\r\n")));
    EXPECT_EQ(set.value(QStringLiteral("NAMEFOLDER")).toString(), QStringLiteral("a"));
    EXPECT_FALSE(analyst.dm.dbTab.inTransaction());
    EXPECT_EQ(tables(), (QStringList{"a:100", "b:200"}));
    // Moving it may do.
    analyst.prompter.clear();
    // Moving only updates rows, which UPDATE_CAT allows: a (current after first()) goes to the
    // end, 200 + 100 = 300.
    EXPECT_TRUE(ops.MoveElementByDrag(0, -1));
    EXPECT_EQ(tables(), (QStringList{"b:200", "a:300"}));
}

// The other instance reports Unchanged until m_ops adds. Then it reports ChangedKeyFound, reloads
// to three rows and stays on b, whose key is still there. A second check reports Unchanged again.
// Deleting b, its current row, gives ChangedKeyLost and row 0.
TEST_F(Elements, AnotherInstanceSeesTheChange) {
    seed({"a:100", "b:200"});
    Instance other(*m_dbs, OutlineDescriptor::Collections());
    ElementRowSet set(other.dm.query(QStringLiteral("quCAT")));
    ElementOperations ops(other.dm, ElementDescriptor::Tables(), set, other.prompter, other.state);
    ops.openFolder(m_folder);
    set.last();
    EXPECT_EQ(ops.CheckChange(), ChangeFlags::Unchanged);
    go("a");
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(ops.CheckChange(), ChangeFlags::ChangedKeyFound);
    EXPECT_EQ(set.count(), 3);
    EXPECT_EQ(set.value(QStringLiteral("NAMEFOLDER")).toString(), QStringLiteral("b"));
    EXPECT_EQ(ops.CheckChange(), ChangeFlags::Unchanged);
    go("b");
    ASSERT_TRUE(m_ops->DeleteElement());
    EXPECT_EQ(ops.CheckChange(), ChangeFlags::ChangedKeyLost);
    EXPECT_EQ(set.currentRow(), 0);
}

// Edits go through KeyedUpdateApplier, which finds the CAT row by KODELMT. Failures reach the
// handler as an exception text. A good edit is stored and makes its row current.
TEST_F(Elements, GridEditsAreAppliedAndAFailureKeepsTheStoredRow) {
    seed({"a:100", "b:200"});
    m_set->setColumns({{QStringLiteral("NAMEFOLDER"), QStringLiteral("Наименование")},
                       {QStringLiteral("KODALT"), QStringLiteral("Идентификатор")}});
    m_set->setApplier(
        KeyedUpdateApplier(m_a->dm.dbTab, QStringLiteral("CAT"), QStringLiteral("KODELMT")));
    QString failure;
    m_set->setFailureHandler(
        [&](const std::exception& e) { failure = QString::fromUtf8(e.what()); });
    EXPECT_EQ(m_set->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Идентификатор"));
    ASSERT_TRUE(m_set->setData(m_set->index(1, 1), QStringLiteral("Ф-7"), Qt::EditRole));
    EXPECT_EQ(
        scalar(*m_tab, QStringLiteral("SELECT KODALT FROM CAT WHERE NAMEFOLDER = 'b'")).toString(),
        QStringLiteral("Ф-7"));
    EXPECT_EQ(m_set->currentRow(), 1);
    // KODALT holds 20 characters: the server refuses, the cache keeps the stored text.
    EXPECT_FALSE(m_set->setData(m_set->index(0, 1), QString(30, QLatin1Char('x')), Qt::EditRole));
    EXPECT_FALSE(failure.isEmpty());
    // The refused 30 characters are dropped and the cell shows the seeded KODALT, which is empty.
    // The failed edit leaves no transaction open.
    EXPECT_EQ(m_set->data(m_set->index(0, 1), Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(m_a->dm.dbTab.inTransaction());
    m_set->setReadOnly(true);
    EXPECT_FALSE(m_set->flags(m_set->index(0, 0)) & Qt::ItemIsEditable);
}

// Two rows share 100. Adding after a does not place the new row at a second 100: it takes 150, and
// b and c are renumbered to 200 and 300.
TEST_F(Elements, EqualPositionsOfADamagedFolderAreNeverReused) {
    seed({"a:100", "b:100", "c:102"});
    go("a");
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_EQ(tables(), (QStringList{"a:100", ":150", "b:200", "c:300"}));
}

// Another program deletes the collection whose tables are open here: adding a table
// is refused and leaves no table without its collection.
TEST_F(Elements, AddingToAFolderAnotherInstanceDeletedIsRefused) {
    // The other instance deletes the folder through its outline engine. CheckChange here still
    // says Unchanged, so it is AddElement that finds the folder gone. It shows one message, leaves
    // no CAT row without its SBR folder and no open transaction, and empties the row set.
    seed({"a:100"});
    Instance other(*m_dbs, OutlineDescriptor::Collections());
    other.engine.BuildOutline();
    ASSERT_TRUE(other.engine.selectKey(m_folder));
    ASSERT_TRUE(other.engine.DeleteOutlineSubtree());

    EXPECT_EQ(m_ops->CheckChange(), ChangeFlags::Unchanged);
    EXPECT_FALSE(m_ops->AddElement());
    EXPECT_TRUE(m_ops->folderDeleted());
    EXPECT_EQ(m_a->prompter.texts(),
              QStringList{QStringLiteral("Сборник удален другим пользователем")});
    EXPECT_EQ(
        scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM CAT C WHERE NOT EXISTS "
                                      "(SELECT 1 FROM SBR S WHERE S.KODFOLDER = C.KODFOLDER)"))
            .toInt(),
        0);
    EXPECT_FALSE(m_a->dm.dbTab.inTransaction());
    EXPECT_TRUE(m_set->isEmpty());

    // A folder that is still there takes its table, and the flag says so.
    m_folder = rows(QStringLiteral("SBR"))[0].key.toInt();
    m_ops->openFolder(m_folder);
    ASSERT_TRUE(m_ops->AddElement());
    EXPECT_FALSE(m_ops->folderDeleted());
    EXPECT_EQ(tables(), QStringList{QStringLiteral(":100")});
}

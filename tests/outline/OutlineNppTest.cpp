/*
 * Checks how the outline engine picks NPP position numbers for new or moved folders in SBR: the
 * middle of a gap, one step past the last row, moving the next row, renumbering, and growing the
 * step. The fixture's helpers build the outline from the seeded rows, select a node by caption,
 * list the stored NPP values, and compare the tree, the engine arrays and the rows. Each test
 * seeds rows as name:level[:npp] and builds. It then calls AddOutlineNode, MoveNodeUp or
 * AllocateNpp and checks the stored numbers.
 */
#include "outline/OutlineTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class OutlineNpp : public CollectionsFixture {
protected:
    // Collects the NPP of each row from rows(), keeping their order, so a whole numbering can be
    // checked in one expectation.
    std::vector<int> npps() {
        std::vector<int> out;
        for (const StoredRow& r : rows())
            out.push_back(r.npp);
        return out;
    }
    void build() { m_a->engine.BuildOutline(); }
    // ASSERT_NE inside a void helper returns only from the helper, not from the test.
    void select(const QString& name) {
        OutlineNode* n = FindNode(m_a->tree, name);
        ASSERT_NE(n, nullptr) << name.toStdString();
        m_a->engine.selectNode(n);
    }
    // An empty string means tree, arrays and rows agree; otherwise the message names the first
    // difference found.
    void expectConsistent() {
        EXPECT_EQ(CompareWithStored(m_a->engine, m_a->tree, rows()), QString());
    }
};

} // namespace

TEST_F(OutlineNpp, FirstFolderOfAnEmptyCatalogue) {
    build();
    EXPECT_TRUE(m_a->tree.isEmpty());
    EXPECT_FALSE(m_a->engine.commands().remove);
    EXPECT_TRUE(m_a->engine.commands().add);
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].npp, 100);
    EXPECT_EQ(stored[0].level, 1);
    // COALESCE turns a NULL into 'null', so an empty result means NAMEID was written as an empty
    // value and not left NULL.
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT COALESCE(NAMEID, 'null') FROM SBR")).toString(),
              QString());
    EXPECT_TRUE(m_a->engine.commands().remove);
    EXPECT_EQ(m_a->tree.current(), m_a->tree.topLevel(0));
    expectConsistent();
}

TEST_F(OutlineNpp, AfterTheLastAndBetweenTwo) {
    SeedSbr(*m_tab, {"A:1", "B:1"});
    build();
    select("B");
    EXPECT_EQ(m_a->engine.dataset().rowCount(), 2);
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // B was last at 200, so the new row goes one step of 100 past it, to 300.
    EXPECT_EQ(npps(), (std::vector<int>{100, 200, 300}));
    // Whoever reads the dataset next sees the change.
    EXPECT_EQ(m_a->engine.dataset().rowCount(), 3);
    select("A");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // After A at 100 the next row is at 200, so the new row takes the middle, 150, and becomes the
    // second node.
    EXPECT_EQ(npps(), (std::vector<int>{100, 150, 200, 300}));
    EXPECT_EQ(m_a->tree.position(m_a->tree.current()), 1);
    expectConsistent();
}

TEST_F(OutlineNpp, AfterASubtreeAtTheSelectedLevel) {
    SeedSbr(*m_tab, {"A:1", "a1:2", "a2:2", "B:1"});
    build();
    select("A");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // Before B (A's next sibling): between a2 (300) and B (400), at level 1.
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[3].npp, 350);
    EXPECT_EQ(stored[3].level, 1);
    select("a2");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // a2 is at 300 and the row added before it is at 350, so the middle is 325; the new node is
    // a2's sibling at level 2.
    EXPECT_EQ(rows()[3].npp, 325);
    EXPECT_EQ(rows()[3].level, 2);
    expectConsistent();
}

TEST_F(OutlineNpp, NoRoomMovesTheNextRowOrRenumbers) {
    // The row at 101 moves to the middle of its gap to 300.
    SeedSbr(*m_tab, {"A:1:100", "B:1:101", "C:1:300"});
    build();
    select("A");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // Worked: B goes to (101 + 300) / 2 = 200, and the new row to (100 + 200) / 2 = 150.
    EXPECT_EQ(npps(), (std::vector<int>{100, 150, 200, 300}));
    expectConsistent();
}

TEST_F(OutlineNpp, NoRoomBeforeTheLastRowMovesItOneStep) {
    SeedSbr(*m_tab, {"A:1:100", "a:2:101", "B:1:101"});
    // With a at 101 and B at 102, there is no free number after a.
    exec(*m_tab, QStringLiteral("UPDATE SBR SET NPP = 102 WHERE NAMEFOLDER = 'B'"));
    build();
    select("a");
    // Worked: B goes to 102 + 100 = 202, and the new row to (101 + 202) / 2 = 151.
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // B at 102 is last: it moves one step on, the new row takes the middle.
    EXPECT_EQ(npps(), (std::vector<int>{100, 101, 151, 202}));
    expectConsistent();
}

TEST_F(OutlineNpp, NoRoomAnywhereRenumbers) {
    SeedSbr(*m_tab, {"A:1:100", "B:1:101", "C:1:102"});
    build();
    select("A");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // With no gap after A or after B, the rows are renumbered by the step to 100, 200, 300, and
    // the new row then takes 150 between A and B.
    EXPECT_EQ(npps(), (std::vector<int>{100, 150, 200, 300}));
    EXPECT_EQ(m_a->state.nppStep, 100);
    expectConsistent();
}

TEST_F(OutlineNpp, BeforeALoneRowAtOne) {
    SeedSbr(*m_tab, {"A:1:1"});
    build();
    int npp = 0;
    // AllocateNpp runs inside a transaction on dbTab. It only hands out a number and may shift
    // other rows; it inserts no row itself.
    RunInTransaction(m_a->dm.dbTab, [&] { npp = m_a->engine.AllocateNpp(0); });
    EXPECT_EQ(npp, 100);
    // With A at 1 there is no number below it, so A moves to 200 and 100 is handed out. The
    // in-memory positions follow the stored row.
    EXPECT_EQ(npps(), (std::vector<int>{200}));
    EXPECT_EQ(m_a->engine.arrays().positions, (std::vector<int>{200}));
}

TEST_F(OutlineNpp, BeforeTheFirstRow) {
    SeedSbr(*m_tab, {"A:1:1", "B:1:9"});
    build();
    int npp = 0;
    RunInTransaction(m_a->dm.dbTab, [&] { npp = m_a->engine.AllocateNpp(0); });
    EXPECT_EQ(npp, 2);
    // A moves to the middle of 1 and 9, which is 5, and the number handed out is the middle of 0
    // and 5, which is 2.
    EXPECT_EQ(npps(), (std::vector<int>{5, 9}));
    // A at 1 and B at 2 leave no room before A, and none to move A into. The rows are renumbered
    // to 100 and 200, and 50 is handed out.
    exec(*m_tab, QStringLiteral("UPDATE SBR SET NPP = 2 WHERE NAMEFOLDER = 'B'"));
    exec(*m_tab, QStringLiteral("UPDATE SBR SET NPP = 1 WHERE NAMEFOLDER = 'A'"));
    build();
    RunInTransaction(m_a->dm.dbTab, [&] { npp = m_a->engine.AllocateNpp(0); });
    EXPECT_EQ(npp, 50);
    EXPECT_EQ(npps(), (std::vector<int>{100, 200}));
}

TEST_F(OutlineNpp, ABlockOfSixtyGrowsTheStepAndRenumbers) {
    QStringList folders{"B:1:100", "A:1:200"};
    for (int i = 1; i < 60; ++i)
        folders << QStringLiteral("a%1:2:%2").arg(i).arg(200 + i);
    SeedSbr(*m_tab, folders);
    build();
    select("A");
    ASSERT_TRUE(m_a->engine.MoveNodeUp());
    // The moved block of 60 rows is spaced 3 apart from 3 to 180, and B follows it at 183, the new
    // step.
    EXPECT_EQ(m_a->state.nppStep, 183);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 61u);
    EXPECT_EQ(stored[0].name, QStringLiteral("A"));
    EXPECT_EQ(stored[0].npp, 3);
    EXPECT_EQ(stored[59].npp, 180);
    EXPECT_EQ(stored[60].name, QStringLiteral("B"));
    EXPECT_EQ(stored[60].npp, 183);
    expectConsistent();
    // The step never shrinks: a small block later keeps it.
    select("B");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_EQ(m_a->state.nppStep, 183);
    // B is last, so the new row goes one step of 183 past it: 183 + 183 = 366.
    EXPECT_EQ(rows().back().npp, 366);
}

TEST_F(OutlineNpp, AppendingNeverRunsPastTheIntegerRange) {
    // Appending 100 past 2147483600 would exceed the int maximum 2147483647. Instead the rows are
    // renumbered, and no message is shown to the user.
    SeedSbr(*m_tab, {"A:1:100", "B:1:2147483600"});
    build();
    select("B");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_EQ(npps(), (std::vector<int>{100, 200, 300}));
    EXPECT_TRUE(m_a->prompter.shown().isEmpty());
    expectConsistent();
}

TEST_F(OutlineNpp, EqualPositionsOfADamagedCatalogueAreNeverReused) {
    SeedSbr(*m_tab, {"A:1:100", "B:1:100", "C:1:102"});
    build();
    select("A");
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    // A and B share 100. Afterwards every row has its own number, and the new row takes 150, not
    // the 100 already held.
    EXPECT_EQ(npps(), (std::vector<int>{100, 150, 200, 300}));
    expectConsistent();
}

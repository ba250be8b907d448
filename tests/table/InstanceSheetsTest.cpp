/*
 * Tests InstanceSheets, SheetTree and SheetTotals on a workbook built by InitialWorkbook. Instance
 * sheets come first, from sheet 1, followed by the row and column identification sheets. The
 * fixture inserts instance sheets before sheet 1 and writes each one's level into its title area,
 * plus a caption on row 99 so moves and deletions can be traced by name. InstanceSheets inserts,
 * deletes, groups and protects sheets and reports refusals through the prompter. SheetTree orders
 * the instances into a level hierarchy, and SheetTotals sums child sheets into their parent.
 */
#include "table/TableDbFixture.h"

#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/InstanceSheets.h"
#include "table/SheetTotals.h"
#include "table/SheetTree.h"
#include "table/TableRef.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

class InstanceSheetsTest : public TableDbFixture {
protected:
    void SetUp() override {
        InitialWorkbook::build(m_book);
        m_model.readGeometry();
    }
    // Instance sheets 1 … n with levels as given, each with a title line naming it.
    void withLevels(const QList<int>& levels) {
        // Inserting at 1 pushes the existing sheets up, so the loop below labels every instance by
        // its final position.
        while (m_model.instanceCount() < levels.size())
            m_book.insertSheet(1);
        m_model.setTitleRows(1);
        for (int i = 0; i < levels.size(); ++i) {
            // Sheet i+1 gets levels[i]; the identification sheets after the instances are left
            // alone.
            m_book.setNumber(i + 1, int(TitleRow::Level), kTitleValueCol, levels[i]);
            m_book.setText(i + 1, 99, 2, QStringLiteral("Лист %1").arg(i + 1));
        }
    }

    Workbook m_book;
    IdentModel m_model{m_book, m_prompter};
    TableRef m_table;
    InstanceSheets m_sheets{dm(), m_model, m_prompter, m_table};
};

} // namespace

TEST_F(InstanceSheetsTest, InsertingASheetCopiesTheLayoutAndDropsTheObjectList) {
    // The object list 12 is set both in the database and in m_table, so the test can see
    // insertSheet clear both.
    m_table.kodElmt = newTable(12);
    m_table.kodSpis = 12;
    m_model.setHeaderRows(2);
    m_book.setText(1, 100, 3, QStringLiteral("Графа"));
    m_book.setText(1, 103, 2, QStringLiteral("Строка"));
    m_book.setNumber(1, 103, 3, 5);
    m_book.setNumber(1, 103, 4, 9);
    // A nonzero value on the column identification sheet's row 1 marks column 4 as numbered. Its
    // value 9 is copied, while column 3's data is not.
    m_book.setNumber(m_model.colIdentSheet(), 1, 4, 12); // column 4 is numbered
    m_book.setText(1, 99, 2, QStringLiteral("Заголовок"));
    m_book.sheet(1).setColWidth(2, 40 * 256);

    ASSERT_TRUE(m_sheets.insertSheet());
    EXPECT_EQ(dbtest::scalar(tab(), QStringLiteral("SELECT KODSPIS FROM CAT WHERE KODELMT = :K"),
                             {{"K", m_table.kodElmt}})
                  .toInt(),
              0);
    EXPECT_EQ(m_table.kodSpis, 0) << "the open table forgets its object list too";
    // The new sheet goes in at index 1 and becomes active, pushing the old instance to 2.
    ASSERT_EQ(m_book.sheetCount(), 4);
    EXPECT_EQ(m_book.activeSheetIndex(), 1);
    const Sheet& fresh = m_book.sheet(1);
    EXPECT_EQ(fresh.text(100, 3), QStringLiteral("Графа"));
    EXPECT_EQ(fresh.text(1, 1), m_book.sheet(2).text(1, 1));
    EXPECT_EQ(fresh.text(103, 2), QStringLiteral("Строка"));
    EXPECT_EQ(fresh.type(103, 3), 0) << "data is not copied";
    EXPECT_EQ(fresh.number(103, 4), 9) << "special columns are";
    EXPECT_TRUE(fresh.text(99, 2).isEmpty()) << "title lines are the instance's own";
    EXPECT_EQ(fresh.colWidth(2), 40 * 256);
    // The hidden row and column, the heading on 101 and active row 102 are not set here, so they
    // come with the copied layout.
    EXPECT_TRUE(fresh.rowHidden(98));
    EXPECT_TRUE(fresh.colHidden(1));
    EXPECT_EQ(fresh.rowHeading(101), QStringLiteral("---"));
    EXPECT_EQ(fresh.options().activeRow, 102);
    EXPECT_EQ(m_book.sheet(2).text(99, 2), QStringLiteral("Заголовок"));
}

TEST_F(InstanceSheetsTest, DeletingRefusesTheLastInstanceAndTheServiceSheets) {
    m_book.setInEditGroup(2, true);
    m_book.setInEditGroup(3, true);
    // With one instance this is refused. With two instances the active sheet 3 is a service sheet
    // and is refused as well. Each refusal gives one message and deletes nothing.
    EXPECT_FALSE(m_sheets.deleteSelected());
    withLevels({1, 1});
    m_book.setActiveSheet(3);
    EXPECT_FALSE(m_sheets.deleteSelected());
    EXPECT_EQ(m_prompter.texts(), (QStringList{QStringLiteral("Лист только один: удалить нельзя"),
                                               QStringLiteral("Служебный лист удалить нельзя")}));
    EXPECT_EQ(m_book.sheetCount(), 4);
}

TEST_F(InstanceSheetsTest, DeletingTakesTheFirstRunOfSelectedSheets) {
    withLevels({1, 1, 1, 1, 1});
    m_book.setActiveSheet(3);
    m_book.setInEditGroup(2, true);
    m_book.setInEditGroup(5, true);
    // Counting the active sheet 3 with the group gives 2, 3 and 5. Only the first run, 2 to 3, is
    // deleted; sheet 5 survives as sheet 3, and the former sheet 4, now at 2, becomes active.
    ASSERT_TRUE(m_sheets.deleteSelected());
    ASSERT_EQ(m_book.sheetCount(), 5);
    EXPECT_EQ(m_book.sheet(1).text(99, 2), QStringLiteral("Лист 1"));
    EXPECT_EQ(m_book.sheet(2).text(99, 2), QStringLiteral("Лист 4"));
    EXPECT_EQ(m_book.sheet(3).text(99, 2), QStringLiteral("Лист 5"));
    EXPECT_EQ(m_book.activeSheetIndex(), 2);

    // A run from sheet 1 over every instance leaves the last one.
    m_sheets.selectAll();
    m_book.setActiveSheet(1);
    // selectAll is repeated after moving to sheet 1 so the run starts there. It covers all three
    // instances, but only two are deleted.
    m_sheets.selectAll();
    ASSERT_TRUE(m_sheets.deleteSelected());
    ASSERT_EQ(m_book.sheetCount(), 3);
    EXPECT_EQ(m_book.sheet(1).text(99, 2), QStringLiteral("Лист 5"));
    EXPECT_EQ(m_book.sheet(2).text(91, 2), QStringLiteral("Идентификация боковика таблицы"));
    EXPECT_EQ(m_book.activeSheetIndex(), 1);
}

TEST_F(InstanceSheetsTest, LevelsTwoTwoOneListTheTotalSheetFirstAndSumIntoIt) {
    withLevels({2, 2, 1});
    m_book.setNumber(1, 101, 3, 4);
    m_book.setNumber(2, 101, 3, 6);
    m_book.setNumber(2, 102, 5, 1.5);
    m_book.setText(1, 103, 3, QStringLiteral("нет"));
    m_book.setNumber(3, 104, 3, 99); // no sum there: cleared
    m_book.setNumber(1, 101, 6, 8);
    m_book.setNumber(m_model.colIdentSheet(), 1, 6, 1); // a special column is not summed
    m_book.setNumber(3, 101, 6, 2);
    m_book.setValidation(3, CellRange::cell(101, 3), QStringLiteral("C101<5"),
                         QStringLiteral("Много"));

    // Nodes are numbered from the last instance back: node 0 is sheet 3, the level 1 root, and
    // nodes 1 and 2 are sheets 2 and 1 beneath it.
    const SheetTree tree = SheetTree::build(m_model);
    ASSERT_EQ(tree.nodes().size(), 3);
    EXPECT_EQ(tree.roots(), QList<int>{0});
    EXPECT_EQ(tree.sheetOf(0), 3);
    EXPECT_EQ(tree.nodes()[0].caption, QStringLiteral("Лист 3"));
    EXPECT_EQ(tree.children(0), (QList<int>{1, 2}));
    EXPECT_EQ(tree.sheetOf(2), 1);

    // The root's cells become its children's sums: 4 + 6 gives 10 at 101,3. Cell 104,3 had 99 but
    // no child value, so it is cleared. Special column 6 keeps the root's own 2 rather than 8, and
    // the root's validation condition becomes 1=1.
    ASSERT_TRUE(SheetTotals(m_model, m_prompter).run());
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Подсчет итогов завершен!"));
    EXPECT_EQ(m_book.sheet(3).number(101, 3), 10);
    EXPECT_EQ(m_book.sheet(3).number(102, 5), 1.5);
    EXPECT_EQ(m_book.sheet(3).type(104, 3), 0);
    EXPECT_EQ(m_book.sheet(3).number(101, 6), 2);
    EXPECT_EQ(m_book.validationCondition(3, 101, 3), QStringLiteral("1=1"));
    EXPECT_EQ(m_book.sheet(1).number(101, 3), 4) << "the summed sheets stay as they were";
}

TEST_F(InstanceSheetsTest, TotalsNeedLevels) {
    withLevels({1, 1});
    m_book.setText(2, int(TitleRow::Level), kTitleValueCol, QStringLiteral("два"));
    // A non-numeric level stops the run with a message naming the sheet and the text. A zero level
    // then gives the general message that levels are not set.
    EXPECT_FALSE(SheetTotals(m_model, m_prompter).run());
    m_book.setNumber(2, int(TitleRow::Level), kTitleValueCol, 0);
    EXPECT_FALSE(SheetTotals(m_model, m_prompter).run());
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("В листе 2 неправильный номер уровня: два"),
                           QStringLiteral("В листах таблицы не заданы уровни")}));
}

TEST_F(InstanceSheetsTest, TheTreeNestsDeeperSheetsAndCollapsesBigLists) {
    // Sheet order 3,2,3,2,1: visited backwards 1 is the root, 2 its child, 3 under 2,
    // then 2 back beside the other 2.
    withLevels({3, 2, 3, 2, 1});
    // A cleared level cell shows that build writes 1 into a blank level, so building the tree
    // changes the workbook.
    m_book.clearCell(1, int(TitleRow::Level), kTitleValueCol);
    const SheetTree small = SheetTree::build(m_model);
    EXPECT_EQ(m_book.sheet(1).number(int(TitleRow::Level), kTitleValueCol), 1)
        << "a blank level becomes 1";
    ASSERT_EQ(small.nodes().size(), 5);
    EXPECT_EQ(small.nodes()[1].parent, 0);
    EXPECT_EQ(small.nodes()[2].parent, 1);
    EXPECT_EQ(small.nodes()[3].parent, 0);
    EXPECT_EQ(small.nodes()[4].level, 1);
    // Node 4 is sheet 1; its level of 1 makes it a second root rather than a child.
    EXPECT_EQ(small.nodes()[4].parent, -1);
    EXPECT_TRUE(small.nodes()[2].expanded);

    QList<int> levels{1};
    for (int i = 0; i < 120; ++i)
        levels.prepend(2 + i % 3); // levels up to 4 under one root
    // withLevels only adds sheets, so the five instances from above are reused and 116 more are
    // inserted; each of the 121 gets a new level.
    withLevels(levels);
    const SheetTree big = SheetTree::build(m_model);
    ASSERT_EQ(big.roots().size(), 1);
    for (int i = 0; i < big.nodes().size(); ++i)
        EXPECT_EQ(big.visible(i), big.nodes()[i].level < 4) << i;
}

TEST_F(InstanceSheetsTest, AccompanyingTextGroupAndProtection) {
    withLevels({1, 1});
    // Two extra lines are shown, so row 23 shows and 24 stays hidden. This holds on the instance
    // and row identification sheets, but not on the column identification sheet.
    m_sheets.setAccompanyingTextShown(true);
    EXPECT_EQ(m_model.extraTextLines(), 2);
    EXPECT_FALSE(m_book.sheet(2).rowHidden(23));
    EXPECT_TRUE(m_book.sheet(2).rowHidden(24));
    EXPECT_FALSE(m_book.sheet(3).rowHidden(21));
    EXPECT_TRUE(m_book.sheet(4).rowHidden(21)) << "not on the column identification sheet";
    EXPECT_TRUE(m_sheets.accompanyingTextShown());
    m_sheets.setAccompanyingTextShown(false);
    EXPECT_TRUE(m_book.sheet(1).rowHidden(21));

    m_book.setActiveSheet(1);
    // With sheet 1 active, selectAll adds instance sheet 2 but not the row identification sheet 3,
    // so the write at 101,3 reaches both instances.
    m_sheets.selectAll();
    EXPECT_TRUE(m_book.isInEditGroup(2));
    EXPECT_FALSE(m_book.isInEditGroup(3));
    m_book.setNumber(101, 3, 1);
    // After this, the write at 102,3 stays on sheet 1, and sheet 2 reads type 0 there.
    m_sheets.keepOnlyActiveInGroup();
    m_book.setNumber(102, 3, 1);
    EXPECT_EQ(m_book.sheet(2).number(101, 3), 1);
    EXPECT_EQ(m_book.sheet(2).type(102, 3), 0);
    m_book.setInEditGroup(1, true);
    // Sheet 1 is added back and dropped again; switching to sheet 2 then leaves a group of only
    // the new active sheet.
    m_sheets.keepOnlyActiveInGroup();
    m_book.setActiveSheet(2);
    EXPECT_EQ(m_book.editGroup(), QList<int>{2}) << "no group follows a change of sheet";

    m_sheets.toggleProtection();
    EXPECT_TRUE(m_book.sheet(2).options().protection);
    // Sheet 1 also gets 255 columns, though sheet 2 is the active sheet.
    m_sheets.setColumnCount255();
    EXPECT_EQ(m_book.sheet(1).maxCol(), 255);
}

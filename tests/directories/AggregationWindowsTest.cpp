/*
 * Drives the directory windows over the demo fixture with QTest key clicks and synthetic focus
 * events. The windows cover choosing attached directories and the objects name, one directory's
 * tree with its code box, and the objects grid. After each interaction the test checks the
 * widgets, the prompter's recorded messages and, through m_fact, what reached the database. The
 * last test builds the filter and select dialogs from a plain node list, without any database.
 */
#include "directories/AggregationFixture.h"
#include "outline/ui/TMyDBGrid.h"
#include "directories/TfmKisAgr0.h"
#include "directories/TfmKisElm0.h"
#include "directories/TfmKisFilterAgr.h"
#include "directories/TfmKisObj0.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

TEST_F(FactTest, CompositionWindowChecksNamesAndTheObjectsName) {
    {
        // The window lives in this block so that it is destroyed before the database is read
        // below.
        TfmKisObj0 fm(m_a->dm, m_a->prompter);
        fm.show();
        ASSERT_EQ(fm.clbAgr->count(), 2);
        EXPECT_EQ(fm.clbAgr->item(1)->text(), QStringLiteral("Виды учреждений"));
        EXPECT_EQ(fm.clbAgr->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(fm.edNameElm->text(), QStringLiteral("Учреждения"));
        EXPECT_TRUE(fm.edNameElm->isEnabled());
        // Unchecking both directories disables the objects name box. The checks after the block
        // show these changes reached NAST and SPISAGR even though the window was rejected.
        fm.clbAgr->item(0)->setCheckState(Qt::Unchecked);
        fm.clbAgr->item(1)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(fm.edNameElm->isEnabled());
        fm.clbAgr->item(1)->setText(QString());
        EXPECT_EQ(fm.clbAgr->item(1)->text(), QStringLiteral("Независимые объекты - 2"));
        fm.reject();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT ISELMENABLED FROM NAST")).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(ISINELM, '') FROM SPISAGR")).toString(),
              QStringLiteral("FF"));
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
}

TEST_F(FactTest, TreeWindowCodeBoxRefusesAndStores) {
    TfmKisAgr0 fm(m_a->dm, m_a->prompter, 2, QStringLiteral("Виды учреждений"));
    fm.show();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Виды учреждений"));
    EXPECT_EQ(fm.edKod->text(), QStringLiteral("1"));
    ASSERT_TRUE(fm.tree().engine().selectKey(3.0));
    EXPECT_EQ(fm.edKod->text(), QStringLiteral("3"));
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Focusing edKod starts an edit, and the add button stays off during it.
    QApplication::sendEvent(fm.edKod, &focusIn);
    EXPECT_FALSE(fm.sbAdd->isEnabled());
    fm.edKod->selectAll();
    QTest::keyClicks(fm.edKod, QStringLiteral("abc"));
    // Return on a non-numeric code gives one message and leaves the typed text in place; Escape
    // then restores the node's code and re-enables the add button.
    QTest::keyClick(fm.edKod, Qt::Key_Return);
    EXPECT_EQ(m_a->messages(), QStringList{QStringLiteral("Код объекта должен быть числовым")});
    EXPECT_EQ(fm.edKod->text(), QStringLiteral("abc"));
    QTest::keyClick(fm.edKod, Qt::Key_Escape);
    EXPECT_EQ(fm.edKod->text(), QStringLiteral("3"));
    EXPECT_TRUE(fm.sbAdd->isEnabled());

    QApplication::sendEvent(fm.edKod, &focusIn);
    fm.edKod->selectAll();
    QTest::keyClicks(fm.edKod, QStringLiteral("30"));
    // Tab commits a numeric code: the AGR row of directory 2 now has KODFOLDER 30, and no new
    // message appears.
    QTest::keyClick(fm.edKod, Qt::Key_Tab);
    EXPECT_EQ(fm.edKod->text(), QStringLiteral("30"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AGR WHERE NUMAGR = 2 AND KODFOLDER = 30")),
              1);
    EXPECT_EQ(m_a->messages().size(), 1);
}

TEST_F(FactTest, ObjectsWindowShowsAttachedDirectoriesAndAddsOnDown) {
    TfmKisElm0 fm(m_a->dm, m_a->prompter, QStringLiteral(" Учреждения "));
    fm.show();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Учреждения"));
    ASSERT_EQ(fm.rows().columnCount(), 4);
    EXPECT_EQ(fm.rows().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Виды учреждений"));
    // hintAt gives the directory node's name for a directory column and nothing for column 1.
    EXPECT_EQ(fm.hintAt(0, 2), QStringLiteral("Город Заречный"));
    EXPECT_EQ(fm.hintAt(0, 1), QString());
    fm.rows().last();
    fm.dgElm->setCurrentIndex(fm.rows().index(7, 2));
    fm.dgElm->setFocus();
    // Down on the last of the 8 rows appends a row, which gets KODFOLDER 9.
    QTest::keyClick(fm.dgElm, Qt::Key_Down);
    EXPECT_EQ(fm.rows().count(), 9);
    EXPECT_EQ(fm.rows().value(QStringLiteral("KODFOLDER")).toDouble(), 9.0);
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
}

TEST(FilterDialog, RootRemovesTheConditionNodesFollowTheirLevels) {
    // Nodes are given as key, name and level. The tree nests each node under the nearest earlier
    // node of a lower level, so the level-3 node goes under the level-2 node before it.
    const QList<AgrNode> nodes{{1, QStringLiteral("Все"), 1},
                               {2, QStringLiteral("Больницы"), 2},
                               {3, QStringLiteral("ЦРБ"), 3},
                               {4, QStringLiteral("Поликлиники"), 2}};
    TfmKisFilterAgr filter(QStringLiteral("Виды учреждений"), nodes);
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Задание фильтра"));
    // The filter dialog adds a root above the first node; while that root is current, the key is
    // kNone, meaning no condition.
    EXPECT_EQ(filter.chosenKey(), ObjectFilter::kNone);
    QTreeWidgetItem* all = filter.trvAgr->topLevelItem(0)->child(0);
    ASSERT_EQ(all->childCount(), 2);
    EXPECT_EQ(all->child(0)->child(0)->text(0), QStringLiteral("ЦРБ"));
    filter.trvAgr->setCurrentItem(all->child(1));
    EXPECT_EQ(filter.chosenKey(), 4.0);
    EXPECT_EQ(filter.chosenName(), QStringLiteral("Поликлиники"));

    // The select dialog has no such root: its single top-level item is the first node, chosen by
    // default with key 1.
    TfmKisSelectAgr select(QStringLiteral("Виды учреждений"), nodes);
    EXPECT_EQ(select.windowTitle(), QStringLiteral("Виды учреждений"));
    EXPECT_EQ(select.trvAgr->topLevelItemCount(), 1);
    EXPECT_EQ(select.chosenKey(), 1.0);
}

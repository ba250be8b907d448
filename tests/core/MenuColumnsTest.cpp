/*
 * Checks the MenuColumns widget, which lays a list of actions out in side-by-side columns that
 * start at given break indices. The widget moves a current entry with the keys and the mouse and
 * triggers the chosen action. Every test builds it from the fixture's 45 actions, so the action at
 * index k reports k + 1 in m_triggered. The last test goes through MenuColumns::addTo. With real
 * breaks it wraps the columns in one QWidgetAction of a QMenu. It leaves the actions plain when
 * the only break is at the list's end.
 */
#include "core/ui/MenuColumns.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Forty-five directory entries with the breaks of a long directory menu.
class MenuColumnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 45; ++i) {
            auto* a = new QAction(QStringLiteral("Справочник %1").arg(i), &m_owner);
            // Records the 1-based number, so triggering index 20 appends 21; every expectation on
            // m_triggered relies on this offset.
            QObject::connect(a, &QAction::triggered, [this, i] { m_triggered << i; });
            m_actions << a;
        }
    }
    // Parent of every action, so Qt deletes the actions when the fixture is destroyed.
    QObject m_owner;
    QList<QAction*> m_actions;
    QList<int> m_triggered;
};

} // namespace

TEST_F(MenuColumnsTest, BreaksStartColumnsSideBySide) {
    // Breaks may come unordered and may start nothing: 0 already begins a column, and 45 and 100
    // lie at or past the end. Only 19 and 39 count, which gives the columns 0 to 18, 19 to 38 and
    // 39 to 44.
    MenuColumns columns(m_actions, {39, 19, 0, 45, 100});
    EXPECT_EQ(columns.columnCount(), 3);
    EXPECT_EQ(columns.columnOf(18), 0);
    EXPECT_EQ(columns.columnOf(19), 1);
    EXPECT_EQ(columns.rowOf(19), 0);
    EXPECT_EQ(columns.columnOf(44), 2);
    // Index 44 is 39 + 5, the sixth row of the last column.
    EXPECT_EQ(columns.rowOf(44), 5);
    const QRect first = columns.itemRect(0);
    const QRect second = columns.itemRect(19);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(second.top(), first.top());
    EXPECT_GT(second.left(), first.right());
    // Rows are packed with no gap: entry 20 starts one pixel below entry 19.
    EXPECT_EQ(columns.itemRect(20).top(), second.bottom() + 1);
    // The tallest column decides the height, the columns together the width.
    EXPECT_EQ(columns.sizeHint().height(), columns.itemRect(38).bottom() + 1);
    EXPECT_EQ(columns.sizeHint().width(), columns.itemRect(44).right() + 1);
    // Index 45 is past the last entry, so the rect is null.
    EXPECT_TRUE(columns.itemRect(45).isNull());
}

TEST_F(MenuColumnsTest, KeysMoveLikeAMenuAndEnterTriggers) {
    MenuColumns columns(m_actions, {19, 39});
    columns.show();
    columns.setCurrent(0);
    QTest::keyClick(&columns, Qt::Key_Down);
    EXPECT_EQ(columns.current(), 1);
    QTest::keyClick(&columns, Qt::Key_Up);
    // Up from 0 wraps inside column 0 instead of leaving the column.
    QTest::keyClick(&columns, Qt::Key_Up);
    EXPECT_EQ(columns.current(), 18); // round to the bottom of its own column
    QTest::keyClick(&columns, Qt::Key_Down);
    EXPECT_EQ(columns.current(), 0);
    columns.setCurrent(5);
    // Right keeps the row: row 5 of column 1 is 19 + 5 = 24, and row 5 of column 2 is 39 + 5 = 44.
    QTest::keyClick(&columns, Qt::Key_Right);
    EXPECT_EQ(columns.current(), 24);
    QTest::keyClick(&columns, Qt::Key_Right);
    EXPECT_EQ(columns.current(), 44);
    // Index 30 is row 11 of column 1, but column 2 has only rows 0 to 5.
    columns.setCurrent(30);
    QTest::keyClick(&columns, Qt::Key_Right);
    EXPECT_EQ(columns.current(), 44); // the short last column: its last entry
    QTest::keyClick(&columns, Qt::Key_Left);
    // Left keeps row 5 of the entry it starts from, so 44 goes to 24.
    EXPECT_EQ(columns.current(), 24);
    QTest::keyClick(&columns, Qt::Key_End);
    EXPECT_EQ(columns.current(), 44);
    QTest::keyClick(&columns, Qt::Key_Home);
    EXPECT_EQ(columns.current(), 0);

    // Left of the first column and Escape belong to the menu around.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Sent directly so the accepted flag can be read afterwards; an ignored key is left for the
    // enclosing QMenu.
    QApplication::sendEvent(&columns, &left);
    EXPECT_FALSE(left.isAccepted());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&columns, &escape);
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_EQ(columns.current(), 0);

    columns.setCurrent(20);
    QTest::keyClick(&columns, Qt::Key_Return);
    EXPECT_EQ(m_triggered, QList<int>{21});
    // A disabled entry is shown but does nothing.
    m_actions[21]->setEnabled(false);
    columns.setCurrent(21);
    QTest::keyClick(&columns, Qt::Key_Space);
    // Only the earlier 21 remains: the disabled index 21 (number 22) adds nothing.
    EXPECT_EQ(m_triggered, QList<int>{21});
}

TEST_F(MenuColumnsTest, TheMouseHighlightsAndTriggers) {
    MenuColumns columns(m_actions, {19, 39});
    // Sized to its hint so every itemRect lies inside the shown widget.
    columns.resize(columns.sizeHint());
    columns.show();
    const QPoint onEntry = columns.itemRect(41).center();
    QTest::mouseMove(&columns, onEntry);
    QMouseEvent move(QEvent::MouseMove, onEntry, columns.mapToGlobal(onEntry), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&columns, &move);
    EXPECT_EQ(columns.current(), 41);
    QTest::mouseClick(&columns, Qt::LeftButton, {}, onEntry);
    // A left click on index 41 reports 42, and the right click below adds nothing.
    EXPECT_EQ(m_triggered, QList<int>{42});
    QTest::mouseClick(&columns, Qt::RightButton, {}, onEntry);
    EXPECT_EQ(m_triggered, QList<int>{42});
}

TEST_F(MenuColumnsTest, AMenuGetsColumnsOnlyWhenThereIsABreak) {
    QMenu plain;
    // The only break equals the list length of 20, so no second column starts and the actions go
    // into the menu as they are.
    MenuColumns::addTo(&plain, m_actions.mid(0, 20), {20});
    EXPECT_EQ(plain.actions(), m_actions.mid(0, 20));

    QMenu parent;
    QMenu* sub = parent.addMenu(QStringLiteral("Независимые объекты"));
    MenuColumns::addTo(sub, m_actions, {19, 39});
    ASSERT_EQ(sub->actions().size(), 1);
    auto* holder = qobject_cast<QWidgetAction*>(sub->actions()[0]);
    ASSERT_TRUE(holder);
    auto* columns = qobject_cast<MenuColumns*>(holder->defaultWidget());
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->count(), 45);

    // The keys the open menu gets move in the columns; choosing an entry closes
    // the menus before the entry's command runs.
    parent.popup(QPoint(0, 0));
    parent.setActiveAction(sub->menuAction());
    // Right from the parent opens the sub-menu; processing events lets it appear with the holder
    // active.
    QTest::keyClick(&parent, Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible() && parent.isVisible());
    ASSERT_EQ(sub->activeAction(), holder);
    bool menusOpen = true;
    QObject::connect(m_actions[21], &QAction::triggered,
                     [&] { menusOpen = sub->isVisible() || parent.isVisible(); });
    QTest::keyClick(sub, Qt::Key_Down);
    // The first Down enters the columns at entry 0, two more reach row 2, and Right then goes to
    // 19 + 2 = 21.
    EXPECT_EQ(columns->current(), 0);
    QTest::keyClick(sub, Qt::Key_Down);
    QTest::keyClick(sub, Qt::Key_Down);
    QTest::keyClick(sub, Qt::Key_Right);
    EXPECT_EQ(columns->current(), 21);
    QTest::keyClick(sub, Qt::Key_Return);
    EXPECT_EQ(m_triggered, QList<int>{22});
    EXPECT_FALSE(menusOpen);
    EXPECT_FALSE(sub->isVisible() || parent.isVisible());

    // Left of the first column is the menu's: the sub-menu closes, nothing is chosen.
    parent.popup(QPoint(0, 0));
    parent.setActiveAction(sub->menuAction());
    QTest::keyClick(&parent, Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isVisible());
    sub->setActiveAction(holder);
    // Entry 3 is in column 0, so Left has nowhere to go inside the columns.
    columns->setCurrent(3);
    QTest::keyClick(sub, Qt::Key_Left);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(parent.isVisible());
    EXPECT_EQ(m_triggered, QList<int>{22});
    parent.close();
}

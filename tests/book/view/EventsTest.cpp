/*
 * Tests that a TBook view passes clicks, keys, tab clicks, edit-bar commits and named properties
 * on to the program and keeps its workbook in step. Each test builds a fresh BookFixture, connects
 * lambdas to signals such as OnClick, OnKeyDown or OnEndEdit, then drives the viewport, the sheet
 * tab bar or the edit bar through QTest. It then checks what the lambdas recorded and what the
 * book and workbook report. Signals pass the row before the column, and the lambdas store
 * QPoint(column, row).
 */
#include "book/view/BookViewTestUtil.h"
#include "book/view/EditBar.h"
#include "book/view/SheetTabBar.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(TBookEvents, ClicksKeysAndMouseUpReachTheProgram) {
    BookFixture f;
    QList<QPoint> clicks, rightClicks;
    int mouseUps = 0;
    // Stored as QPoint(c, r), so f.click(3, 4), row 3 and column 4, is expected as QPoint(4, 3).
    QObject::connect(&f.book, &TBook::OnClick, [&](int r, int c) { clicks << QPoint(c, r); });
    QObject::connect(&f.book, &TBook::OnRClick, [&](int r, int c) { rightClicks << QPoint(c, r); });
    QObject::connect(&f.book, &TBook::OnMouseUp,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseUps; });
    f.click(3, 4);
    QTest::mouseClick(f.book.viewport(), Qt::RightButton, {}, f.cellCenter(6, 2));
    EXPECT_EQ(clicks, QList<QPoint>{QPoint(4, 3)});
    EXPECT_EQ(rightClicks, QList<QPoint>{QPoint(2, 6)});
    EXPECT_EQ(f.book.selectionText(), QStringLiteral("B6")); // a right click moves the cursor
    // The left click and the right click each end in one release, giving two.
    EXPECT_EQ(mouseUps, 2);
    // On a column heading: row 0, and the cursor stays.
    QTest::mouseClick(f.book.viewport(), Qt::RightButton, {},
                      QPoint(f.cellCenter(6, 5).x(), f.book.colHeadingHeight() / 2));
    // Half the heading height lands in the column heading, so the signal reports row 0 with the
    // column under the mouse.
    EXPECT_EQ(rightClicks.last(), QPoint(5, 0));
    EXPECT_EQ(f.book.selectionText(), QStringLiteral("B6"));

    // A handler that takes the key stops the control from acting on it.
    QList<int> downs, ups;
    // The key comes by pointer: setting it to 0 takes it, and the book then does not move for
    // Escape or Down.
    QObject::connect(&f.book, &TBook::OnKeyDown, [&](int* key, Qt::KeyboardModifiers) {
        downs << *key;
        if (*key == Qt::Key_Escape || *key == Qt::Key_Down)
            *key = 0;
    });
    QObject::connect(&f.book, &TBook::OnKeyUp, [&](int key, Qt::KeyboardModifiers) { ups << key; });
    f.key(Qt::Key_Down);
    // Down was taken, so the cursor stays on row 6, where the right click put it.
    EXPECT_EQ(f.book.activeRow(), 6);
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.book.activeCol(), 3);
    EXPECT_EQ(downs, (QList<int>{Qt::Key_Down, Qt::Key_Right}));
    // OnKeyUp still fires for the taken Down and carries the key's original code.
    EXPECT_EQ(ups, (QList<int>{Qt::Key_Down, Qt::Key_Right}));
}

TEST(TBookEvents, SheetTabsSwitchSheetsAndBuildTheEditGroup) {
    BookFixture f;
    f.book.setNumSheets(4);
    auto* tabs = f.book.findChild<SheetTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    // Tabs count from 0 and sheets from 1, so tab 1 shows sheet 2.
    EXPECT_EQ(tabs->tabText(1), f.book.workbook().sheet(2).name());
    auto clickTab = [&](int i, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(tabs, Qt::LeftButton, mods, tabs->tabRect(i).center());
    };
    clickTab(1, {});
    EXPECT_EQ(f.book.sheet(), 2);
    // Ctrl-clicking tab 3 adds sheet 4 to the edit group without switching the active sheet; a
    // second Ctrl-click removes it again.
    clickTab(3, Qt::ControlModifier);
    EXPECT_EQ(f.book.sheet(), 2);
    EXPECT_EQ(f.book.workbook().editGroup(), (QList<int>{2, 4}));
    clickTab(3, Qt::ControlModifier);
    EXPECT_EQ(f.book.workbook().editGroup(), (QList<int>{2}));
    // Shift-clicking tab 0 spans from the active sheet 2 to sheet 1, giving {1, 2}.
    clickTab(0, Qt::ShiftModifier);
    EXPECT_EQ(f.book.workbook().editGroup(), (QList<int>{1, 2}));
    // A plain click switches sheets and shrinks the group to the new active sheet only.
    clickTab(2, {});
    EXPECT_EQ(f.book.sheet(), 3);
    EXPECT_EQ(f.book.workbook().editGroup(), (QList<int>{3}));
    // The program switching sheets leaves the group to the new active sheet alone.
    f.book.setSheet(1);
    EXPECT_EQ(f.book.workbook().editGroup(), (QList<int>{1}));
    // After deleting the active sheet 1, the active index stays 1 and one tab goes.
    f.book.workbook().deleteSheet(1);
    EXPECT_EQ(f.book.sheet(), 1);
    EXPECT_EQ(tabs->count(), 3);
    f.book.setShowTabs(false);
    // isVisibleTo asks relative to the book, so the check holds even if the book's window is never
    // shown.
    EXPECT_FALSE(tabs->isVisibleTo(&f.book));
}

TEST(TBookEvents, EditBarShowsTheEntryAndCommitsLikeTheCell) {
    BookFixture f;
    f.book.workbook().setFormula(2, 2, QStringLiteral("=3*4"));
    f.book.setShowEditBar(true);
    f.book.setActiveCell(2, 2);
    auto* bar = f.book.findChild<EditBar*>();
    ASSERT_NE(bar, nullptr);
    // The bar shows the raw entry, while formattedText gives the computed value 12.
    EXPECT_EQ(bar->line()->text(), QStringLiteral("=3*4"));
    EXPECT_EQ(f.book.formattedText(), QStringLiteral("12"));
    // Showing the edit bar pushes the grid's origin down below it.
    EXPECT_GT(f.book.layout().origin().y(), 0);

    QStringList edited;
    QObject::connect(&f.book, &TBook::OnEndEdit,
                     [&](const QString& text, bool*) { edited << text; });
    // Setting the line's text and pressing Return commits it like an in-cell edit; the handler
    // leaves its bool untouched, so the workbook recalculates 3*5 to 15.
    bar->line()->setText(QStringLiteral("=3*5"));
    QTest::keyClick(bar->line(), Qt::Key_Return);
    EXPECT_EQ(edited, QStringList{QStringLiteral("=3*5")});
    EXPECT_EQ(f.book.workbook().number(2, 2), 15);
}

TEST(TBookEvents, PropertiesByTheirControlNames) {
    BookFixture f;
    // A 0 at row 7, column 5 makes that cell the last used one, so LastRow is 7 and LastCol is 5.
    f.book.workbook().setNumber(7, 5, 0);
    EXPECT_EQ(f.book.property("LastRow").toInt(), 7);
    EXPECT_EQ(f.book.property("LastCol").toInt(), 5);
    EXPECT_EQ(f.book.property("MaxRow").toInt(), kMaxRows);
    EXPECT_EQ(f.book.property("MaxCol").toInt(), kMaxCols);
    // B3:D9 covers rows 3 to 9 and columns 2 to 4, so SelStartRow is 3 and SelEndCol is 4.
    f.book.setProperty("Selection", QStringLiteral("B3:D9"));
    EXPECT_EQ(f.book.property("SelStartRow").toInt(), 3);
    EXPECT_EQ(f.book.property("SelEndCol").toInt(), 4);
    // Format properties apply to every cell of the selection; D9, format(9, 4), is its last cell,
    // while D10 outside it stays General.
    f.book.setProperty("NumberFormat", QStringLiteral("0.00"));
    f.book.setProperty("WordWrap", true);
    f.book.setProperty("VAlign", 2);
    const CellFormat& last = f.book.workbook().activeSheet().format(9, 4);
    EXPECT_EQ(last.numberFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(last.wordWrap);
    EXPECT_EQ(last.vAlign, VAlign::Center);
    EXPECT_EQ(f.book.property("VAlign").toInt(), 2);
    EXPECT_EQ(f.book.workbook().activeSheet().format(10, 4).numberFormat,
              QStringLiteral("General"));

    f.book.setActiveCell(7, 5);
    EXPECT_EQ(f.book.property("FormattedText").toString(), QStringLiteral("0"));
    // Turning zero values off makes the formatted text of the 0 at (7, 5) empty.
    f.book.setProperty("ShowZeroValues", false);
    EXPECT_EQ(f.book.property("FormattedText").toString(), QString());
    // With 4 frozen rows, a TopRow of 2 is raised to 5, the first row that scrolls.
    f.book.setProperty("FixedRows", 4);
    f.book.setProperty("TopRow", 2); // below the frozen rows at the least
    EXPECT_EQ(f.book.property("TopRow").toInt(), 5);
    f.book.setProperty("NumSheets", 3);
    f.book.setProperty("Sheet", 3);
    EXPECT_EQ(f.book.workbook().activeSheetIndex(), 3);
    // Sheet 3 has no frozen rows of its own, so FixedRows reads 0 there.
    EXPECT_EQ(f.book.property("FixedRows").toInt(), 0); // per sheet
}

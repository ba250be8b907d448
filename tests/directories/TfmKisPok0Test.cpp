/*
 * Drives the indicator-rubric window by keys and checks its title, its indicator grid, the enabled
 * state of its operations menu and the rubric names stored in the database. The fixture points the
 * fact and table databases at test files, opens both and registers the data module, and TearDown
 * unregisters it. The scripted prompter records each question, so a test can end by requiring that
 * none was asked. One test goes from the rubric tree into a rubric's indicators and back, the
 * other renames a rubric.
 */
#include "directories/TfmKisPok0.h"

#include "support/DbTestHelpers.h"
#include "support/ScriptedPrompter.h"
#include "outline/ui/TMyDBGrid.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PokWindow : public ::testing::Test {
protected:
    PokWindow() : m_dbs(true) {}
    void SetUp() override {
        m_dm.dbMain.setParams(m_dbs.factPath(), TestDatabases::user(), TestDatabases::password());
        m_dm.dbTab.setParams(m_dbs.tabPath(), TestDatabases::user(), TestDatabases::password());
        m_dm.dbMain.open();
        m_dm.dbTab.open();
        m_dm.registerInstance();
    }
    void TearDown() override { m_dm.unregisterInstance(); }

    TestDatabases m_dbs;
    // Declared before m_dm because m_dm's initializer takes it by reference, and members are built
    // in declaration order.
    ScriptedPrompter m_prompter;
    TdmMSSQL m_dm{m_prompter};
};

} // namespace

TEST_F(PokWindow, EnterOpensARubricAndTabReturnsToTheTree) {
    // Saved before the window exists so the last check can require the destroyed window to have
    // put the process-wide catalogue back.
    const auto catalogue = ProcessOutlineState().currentCatalogue;
    {
        TfmKisPok0 fm(m_dm, m_prompter);
        EXPECT_EQ(ProcessOutlineState().currentCatalogue, OutlineState::Catalogue::Rubrics);
        fm.show();
        EXPECT_EQ(fm.windowTitle(), QStringLiteral("Разделы показателей"));
        ASSERT_TRUE(fm.tree().engine().selectKey(3));
        QTest::keyClick(fm.trvMaster, Qt::Key_Return);
        EXPECT_EQ(fm.windowTitle(), QStringLiteral("Показатели раздела \"Медицинские кадры\""));
        EXPECT_TRUE(fm.dgSlave->isEnabled());
        EXPECT_EQ(fm.rows().count(), 5);

        // Export and import belong to the tree; copy to a grid with a row.
        QMenu* ops = qobject_cast<QMenu*>(fm.action(QStringLiteral("Экспорт"))->parent());
        ASSERT_NE(ops, nullptr);
        // The actions' enabled states are checked after the menu's aboutToShow, so the test emits
        // that signal instead of opening the menu. Paste turns on only after Copy has run.
        emit ops->aboutToShow();
        EXPECT_FALSE(fm.action(QStringLiteral("Экспорт"))->isEnabled());
        EXPECT_FALSE(fm.action(QStringLiteral("Импорт"))->isEnabled());
        EXPECT_TRUE(fm.action(QStringLiteral("Копировать"))->isEnabled());
        EXPECT_FALSE(fm.action(QStringLiteral("Вставить"))->isEnabled());
        fm.action(QStringLiteral("Копировать"))->trigger();
        emit ops->aboutToShow();
        EXPECT_TRUE(fm.action(QStringLiteral("Вставить"))->isEnabled());

        // Down on the last indicator adds one after it.
        fm.dgSlave->setFocus();
        fm.rows().last();
        QTest::keyClick(fm.dgSlave, Qt::Key_Down);
        EXPECT_EQ(fm.rows().count(), 6);
        // Insert adds before the current indicator; on the first row nothing happens.
        fm.rows().setCurrentRow(1);
        // Row 1 is the second indicator. After Insert it must sit at row 2 and the count go from
        // six to seven, which shows the new row went in before it.
        const QVariant second = fm.rows().value(QStringLiteral("KODELMT"));
        QTest::keyClick(fm.dgSlave, Qt::Key_Insert);
        ASSERT_EQ(fm.rows().count(), 7);
        EXPECT_EQ(fm.rows().value(2, QStringLiteral("KODELMT")), second);
        fm.rows().first();
        QTest::keyClick(fm.dgSlave, Qt::Key_Insert);
        EXPECT_EQ(fm.rows().count(), 7);
        EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();

        // Tab from the grid returns to the tree. The title is the rubric list's again and the
        // indicator rows are closed, so Import is enabled once more.
        QTest::keyClick(fm.dgSlave, Qt::Key_Tab);
        EXPECT_EQ(fm.windowTitle(), QStringLiteral("Разделы показателей"));
        EXPECT_FALSE(fm.rows().isOpen());
        emit ops->aboutToShow();
        EXPECT_TRUE(fm.action(QStringLiteral("Импорт"))->isEnabled());
        // Down on the last visible rubric adds one.
        const int rubrics = int(fm.tree().engine().arrays().size());
        fm.tree().engine().selectNode(fm.tree().tree().lastVisibleNode());
        QTest::keyClick(fm.trvMaster, Qt::Key_Down);
        EXPECT_EQ(int(fm.tree().engine().arrays().size()), rubrics + 1);
    }
    // The window was destroyed at the end of the block, which must restore the catalogue saved at
    // the start.
    EXPECT_EQ(ProcessOutlineState().currentCatalogue, catalogue);
}

// The Enter that ends renaming a rubric ends the renaming only.
TEST_F(PokWindow, EnterEndingARenameOpensNothing) {
    TfmKisPok0 fm(m_dm, m_prompter);
    fm.show();
    // The window is shown and exposed first so that F2 opens the in-place editor and focus moves
    // into it, which the focusWidget lookup depends on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fm));
    ASSERT_TRUE(fm.tree().engine().selectKey(3));
    fm.trvMaster->setFocus();
    QTest::keyClick(fm.trvMaster, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Кадры"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Разделы показателей"));
    EXPECT_FALSE(fm.rows().isOpen());
    // The new name is read straight from RUB in the fact database, so the rename was stored when
    // Enter ended the edit.
    EXPECT_EQ(dbtest::scalar(m_dm.dbMain, QStringLiteral("SELECT NAMEFOLDER FROM RUB WHERE "
                                                         "KODFOLDER = 3"))
                  .toString(),
              QStringLiteral("Кадры"));
    // The next Enter opens the rubric under its new name.
    fm.trvMaster->setFocus();
    QTest::keyClick(fm.trvMaster, Qt::Key_Return);
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Показатели раздела \"Кадры\""));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
}

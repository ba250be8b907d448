/*
 * Drives the collections window through its tree: Return, double-click and arrow keys open and
 * close collections, and moving the splitter refits the table grid's columns. Before each test the
 * fixture seeds the table-materials database with collection A (password 'Pa', holding A1) and
 * collection B (holding one table). It then creates the data module, builds the window, connects
 * it and puts focus in the tree. Each password question takes the answer queued on the scripted
 * prompter just before the key or click, so input() calls must come in the order the window asks.
 * Most tests end by checking that every queued answer was used.
 */
#include "support/DbTestHelpers.h"
#include "outline/OutlineTestSupport.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "support/ScriptedLoginLauncher.h"
#include "outline/ui/TMyDBGrid.h"
#include "outline/ui/TableGridWidths.h"
#include "catalogue/TfmKisMain0.h"

#include "core/AppContext.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Looks only at top-level items and compares the first column's text; returns null when none
// matches, so A1, which sits inside A, is never found here.
QTreeWidgetItem* TopItem(QTreeWidget& tree, const QString& text) {
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(0) == text)
            return tree.topLevelItem(i);
    return nullptr;
}

// Sends a click, then a double-click, then a release, all at one point in the widget's own
// coordinates.
void DoubleClick(QWidget* widget, const QPoint& point) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

// The collections window over a protected collection A (with A1 inside) and B
// holding one table.
class CollectionsWindowFolders : public ::testing::Test {
protected:
    void SetUp() override {
        AppContext::setProgramFolder(m_dbs.folder());
        m_dbs.writeConfig();
        {
            // The seeding connection closes at the end of this block, before the data module is
            // created and the window reads the rows.
            std::unique_ptr<DbConnection> tab = m_dbs.connect(1);
            SeedSbr(*tab, {"A:1", "A1:2", "B:1"});
            // Only A has a password, so only closing A asks for one; Return on B goes straight to
            // its tables.
            exec(*tab, QStringLiteral("UPDATE SBR SET PAROL = 'Pa' WHERE NAMEFOLDER = 'A'"));
            // B's key is looked up because SeedSbr assigns the keys.
            const int b =
                scalar(*tab, QStringLiteral("SELECT KODFOLDER FROM SBR WHERE NAMEFOLDER = 'B'"))
                    .toInt();
            // This single table in B is what lets Return on B switch the window into Tables mode.
            call(*tab, "INSERT_CAT",
                 {{"NPP", 100}, {"KODFOLDER", b}, {"NAMEFOLDER", "t"}, {"KODALT", "x"}});
        }
        m_dm.setLoginLauncher(&m_login);
        m_dm.create();
        m_window = std::make_unique<TfmKisMain0>(m_dm, m_prompter);
        ASSERT_TRUE(m_window->connectDatabases());
        // Passwords are read through the prompter, not a masked dialog.
        m_window->controller().setPasswordReader({});
        m_window->show();
        m_tree = m_window->findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
        ASSERT_TRUE(m_tree);
        m_tree->setFocus();
    }
    // Destroys the window before the data module and prompter it was built over.
    void TearDown() override { m_window.reset(); }
    // With an unknown name the current item is cleared and null is returned; callers assert on it.
    QTreeWidgetItem* select(const QString& name) {
        QTreeWidgetItem* item = TopItem(*m_tree, name);
        m_tree->setCurrentItem(item);
        return item;
    }

    TestDatabases m_dbs;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter because its initializer takes the prompter.
    TdmMSSQL m_dm{m_prompter};
    ScriptedLoginLauncher m_login;
    std::unique_ptr<TfmKisMain0> m_window;
    OutlineTreeWidget* m_tree = nullptr;
};

} // namespace

TEST_F(CollectionsWindowFolders, EnterAndArrowsOpenAndCloseCollections) {
    QTreeWidgetItem* a = select(QStringLiteral("A"));
    ASSERT_TRUE(a && !a->isExpanded());
    // Opening a closed A asks nothing.
    QTest::keyClick(m_tree, Qt::Key_Return);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // A null answer dismisses the password question, so A must stay open.
    m_prompter.input(std::nullopt);
    QTest::keyClick(m_tree, Qt::Key_Return);
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown()[0].caption, QStringLiteral("Пароль сборника"));
    // The right password closes A, and the window stays in Collections mode.
    m_prompter.input(QStringLiteral("Pa"));
    QTest::keyClick(m_tree, Qt::Key_Return);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_EQ(m_window->controller().mode(), CollectionsController::Mode::Collections);

    // The arrows ask nothing.
    QTest::keyClick(m_tree, Qt::Key_Right);
    EXPECT_TRUE(a->isExpanded());
    QTest::keyClick(m_tree, Qt::Key_Left);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_EQ(m_tree->currentItem(), a);
    // Two prompts in all, the dismissed one and the one answered 'Pa'; the arrows added none.
    EXPECT_EQ(m_prompter.shown().size(), 2);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
}

TEST_F(CollectionsWindowFolders, ADoubleClickClosesAProtectedCollectionOnlyWithItsPassword) {
    QTreeWidgetItem* a = select(QStringLiteral("A"));
    // Lets the tree lay out its items so visualItemRect returns A's real rectangle.
    QApplication::processEvents();
    const QPoint caption = m_tree->visualItemRect(a).center();
    DoubleClick(m_tree->viewport(), caption);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    m_prompter.input(std::nullopt);
    DoubleClick(m_tree->viewport(), caption);
    EXPECT_TRUE(a->isExpanded());
    m_prompter.input(QStringLiteral("Pa"));
    DoubleClick(m_tree->viewport(), caption);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_EQ(m_prompter.shown().size(), 2);
    EXPECT_TRUE(m_prompter.allAnswersUsed());
    EXPECT_EQ(m_window->controller().mode(), CollectionsController::Mode::Collections);
}

TEST_F(CollectionsWindowFolders, MovingTheSplitterFitsTheTableColumnsWhileTheGridIsOn) {
    auto* splitter = m_window->findChild<QSplitter*>();
    auto* grid = m_window->findChild<TMyDBGrid*>(QStringLiteral("dgSlave"));
    ASSERT_TRUE(splitter && grid);
    select(QStringLiteral("B"));
    // B holds a table, so Return moves the window to Tables mode and enables the grid.
    QTest::keyClick(m_tree, Qt::Key_Return);
    ASSERT_EQ(m_window->controller().mode(), CollectionsController::Mode::Tables);
    ASSERT_TRUE(grid->isEnabled());
    const int twenty = TableGridWidths::twentyDigits(grid->fontMetrics());
    // Column 0 gets the grid width less a twenty-digit column and 22 pixels; for a 400-pixel grid
    // and a 150-pixel twenty, column 0 becomes 228 and column 1 becomes 150.
    const auto fitted = [&] { return grid->width() - twenty - 22; };

    const int total = splitter->sizes()[0] + splitter->sizes()[1];
    // setSizes does not emit splitterMoved, so the columns are still unfitted here until the
    // explicit emit below.
    splitter->setSizes({total / 4, total - total / 4});
    ASSERT_NE(grid->columnWidth(0), fitted());
    emit splitter->splitterMoved(total / 4, 1);
    EXPECT_EQ(grid->columnWidth(0), fitted());
    EXPECT_EQ(grid->columnWidth(1), twenty);

    // Back in the tree the grid is off and keeps its columns.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(m_tree, &focusIn);
    ASSERT_FALSE(grid->isEnabled());
    const int before = grid->columnWidth(0);
    splitter->setSizes({total / 2, total - total / 2});
    emit splitter->splitterMoved(total / 2, 1);
    // With the grid disabled, the splitter signal leaves its first column as it was.
    EXPECT_EQ(grid->columnWidth(0), before);
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.texts().join('|').toStdString();
}

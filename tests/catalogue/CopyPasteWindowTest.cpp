/*
 * Drives the real collections window over freshly seeded test databases and checks when its copy
 * and paste menu actions are enabled and what pasting does. Each test must call open() first,
 * because it fills the tree, grid and action pointers that the helpers read. TearDown destroys the
 * window before the connection it was built over. enabled() folds the two actions' states into a
 * two-letter code, so a test can compare whole states as strings and track how focus and held
 * items change them.
 */
#include "support/DbTestHelpers.h"
#include "catalogue/MenuItems.h"
#include "outline/OutlineTestSupport.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "support/ScriptedLoginLauncher.h"
#include "outline/ui/TMyDBGrid.h"
#include "catalogue/TfmKisMain0.h"

#include "core/AppContext.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class CollectionsWindowCopy : public ::testing::Test {
protected:
    // Order matters: the program folder and config file are set before connecting, the data module
    // gets the scripted login launcher before create(), and only then does the window connect. The
    // ASSERTs record a fatal failure if the tree, grid or either menu action is not found by its
    // object name or menu path.
    void open(const QStringList& folders) {
        AppContext::setProgramFolder(m_dbs.folder());
        m_dbs.writeConfig();
        m_tab = m_dbs.connect(1);
        SeedSbr(*m_tab, folders);
        m_dm.setLoginLauncher(&m_login);
        m_dm.create();
        m_window = std::make_unique<TfmKisMain0>(m_dm, m_prompter);
        ASSERT_TRUE(m_window->connectDatabases());
        m_window->show();
        m_tree = m_window->findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
        m_grid = m_window->findChild<TMyDBGrid*>(QStringLiteral("dgSlave"));
        ASSERT_TRUE(m_tree && m_grid);
        m_copy = FindItem(*m_window, QStringLiteral("Операции"), QStringLiteral("Копировать"));
        m_paste = FindItem(*m_window, QStringLiteral("Операции"), QStringLiteral("Вставить"));
        ASSERT_TRUE(m_copy && m_paste);
        // Focus decides which copy buffer the actions reflect: the tests below show the tree and
        // the tables grid each keep their own.
        m_tree->setFocus();
    }
    // The window is released before the connection, and the program folder is reset so the next
    // test does not inherit it.
    void TearDown() override {
        m_window.reset();
        m_tab.reset();
        AppContext::setProgramFolder({});
    }
    // The loop does not stop at the first match, so with duplicate names the last one becomes
    // current; an unknown name leaves the current item unchanged.
    void select(const QString& name) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->text(0) == name)
                m_tree->setCurrentItem(m_tree->topLevelItem(i));
    }
    // For example, copy enabled and paste disabled gives "c-"; both disabled gives "--".
    QString enabled() {
        return QString(QLatin1Char(m_copy->isEnabled() ? 'c' : '-')) +
               QLatin1Char(m_paste->isEnabled() ? 'v' : '-');
    }
    // Texts in tree order, so after a paste the list shows where the copy landed.
    QStringList topLevel() {
        QStringList out;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            out << m_tree->topLevelItem(i)->text(0);
        return out;
    }

    TestDatabases m_dbs;
    std::unique_ptr<DbConnection> m_tab;
    ScriptedPrompter m_prompter;
    // Declared after the prompter it is built with, so member order guarantees the prompter
    // already exists.
    TdmMSSQL m_dm{m_prompter};
    ScriptedLoginLauncher m_login;
    std::unique_ptr<TfmKisMain0> m_window;
    // Not owned; these point into the window's widget tree and are valid only while m_window
    // lives.
    OutlineTreeWidget* m_tree = nullptr;
    TMyDBGrid* m_grid = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
};

} // namespace

// With no collections nothing is current, so neither action can be enabled.
TEST_F(CollectionsWindowCopy, AnEmptyTreeHasNothingToCopy) {
    open({});
    EXPECT_EQ(enabled(), QStringLiteral("--"));
}

// A's single table is inserted straight into CAT so that copying A also has a table to carry:
// after pasting, CAT holds two rows.
TEST_F(CollectionsWindowCopy, CollectionsAndTablesArePastedFromTheMenu) {
    open({"A:1", "B:1"});
    call(*m_tab, "INSERT_CAT",
         {{"NPP", 100},
          {"KODFOLDER",
           scalar(*m_tab, QStringLiteral("SELECT KODFOLDER FROM SBR WHERE NAMEFOLDER = 'A'"))},
          {"NAMEFOLDER", "t"},
          {"KODALT", "x"}});
    // Nothing is held yet, so only copy is on.
    EXPECT_EQ(enabled(), QStringLiteral("c-"));
    select(QStringLiteral("A"));
    m_copy->trigger();
    EXPECT_EQ(enabled(), QStringLiteral("cv"));
    select(QStringLiteral("B"));
    m_paste->trigger();
    // The copy of A is placed before B, the item current when pasting.
    EXPECT_EQ(topLevel(), (QStringList{"A", "A", "B"}));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM CAT")).toInt(), 2);

    // The tables grid has a buffer of its own: nothing held there yet.
    select(QStringLiteral("B"));
    // Return opens the current collection's tables in the grid; focus there switches to the grid's
    // own buffer, which is still empty, and B has no table to copy.
    QTest::keyClick(m_tree, Qt::Key_Return);
    EXPECT_EQ(enabled(), QStringLiteral("--"));
    m_tree->setFocus();
    select(QStringLiteral("A"));
    QTest::keyClick(m_tree, Qt::Key_Return);
    EXPECT_EQ(enabled(), QStringLiteral("c-"));
    m_copy->trigger();
    EXPECT_EQ(enabled(), QStringLiteral("cv"));
    m_paste->trigger();
    // A's one table was copied and pasted back into A, so the grid shows two rows.
    EXPECT_EQ(m_grid->model()->rowCount(), 2);
    // On failure, the text of the last box shown is printed.
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.lastText().toStdString();
    // Back in the tree the held collection counts again.
    m_tree->setFocus();
    EXPECT_EQ(enabled(), QStringLiteral("cv"));

    // Other table materials: what was held there is forgotten.
    TestDatabases other;
    {
        std::unique_ptr<DbConnection> tab = other.connect(1);
        SeedSbr(*tab, {"C:1"});
    }
    // The scripted login will answer with the other tables database, so the menu command that
    // switches databases reconnects there.
    m_login.apply(other.tabPath(), TestDatabases::user(), TestDatabases::password());
    FindItem(*m_window, QStringLiteral("Настройка"), QStringLiteral("Сменить БТМ"))->trigger();
    EXPECT_EQ(topLevel(), QStringList{"C"});
    // After the switch, the held collection no longer enables paste.
    EXPECT_EQ(enabled(), QStringLiteral("c-"));
}

TEST_F(CollectionsWindowCopy, TheAdministratorGivesRightsInTheirWindow) {
    open({"A:1"});
    QAction* rights =
        FindItem(*m_window, QStringLiteral("Настройка"), QStringLiteral("Права пользователя"));
    ASSERT_TRUE(rights);
    ASSERT_TRUE(rights->isEnabled());
    QStringList states;
    // The rights dialog is modal, so trigger() blocks; the zero-delay timer runs this lambda
    // inside the dialog's own event loop to inspect it and then close it with OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edName"));
        auto* group = dialog->findChild<QGroupBox*>(QStringLiteral("rgRights"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("bOK"));
        ASSERT_TRUE(name && group && ok);
        // Records one code per step: 'g' when the rights group is enabled, 'o' when OK is, '-'
        // otherwise.
        const auto state = [&] {
            states << QString(QLatin1Char(group->isEnabled() ? 'g' : '-')) +
                          QLatin1Char(ok->isEnabled() ? 'o' : '-');
        };
        state();
        QTest::keyClicks(name, QStringLiteral("sysdba"));
        state();
        name->clear();
        QTest::keyClicks(name, QStringLiteral("reader"));
        state();
        group->findChildren<QRadioButton*>().at(1)->setChecked(true);
        // Return in the name field must not close the dialog.
        QTest::keyClick(name, Qt::Key_Return); // only offers the level
        EXPECT_TRUE(dialog->isVisible());
        ok->click();
    });
    rights->trigger();
    // An empty name and the administrator's own name leave both controls off; another user's name
    // turns both on.
    EXPECT_EQ(states, (QStringList{"--", "--", "go"}));
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.lastText().toStdString();
    std::unique_ptr<DbConnection> fact = m_dbs.connect(0);
    const QStringList granted = [&] {
        QStringList out;
        // Firebird's RDB$USER_PRIVILEGES lists each grant with its privilege letter and object
        // name. The reading level must grant select (S) on POK but not insert (I).
        for (const QVariant& v :
             column(*fact, QStringLiteral("SELECT TRIM(RDB$PRIVILEGE) || ' ' || "
                                          "TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                                          "WHERE RDB$USER = 'READER'")))
            out << v.toString();
        return out;
    }();
    EXPECT_TRUE(granted.contains(QStringLiteral("S POK")));
    EXPECT_FALSE(granted.contains(QStringLiteral("I POK")));
}

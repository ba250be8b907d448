/*
 * Checks the collections window against whole databases: its menu titles, shortcuts and check
 * states, the switch between the collections tree and a collection's tables, a long directory menu
 * split into columns, and the composition dialog that adds a directory. Each test points
 * AppContext at its own TestDatabases folder, writes the config and calls create() on the data
 * module. Only then does it build the window and call connectDatabases(). No test expects a
 * prompt. Each one ends by printing any prompts that did appear, joined by '|'.
 */
#include "catalogue/TfmKisMain0.h"
#include "core/AppContext.h"
#include "support/DbTestHelpers.h"
#include "medstat/MedstatTemplates.h"
#include "core/ui/MenuColumns.h"
#include "catalogue/MenuItems.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "outline/ui/TMyDBGrid.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "directories/TfmKisObj0.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dbtest;

// The window on the demo databases: its menu, the two modes and their captions.
TEST(CollectionsWindow, MenuModesAndCaptionsOnTheDemoDatabases) {
    TestDatabases dbs(true);
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    ScriptedLoginLauncher login;
    dm.setLoginLauncher(&login);
    dm.create();
    {
        TfmKisMain0 w(dm, prompter);
        ASSERT_TRUE(w.connectDatabases());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Сборники таблиц"));
        EXPECT_EQ(w.windowTitle().at(0), QChar(0x0421)) << "a Cyrillic С, found under its letter";

        const QAction* add = FindItem(w, QStringLiteral("Операции"), QStringLiteral("Добавить"));
        ASSERT_TRUE(add);
        EXPECT_EQ(add->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        const QAction* kod = FindItem(w, QStringLiteral("Операции"), QStringLiteral("Код формы"));
        ASSERT_TRUE(kod);
        EXPECT_EQ(kod->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        // Код формы is a toggle that starts unchecked.
        EXPECT_TRUE(kod->isCheckable() && !kod->isChecked());
        const QAction* paste = FindItem(w, QStringLiteral("Операции"), QStringLiteral("Вставить"));
        ASSERT_TRUE(paste);
        // Nothing has been copied yet, so paste starts disabled.
        EXPECT_FALSE(paste->isEnabled());
        const QAction* bar =
            FindItem(w, QStringLiteral("Настройка"), QStringLiteral("Панель инструментов"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isChecked());
        EXPECT_TRUE(FindItem(w, QStringLiteral("Настройка"),
                             QStringLiteral("Сменить пользователя фактографической БД")));
        EXPECT_TRUE(FindItem(w, QStringLiteral("Помощь"), QStringLiteral("О программе")));

        w.show();
        auto* tree = w.findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
        auto* grid = w.findChild<TMyDBGrid*>(QStringLiteral("dgSlave"));
        ASSERT_TRUE(tree && grid);
        // A collection with no children is picked because Return on a collection with children
        // only expands it, as the folders tests show.
        QTreeWidgetItem* leaf = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !leaf; ++i)
            if (tree->topLevelItem(i)->childCount() == 0)
                leaf = tree->topLevelItem(i);
        ASSERT_TRUE(leaf);
        // The report files the program writes at its first start: the MEDSTAT buttons show.
        MedstatTemplates::createOnFirstStart(AppContext::medstatFolder());
        tree->setFocus();
        tree->setCurrentItem(leaf);
        QTest::keyClick(tree, Qt::Key_Return);
        // The title quotes the leaf's name: a leaf named X gives Таблицы сборника "X".
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Таблицы сборника \"") + leaf->text(0) + QLatin1Char('"'));
        EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("paMedstat"))->isVisible());
        EXPECT_EQ(w.controller().mode(), CollectionsController::Mode::Tables);
        // Screenshots are saved only when ZEMRAK_SHOTS names a folder.
        if (!qEnvironmentVariableIsEmpty("ZEMRAK_SHOTS"))
            w.grab().save(qEnvironmentVariable("ZEMRAK_SHOTS") + QStringLiteral("/tables.png"));

        // Back in the tree (the off-screen platform has no active window to move focus in).
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(tree, &focusIn);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Сборники таблиц"));
        // Focus back in the tree restores both the collections title and the Collections mode.
        EXPECT_EQ(w.controller().mode(), CollectionsController::Mode::Collections);
        if (!qEnvironmentVariableIsEmpty("ZEMRAK_SHOTS"))
            w.grab().save(qEnvironmentVariable("ZEMRAK_SHOTS") +
                          QStringLiteral("/collections.png"));
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();
}

// Forty-five aggregation directories: three columns, breaking at the 20th and 40th.
TEST(CollectionsWindow, ALongDirectoryMenuShowsColumns) {
    TestDatabases dbs;
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();
    {
        std::unique_ptr<DbConnection> fact = dbs.connect(0);
        // The demo directories are removed so that exactly 45 remain.
        exec(*fact, QStringLiteral("DELETE FROM SPISAGR"));
        for (int n = 1; n <= 45; ++n)
            exec(*fact,
                 QStringLiteral(
                     "INSERT INTO SPISAGR (NUMAGR, NAMEAGR, ISINELM) VALUES (:N, :A, 'F')"),
                 {{"N", n}, {"A", QStringLiteral("Справочник %1").arg(n)}});
    }
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    ScriptedLoginLauncher login;
    dm.setLoginLauncher(&login);
    dm.create();
    TfmKisMain0 w(dm, prompter);
    ASSERT_TRUE(w.connectDatabases());
    auto* independent = w.findChild<QMenu*>(QStringLiteral("miIndependent"));
    ASSERT_TRUE(independent);
    EXPECT_EQ(independent->title(), QStringLiteral("Независимые объекты"));
    auto* columns = independent->findChild<MenuColumns*>();
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->count(), 45);
    EXPECT_EQ(columns->columnCount(), 3);
    // Indices are zero-based: the 19th item (index 18) is in the first column, the 20th (index 19)
    // already in the second, and the 40th (index 39) in the third.
    EXPECT_EQ(columns->columnOf(18), 0);
    EXPECT_EQ(columns->columnOf(19), 1);
    EXPECT_EQ(columns->columnOf(39), 2);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();
}

// The administrator adds a directory: the program reconnects (the schema changed)
// and the "Справочники" menu shows the new directory, its items open windows.
TEST(CollectionsWindow, CompositionAddsADirectoryAndTheMenuFollows) {
    TestDatabases dbs(true);
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    ScriptedLoginLauncher login;
    dm.setLoginLauncher(&login);
    dm.create();
    TfmKisMain0 w(dm, prompter);
    ASSERT_TRUE(w.connectDatabases());
    QAction* composition =
        FindItem(w, QStringLiteral("Настройка"), QStringLiteral("Состав  справочников  объектов"));
    ASSERT_TRUE(composition);
    EXPECT_TRUE(composition->isEnabled());
    EXPECT_TRUE(
        FindItem(w, QStringLiteral("Справочники"), QStringLiteral("Учреждения"))->isEnabled());
    EXPECT_TRUE(
        FindItem(w, QStringLiteral("Справочники"), QStringLiteral("Территории"))->isEnabled());
    bool shown = false;
    // The dialog runs modally inside trigger(), so the scripted steps are posted on a zero-delay
    // timer and run from the dialog's event loop once it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfmKisObj0*>(QApplication::activeModalWidget());
        // If another widget is modal, shown stays false and the check after trigger() fails.
        if (!dialog)
            return;
        shown = true;
        dialog->addDirectory();
        // The new row sits at index 2, after the two demo directories; its inline editor is closed
        // before the name is set so the new text is not overwritten.
        dialog->clbAgr->closePersistentEditor(dialog->clbAgr->item(2));
        dialog->clbAgr->item(2)->setText(QStringLiteral("Формы собственности"));
        dialog->accept();
    });
    composition->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(FindItem(w, QStringLiteral("Справочники"), QStringLiteral("Формы собственности")));
    // The fact database is connected again after the schema change.
    EXPECT_TRUE(dm.dbMain.connected());
    DbStatement& agr = dm.query(QStringLiteral("quSpisAgr"));
    agr.open();
    // Three directories: the two demo ones and the one just added.
    EXPECT_EQ(agr.rowCount(), 3);
    agr.close();
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();
}

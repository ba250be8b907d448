// The main windows on the demo databases, on the screen the run was given (ctest runs this
// on a 1366×768 and on a 1920×1080 screen): each opens whole on the screen, uses the room
// there is, shows the texts of its lists and trees whole, and opens again as the user left it.
#include "core/AppContext.h"
#include "exchange/DemoTables.h"
#include "core/DesktopMemory.h"
#include "help/HelpViewer.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "directories/TfmKisElm0.h"
#include "catalogue/TfmKisMain0.h"
#include "directories/TfmKisPok0.h"
#include "editor/TfmKisTabl.h"
#include "directories/TfmPeriod.h"
#include "core/ui/WindowFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Picks the header whose sections are the view's columns: a tree's header or a table's horizontal
// one. Any other view gets nullptr, which cutTexts takes as a reason to skip it.
QHeaderView* columnHeader(QAbstractItemView* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// What of a view's texts is cut: "view: column c wants w, has h".
QStringList cutTexts(QWidget& window) {
    QStringList cut;
    // Walks every item view in the window. Views hidden within the window, views without a model
    // and views without a column header are not measured.
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        QHeaderView* header = columnHeader(view);
        if (!view->isVisibleTo(&window) || !view->model() || !header)
            continue;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // A stretched last column gets whatever the viewport has to the right of its start, so
            // it is measured from its position: a 600-pixel viewport with the column at 450 gives
            // it 150.
            const bool last = c == header->count() - 1 && header->stretchLastSection();
            const int has = last ? view->viewport()->width() - header->sectionPosition(c)
                                 : header->sectionSize(c);
            const int wants = view->sizeHintForColumn(c);
            // One pixel of slack: a column wanting 101 with 100 passes, and one wanting 102 is
            // reported.
            if (wants > has + 1)
                cut << QStringLiteral("%1: column %2 wants %3, has %4")
                           .arg(view->objectName())
                           .arg(c)
                           .arg(wants)
                           .arg(has);
        }
    }
    return cut;
}

// Set up once for the suite: test databases with a written configuration, one data module created
// on them with the demo tables written, and help windows handed to WindowFit before any window
// opens.
class WindowsFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dbs = std::make_unique<TestDatabases>(true);
        AppContext::setProgramFolder(s_dbs->folder());
        s_dbs->writeConfig();
        s_prompter = std::make_unique<ScriptedPrompter>();
        s_dm = std::make_unique<TdmMSSQL>(*s_prompter);
        s_dm->setLoginLauncher(&s_login);
        s_dm->create();
        DemoTables::write(*s_dm);
        WindowFit::manageHelpWindows();
    }
    // Reverse order of set-up: the help window keeper is cleared, the data module goes before the
    // prompter it was built with, and the databases go last.
    static void TearDownTestSuite() {
        HelpViewer::setWindowKeeper({});
        s_dm.reset();
        s_prompter.reset();
        s_dbs.reset();
    }
    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline std::unique_ptr<ScriptedPrompter> s_prompter;
    static inline std::unique_ptr<TdmMSSQL> s_dm;
    // A plain static that outlives s_dm, which is given its address.
    static inline ScriptedLoginLauncher s_login;
};

struct WindowCase {
    const char* name;
    QSize before; // the one size each window had, whatever the screen
    // Builds and shows the window on the given data module and prompter. Most cases call it twice,
    // once to measure and once to reopen.
    std::function<std::unique_ptr<QWidget>(TdmMSSQL&, Prompter&)> open;
};

// Five rounds of event processing, so deferred layouts and resizes have happened before anything
// is measured.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST_F(WindowsFit, EachMainWindowFitsTheScreenAndItsTextsAndKeepsTheUsersSize) {
    // Remembered sizes go to a settings file in a temporary folder, so each run starts with none
    // and leaves none behind.
    QTemporaryDir settings;
    DesktopMemory memory(QDir(settings.path()).filePath(QStringLiteral("Zemrak.INI")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(area.width()).arg(area.height()).toStdString());
    const WindowCase windows[] = {
        {"editor",
         {960, 680},
         [](TdmMSSQL& dm, Prompter& p) {
             auto w = std::make_unique<TfmKisTabl>(dm, p);
             w->openTable(TableRef::read(dm, 1).value_or(TableRef{}));
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"indicators",
         {760, 520},
         [](TdmMSSQL& dm, Prompter& p) {
             auto w = std::make_unique<TfmKisPok0>(dm, p);
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"objects",
         {760, 520},
         [](TdmMSSQL& dm, Prompter& p) {
             auto w = std::make_unique<TfmKisElm0>(dm, p, QStringLiteral("Учреждения"));
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"periods",
         {320, 420},
         [](TdmMSSQL& dm, Prompter& p) {
             auto w = std::make_unique<TfmPeriod>(dm, p);
             EXPECT_TRUE(w->prepare());
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"help",
         {900, 600},
         [](TdmMSSQL&, Prompter&) {
             auto w = std::make_unique<HelpViewer>();
             // Kept alive on close, so the unique_ptr stays its only owner.
             w->setAttribute(Qt::WA_DeleteOnClose, false);
             w->open(QStringLiteral("index.html"));
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"collections",
         {800, 600},
         [](TdmMSSQL& dm, Prompter& p) {
             auto w = std::make_unique<TfmKisMain0>(dm, p);
             EXPECT_TRUE(w->connectDatabases());
             w->show();
             auto* tree = w->findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
             const auto found = tree->findItems(QStringLiteral("Сеть и коечный фонд"),
                                                Qt::MatchExactly | Qt::MatchRecursive);
             EXPECT_FALSE(found.isEmpty());
             // Its tables, as the user goes in with Enter.
             tree->setFocus();
             tree->setCurrentItem(found.value(0));
             QTest::keyClick(tree, Qt::Key_Return);
             // Fitted after Enter has opened the tables, so the columns are sized for what is
             // shown then.
             WindowFit::fitColumns(w.get());
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    // The editor takes most of a large screen: a sheet has no end.
    {
        // Opened before a desktop memory is made current, so this measures the size the editor
        // picks with nothing remembered.
        std::unique_ptr<QWidget> editor = windows[0].open(*s_dm, *s_prompter);
        settle();
        // The lesser of 85% of the width and the width less 20: an area 1366 wide needs 1161, and
        // one 1920 wide needs 1632.
        EXPECT_GE(editor->width(), std::min(area.width() * 85 / 100, area.width() - 20));
        editor->hide();
    }
    DesktopMemory::setCurrent(&memory);
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        QSize chosen;
        {
            std::unique_ptr<QWidget> w = c.open(*s_dm, *s_prompter);
            settle();
            // The frame geometry includes the title bar and borders, so the whole window must lie
            // within the area.
            EXPECT_TRUE(area.contains(w->frameGeometry()))
                << w->frameGeometry().width() << "x" << w->frameGeometry().height();
            // Where the screen has room the window is no smaller than it ever was.
            if (area.width() > c.before.width() && area.height() > c.before.height()) {
                EXPECT_TRUE(w->width() >= c.before.width() && w->height() >= c.before.height())
                    << w->width() << "x" << w->height();
            }
            // Texts are cut only where the window already takes the screen's width.
            if (w->frameGeometry().width() < area.width() - 8) {
                // A window within 8 pixels of the area's width counts as taking it.
                EXPECT_EQ(cutTexts(*w), QStringList()) << cutTexts(*w).join(u'|').toStdString();
            }
            for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
                if (tabs->isVisibleTo(w.get())) {
                    // Each visible tab widget must be at least as wide as its tab bar wants.
                    EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width()) << "a tab cut";
                }
            }
            // The size a user might leave: two thirds of the area, at least the minimum size hint,
            // at most the area less 40 by 60. An area of 1920 by 1040 gives 1280 by 693.
            chosen = QSize(area.width() * 2 / 3, area.height() * 2 / 3)
                         .expandedTo(w->minimumSizeHint())
                         .boundedTo(area.size() - QSize(40, 60));
            w->resize(chosen);
            settle();
            // Re-read, since the window may not take the asked size; this is what reopening must
            // reproduce.
            chosen = w->size();
            w->hide();
        }
        // The collections window's end is the program's end: it is not opened again.
        if (QLatin1String(c.name) == QLatin1String("collections"))
            continue;
        std::unique_ptr<QWidget> again = c.open(*s_dm, *s_prompter);
        settle();
        EXPECT_EQ(again->size(), chosen) << "the size the user left it at";
        again->hide();
    }
    // Unset before memory goes out of scope at the end of the test.
    DesktopMemory::setCurrent(nullptr);
    // No message was shown through the prompter during all these openings.
    EXPECT_TRUE(s_prompter->texts().isEmpty()) << s_prompter->texts().join(u'|').toStdString();
}

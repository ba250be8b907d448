/*
 * Drives the Qt widgets around the outline engine against a seeded test database and checks that
 * view, engine, command buttons and stored rows stay in step. The OutlineWidgets fixture seeds SBR
 * with folders A (children a and b), B and C, starts one Instance, binds an OutlineTreeWidget to
 * its tree, and routes the binding's select, expand and drop callbacks into the engine. Six
 * actions and two tool buttons form an OutlineCommandSet that the engine's commands listener
 * reapplies after each change; BuildOutline runs last so view and commands start filled. Further
 * tests cover grid column widths, the grid's drag start, indicator columns and
 * OutlineTreeController, which does the same wiring in one object.
 */
#include "outline/OutlineTestSupport.h"

#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "outline/ui/OpenFolderElements.h"
#include "outline/ui/OutlineCommandSet.h"
#include "outline/ui/OutlineTreeBinding.h"
#include "outline/ui/OutlineTreeController.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "outline/ui/TMyDBGrid.h"
#include "outline/ui/TableGridWidths.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// The item tree as text, with each item's icon in brackets.
QString Items(QTreeWidget& view) {
    QStringList out;
    // std::function lets the lambda call itself; each item gets one dot per depth, so A with
    // children a and b yields "A", ".a", ".b".
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth, QLatin1Char('.')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        walk(view.topLevelItem(i), 0);
    // Joined by spaces, the seeded tree reads "A .a .b B C".
    return out.join(QLatin1Char(' '));
}

// What a user's double click delivers: press, release, double click, release.
void DoubleClick(QWidget* widget, const QPoint& point) {
    // The single click supplies the first press and release, so the view meets the double click
    // after a completed click, as with a real mouse.
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

// Fixture with the seeded outline already built and shown; every member below is released in
// TearDown or by Qt parenting.
class OutlineWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>();
        m_tab = m_dbs->connect(1);
        // Seeding precedes BuildOutline so the outline reads these five folders; with default
        // positions A, a, b, B, C get NPP 100 to 500.
        SeedSbr(*m_tab, {"A:1", "a:2", "b:2", "B:1", "C:1"});
        m_a = std::make_unique<Instance>(*m_dbs, OutlineDescriptor::Collections());
        // The binding refers to m_a->tree, so it is created after the instance and reset before it
        // in TearDown.
        m_binding = std::make_unique<OutlineTreeBinding>(m_view, m_a->tree);
        OutlineEngine<int>& engine = m_a->engine;
        // The callbacks hold the engine by reference, which stays valid because m_binding is
        // always reset before m_a.
        m_binding->onSelect = [&engine](OutlineNode* n) { engine.selectNode(n); };
        m_binding->onExpandedChanged = [&engine](OutlineNode* n) { engine.RefreshFolderIcons(n); };
        m_binding->onDrop = [&engine](OutlineNode* t, DropZone z) { engine.DropOutlineNode(t, z); };
        // Parented to m_view, so Qt deletes the actions and buttons with the view; the raw
        // pointers never own them.
        for (QAction** a : {&m_add, &m_del, &m_up, &m_down, &m_left, &m_right})
            *a = new QAction(&m_view);
        for (QToolButton** b : {&m_sbAdd, &m_sbUp})
            *b = new QToolButton(&m_view);
        // Each pair is a tool button, or nullptr where there is none, with its action; only add
        // and move-up have buttons here.
        m_commands = {{m_sbAdd, m_add},  {nullptr, m_del},  {m_sbUp, m_up},
                      {nullptr, m_down}, {nullptr, m_left}, {nullptr, m_right}};
        // The listener reads engine.commands() afresh each time the engine calls it, so buttons
        // and actions always reflect the current node.
        engine.setCommandsListener([this] { m_commands.apply(m_a->engine.commands()); });
        m_view.resize(300, 300);
        // A shown, sized view gives real geometry for visualItemRect, hit tests and mouse events
        // in the tests below.
        m_view.show();
        engine.BuildOutline();
    }
    void TearDown() override {
        m_binding.reset();
        m_a.reset();
        m_tab.reset();
        m_dbs.reset();
    }
    // Maps a folder name to its node through FindNode, then to the item the binding made for that
    // node.
    QTreeWidgetItem* item(const QString& name) {
        return m_binding->itemOf(FindNode(m_a->tree, name));
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_tab;
    std::unique_ptr<Instance> m_a;
    OutlineTreeWidget m_view;
    std::unique_ptr<OutlineTreeBinding> m_binding;
    QAction *m_add, *m_del, *m_up, *m_down, *m_left, *m_right;
    QToolButton *m_sbAdd, *m_sbUp;
    OutlineCommandSet m_commands;
};

} // namespace

TEST_F(OutlineWidgets, TheViewFollowsBuildAndCommands) {
    EXPECT_EQ(Items(m_view), QStringLiteral("A .a .b B C"));
    // After the build the first folder is current; being first it cannot move up, while down is
    // allowed.
    EXPECT_EQ(m_view.currentItem(), item("A"));
    EXPECT_FALSE(m_up->isEnabled());
    EXPECT_FALSE(m_sbUp->isEnabled());
    EXPECT_TRUE(m_down->isEnabled());
    // The user picks C: the command buttons and menu items follow together.
    m_view.setCurrentItem(item("C"));
    // Setting the view's current item reaches the tree through onSelect.
    EXPECT_EQ(m_a->tree.current(), FindNode(m_a->tree, "C"));
    EXPECT_TRUE(m_up->isEnabled() && m_sbUp->isEnabled());
    EXPECT_FALSE(m_down->isEnabled());
    // C first moves above B, then demotion makes it the last child of the folder above it, A,
    // giving "A .a .b .C B".
    ASSERT_TRUE(m_a->engine.MoveNodeUp());
    ASSERT_TRUE(m_a->engine.DemoteNode());
    EXPECT_EQ(Items(m_view), QStringLiteral("A .a .b .C B"));
    // Demoting into A opens A in the view.
    EXPECT_TRUE(item("A")->isExpanded());
    EXPECT_EQ(m_view.currentItem(), item("C"));
    // The added folder becomes current with an empty caption beside C under A.
    ASSERT_TRUE(m_a->engine.AddOutlineNode());
    EXPECT_EQ(m_view.currentItem()->parent(), item("A"));
    EXPECT_EQ(m_view.currentItem()->text(0), QString());
    m_view.setCurrentItem(item("A"));
    // Deleting A removes its whole subtree, a, b, C and the new folder, leaving only B.
    ASSERT_TRUE(m_a->engine.DeleteOutlineSubtree());
    EXPECT_EQ(Items(m_view), QStringLiteral("B"));
    // Memory and the SBR rows read back must agree after all these changes; an empty string means
    // no difference.
    EXPECT_EQ(CompareWithStored(m_a->engine, m_a->tree, ReadRows(*m_tab, "SBR")), QString());
}

TEST_F(OutlineWidgets, ExpandingInTheViewRefreshesIcons) {
    QTreeWidgetItem* a = item("A");
    // cacheKey identifies the icon's data, so the closed icon can be compared after a round trip.
    const qint64 closed = a->icon(0).cacheKey();
    a->setExpanded(true);
    EXPECT_TRUE(FindNode(m_a->tree, "A")->expanded());
    EXPECT_EQ(FindNode(m_a->tree, "A")->icon(), IconOpen);
    // Expanding in the view runs onExpandedChanged, which swaps the node's icon and the item's
    // icon.
    EXPECT_NE(a->icon(0).cacheKey(), closed);
    a->setExpanded(false);
    EXPECT_EQ(FindNode(m_a->tree, "A")->icon(), IconClosed);
    // Collapsing returns the same icon data, not merely an equal-looking one.
    EXPECT_EQ(a->icon(0).cacheKey(), closed);
}

TEST_F(OutlineWidgets, ADoubleClickClosesAnOpenFolderOnlyWhenTheGuardAgrees) {
    QTreeWidgetItem* a = item("A");
    OutlineNode* node = FindNode(m_a->tree, "A");
    a->setExpanded(true);
    // Lets the view lay out A's children before its rectangle is measured.
    QApplication::processEvents();
    int asked = 0;
    bool agree = false;
    // The guard runs only when a double click would close an item; its answer decides whether the
    // close happens.
    m_view.setCollapseGuard([&](QTreeWidgetItem* it) {
        ++asked;
        EXPECT_EQ(it, a);
        return agree;
    });
    // The centre of A's rectangle lands on the caption rather than the branch indicator.
    const QPoint caption = m_view.visualItemRect(a).center();
    DoubleClick(m_view.viewport(), caption);
    EXPECT_EQ(asked, 1);
    // A refused close leaves both the item and the node open.
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(node->expanded());
    agree = true;
    DoubleClick(m_view.viewport(), caption);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_FALSE(node->expanded());
    // An agreed close also reaches the node and its icon through the expand callback.
    EXPECT_EQ(node->icon(), IconClosed);
    // Opening is left to the view and asks nothing.
    DoubleClick(m_view.viewport(), caption);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(node->icon(), IconOpen);
    // Without a guard the view closes it as usual.
    m_view.setCollapseGuard({});
    DoubleClick(m_view.viewport(), caption);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_EQ(asked, 2);
}

TEST(TableGridWidthsTest, TheIdentifierKeepsTwentyDigitsTheNameTakesTheRest) {
    TableGridWidths w = TableGridWidths::forWidth(500, 140);
    EXPECT_EQ(w.identifier, 140);
    // For 500 pixels and a 140 identifier, the name gets 500 - 140 - 22 = 338.
    EXPECT_EQ(w.name, 500 - 140 - 22);
    // Narrower than the identifier: the name keeps a sliver instead of a negative width.
    w = TableGridWidths::forWidth(100, 140);
    EXPECT_EQ(w.name, TableGridWidths::kNarrowest);
    EXPECT_EQ(w.identifier, 140);
    // With nothing to divide, both columns fall back to kNarrowest.
    w = TableGridWidths::forWidth(0, 0);
    EXPECT_EQ(w.name, TableGridWidths::kNarrowest);
    EXPECT_EQ(w.identifier, TableGridWidths::kNarrowest);
}

TEST_F(OutlineWidgets, TableColumnsFollowTheGridsWidth) {
    ElementRowSet set(m_a->dm.query(QStringLiteral("quCAT")));
    TMyDBGrid grid;
    grid.resize(400, 200);
    // quCAT's columns with width 400 give the name column 400 - twenty - 22.
    SetupElementColumns(set, grid, false);
    const int twenty = TableGridWidths::twentyDigits(grid.fontMetrics());
    EXPECT_EQ(grid.columnWidth(0), 400 - twenty - 22);
    grid.resize(700, 200);
    // Resizing the grid alone does not refit the columns; FitTableColumns has to be called.
    EXPECT_EQ(grid.columnWidth(0), 400 - twenty - 22);
    FitTableColumns(grid);
    EXPECT_EQ(grid.columnWidth(0), 700 - twenty - 22);
    EXPECT_EQ(grid.columnWidth(1), twenty);
    // A grid without its columns yet is left alone.
    TMyDBGrid empty;
    FitTableColumns(empty);
    // FitTableColumns leaves a model-less grid without a model.
    EXPECT_EQ(empty.model(), nullptr);
}

TEST_F(OutlineWidgets, DropZonesOfTheView) {
    // Processes pending layout so visualItemRect returns B's real rectangle.
    QApplication::processEvents();
    const QRect r = m_view.visualItemRect(item("B"));
    QTreeWidgetItem* hit = nullptr;
    // Within B's row the zone depends on x: near the left edge Before, past the icon LastChild,
    // near the right edge Elsewhere.
    EXPECT_EQ(m_view.zoneAt(QPoint(r.left() + 2, r.center().y()), &hit), DropZone::Before);
    EXPECT_EQ(hit, item("B"));
    EXPECT_EQ(m_view.zoneAt(QPoint(r.left() + m_view.iconSize().width() + 8, r.center().y()), &hit),
              DropZone::LastChild);
    EXPECT_EQ(m_view.zoneAt(QPoint(r.right() - 2, r.center().y()), &hit), DropZone::Elsewhere);
    // At y 290 the point is below the three top-level rows (A is closed), so the zone is Below
    // with no item hit.
    EXPECT_EQ(m_view.zoneAt(QPoint(10, 290), &hit), DropZone::Below);
    EXPECT_EQ(hit, nullptr);
    // A drop reported by the view runs the engine's move.
    m_view.setCurrentItem(item("C"));
    // Dropping C as last child of A gives the same tree the first test built with MoveNodeUp and
    // DemoteNode.
    emit m_view.itemDropped(item("A"), DropZone::LastChild);
    EXPECT_EQ(Items(m_view), QStringLiteral("A .a .b .C B"));
}

TEST_F(OutlineWidgets, AFinishedCaptionEditGoesToTheWindow) {
    OutlineNode* edited = nullptr;
    QString text;
    // Replaces the fixture's onEdited so the test sees what the binding reports.
    m_binding->onEdited = [&](OutlineNode* n, const QString& t) {
        edited = n;
        text = t;
    };
    // Changing the item's text is what a finished in-place edit does; the binding turns it into
    // onEdited.
    item("B")->setText(0, QStringLiteral("Новый"));
    EXPECT_EQ(edited, FindNode(m_a->tree, "B"));
    EXPECT_EQ(text, QStringLiteral("Новый"));
    // Until the window stores it the caption shows the stored name.
    EXPECT_EQ(item("B")->text(0), QStringLiteral("B"));
}

namespace {

// Grid that counts beginDrag calls instead of starting a real drag.
class RecordingGrid : public TMyDBGrid {
public:
    int drags = 0;

protected:
    void beginDrag() override { ++drags; }
};

} // namespace

TEST_F(OutlineWidgets, OpeningAFolderAndTheGridsDragStart) {
    // Key of folder B, under which three elements are inserted.
    const int folder = m_a->engine.keyOf(FindNode(m_a->tree, "B"));
    for (const char* name : {"t1", "t2", "t3"})
        call(*m_tab, "INSERT_CAT",
             {{"NPP", 100}, {"KODFOLDER", folder}, {"NAMEFOLDER", name}, {"KODALT", "x"}});
    // All three were inserted with NPP 100; NPP = KODELMT * 100 gives them distinct, ascending
    // positions.
    exec(*m_tab, QStringLiteral("UPDATE CAT SET NPP = KODELMT * 100"));
    ElementRowSet set(m_a->dm.query(QStringLiteral("quCAT")));
    ElementOperations ops(m_a->dm, ElementDescriptor::Tables(), set, m_a->prompter, m_a->state);
    RecordingGrid grid;
    grid.resize(400, 200);
    QToolButton adds, deletes;
    QAction deleteItem, protection;
    // The add command has a button and no action; the delete command has both.
    ElementCommandSet elementCommands{{&adds, nullptr}, {&deletes, &deleteItem}};
    m_view.setCurrentItem(item("B"));
    // Opens the elements of the current folder B in the grid and switches the outline and element
    // commands to match.
    const CurrentFolder current =
        OpenFolderElements(m_a->engine, ops, grid, m_commands, elementCommands, &protection);
    ASSERT_TRUE(current.valid);
    EXPECT_EQ(current.key.toInt(), folder);
    // B's seeded position is 400, the fourth of 100, 200, 300, 400, 500.
    EXPECT_EQ(current.npp, 400);
    EXPECT_TRUE(grid.isEnabled() && deleteItem.isEnabled() && protection.isEnabled());
    // While a folder's elements are open the outline's move-up button is hidden and its action
    // disabled, and the add button is shown.
    EXPECT_TRUE(m_sbUp->isHidden());
    EXPECT_FALSE(adds.isHidden());
    EXPECT_FALSE(m_up->isEnabled());
    EXPECT_EQ(set.columnCount(), 2);
    EXPECT_EQ(set.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Наименование"));
    // Twenty digits measured in the grid's own font set the identifier column's width.
    const int twenty = grid.fontMetrics().horizontalAdvance(QStringLiteral("22222222222222222222"));
    EXPECT_EQ(grid.columnWidth(1), twenty);
    EXPECT_EQ(grid.columnWidth(0), 400 - twenty - 22);
    grid.show();
    QApplication::processEvents();

    // No press yet, so there is no drag start.
    EXPECT_EQ(grid.dragStartX(), -1);
    const QPoint onRow1 = grid.visualRect(set.index(1, 0)).center();
    // A press records the drag start and makes row 1 current.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, onRow1);
    EXPECT_EQ(grid.dragStartY(), onRow1.y());
    EXPECT_EQ(set.currentRow(), 1);
    // Moving beyond the drag distance starts exactly one drag.
    QTest::mouseMove(grid.viewport(), onRow1 + QPoint(QApplication::startDragDistance() + 2, 0));
    EXPECT_EQ(grid.drags, 1);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, onRow1);
    // A double click never starts a drag.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, onRow1);
    // Sent by hand so the move carries the left button held after the double click.
    QMouseEvent move(QEvent::MouseMove, onRow1 + QPoint(30, 0),
                     grid.viewport()->mapToGlobal(onRow1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    EXPECT_EQ(grid.drags, 1);
    // A read-only grid only reports the press.
    grid.setReadOnly(true);
    int downs = 0;
    // In read-only mode the press only emits mouseDown; the current row stays 1.
    QObject::connect(&grid, &TMyDBGrid::mouseDown, [&] { ++downs; });
    const QPoint onRow2 = grid.visualRect(set.index(2, 0)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, onRow2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(set.currentRow(), 1);
    // y 190 lies below the three element rows, so no row is hit.
    EXPECT_EQ(grid.rowAtPoint(QPoint(5, 190)), -1);
    // Setting the start to 0, 0 reads back as -1 on both axes.
    grid.setDragStart(0, 0);
    EXPECT_EQ(grid.dragStartX(), -1);
    EXPECT_EQ(grid.dragStartY(), -1);
}

TEST_F(OutlineWidgets, IndicatorColumns) {
    ElementRowSet set(m_a->dm.query(QStringLiteral("quPOK")));
    TMyDBGrid grid;
    grid.resize(500, 200);
    // quPOK with true gives four columns, the last being the internal code.
    SetupElementColumns(set, grid, true);
    QStringList titles;
    for (const auto& c : set.columns())
        titles << c.title + QLatin1Char('=') + c.field;
    EXPECT_EQ(titles, (QStringList{"Наименование=NameFolder", "Альт.код=KodAlt", "Ед.изм.=Eiz",
                                   "Внутр.код=KodElmt"}));
    const QFontMetrics fm(grid.font());
    // The internal-code column is as wide as its title plus 22.
    EXPECT_EQ(grid.columnWidth(3), fm.horizontalAdvance(QStringLiteral("Внутр.код")) + 22);
    // The name column takes what is left of 500 after the other three columns and 44 more pixels.
    EXPECT_EQ(grid.columnWidth(0),
              500 - fm.horizontalAdvance(QStringLiteral("22222222222222222222")) -
                  fm.horizontalAdvance(QStringLiteral("Ед.измер.")) -
                  fm.horizontalAdvance(QStringLiteral("2222222222")) - 44);
}

// OutlineTreeController does by itself the wiring the fixture does by hand.
TEST(OutlineTreeControllerTest, WiresTheViewTheCommandsAndTheEngine) {
    TestDatabases dbs;
    auto tab = dbs.connect(1);
    SeedSbr(*tab, {"A:1", "B:1", "C:1"});
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    // Both databases opened and the instance registered before the controller builds; it is
    // unregistered at the end.
    dm.dbMain.setParams(dbs.factPath(), TestDatabases::user(), TestDatabases::password());
    dm.dbTab.setParams(dbs.tabPath(), TestDatabases::user(), TestDatabases::password());
    dm.dbMain.open();
    dm.dbTab.open();
    dm.registerInstance();
    OutlineTreeWidget view;
    QAction up, down;
    OutlineCommandSet commands;
    // Only move up and move down have actions here.
    commands.moveUp.action = &up;
    commands.moveDown.action = &down;
    OutlineState state;
    OutlineTreeController<int> controller(dm, OutlineDescriptor::Collections(), view, commands,
                                          prompter, state);
    controller.engine().BuildOutline();
    EXPECT_FALSE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
    // topLevelItem(2) is C, last of A, B, C, so it can move up but not down.
    view.setCurrentItem(view.topLevelItem(2));
    EXPECT_TRUE(up.isEnabled());
    EXPECT_FALSE(down.isEnabled());
    // A drop runs the change check first, then the move.
    emit view.itemDropped(view.topLevelItem(0), DropZone::Before);
    EXPECT_EQ(Items(view), QStringLiteral("C A B"));
    // A finished caption edit is stored.
    view.topLevelItem(1)->setText(0, QStringLiteral(" Отчеты "));
    EXPECT_EQ(Items(view), QStringLiteral("C Отчеты B"));
    EXPECT_EQ(scalar(*tab, QStringLiteral("SELECT COUNT(*) FROM SBR WHERE NAMEFOLDER = 'Отчеты'"))
                  .toInt(),
              1);
    // No prompt was shown at any point.
    EXPECT_TRUE(prompter.shown().isEmpty());
    dm.unregisterInstance();
}

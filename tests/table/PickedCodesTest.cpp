/*
 * Drives the table editor's node and object pickers end to end with codes that are fractional
 * (12.5) or beyond the 32-bit int range (3 000 000 000). The suite seeds AGR and ELM rows and
 * right-clicks slot cells. It works each modal picker window from a zero-delay timer, then stores
 * the table into the fund tables, clears the data and fills it back. SetUp fixes the global ident
 * options to Put mode with name transfer and showEachTime off, and TearDown restores them. A last
 * test checks that the indicator picker shows its whole tool bar.
 */
#include "table/TableWindowFixture.h"

#include "table/IdentModel.h"
#include "table/ident/IdentOptions.h"
#include "table/pick/ObjectPicking.h"
#include "table/ui/TfmAgrView.h"
#include "table/ui/TfmElmView.h"
#include "table/ui/TfmPokView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace TableLayout;

namespace {

// Nodes and objects whose codes are not small whole numbers: 12.5 and 3 000 000 000 in
// "Виды учреждений", objects 3 000 000 000 and 3 000 000 001.
class PickedCodesTest : public TableWindowFixture {
protected:
    // Adds two directory-2 nodes and two objects on top of setUpDatabases(true). Object А is cut
    // by node 12.5 and object Б by node 3000000000, so every picked code can be followed into
    // FD_DOLGAGR and FD_DOLGELM.
    static void SetUpTestSuite() {
        setUpDatabases(true);
        for (const char* sql :
             {"INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
              "VALUES (12.5, 2, 'Дробный узел', 600, 2)",
              "INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
              "VALUES (3000000000, 2, 'Большой узел', 700, 2)",
              "INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER, KOD1, AGR1, KOD2, AGR2) "
              "VALUES (900, 3000000000, 'Объект А', 1, 1, 12.5, 2)",
              "INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER, KOD1, AGR1, KOD2, AGR2) "
              "VALUES (1000, 3000000001, 'Объект Б', 1, 1, 3000000000, 2)"})
            dbtest::exec(fact(), QString::fromUtf8(sql));
    }
    void SetUp() override {
        // CurrentIdentOptions() is global state, so the old value is kept in m_saved before the
        // test changes it.
        m_saved = CurrentIdentOptions();
        CurrentIdentOptions().showEachTime = false;
        CurrentIdentOptions().transferNames = true;
        CurrentIdentOptions().identMode = PlacementMode::Put;
    }
    void TearDown() override { CurrentIdentOptions() = m_saved; }
    // A right click on (row, col), then pop-up item `item`; `inPicker` runs in the modal
    // window it opens.
    void pick(int row, int col, int item, std::function<void(QWidget*)> inPicker) {
        // The right click builds the pop-up menu. Its items are found by object name PopItem<n>,
        // and the menu is closed before the action runs so it does not stay over the picker.
        emit w->Book->OnRClick(row, col);
        auto* a = w->PopMenu->findChild<QAction*>(QStringLiteral("PopItem%1").arg(item));
        ASSERT_NE(a, nullptr);
        w->PopMenu->close();
        bool ran = false;
        // The action opens a modal window whose event loop blocks trigger(). The zero-delay timer
        // fires inside that loop and runs the callback on the active modal widget. It then closes
        // whatever is still open, so a failing ASSERT in inPicker, which only returns from the
        // callback, still lets trigger() return.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ran = dialog != nullptr;
            if (dialog)
                inPicker(dialog);
            if (QWidget* still = QApplication::activeModalWidget())
                still->close();
        });
        a->trigger();
        // ran stays false when the item opened no modal window.
        EXPECT_TRUE(ran);
    }
    // Every command of the picker's tool bar is in sight, the transfer first.
    static void expectCommandsShown(QWidget* picker, QAction* transfer) {
        // Only the first QToolBar found among the picker's children is checked.
        auto* bar = picker->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        // value(0) yields a null action on an empty bar, so the comparison fails instead of
        // indexing out of range.
        EXPECT_EQ(bar->actions().value(0), transfer);
        for (QAction* a : bar->actions()) {
            // A visible button for every action means no command was pushed into the bar's
            // overflow at the window's first size.
            QWidget* button = bar->widgetForAction(a);
            ASSERT_NE(button, nullptr) << a->text().toStdString();
            EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        }
    }
    // Reads and writes a slot's numeric cell for a side row on the row identification sheet.
    double rowValue(int row, Slot s) { return sheet(rowSheet()).number(row, rowSlotColumn(s)); }
    void setRow(int row, Slot s, double v) {
        book().setNumber(rowSheet(), row, rowSlotColumn(s), v);
    }
    // Runs one scalar query on the fact database and returns it as text, so fund values compare as
    // strings such as "11".
    static QString fund(const char* sql) {
        return dbtest::scalar(fact(), QString::fromUtf8(sql)).toString();
    }

    // Ident options as they were before the test; TearDown copies them back.
    IdentOptions m_saved;
};

} // namespace

// Picked, placed, stored and filled: the codes stay what they are all the way.
TEST_F(PickedCodesTest, CodesGoWholeFromThePickersIntoTheFundsAndBack) {
    open();
    trigger("mIdBok");
    const int r = lastHeader() + 1;
    // Pop-up item 2 on the Cut1 slot opens the node picker. The inserted nodes are the last two of
    // its seven marks, at items 5 and 6.
    pick(r, rowSlotColumn(Slot::Cut1), 2, [](QWidget* dialog) {
        auto* view = qobject_cast<TfmAgrView*>(dialog);
        ASSERT_NE(view, nullptr);
        expectCommandsShown(view, view->SBtable);
        ASSERT_EQ(view->marks().size(), 7);
        // With codes shown, each name is prefixed by its code padded to 11 characters: "12.5" gets
        // seven trailing spaces, and the 10-digit "3000000000" gets one. The fixed system font
        // keeps the names aligned.
        view->sbKod->setChecked(true);
        EXPECT_EQ(view->item(5)->text(0),
                  QStringLiteral("12.5").leftJustified(11) + QStringLiteral("Дробный узел"));
        EXPECT_EQ(view->item(6)->text(0), QStringLiteral("3000000000 Большой узел"));
        EXPECT_EQ(view->TrvMaster->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Marking items 5 and then 6 and transferring writes the nodes into rows r and r+1 in that
        // order.
        view->toggleNode(5);
        view->toggleNode(6);
        view->SBtableClick();
    });
    // Exact double comparisons: the fraction and the large code arrive without rounding or int
    // truncation.
    EXPECT_EQ(rowValue(r, Slot::Cut1), 12.5);
    EXPECT_EQ(rowValue(r + 1, Slot::Cut1), 3000000000.0);
    // Cut1Type takes the node's directory number, which is NUMAGR 2 in the inserted rows.
    EXPECT_EQ(rowValue(r + 1, Slot::Cut1Type), 2);

    // The Yes answer is queued for the placement-mode question that the object transfer asks.
    m_prompter.answer(Answer::Yes);
    pick(r + 2, rowSlotColumn(Slot::Object), 3, [](QWidget* dialog) {
        auto* view = qobject_cast<TfmElmView*>(dialog);
        ASSERT_NE(view, nullptr);
        expectCommandsShown(view, view->SBtable);
        // Ten objects are listed, and the inserted ones come last at rows 8 and 9. Column 3 shows
        // the name of the node in each object's KOD2.
        ASSERT_EQ(view->dgElm->rowCount(), 10);
        EXPECT_EQ(view->dgElm->item(8, 0)->text(), QStringLiteral("3000000000"));
        EXPECT_EQ(view->dgElm->item(9, 0)->text(), QStringLiteral("3000000001"));
        EXPECT_EQ(view->dgElm->item(8, 3)->text(), QStringLiteral("Дробный узел"));
        EXPECT_EQ(view->dgElm->item(9, 3)->text(), QStringLiteral("Большой узел"));
        // selectRow replaces the selection; row 9 is then added with Select|Rows so both objects
        // are transferred.
        view->dgElm->selectRow(8);
        view->dgElm->selectionModel()->select(view->dgElm->model()->index(9, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
        view->SBtableClick();
    });
    EXPECT_EQ(m_prompter.texts(), QStringList{ObjectPicking::modeQuestion(PlacementMode::Put)});
    EXPECT_EQ(rowValue(r + 2, Slot::Object), 3000000000.0);
    EXPECT_EQ(rowValue(r + 3, Slot::Object), 3000000001.0);
    EXPECT_EQ(rowValue(r + 3, Slot::ObjectType), 99);

    // Indicator 1 in 2023, a value per row: stored under those codes, read back.
    book().setEntry(colSheet(), w->document().model().colSlotRow(Slot::PeriodStart), kFirstDataCol,
                    "2022");
    // Rows r to r+3 each get indicator 1, period 2023 and data 11+i in sheet 1's first data
    // column. The mapping is r→11 (node 12.5), r+1→12 (node 3000000000), r+2→13 (object
    // 3000000000) and r+3→14 (object 3000000001).
    for (int i = 0; i < 4; ++i) {
        setRow(r + i, Slot::IndicatorCode, 1);
        book().setText(rowSheet(), r + i, rowSlotColumn(Slot::IndicatorShown), "К01");
        book().setEntry(rowSheet(), r + i, rowSlotColumn(Slot::PeriodStart), "2023");
        book().setNumber(1, r + i, kFirstDataCol, 11 + i);
    }
    trigger("mIdBok");
    m_prompter.clear();
    m_prompter.answer(Answer::No); // empty cells stay out of the funds
    w->store();
    // Nodes are stored in FD_DOLGAGR with KOD1 0 and the node code in KOD2, and objects in
    // FD_DOLGELM by KODFOLDER. On failure, the prompter texts are printed to show what stopped the
    // store.
    EXPECT_EQ(fund("SELECT D2 FROM FD_DOLGAGR WHERE KOD1 = 0 AND KOD2 = 12.5 AND KODPOK = 1"),
              QStringLiteral("11"))
        << m_prompter.texts().join('|').toStdString();
    EXPECT_EQ(fund("SELECT D2 FROM FD_DOLGAGR WHERE KOD1 = 0 AND KOD2 = 3000000000 AND "
                   "KODPOK = 1"),
              QStringLiteral("12"));
    EXPECT_EQ(fund("SELECT D2 FROM FD_DOLGELM WHERE KODFOLDER = 3000000000 AND KODPOK = 1"),
              QStringLiteral("13"));
    EXPECT_EQ(fund("SELECT D2 FROM FD_DOLGELM WHERE KODFOLDER = 3000000001 AND KODPOK = 1"),
              QStringLiteral("14"));
    // Only the values of the four data cells are cleared. fill() must then bring 11 to 14 back
    // from the funds under the same codes.
    book().clearRange(1, CellRange(r, kFirstDataCol, r + 3, kFirstDataCol), ClearWhat::Values);
    m_prompter.clear();
    w->fill();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet(1).number(r + i, kFirstDataCol), 11 + i)
            << i << m_prompter.texts().join('|').toStdString();
}

// Title "Поставить" with objects: each kept or new sheet's tab names its own object.
TEST_F(PickedCodesTest, TitlePutNamesEachSheetAfterItsObject) {
    open();
    trigger("mIdZag");
    m_prompter.answer(Answer::Yes);
    // The title's Object row in the value column, pop-up item 3, opens the object picker.
    // Selecting two objects gives two instance sheets.
    pick(int(TitleRow::Object), kTitleValueCol, 3, [](QWidget* dialog) {
        auto* view = qobject_cast<TfmElmView*>(dialog);
        ASSERT_NE(view, nullptr);
        view->dgElm->selectRow(8);
        view->dgElm->selectionModel()->select(view->dgElm->model()->index(9, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
        view->SBtableClick();
    });
    ASSERT_EQ(w->document().model().instanceCount(), 2);
    // The first object stays on the sheet that was active, now the last of the two.
    EXPECT_EQ(sheet(2).name(), QStringLiteral("Объект А"));
    EXPECT_EQ(sheet(1).name(), QStringLiteral("Объект Б"));
    // The numeric check on sheet 1 shows that the large object code was written whole into the
    // title too.
    EXPECT_EQ(sheet(1).number(int(TitleRow::Object), kTitleValueCol), 3000000001.0);
}

// The indicator picker shows its transfer command at its first size.
TEST_F(PickedCodesTest, IndicatorPickerShowsItsTransferCommand) {
    open();
    trigger("mIdBok");
    // The right click on the IndicatorShown cell opens the indicator picker directly, with no
    // pop-up. The timer is therefore armed before the emit, which blocks in the modal loop.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* view = qobject_cast<TfmPokView*>(QApplication::activeModalWidget());
        ran = view != nullptr;
        if (!view)
            return;
        // The transfer action is looked up by its object name and must be the bar's first command.
        expectCommandsShown(view, view->findChild<QAction*>(QStringLiteral("SBtable")));
        view->close();
    });
    emit w->Book->OnRClick(lastHeader() + 1, rowSlotColumn(Slot::IndicatorShown));
    EXPECT_TRUE(ran);
}

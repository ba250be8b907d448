/*
 * Tests the editor's pickers through their real windows. The fixture seeds a small directory, one
 * rubric and the year 2004 for both storage lists, and fixes the ident options to Put mode. Each
 * picker opens by a right click, while a zero-delay timer works the modal window. The tests cover
 * indicator marking order and its single undo step, month placement, the refusal of months without
 * a year, and the directory pop-up on node slots. They also cover the indicator check on title
 * attributes and when list commands are enabled. A last test works TfmTime by mouse and keyboard
 * alone.
 */
#include "table/TableWindowFixture.h"

#include "table/ident/IdentOptions.h"
#include "table/pick/PickClick.h"
#include "directories/StoragePeriods.h"
#include "table/ui/TfmPokView.h"
#include "table/ui/TfmTime.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace TableLayout;

namespace {

// The editor's pickers opened by a right click, driven through their windows.
class PickerWindowTest : public TableWindowFixture {
protected:
    // GODOPER and GODDOLG set to '2004' leave each period list with the single year the period
    // test expects.
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
        dbtest::exec(fact(), QStringLiteral("INSERT INTO RUB (KODFOLDER, NPP, NAMEFOLDER, NLEVEL) "
                                            "VALUES (1, 1, 'Кадры', 1)"));
        dbtest::exec(fact(), QStringLiteral("UPDATE NAST SET GODOPER = '2004', GODDOLG = '2004'"));
    }
    // The ident options are global, so they are saved here and restored in TearDown.
    void SetUp() override {
        m_saved = CurrentIdentOptions();
        CurrentIdentOptions().showEachTime = false;
        CurrentIdentOptions().transferNames = true;
        CurrentIdentOptions().identMode = PlacementMode::Put;
    }
    void TearDown() override { CurrentIdentOptions() = m_saved; }
    // Right click on (row, col) of the active sheet; `inPicker` runs in the modal window.
    void rightClick(int row, int col, std::function<void(QWidget*)> inPicker) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ran = dialog != nullptr;
            if (dialog)
                inPicker(dialog);
            if (QWidget* still = QApplication::activeModalWidget())
                still->close();
        });
        emit w->Book->OnRClick(row, col);
        EXPECT_TRUE(ran);
    }
    // Text of a row slot cell on the row identification sheet, as it is entered.
    QString rowEntry(int row, Slot s) { return sheet(rowSheet()).entry(row, rowSlotColumn(s)); }

    IdentOptions m_saved;
};

TEST_F(PickerWindowTest, IndicatorsGoInInMarkingOrderAsOneUndoStep) {
    open(2);
    trigger("mIdBok");
    const int r = lastHeader() + 1;
    rightClick(r, 5, [](QWidget* dialog) {
        auto* view = qobject_cast<TfmPokView*>(dialog);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName(), QStringLiteral("fmPokView"));
        // Opening rubric 1 lists its indicators, and rows 0 and 1 of the view are toggled.
        view->openRubric(1);
        view->toggleRow(1); // "Врачей" first
        view->toggleRow(0);
        view->toggleRow(1); // unmarked: the gap closes
        view->toggleRow(1);
        // The toggles go: mark 1, mark 0, unmark 1, mark 1 again. Row 0 (code 25) therefore ends
        // first and row 1 second.
        ASSERT_EQ(view->marks().chosen().size(), 2);
        EXPECT_EQ(view->marks().chosen()[0].code, 25);
        view->SBtableClick();
        EXPECT_FALSE(view->isVisible());
    });
    // Code 25 with no alternative code shows as -25, while row r+1 shows its alternative code В-1
    // and carries the indicator's name on sheet 2's side.
    EXPECT_EQ(rowEntry(r, Slot::IndicatorShown), QStringLiteral("-25"));
    EXPECT_EQ(rowEntry(r + 1, Slot::IndicatorShown), QStringLiteral("В-1"));
    EXPECT_EQ(sheet(2).entry(r + 1, kSideCol), QStringLiteral("Врачей"));
    // After the transfer the cursor returns to the first placed row.
    EXPECT_EQ(w->Book->activeRow(), r);
    EXPECT_TRUE(w->fmPokView().marks().isEmpty()) << "the choice ends with the window";
    // Placing into empty rows asks nothing.
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.texts().join('|').toStdString();
    ASSERT_TRUE(enabled("Mundo"));
    // One Mundo empties both rows, so the two-row placement was a single undo step.
    trigger("Mundo");
    EXPECT_EQ(rowEntry(r, Slot::IndicatorShown), QString());
    EXPECT_EQ(rowEntry(r + 1, Slot::IndicatorShown), QString());
}

TEST_F(PickerWindowTest, PeriodPickerWritesMonthsOfTheChosenYear) {
    open();
    trigger("mIdBok");
    const int r = lastHeader() + 1;
    rightClick(r, rowSlotColumn(Slot::PeriodStart), [](QWidget* dialog) {
        auto* time = qobject_cast<TfmTime*>(dialog);
        ASSERT_NE(time, nullptr);
        // OK stays disabled until a year and months are chosen.
        EXPECT_FALSE(time->bOK->isEnabled());
        ASSERT_EQ(time->lbOperG->count(), 1);
        // setCurrentRow alone does not emit itemClicked, so the click signal is emitted by hand
        // for the window to take the year.
        time->lbOperG->setCurrentRow(0);
        emit time->lbOperG->itemClicked(time->lbOperG->item(0));
        for (int m : {2, 4}) // March and May
            time->lbOperM->item(m)->setSelected(true);
        // A single itemClicked after both items are selected makes the window take the whole month
        // selection.
        emit time->lbOperM->itemClicked(time->lbOperM->item(4));
        ASSERT_TRUE(time->bOK->isEnabled());
        time->bOK->click();
    });
    EXPECT_EQ(sheet(1).entry(r, kSideCol), QStringLiteral("Март"));
    EXPECT_EQ(sheet(1).entry(r + 1, kSideCol), QStringLiteral("Май"));
    // The month cell gets the mmm/yy number format, yet its stored entry still parses: it reads
    // back as month 5 of 2004.
    EXPECT_EQ(sheet(rowSheet()).format(r + 1, rowSlotColumn(Slot::PeriodStart)).numberFormat,
              QStringLiteral("mmm/yy"));
    const PeriodBounds read =
        ParsePeriodBounds(w->document().model().rowPeriod(r + 1, Slot::PeriodStart).entry, {});
    EXPECT_EQ(read.beginMonth, 5);
    EXPECT_EQ(read.beginYear, 2004);
}

TEST_F(PickerWindowTest, MonthsWithoutAYearAreRefused) {
    open();
    trigger("mIdBok");
    // With no year chosen, clicking a month makes the window drop the month selection, keep OK
    // disabled and show the no-year message.
    rightClick(lastHeader() + 1, rowSlotColumn(Slot::PeriodEnd), [](QWidget* dialog) {
        auto* time = qobject_cast<TfmTime*>(dialog);
        ASSERT_NE(time, nullptr);
        time->lbOperM->item(0)->setSelected(true);
        emit time->lbOperM->itemClicked(time->lbOperM->item(0));
        EXPECT_TRUE(time->lbOperM->selectedItems().isEmpty());
        EXPECT_FALSE(time->bOK->isEnabled());
    });
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Не выбран год")});
}

TEST_F(PickerWindowTest, ObjectSlotsOfferTheDirectoriesInThePopUp) {
    open();
    trigger("mIdBok");
    // A right click on a node slot offers the directories in a pop-up instead of opening a picker.
    // Separators are skipped when the captions are collected.
    emit w->Book->OnRClick(lastHeader() + 1, rowSlotColumn(Slot::Cut1));
    QStringList captions;
    for (QAction* a : w->PopMenu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Районы"), QStringLiteral("Ведомства"),
                                     QStringLiteral("Объекты")}));
    w->PopMenu->close();
    // Opening the pop-up shows no message.
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

TEST_F(PickerWindowTest, TitleAttributeNeedsTheIndicatorOfAnIndicatorTitle) {
    open();
    trigger("mIdZag");
    // With the title kind set to index 0 and no indicator chosen, a right click on Attr1 gets the
    // message and opens no window.
    chooseKind(0); // "Показатель"
    m_prompter.clear();
    emit w->Book->OnRClick(int(TitleRow::Attr1), kTitleValueCol);
    EXPECT_EQ(m_prompter.texts(), QStringList{PickClick::noIndicator()});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PickerWindowTest, ListCommandsFollowTheModeAndTheLists) {
    open();
    // The menu is found by its title, accelerator ampersand included. aboutToShow is emitted by
    // hand because the checks below expect the enabling to change when it fires.
    QMenu* ident = nullptr;
    for (QMenu* m : w->findChildren<QMenu*>())
        if (m->title() == QStringLiteral("&Идентификация"))
            ident = m;
    ASSERT_NE(ident, nullptr);
    emit ident->aboutToShow();
    // MCrSpFrTable stays disabled until mIdBok has been triggered.
    EXPECT_FALSE(enabled("MCrSpFrTable"));
    trigger("mIdBok");
    emit ident->aboutToShow();
    EXPECT_TRUE(enabled("MCrSpFrTable"));
    EXPECT_FALSE(enabled("MDelSpis")) << "no list yet";
    // Called directly while disabled, the handler still answers with the no-lists message.
    w->MDelSpisClick();
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Списки отсутствуют")});
    // A list added through the INSERT_SPIS procedure enables MDelSpis on the next aboutToShow.
    dbtest::call(fact(), "INSERT_SPIS", {{"NAME", QStringLiteral("Один")}});
    emit ident->aboutToShow();
    EXPECT_TRUE(enabled("MDelSpis"));
}

} // namespace

// The lists answer the keyboard as they answer the mouse: the year under the cursor
// counts, however it got there.
TEST(PeriodPickerWindow, TheKeyboardChoosesTheYear) {
    ScriptedPrompter prompter;
    // TfmTime is built with its own prompter outside the editor and shown non-modally, so QTest
    // can send real input.
    TfmTime time(prompter);
    StoragePeriods periods;
    periods.oper.years = {2024, 2025};
    periods.dolg.years = {2020, 2021};
    time.activate(periods);
    time.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&time));
    QList<PickedEntry> written;
    // The transfer callback records the entries and returns true to accept them.
    time.setTransfer([&](const QList<PickedEntry>& entries) {
        written = entries;
        return true;
    });
    // The click selects 2024, and Down moves the current row to 2025. The month click at row 2
    // must therefore use 2025, giving MonthEntry(3, 2025).
    QTest::mouseClick(time.lbOperG->viewport(), Qt::LeftButton, {},
                      time.lbOperG->visualItemRect(time.lbOperG->item(0)).center());
    QTest::keyClick(time.lbOperG, Qt::Key_Down);
    EXPECT_EQ(time.lbOperG->currentRow(), 1);
    QTest::mouseClick(time.lbOperM->viewport(), Qt::LeftButton, {},
                      time.lbOperM->visualItemRect(time.lbOperM->item(2)).center());
    ASSERT_TRUE(time.bOK->isEnabled());
    time.bOK->click();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].value, MonthEntry(3, 2025));
    EXPECT_EQ(written[0].name, QStringLiteral("Март"));
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();

    // Long-term years chosen by Space count as well, and leave the months.
    time.activate(periods);
    time.show();
    time.pages->setCurrentIndex(1);
    time.lbDolg->setFocus();
    // NoUpdate moves the current row to 2021 without selecting it, so only the Space key makes the
    // choice.
    time.lbDolg->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QTest::keyClick(time.lbDolg, Qt::Key_Space);
    ASSERT_TRUE(time.bOK->isEnabled());
    time.bOK->click();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].value, QStringLiteral("2021"));
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();
}

/*
 * Checks how IdentOptionsController and the options dialog show or hide identification slots on
 * the row and column identification sheets, and what they write into the shared IdentOptions. Each
 * test shows a sheet through the fixture's TBook and calls activate() to read which slot groups
 * are visible. It then toggles indicators, objects and periods, which hide columns on the row
 * sheet or slot rows on the column sheet at once. apply() stores the choices in m_options and
 * moves the cursor to a shown cell. The dialog tests drive the same flow through TfmOptions, where
 * cancel puts the slots back and OK writes the options.
 */
#include "table/IdentWindowFixture.h"

#include "table/ident/IdentOptionsController.h"
#include "editor/TfmKisTabl.h"
#include "editor/TfmOptions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

using namespace TableLayout;

namespace {

// Adds helpers that read visibility from the sheets the model names. The controller is built on
// the fixture's context, so its changes land in m_book and m_options.
class IdentOptionsTest : public IdentWindowFixture {
protected:
    // Takes raw column numbers, so the tests rely on the slot layout that InitialWorkbook builds.
    bool colShown(int col) const { return !m_book.sheet(m_model.rowIdentSheet()).colHidden(col); }
    bool slotRowShown(Slot s) const {
        // Maps a slot to its row on the column identification sheet through colSlotRow, then reads
        // that row's hidden flag.
        return !m_book.sheet(m_model.colIdentSheet()).rowHidden(m_model.colSlotRow(s));
    }
    // The column identification sheet as header identification shows it.
    void hideColSheetInternals() {
        Sheet& s = m_book.sheet(m_model.colIdentSheet());
        // Hides the code and type rows and leaves the shown-name slot rows visible, so two tests
        // start from the same state.
        for (Slot slot :
             {Slot::HideMarker, Slot::IndicatorCode, Slot::Attr1Code, Slot::Attr2Code,
              Slot::ObjectType, Slot::Cut1Type, Slot::Cut2Type, Slot::Cut3Type, Slot::Cut4Type})
            s.setRowHidden(m_model.colSlotRow(slot), true);
    }
    // Base members are built first, so m_ctx is complete when the controller receives it.
    IdentOptionsController m_ctl{m_ctx};
};

} // namespace

TEST_F(IdentOptionsTest, OnTheRowSheetTheBoxesFollowTheColumnsAndActAtOnce) {
    withInstances(2);
    showSheet(m_model.rowIdentSheet());
    m_book.sheet(m_model.rowIdentSheet()).setColHidden(rowSlotColumn(Slot::Object), true);
    // With the Object column hidden, activate reports indicators on, objects off and periods on.
    // The three fields follow the order of the three setters used below.
    EXPECT_EQ(m_ctl.activate(), (VisibleParams{true, false, true}));

    m_ctl.setIndicatorsShown(false);
    for (int col = 4; col <= 9; ++col)
        EXPECT_FALSE(colShown(col)) << col;
    // Turning indicators back on shows only columns 5, 7 and 9; the even internal-code columns
    // stay hidden.
    m_ctl.setIndicatorsShown(true);
    for (int col : {5, 7, 9})
        EXPECT_TRUE(colShown(col)) << col;
    for (int col : {4, 6, 8})
        EXPECT_FALSE(colShown(col)) << "internal codes stay hidden: " << col;

    m_ctl.setObjectsShown(true);
    for (int col = 10; col <= 14; ++col)
        EXPECT_TRUE(colShown(col)) << col;
    // Hiding periods hides only 16 and 17. Column 2 and the instance sheets keep their columns, so
    // the setters act only on the current identification sheet.
    m_ctl.setPeriodsShown(false);
    EXPECT_FALSE(colShown(16));
    EXPECT_FALSE(colShown(17));
    EXPECT_TRUE(colShown(15)) << "the level is no period";
    EXPECT_TRUE(colShown(2));
    for (int s = 1; s <= m_model.instanceCount(); ++s)
        EXPECT_FALSE(m_book.sheet(s).colHidden(16)) << "instance sheets keep their columns";

    // transferNames and identMode come from this argument, but showPeriods and showObjects come
    // from the boxes set above.
    IdentOptions chosen;
    chosen.transferNames = false;
    chosen.identMode = PlacementMode::Expand;
    m_ctl.apply(chosen);
    EXPECT_FALSE(m_options.transferNames);
    EXPECT_EQ(m_options.identMode, PlacementMode::Expand);
    EXPECT_FALSE(m_options.showPeriods);
    EXPECT_TRUE(m_options.showObjects);
    EXPECT_EQ(m_control.activeRow(), m_model.firstBodyRow());
    // With objects shown the cursor lands on column 10; the next test shows the fallback when that
    // column is hidden.
    EXPECT_EQ(m_control.activeCol(), 10);
}

TEST_F(IdentOptionsTest, AfterApplyingTheCursorAvoidsAHiddenObjectColumn) {
    showSheet(m_model.rowIdentSheet());
    // The first body row is hidden, so apply must skip it. The text three rows lower does not
    // change which row is chosen.
    m_book.sheet(m_model.rowIdentSheet()).setRowHidden(m_model.firstBodyRow(), true);
    m_book.setText(m_model.rowIdentSheet(), m_model.firstBodyRow() + 3, 2, QStringLiteral("Итого"));
    m_ctl.activate();
    m_ctl.setObjectsShown(false);
    m_ctl.apply(m_options);
    EXPECT_EQ(m_control.activeRow(), m_model.firstBodyRow() + 1) << "the first shown body row";
    EXPECT_EQ(m_control.activeCol(), 5) << "the first shown slot";
}

TEST_F(IdentOptionsTest, OnTheColumnSheetTheBoxesFollowTheSlotRows) {
    m_model.setHeaderRows(2);
    showSheet(m_model.colIdentSheet());
    hideColSheetInternals();
    m_book.sheet(m_model.colIdentSheet()).setRowHidden(m_model.colSlotRow(Slot::PeriodStart), true);
    // A hidden PeriodStart row alone is enough for activate to report periods as off.
    EXPECT_EQ(m_ctl.activate(), (VisibleParams{true, true, false}));

    m_ctl.setIndicatorsShown(false);
    // Steps through Slot by integer, so the enum's numeric order is what groups IndicatorCode
    // through Attr2Shown here, and Object through Cut4 below.
    for (int s = int(Slot::IndicatorCode); s <= int(Slot::Attr2Shown); ++s)
        EXPECT_FALSE(slotRowShown(Slot(s))) << s;
    m_ctl.setObjectsShown(false);
    for (int s = int(Slot::Object); s <= int(Slot::Cut4); ++s)
        EXPECT_FALSE(slotRowShown(Slot(s))) << s;
    // On the column sheet the Level row is shown together with the two period rows.
    m_ctl.setPeriodsShown(true);
    EXPECT_TRUE(slotRowShown(Slot::PeriodStart));
    EXPECT_TRUE(slotRowShown(Slot::PeriodEnd));
    EXPECT_TRUE(slotRowShown(Slot::Level));

    m_ctl.apply(m_options);
    // With indicators and objects hidden, Level is the first shown slot row, and the column is the
    // first data column.
    EXPECT_EQ(m_control.activeRow(), m_model.colSlotRow(Slot::Level)) << "the first shown slot row";
    EXPECT_EQ(m_control.activeCol(), kFirstDataCol);

    m_ctl.activate();
    // Re-showing indicators brings back IndicatorShown but not IndicatorCode, and apply then puts
    // the cursor on that row.
    m_ctl.setIndicatorsShown(true);
    EXPECT_TRUE(slotRowShown(Slot::IndicatorShown));
    EXPECT_FALSE(slotRowShown(Slot::IndicatorCode));
    m_ctl.apply(m_options);
    EXPECT_EQ(m_control.activeRow(), m_model.colSlotRow(Slot::IndicatorShown));
}

// The indicator change made on the row sheet stays there. On an instance sheet, activate reports
// every group as shown and the setters hide nothing, on that sheet or on the row sheet.
TEST_F(IdentOptionsTest, OnAnInstanceSheetAllBoxesAreTickedAndNothingIsHidden) {
    showSheet(m_model.rowIdentSheet());
    m_ctl.activate();
    m_ctl.setIndicatorsShown(false);
    showSheet(1);
    m_control.setActiveCell(105, 4);
    EXPECT_EQ(m_ctl.activate(), (VisibleParams{true, true, true}));
    m_ctl.setObjectsShown(false);
    m_ctl.setPeriodsShown(false);
    for (int col = kSideCol; col <= rowSlotColumn(Slot::Unit); ++col)
        EXPECT_FALSE(m_book.sheet(1).colHidden(col)) << col;
    EXPECT_TRUE(colShown(10)) << "the row sheet is not the current sheet";
    // The cursor stays at row 105, column 4 set above, unlike on the identification sheets.
    m_ctl.apply(m_options);
    EXPECT_EQ(m_control.activeRow(), 105);
    EXPECT_EQ(m_control.activeCol(), 4);
}

TEST_F(IdentOptionsTest, InternalCodesShowEverySlot) {
    showSheet(m_model.rowIdentSheet());
    m_book.setNumber(m_model.rowIdentSheet(), 101, rowSlotColumn(Slot::Unit), 1);
    Sheet& rows = m_book.sheet(m_model.rowIdentSheet());
    rows.setColHidden(rowSlotColumn(Slot::Unit), true);
    // Unhides every slot column, codes and Unit included, but not the settings column.
    m_ctl.showInternalCodes();
    for (int col = kFirstDataCol; col <= rowSlotColumn(Slot::Unit); ++col)
        EXPECT_FALSE(rows.colHidden(col)) << col;
    EXPECT_TRUE(rows.colHidden(kSettingsCol)) << "the settings column is no slot";

    showSheet(m_model.colIdentSheet());
    hideColSheetInternals();
    Sheet& cols = m_book.sheet(m_model.colIdentSheet());
    cols.setRowHidden(100, true);
    cols.setRowHidden(m_model.colSlotRow(Slot::Unit), true);
    // On the column sheet every slot row from 1 to kSlotCount is unhidden, while header row 100
    // stays hidden.
    m_ctl.showInternalCodes();
    for (int s = 1; s <= kSlotCount; ++s)
        EXPECT_TRUE(slotRowShown(Slot(s))) << s;
    EXPECT_TRUE(cols.rowHidden(100)) << "header rows are no slots";
}

TEST_F(IdentOptionsTest, CancellingPutsTheSlotsBackAndKeepsTheOptions) {
    showSheet(m_model.rowIdentSheet());
    // fmOptions hands out one shared dialog. prepare binds it to the context and loads the current
    // options into its controls.
    TfmOptions& dialog = TfmOptions::fmOptions();
    EXPECT_EQ(&dialog, &TfmOptions::fmOptions()) << "one window for the program";
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Опции идентификации"));
    dialog.prepare(m_ctx);
    EXPECT_TRUE(dialog.ChPok->isChecked());
    EXPECT_EQ(dialog.CBox->currentText(), QStringLiteral("Да"));
    EXPECT_EQ(dialog.rgOption->checkedButton()->text(), QStringLiteral("Поставить"));
    dialog.ChPok->click();
    EXPECT_FALSE(colShown(5)) << "the box acts at once";
    dialog.CBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.bCancel->text(), QStringLiteral("Отменить"));
    // Cancel reshows column 5 while internal column 4 stays hidden, and the changed combo index
    // never reaches m_options.
    dialog.bCancel->click();
    EXPECT_TRUE(colShown(5));
    EXPECT_FALSE(colShown(4));
    EXPECT_TRUE(m_options.transferNames);
    EXPECT_TRUE(m_options.showIndicators);
}

TEST_F(IdentOptionsTest, ApplyingTheDialogWritesTheOptions) {
    showSheet(m_model.colIdentSheet());
    TfmOptions& dialog = TfmOptions::fmOptions();
    dialog.prepare(m_ctx);
    dialog.CBox->setCurrentIndex(1);
    dialog.rgOption->button(1)->click();
    dialog.ChBox->click();
    dialog.ChPer->click();
    EXPECT_EQ(dialog.bOK->text(), QStringLiteral("Применить"));
    // Combo index 1 clears transferNames, radio button 1 selects Complete, and the two cleared
    // boxes clear showEachTime and showPeriods. Clearing periods also hides the period rows on the
    // column sheet.
    dialog.bOK->click();
    EXPECT_FALSE(m_options.transferNames);
    EXPECT_EQ(m_options.identMode, PlacementMode::Complete);
    EXPECT_FALSE(m_options.showEachTime);
    EXPECT_FALSE(m_options.showPeriods);
    EXPECT_FALSE(slotRowShown(Slot::PeriodEnd));

    // Shown again, it starts from what was applied.
    dialog.prepare(m_ctx);
    EXPECT_EQ(dialog.CBox->currentIndex(), 1);
    EXPECT_EQ(dialog.rgOption->checkedId(), 1);
    EXPECT_FALSE(dialog.ChBox->isChecked());
    EXPECT_FALSE(dialog.ChPer->isChecked());
    dialog.reject();
}

TEST_F(IdentOptionsTest, TheTableEditorShowsTheOptionsAndTheInternalCodes) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(TableRef::read(dm(), table).value_or(TableRef{}));
    QAction* options = window.action(QStringLiteral("Moption"));
    ASSERT_TRUE(options->isEnabled());
    bool shown = false;
    // trigger returns only after the dialog closes, so a zero-delay timer queued first reads its
    // visibility and clicks OK from within that wait.
    QTimer::singleShot(0, [&] {
        shown = TfmOptions::fmOptions().isVisible();
        TfmOptions::fmOptions().CBox->setCurrentIndex(1);
        TfmOptions::fmOptions().bOK->click();
    });
    options->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(CurrentIdentOptions().transferNames);
    // Resets the global options so the change made here does not carry into other tests.
    CurrentIdentOptions() = IdentOptions{};

    QAction* codes = window.action(QStringLiteral("imKodInternal"));
    EXPECT_EQ(codes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
    Workbook& book = window.Book->workbook();
    window.Book->setSheet(book.sheetCount() - 1);
    // The action is enabled by hand, so this checks what it does, not when the window enables it.
    codes->setEnabled(true);
    codes->trigger();
    EXPECT_FALSE(book.activeSheet().colHidden(rowSlotColumn(Slot::IndicatorCode)));
}

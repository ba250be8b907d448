/*
 * Checks special identification of header rows and body columns on a table with three instance
 * sheets. Each test picks a line with lineAt, which moves the active cell and asks
 * SpecialIdentification::begin for the line. It then calls apply with a kind and a step, or drives
 * the TfmSpecial dialog, and reads back the kind stored in the model and the cells written on
 * every instance sheet. The fixture's m_special shares the context and sheet list of
 * IdentWindowFixture, so the active cell, edit group and active sheet it changes are the ones the
 * assertions read.
 */
#include "table/IdentWindowFixture.h"

#include "table/ident/SpecialIdentification.h"
#include "editor/TfmKisTabl.h"
#include "editor/TfmSpecial.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace TableLayout;

namespace {

// Prompt text that begin and the editor's action must show, word for word, whenever the active
// cell is neither in a header row nor in a body column.
const QString kRegionMessage = QStringLiteral(
    "Специальная идентификация возможна\r\nтолько для строк шапки таблицы и для колонок тела "
    "таблицы");

class SpecialIdentificationTest : public IdentWindowFixture {
protected:
    // Three instance sheets, row names down to row 104, sheet 2 active.
    void SetUp() override {
        // The base set-up has to run first, because withInstances and showSheet work on the book
        // and model it prepares.
        IdentWindowFixture::SetUp();
        withInstances(3);
        // The bound is rowIdentSheet, so the row identification sheet gets row names too. This
        // lets the numbering test check that apply leaves that sheet alone.
        for (int s = 1; s <= m_model.rowIdentSheet(); ++s)
            for (int r = 101; r <= 104; ++r)
                m_book.setText(s, r, kSideCol, QStringLiteral("Строка %1").arg(r));
        showSheet(2);
    }
    // Returns a default SpecialLine when begin refuses, after recording a failure, so a test goes
    // on instead of crashing on an empty optional.
    SpecialLine lineAt(int row, int col) {
        m_control.setActiveCell(row, col);
        const std::optional<SpecialLine> line = m_special.begin();
        EXPECT_TRUE(line.has_value());
        return line.value_or(SpecialLine{});
    }
    int colKind(int col) const { return m_model.columnSpecialKind(col); }
    QString cell(int sheet, int row, int col) const { return m_book.sheet(sheet).text(row, col); }

    SpecialIdentification m_special{m_ctx, m_sheets};
};

} // namespace

TEST_F(SpecialIdentificationTest, NumberingABodyColumnFillsEveryInstanceSheet) {
    // Sheet 1 joins the edit group first, so the test can show afterwards that apply leaves only
    // the active sheet grouped.
    m_book.setInEditGroup(1, true);
    const SpecialLine line = lineAt(103, 4);
    EXPECT_FALSE(line.headerRow);
    EXPECT_EQ(line.index, 4);
    EXPECT_EQ(SpecialIdentification::dialogCaption(line),
              QStringLiteral("Специальная идентификация графы"));
    // Step 5 numbers the rows from the first body row: row 101 gets 5, row 102 gets 10, and row
    // 104 gets 20. The stored kind asserted next is 15.
    m_special.apply(line, SpecialIdentification::kNumbering, 5);

    EXPECT_EQ(colKind(4), 15);
    EXPECT_FALSE(m_model.isDataColumn(4));
    for (int s = 1; s <= 3; ++s) {
        for (int r = 101; r <= 104; ++r) {
            EXPECT_EQ(m_book.sheet(s).type(r, 4), 2) << "a text";
            EXPECT_EQ(cell(s, r, 4), QString::number((r - 100) * 5)) << s << ":" << r;
            EXPECT_EQ(m_book.sheet(s).format(r, 4).hAlign, HAlign::Right);
        }
        // Numbering ends at row 104, the last row with a name in the side column, and never
        // reaches into header row 100.
        EXPECT_TRUE(m_book.sheet(s).text(105, 4).isEmpty()) << "past the last used row";
        EXPECT_TRUE(m_book.sheet(s).text(100, 4).isEmpty()) << "the header is no body";
    }
    EXPECT_TRUE(cell(m_model.rowIdentSheet(), 101, 4).isEmpty());
    // After apply the cursor is back at the first body row of the same column, and sheet 2 is
    // still the active sheet.
    EXPECT_EQ(m_control.activeRow(), 101);
    EXPECT_EQ(m_control.activeCol(), 4);
    EXPECT_EQ(m_book.activeSheetIndex(), 2);
    EXPECT_FALSE(m_book.isInEditGroup(1)) << "the edit group is the active sheet again";
    EXPECT_FALSE(m_book.isInEditGroup(3));
}

TEST_F(SpecialIdentificationTest, NumberingAHeaderRowStartsAtTheSideColumn) {
    m_model.setHeaderRows(2);
    m_book.setText(1, 100, 6, QStringLiteral("Графа"));
    // The chosen cell is in column 3, yet the line is header row 100. Its index is therefore the
    // row number, while for a column the index is the column.
    const SpecialLine line = lineAt(100, 3);
    EXPECT_TRUE(line.headerRow);
    EXPECT_EQ(line.index, 100);
    EXPECT_EQ(SpecialIdentification::dialogCaption(line),
              QStringLiteral("Специальная идентификация строки шапки"));
    // Step 2 starts at the side column, not at the chosen column: column 2 gets 2, and so on up to
    // 10 in column 6. Column 6 is the last used column because of the text placed there just
    // before.
    m_special.apply(line, SpecialIdentification::kNumbering, 2);

    EXPECT_EQ(m_model.headerRowSpecialKind(100), 12);
    EXPECT_EQ(colKind(3), 0);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(cell(s, 100, 2), QStringLiteral("2"));
        EXPECT_EQ(cell(s, 100, 3), QStringLiteral("4"));
        EXPECT_EQ(cell(s, 100, 4), QStringLiteral("6"));
        EXPECT_EQ(cell(s, 100, 5), QStringLiteral("8"));
        EXPECT_EQ(cell(s, 100, 6), QStringLiteral("10")) << "up to the last used column";
        EXPECT_EQ(m_book.sheet(s).format(100, 4).hAlign, HAlign::Center);
        EXPECT_TRUE(cell(s, 101, 3).isEmpty());
    }
    EXPECT_EQ(m_control.activeRow(), 100);
    EXPECT_EQ(m_control.activeCol(), kSideCol);
}

TEST_F(SpecialIdentificationTest, CodeKindsCopyTheDisplayedCodesAndTheUnit) {
    const int rows = m_model.rowIdentSheet();
    // Row 101 shows an alternative code as text. Row 102 stores 25 as its code and shows -25. Row
    // 103 has only a unit, and row 104 has only a Cut2 value of 40.
    m_book.setText(rows, 101, rowSlotColumn(Slot::IndicatorShown), QStringLiteral("В-1"));
    m_book.setNumber(rows, 102, rowSlotColumn(Slot::IndicatorShown), -25);
    m_book.setNumber(rows, 102, rowSlotColumn(Slot::IndicatorCode), 25);
    m_book.setNumber(rows, 104, rowSlotColumn(Slot::Cut2), 40);
    m_book.setText(rows, 103, rowSlotColumn(Slot::Unit), QStringLiteral("коек"));
    // Stale text in a row that has no code, which must be gone once the column takes the indicator
    // code.
    m_book.setText(1, 103, 3, QStringLiteral("старое"));

    const SpecialLine line = lineAt(102, 3);
    // The active cell is row 102, but a body column's kind fills every body row, so rows 101 to
    // 104 are all written.
    m_special.apply(line, int(SpecialKind::IndicatorCode), 1);
    EXPECT_EQ(colKind(3), int(SpecialKind::IndicatorCode));
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(cell(s, 101, 3), QStringLiteral("В-1"));
        EXPECT_EQ(m_book.sheet(s).number(102, 3), -25) << "the displayed code, not 25";
        EXPECT_TRUE(cell(s, 103, 3).isEmpty()) << "a row without a code";
    }

    // The same column is re-marked with the next kind after Cut1Code, which is stored as 7. Row
    // 104 then takes its Cut2 value, and row 101, which has no Cut2 value, is cleared.
    m_special.apply(lineAt(101, 3), SpecialKind::Cut1Code + 1, 1);
    EXPECT_EQ(colKind(3), 7);
    EXPECT_EQ(m_book.sheet(3).number(104, 3), 40);
    EXPECT_TRUE(cell(3, 101, 3).isEmpty());

    m_special.apply(lineAt(101, 5), SpecialKind::Unit, 1);
    EXPECT_EQ(cell(1, 103, 5), QStringLiteral("коек"));

    // A header row takes the codes of its columns from the column identification sheet.
    const int cols = m_model.colIdentSheet();
    // For a header row, the codes come from the row of the column identification sheet that holds
    // the slot, read at each table column.
    m_book.setText(cols, m_model.colSlotRow(Slot::Object), 4, QStringLiteral("812"));
    m_book.setText(cols, m_model.colSlotRow(Slot::Unit), 5, QStringLiteral("руб."));
    m_special.apply(lineAt(100, 4), SpecialKind::ObjectCode, 1);
    EXPECT_EQ(m_model.headerRowSpecialKind(100), int(SpecialKind::ObjectCode));
    EXPECT_EQ(cell(2, 100, 4), QStringLiteral("812"));
    // A second kind on the same header row replaces the first. The object code in column 4 is
    // cleared, and only column 5, which has a unit, is filled.
    m_special.apply(lineAt(100, 4), SpecialKind::Unit, 1);
    EXPECT_EQ(cell(2, 100, 5), QStringLiteral("руб."));
    EXPECT_TRUE(cell(2, 100, 4).isEmpty());
}

TEST_F(SpecialIdentificationTest, RemovingTheKindClearsTheLineButKeepsArbitraryCodes) {
    const SpecialLine numbered = lineAt(101, 3);
    m_special.apply(numbered, SpecialIdentification::kNumbering, 1);
    // Kind -1 removes the special identification. The numbers written by kNumbering are wiped from
    // every instance sheet.
    m_special.apply(lineAt(101, 3), -1, 1);
    EXPECT_EQ(colKind(3), 0);
    for (int s = 1; s <= 3; ++s)
        for (int r = 101; r <= 104; ++r)
            EXPECT_TRUE(cell(s, r, 3).isEmpty()) << s << ":" << r;
    EXPECT_EQ(cell(1, 101, 2), QStringLiteral("Строка 101")) << "the side stays";

    m_book.setText(1, 102, 4, QStringLiteral("А7"));
    // kArbitrary writes nothing. It only stores kind 10, so a code typed by hand survives both
    // marking and unmarking.
    m_special.apply(lineAt(101, 4), SpecialIdentification::kArbitrary, 1);
    EXPECT_EQ(colKind(4), 10);
    EXPECT_EQ(cell(1, 102, 4), QStringLiteral("А7")) << "the line is only marked";
    m_special.apply(lineAt(101, 4), -1, 1);
    EXPECT_EQ(cell(1, 102, 4), QStringLiteral("А7"));
    EXPECT_EQ(colKind(4), 0) << "the mark goes";
}

TEST_F(SpecialIdentificationTest, OutsideHeaderRowsAndBodyColumnsNothingHappens) {
    // Three refusals are checked: the side column itself, a column left of the side column, and a
    // row above the header.
    for (const auto& [row, col] : {std::pair{102, 2}, std::pair{100, 1}, std::pair{99, 3}}) {
        m_prompter.clear();
        m_control.setActiveCell(row, col);
        EXPECT_FALSE(m_special.begin().has_value()) << row << ":" << col;
        EXPECT_EQ(m_prompter.texts(), QStringList{kRegionMessage});
    }

    // Side identification shows slots in the columns; header identification shows the
    // table's own columns.
    m_prompter.clear();
    showSheet(m_model.rowIdentSheet());
    // On the row identification sheet the columns hold slots, not table columns, so even a body
    // row is refused there.
    m_control.setActiveCell(101, rowSlotColumn(Slot::Object));
    EXPECT_FALSE(m_special.begin().has_value());
    EXPECT_EQ(m_prompter.texts(), QStringList{kRegionMessage});
    showSheet(m_model.colIdentSheet());
    // On the column identification sheet a slot row counts as a body column line, and the index is
    // the chosen column, 5.
    EXPECT_EQ(lineAt(m_model.colSlotRow(Slot::Object), 5).index, 5);
}

TEST_F(SpecialIdentificationTest, TheDialogShowsTheStoredKindAndItsButtonsApply) {
    // The kind is stored on the column identification sheet in row 1 at the column. The value 17
    // comes back as numbering (choice 0) with step 7, just as step 3 is later stored as 13.
    m_book.setNumber(m_model.colIdentSheet(), 1, 5, 17);
    {
        TfmSpecial dialog(m_special, lineAt(101, 5));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Специальная идентификация графы"));
        ASSERT_EQ(dialog.rgSpIdent->buttons().size(), 11);
        EXPECT_EQ(dialog.rgSpIdent->button(0)->text(), QStringLiteral("Номер строки/графы"));
        EXPECT_EQ(dialog.rgSpIdent->button(10)->text(), QStringLiteral("Произвольный код"));
        EXPECT_EQ(dialog.choice(), 0);
        EXPECT_EQ(dialog.SpEdit->value(), 7);
        EXPECT_TRUE(dialog.SpEdit->isEnabled());
        EXPECT_EQ(dialog.SpEdit->maximum(), 1000);
        // Button 3 is a code kind that has no step, so the spin box is disabled. Clicking button 0
        // enables it again.
        dialog.rgSpIdent->button(3)->click();
        EXPECT_FALSE(dialog.SpEdit->isEnabled());
        dialog.rgSpIdent->button(0)->click();
        dialog.SpEdit->setValue(3);
        EXPECT_EQ(dialog.btOK->text(), QStringLiteral("Применить"));
        // OK applies at once with step 3. Row 104 therefore gets (104 - 100) * 3 = 12.
        dialog.btOK->click();
        EXPECT_EQ(colKind(5), 13);
        EXPECT_EQ(cell(3, 104, 5), QStringLiteral("12"));
    }
    {
        TfmSpecial dialog(m_special, lineAt(104, 5));
        EXPECT_EQ(dialog.SpEdit->value(), 3);
        EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("Убрать"));
        // The cancel button is the remove action: it sets choice to -1 and clears the column.
        dialog.btCancel->click();
        EXPECT_EQ(dialog.choice(), -1);
        EXPECT_EQ(colKind(5), 0);
        EXPECT_TRUE(cell(3, 104, 5).isEmpty());
    }
    {
        TfmSpecial dialog(m_special, lineAt(104, 5));
        EXPECT_EQ(dialog.choice(), -1) << "no kind";
        dialog.rgSpIdent->button(2)->click();
        // A selection made without pressing OK is dropped by reject, and the column keeps no kind.
        dialog.reject();
        EXPECT_EQ(colKind(5), 0) << "Escape changes nothing";
    }
    // 5000 reads back as numbering, but the spin box clamps the step to its maximum of 1000.
    m_book.setNumber(m_model.colIdentSheet(), 1, 6, 5000);
    TfmSpecial damaged(m_special, lineAt(101, 6));
    EXPECT_EQ(damaged.choice(), 0);
    EXPECT_EQ(damaged.SpEdit->value(), 1000) << "a stored step beyond the range is capped";
}

TEST_F(SpecialIdentificationTest, TheTableEditorRefusesOutsideTheRegion) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(TableRef::read(dm(), table).value_or(TableRef{}));
    // The side column of a body row lies outside the allowed region, so the action should only
    // show the region message.
    window.Book->setActiveCell(101, kSideCol);
    // A dialog would wait for the user: close whatever opens.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    window.action(QStringLiteral("Msved"))->trigger();
    EXPECT_EQ(m_prompter.texts(), QStringList{kRegionMessage});
}

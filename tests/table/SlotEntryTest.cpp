/*
 * Exercises SlotEntryController as the spreadsheet editor wires it. Each finished edit in the
 * TBook control goes to the controller's endEdit. An accepted entry is resolved against the seeded
 * directory: its codes go into the IdentModel and, where names are transferred, its name goes into
 * the side column. A refused entry cancels the edit and leaves exactly one message in the
 * prompter. The mode in m_state decides which cells are slots at all, and period-bound formats are
 * settled only by selectionChanged, so the date tests move the cursor after typing.
 */
#include "table/IdentWindowFixture.h"

#include "table/ident/SlotEntryController.h"
#include "editor/TfmKisTabl.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

// The tests compare these texts literally with what the prompter recorded, so a change to the
// controller's wording must be repeated here.
const QString kNotFound = QStringLiteral("Код не найден в справочнике");
const QString kNotANumber = QStringLiteral("Введено не число или слишком большое число");

// A workbook in the spreadsheet control with the slot entry wired as the editor wires it,
// over a fact database holding a small directory.
class SlotEntryTest : public IdentWindowFixture {
protected:
    // The directory is seeded once for the whole suite, after the base setup has opened the
    // databases; every test resolves its codes and names against it.
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
    }

    void SetUp() override {
        IdentWindowFixture::SetUp();
        // This mirrors the editor: a false result from endEdit sets cancel, and that is how a
        // refused entry leaves the cell as it was. The handler reads the sheet and cell from the
        // control, so they must be set before the edit is committed.
        QObject::connect(&m_control, &TBook::OnEndEdit, [this](const QString& text, bool* cancel) {
            if (!m_entry.endEdit(m_control.sheet(), m_control.activeRow(), m_control.activeCol(),
                                 text))
                *cancel = true;
        });
        // Period-bound formats change here rather than on the edit itself, which is why the date
        // tests call setActiveCell after typing.
        QObject::connect(&m_control, &TBook::OnSelChange, [this] { m_entry.selectionChanged(); });
    }

    // Types `text` into the cell as the user would and finishes the edit.
    void type(int sheet, int row, int col, const QString& text) {
        // The sheet and cell are set before commitEntry because the OnEndEdit handler reads both
        // when the commit fires it.
        m_control.setSheet(sheet);
        m_control.setActiveCell(row, col);
        m_control.commitEntry(text);
    }
    // Another instance sheet before the identification sheets.
    void addInstanceSheet() {
        // The new sheet sits at index 2, ahead of the identification sheets, and takes sheet 1's
        // text at the layout cell.
        m_book.insertSheet(2);
        m_book.setText(2, kLayoutRow, kLayoutCol, m_book.sheet(1).text(kLayoutRow, kLayoutCol));
    }
    QString entry(int sheet, int row, int col) const { return m_book.sheet(sheet).entry(row, col); }
    // These indexes are read from the model, not fixed, because addInstanceSheet moves the
    // identification sheets.
    int rowSheet() const { return m_model.rowIdentSheet(); }
    int colSheet() const { return m_model.colIdentSheet(); }

    // Built from the fixture's context; the tests steer it through m_state.mode and m_options and
    // read its refusals from m_prompter.
    SlotEntryController m_entry{m_ctx};
};

constexpr int kRow = 101; // the first body row of a new table

} // namespace

// In side mode, a displayed code typed in column 5 is stored as its internal code. Its name is
// copied into the side column of every sheet up to the row identification sheet, including the
// added instance sheet, while the column identification sheet keeps its caption.
TEST_F(SlotEntryTest, SideIndicatorCodesFillTheInternalCodeAndTheRowNameOnTheTableSheets) {
    addInstanceSheet();
    m_state.mode = IdentMode::Side;
    type(rowSheet(), kRow, 5, QStringLiteral("В-1"));
    EXPECT_EQ(entry(rowSheet(), kRow, 5), QStringLiteral("В-1"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::IndicatorCode), 26);
    for (int sheet = 1; sheet <= rowSheet(); ++sheet)
        EXPECT_EQ(entry(sheet, kRow, kSideCol), QStringLiteral("Врачей")) << sheet;
    EXPECT_EQ(entry(colSheet(), kRow, kSideCol), IdentModel::colSlotCaption(Slot::HideMarker))
        << "the column identification sheet keeps its own side";

    // A displayed code with a leading minus is kept as typed in the cell, and the model stores 25
    // for it.
    type(rowSheet(), kRow + 1, 7, QStringLiteral("-25"));
    EXPECT_EQ(entry(rowSheet(), kRow + 1, 7), QStringLiteral("-25"));
    EXPECT_EQ(m_model.rowCode(kRow + 1, Slot::Attr1Code), 25);
    EXPECT_EQ(entry(1, kRow + 1, kSideCol), QStringLiteral("Коек всего"));

    // "0" clears the code; the name the row has stays.
    type(rowSheet(), kRow, 5, QStringLiteral("0"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::IndicatorCode), 0);
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Врачей"));
    // Accepted codes and clearing with "0" raise no message.
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

// With name transfer off, codes still resolve, and an object in column 10 also sets ObjectType.
// Neither the table sheet nor the identification sheet gets a name.
TEST_F(SlotEntryTest, WithoutNameTransferTheRowNamesStay) {
    m_options.transferNames = false;
    m_state.mode = IdentMode::Side;
    m_book.setText(1, kRow, kSideCol, QStringLiteral("Строка"));
    type(rowSheet(), kRow, 9, QStringLiteral("В-1"));
    type(rowSheet(), kRow, 10, QStringLiteral("77"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::Attr2Code), 26);
    EXPECT_EQ(m_model.rowCode(kRow, Slot::ObjectType), 99);
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Строка"));
    EXPECT_TRUE(entry(rowSheet(), kRow, kSideCol).isEmpty());
}

TEST_F(SlotEntryTest, ARefusedCodeKeepsWhatTheSlotHeld) {
    m_state.mode = IdentMode::Side;
    type(rowSheet(), kRow, 5, QStringLiteral("В-1"));
    type(rowSheet(), kRow, 10, QStringLiteral("77"));

    // The refusals in order: an unknown displayed code, malformed text, a minus code missing from
    // the directory, a non-numeric object, and an unknown code in column 11.
    type(rowSheet(), kRow, 5, QStringLiteral("Нет-такого"));
    type(rowSheet(), kRow, 5, QStringLiteral("-2x"));
    type(rowSheet(), kRow, 5, QStringLiteral("-27"));
    type(rowSheet(), kRow, 10, QStringLiteral("сорок"));
    type(rowSheet(), kRow, 11, QStringLiteral("5"));
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{kNotFound, kNotANumber, kNotFound,
                           QStringLiteral("Код объекта должен быть числовым"), kNotFound}))
        << "each refusal told once";
    // Each refused entry left the slot's earlier text and code, and the side name is still the one
    // from the last accepted entry (the object in column 10).
    EXPECT_EQ(entry(rowSheet(), kRow, 5), QStringLiteral("В-1"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::IndicatorCode), 26);
    EXPECT_EQ(m_model.rowCode(kRow, Slot::Object), 77);
    EXPECT_EQ(m_model.rowCode(kRow, Slot::ObjectType), 99);
    EXPECT_TRUE(entry(rowSheet(), kRow, 11).isEmpty());
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Больница 77"));
}

TEST_F(SlotEntryTest, AnObjectCodeInSeveralDirectoriesTakesTheChosenType) {
    m_state.mode = IdentMode::Side;
    // Code 40 exists in several directories, so the controller asks; the prompter's preset answer
    // is an index into the listed choices.
    m_prompter.choice(2); // "Ведомства", "Районы", then the objects directory
    type(rowSheet(), kRow, 10, QStringLiteral("40"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::ObjectType), 99);
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Больница 40"));

    // With choice 0 the same code in column 12 takes the type of the first directory listed.
    m_prompter.choice(0);
    type(rowSheet(), kRow, 12, QStringLiteral("40"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::Cut2Type), 2);
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Минздрав"));

    // Code 41 is found in only one directory, so its type is set without a question.
    type(rowSheet(), kRow, 11, QStringLiteral("41"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::Cut1Type), 1);
    // "0" clears the type along with the code, but the side name from 41 stays.
    type(rowSheet(), kRow, 11, QStringLiteral("0"));
    EXPECT_EQ(m_model.rowCode(kRow, Slot::Cut1Type), 0);
    EXPECT_EQ(entry(1, kRow, kSideCol), QStringLiteral("Северный"));
    EXPECT_EQ(m_prompter.shown().size(), 2) << "only the ambiguous code asks";
}

// In header mode the slots are rows below lastHeaderRow on the column identification sheet, one
// per offset (+3, +7, +8, +9 here), all for the same column. Code types are filled in, but no name
// is written.
TEST_F(SlotEntryTest, HeaderSlotsWriteTheCodeAboveAndTheTypeBelowWithoutNames) {
    m_state.mode = IdentMode::Header;
    const int last = m_model.lastHeaderRow();
    const int col = 4;
    type(colSheet(), last + 3, col, QStringLiteral("-25"));
    type(colSheet(), last + 7, col, QStringLiteral("В-1"));
    type(colSheet(), last + 9, col, QStringLiteral("41"));
    EXPECT_EQ(m_model.colCode(col, Slot::IndicatorCode), 25);
    EXPECT_EQ(m_model.colCode(col, Slot::Attr2Code), 26);
    EXPECT_EQ(m_model.colCode(col, Slot::Cut1Type), 1);
    EXPECT_EQ(m_model.colCode(col, Slot::Cut1), 41);

    type(colSheet(), last + 8, col, QStringLiteral("сорок"));
    type(colSheet(), last + 3, col, QStringLiteral("Нет-такого"));
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Код объекта должен быть числовым"), kNotFound}));
    EXPECT_EQ(entry(colSheet(), last + 3, col), QStringLiteral("-25"));
    EXPECT_TRUE(entry(colSheet(), last + 8, col).isEmpty());
    // The column identification sheet is exempt because its side column holds its own captions.
    for (int sheet = 1; sheet <= colSheet(); ++sheet)
        for (int row = last + 1; row <= last + 20; ++row)
            EXPECT_TRUE(entry(sheet, row, kSideCol).isEmpty() || sheet == colSheet())
                << "no name transferred";
}

TEST_F(SlotEntryTest, TheModeDecidesWhetherASlotIsResolved) {
    // Outside side identification the same cell is plain text.
    type(rowSheet(), kRow, 5, QStringLiteral("Нет-такого"));
    EXPECT_EQ(entry(rowSheet(), kRow, 5), QStringLiteral("Нет-такого"));
    m_state.mode = IdentMode::Header;
    type(rowSheet(), kRow, 7, QStringLiteral("Нет-такого"));
    EXPECT_EQ(entry(rowSheet(), kRow, 7), QStringLiteral("Нет-такого"));
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // Marking hidden rows shows the same slots and takes codes as side identification.
    m_state.mode = IdentMode::HiddenRows;
    // In hidden-rows mode the code resolves as in side mode, and a refusal keeps the previous
    // entry.
    type(rowSheet(), kRow + 1, 5, QStringLiteral("В-1"));
    EXPECT_EQ(m_model.rowCode(kRow + 1, Slot::IndicatorCode), 26);
    type(rowSheet(), kRow + 1, 5, QStringLiteral("Нет-такого"));
    EXPECT_EQ(entry(rowSheet(), kRow + 1, 5), QStringLiteral("В-1"));
    EXPECT_EQ(m_prompter.texts(), QStringList{kNotFound});
}

// With kind "Показатель" on the title, an internal code typed in column 3 shows its displayed code
// in column 4. Its name goes to kLastTitleRow, and each later indicator row overwrites that name.
TEST_F(SlotEntryTest, TitleIndicatorByItsInternalCode) {
    addInstanceSheet();
    m_state.mode = IdentMode::Title;
    m_book.setText(1, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Показатель"));
    const int ind = int(TitleRow::Indicator);

    type(1, ind, 3, QStringLiteral("26"));
    EXPECT_EQ(entry(1, ind, 4), QStringLiteral("В-1"));
    EXPECT_EQ(entry(1, kLastTitleRow, 3), QStringLiteral("Врачей"));
    type(1, ind + 1, 3, QStringLiteral("25"));
    EXPECT_EQ(entry(1, ind + 1, 4), QStringLiteral("-25"));
    EXPECT_EQ(entry(1, kLastTitleRow, 3), QStringLiteral("Коек всего"));

    // "27" is not found and its cell stays empty. "abc" and "2.5" are both refused as not a
    // number, and the indicator keeps 26.
    type(1, ind + 2, 3, QStringLiteral("27"));
    type(1, ind, 3, QStringLiteral("abc"));
    type(1, ind, 3, QStringLiteral("2.5"));
    EXPECT_EQ(m_prompter.texts(), (QStringList{kNotFound, kNotANumber, kNotANumber}));
    EXPECT_TRUE(entry(1, ind + 2, 3).isEmpty());
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Indicator), 26);

    // An empty entry changes nothing, while "0" is shown as typed. Sheet 2's title rows stay empty
    // throughout, since each instance sheet keeps its own title.
    type(1, ind, 3, QString());
    EXPECT_EQ(entry(1, ind, 4), QStringLiteral("В-1")) << "a blank entry is ignored";
    type(1, ind, 3, QStringLiteral("0"));
    EXPECT_EQ(entry(1, ind, 4), QStringLiteral("0"));
    for (int row : {ind, ind + 1, kLastTitleRow})
        EXPECT_TRUE(entry(2, row, 4).isEmpty() && entry(2, row, 3).isEmpty())
            << "the other instance sheet has its own title";
}

// Both sheets are in the edit group, yet a displayed code typed on sheet 2 resolves and writes
// only to sheet 2, in both columns.
TEST_F(SlotEntryTest, TitleIndicatorByItsDisplayedCodeGoesToTheActiveSheetOnly) {
    addInstanceSheet();
    m_state.mode = IdentMode::Title;
    for (int sheet : {1, 2})
        m_book.setText(sheet, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Признак"));
    m_book.setInEditGroup(1, true);
    m_book.setInEditGroup(2, true);
    type(2, int(TitleRow::Attr1), 4, QStringLiteral("В-1"));
    EXPECT_EQ(m_model.titleCode(2, TitleRow::Attr1), 26);
    EXPECT_EQ(entry(2, kLastTitleRow, 3), QStringLiteral("Врачей"));
    EXPECT_TRUE(entry(1, int(TitleRow::Attr1), 4).isEmpty()) << "typed text too";
    EXPECT_TRUE(entry(1, int(TitleRow::Attr1), 3).isEmpty());

    // Object rows mean nothing under an indicator kind.
    type(2, int(TitleRow::Object), 3, QStringLiteral("сорок"));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

// With kind "Объект", an object code in column 3 sets its directory type, read back as column 4,
// and writes its name to kLastTitleRow. The same holds for the cut row below it.
TEST_F(SlotEntryTest, TitleObjectAndItsType) {
    m_state.mode = IdentMode::Title;
    m_book.setText(1, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Объект"));
    const int obj = int(TitleRow::Object);
    type(1, obj, 3, QStringLiteral("77"));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Object, 4), 99);
    EXPECT_EQ(entry(1, kLastTitleRow, 3), QStringLiteral("Больница 77"));
    type(1, obj + 1, 3, QStringLiteral("41"));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Cut1, 4), 1);

    // A type typed by hand must name the directory holding the code.
    type(1, obj, 4, QStringLiteral("1"));
    type(1, obj, 4, QStringLiteral("тип"));
    EXPECT_EQ(m_prompter.texts(), (QStringList{kNotFound, kNotANumber}));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Object), 77);
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Object, 4), 99);
    type(1, obj, 4, QStringLiteral("99"));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Object), 77);
    // "0" clears the code together with its type.
    type(1, obj + 1, 4, QStringLiteral("0"));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Cut1), 0);
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Cut1, 4), 0);
    // Only the two refused types raised messages; "99" and the clearing "0" asked nothing.
    EXPECT_EQ(m_prompter.shown().size(), 2);

    // A non-numeric object code gets its own message and keeps 77.
    type(1, obj, 3, QStringLiteral("Центр"));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Код объекта должен быть числовым"));
    EXPECT_EQ(m_model.titleCode(1, TitleRow::Object), 77);
}

// A date typed into a period-bound column becomes mmm/yy only after the cursor leaves, and the
// move itself is not redirected. A plain year in column 17 stays General, and column 15 is outside
// the bounds.
TEST_F(SlotEntryTest, ADateBoundShowsMonthAndYearOnceTheCursorMoves) {
    m_state.mode = IdentMode::Side;
    type(rowSheet(), kRow, 16, QStringLiteral("1.3.2003"));
    m_control.setActiveCell(kRow + 2, 15);
    EXPECT_EQ(m_book.sheet(rowSheet()).format(kRow, 16).numberFormat, QStringLiteral("mmm/yy"));
    EXPECT_EQ(m_control.activeRow(), kRow + 2) << "the cursor stays where the user put it";
    EXPECT_EQ(m_control.activeCol(), 15);

    type(rowSheet(), kRow, 17, QStringLiteral("2003"));
    m_control.setActiveCell(kRow + 2, 15);
    EXPECT_EQ(m_book.sheet(rowSheet()).format(kRow, 17).numberFormat, QStringLiteral("General"))
        << "a year stays a year";

    // A date outside the bounds keeps the format it was given.
    type(rowSheet(), kRow, 15, QStringLiteral("1.3.2003"));
    m_control.setActiveCell(kRow + 2, 15);
    EXPECT_NE(m_book.sheet(rowSheet()).format(kRow, 15).numberFormat, QStringLiteral("mmm/yy"));

    // In header mode an existing m/d/yy format on the bound row is replaced as well.
    m_state.mode = IdentMode::Header;
    const int end = m_model.colSlotRow(Slot::PeriodEnd);
    m_book.setNumberFormat(colSheet(), CellRange::cell(end, 5), QStringLiteral("m/d/yy"));
    type(colSheet(), end, 5, QStringLiteral("1/3/2003"));
    m_control.setActiveCell(end, 6);
    EXPECT_EQ(m_book.sheet(colSheet()).format(end, 5).numberFormat, QStringLiteral("mmm/yy"));

    m_state.mode = IdentMode::Title;
    type(1, int(TitleRow::PeriodStart), 3, QStringLiteral("1/3/2003"));
    m_control.setActiveCell(int(TitleRow::PeriodEnd), 3);
    EXPECT_EQ(m_book.sheet(1).format(int(TitleRow::PeriodStart), 3).numberFormat,
              QStringLiteral("mmm/yy"));
    // The pending bound is cleared once the cursor move has applied the format.
    EXPECT_FALSE(m_state.editedPeriodBound.has_value());
}

TEST_F(SlotEntryTest, AYearTypedOverADateBoundIsAYear) {
    // The cell is made a date bound first, then the year typed over it must return the format to
    // General. An ASSERT failing here ends only this lambda call.
    auto typeOverDate = [&](int sheet, int row, int col, const QString& year) {
        type(sheet, row, col, QStringLiteral("1.3.2003"));
        m_control.setActiveCell(row + 1, col);
        ASSERT_EQ(m_book.sheet(sheet).format(row, col).numberFormat, QStringLiteral("mmm/yy"));
        type(sheet, row, col, year);
        m_control.setActiveCell(row + 1, col);
        EXPECT_EQ(m_book.sheet(sheet).format(row, col).numberFormat, QStringLiteral("General"));
    };
    m_state.mode = IdentMode::Side;
    typeOverDate(rowSheet(), kRow, rowSlotColumn(Slot::PeriodStart), QStringLiteral("2004"));
    EXPECT_EQ(m_model.rowPeriod(kRow, Slot::PeriodStart),
              (PeriodBound{QStringLiteral("2004"), true}));

    m_state.mode = IdentMode::Header;
    const int end = m_model.colSlotRow(Slot::PeriodEnd);
    // The leading space is trimmed, and the stored period is "2005" with its flag set.
    typeOverDate(colSheet(), end, 5, QStringLiteral(" 2005"));
    EXPECT_EQ(m_model.colPeriod(5, Slot::PeriodEnd), (PeriodBound{QStringLiteral("2005"), true}));

    m_state.mode = IdentMode::Title;
    typeOverDate(1, int(TitleRow::PeriodStart), 3, QStringLiteral("2003"));
    EXPECT_EQ(m_model.titlePeriod(1, TitleRow::PeriodStart),
              (PeriodBound{QStringLiteral("2003"), true}));
}

// Through the real editor window, sheet 2 holds the row slots. "-25" is accepted: it writes its
// internal code to column 4 and its name to sheet 1. "-27" is refused, so the cell keeps "-25" and
// one message is recorded.
TEST_F(SlotEntryTest, TheEditorWindowCancelsARefusedEntry) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(TableRef::read(dm(), table).value_or(TableRef{}));
    window.identState().mode = IdentMode::Side;
    window.Book->setSheet(2);
    window.Book->setActiveCell(kRow, 5);
    window.Book->commitEntry(QStringLiteral("-25"));
    window.Book->commitEntry(QStringLiteral("-27"));
    const Workbook& book = window.Book->workbook();
    EXPECT_EQ(book.sheet(2).entry(kRow, 5), QStringLiteral("-25"));
    EXPECT_EQ(book.sheet(2).number(kRow, 4), 25);
    EXPECT_EQ(book.sheet(1).text(kRow, kSideCol), QStringLiteral("Коек всего"));
    EXPECT_EQ(m_prompter.texts(), QStringList{kNotFound});

    // A locked cell takes no entry and nothing is written beside it.
    window.Book->setEnableProtection(true);
    window.Book->setActiveCell(kRow + 1, 5);
    window.Book->commitEntry(QStringLiteral("В-1"));
    EXPECT_TRUE(book.sheet(2).entry(kRow + 1, 4).isEmpty());
    EXPECT_TRUE(book.sheet(1).entry(kRow + 1, kSideCol).isEmpty());
}

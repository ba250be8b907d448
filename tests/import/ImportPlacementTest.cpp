/*
 * Tests ImportPlacement::place, which copies the preview from a start row onto the first body row,
 * 101, of the table's active sheet. The body target starts at column 3 and the side target at
 * column 2. A filled body, or a filled body or side for the side target, is replaced only after
 * the user answers Yes. The replacement is one undo step. A preview too large for the sheet, or an
 * identification sheet as the active sheet, is refused and the table is left unchanged. The
 * fixture preview starts with a title line and a blank line, followed by two data rows.
 */
#include "import/ImportPlacement.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "book/io/ExternalFile.h"
#include "book/model/UndoStack.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

namespace {

// A table of one instance sheet and one header row: the body starts at row 101.
class ImportPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialWorkbook::build(table);
        table.setActiveSheet(1);
        // Undo is enabled so that the second test can check that a whole import is undone in one
        // step.
        table.undoStack().setEnabled(true);
        QString error;
        // The quoted field "1;2" stays one field even though it holds the separator.
        ASSERT_TRUE(ExternalFile::readText(
            preview, QStringLiteral("заголовок файла\r\n\r\nРайон;12;\"1;2\"\r\nГород;3;4\r\n"), {},
            &error));
    }
    // Each call builds a new IdentModel on the table as it is at that moment.
    bool place(int startRow, ImportPlacement::Target target) {
        IdentModel ident(table, prompter);
        return ImportPlacement::place(ident, preview, startRow, target, prompter);
    }
    Workbook table;
    Workbook preview;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(ImportPlacementTest, StartRowLandsOnTheFirstBodyRowOfBodyOrSide) {
    // Start row 3 skips the title and the blank line. Preview rows 3 and 4 go to rows 101 and 102,
    // and rows 100 and 103 stay empty.
    ASSERT_TRUE(place(3, ImportPlacement::Target::Body));
    EXPECT_TRUE(prompter.texts().isEmpty()); // an empty body is not asked about
    const Sheet& s = table.sheet(1);
    EXPECT_EQ(s.text(101, 3), "Район");
    EXPECT_EQ(s.number(101, 4), 12);
    EXPECT_EQ(s.text(101, 5), "1;2");
    EXPECT_EQ(s.text(102, 3), "Город");
    EXPECT_EQ(s.type(100, 3), 0);
    EXPECT_EQ(s.type(103, 3), 0);

    Workbook side;
    InitialWorkbook::build(side);
    // Swapping in a freshly built workbook empties the table again, so the side import also runs
    // without asking.
    table.swapContents(side);
    table.setActiveSheet(1);
    // The side target shifts columns by one: preview column 3 of "Город;3;4" lands in column 4 of
    // row 102.
    ASSERT_TRUE(place(3, ImportPlacement::Target::Side));
    EXPECT_EQ(table.sheet(1).text(101, 2), "Район");
    EXPECT_EQ(table.sheet(1).number(102, 4), 4);
}

TEST_F(ImportPlacementTest, FilledBodyIsReplacedOnlyAfterYes) {
    // One side cell, one body cell and one header cell. Only the body cell at 105,7 makes the body
    // count as filled.
    table.setEntry(1, 101, 2, "Старый боковик");
    table.setEntry(1, 105, 7, "77");
    table.setEntry(1, 100, 3, "шапка");

    prompter.answer(Answer::No);
    // After No, place returns false. The only question asked has No as its default, and the body
    // is left as it was.
    EXPECT_FALSE(place(3, ImportPlacement::Target::Body));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "Тело таблицы на текущем листе уже содержит данные.\r\n"
                                        "Заменить их импортируемыми данными ?");
    EXPECT_EQ(prompter.shown()[0].caption, "Подтверждение");
    EXPECT_EQ(prompter.shown()[0].defaultButton, Answer::No);
    EXPECT_EQ(table.sheet(1).number(105, 7), 77);
    EXPECT_EQ(table.sheet(1).type(101, 3), 0);

    prompter.clear();
    prompter.answer(Answer::Yes);
    ASSERT_TRUE(place(3, ImportPlacement::Target::Body));
    // Yes clears the whole body, but the side cell in column 2 and the header row 100 are kept.
    EXPECT_EQ(table.sheet(1).type(105, 7), 0);                // the old body is gone
    EXPECT_EQ(table.sheet(1).text(101, 2), "Старый боковик"); // the side stays
    EXPECT_EQ(table.sheet(1).text(100, 3), "шапка");          // and the header
    EXPECT_EQ(table.sheet(1).text(101, 3), "Район");
    // One undo step brings the old body back.
    table.undoStack().undo();
    EXPECT_EQ(table.sheet(1).number(105, 7), 77);
    EXPECT_EQ(table.sheet(1).type(101, 3), 0);
}

TEST_F(ImportPlacementTest, SideImportAsksAboutTheSideAndFailuresChangeNothing) {
    // A side cell only: the side target asks about it, and the body target, checked next, does
    // not.
    table.setEntry(1, 103, 2, "Старый боковик");
    prompter.answer(Answer::No);
    EXPECT_FALSE(place(1, ImportPlacement::Target::Side));
    EXPECT_EQ(prompter.lastText(), "Тело или боковик таблицы на текущем листе уже содержат "
                                   "данные.\r\nЗаменить их импортируемыми данными ?");
    // The body alone is empty: a body import does not ask and keeps the side.
    prompter.clear();
    ASSERT_TRUE(place(3, ImportPlacement::Target::Body));
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(table.sheet(1).text(103, 2), "Старый боковик");

    // More rows than the sheet holds below the header.
    Workbook big;
    // The entry at row kMaxRows makes the preview that many rows from start row 1, more than fit
    // below the header. Yes answers the replace question raised by the earlier import. The size
    // error then stops the import and the earlier data stays.
    big.setEntry(1, kMaxRows, 1, "x");
    preview.swapContents(big);
    IdentModel ident(table, prompter);
    prompter.clear();
    prompter.answer(Answer::Yes);
    EXPECT_FALSE(
        ImportPlacement::place(ident, preview, 1, ImportPlacement::Target::Body, prompter));
    EXPECT_EQ(prompter.lastText(), "Ошибка при импорте: данные не помещаются в лист таблицы "
                                   "(16384 строк, 1 столбцов)");
    EXPECT_EQ(table.sheet(1).text(101, 3), "Район");

    // An identification sheet never receives data.
    table.setActiveSheet(table.sheetCount());
    prompter.clear();
    EXPECT_FALSE(place(1, ImportPlacement::Target::Body));
    EXPECT_EQ(prompter.lastText(),
              "Данные импортируются только в лист таблицы, а не в лист идентификации");
}

/*
 * Tests opening a saved single-sheet file through the table window's open command. The file's
 * title rows, holding the object and cuts, select the matching instance sheet, whose body is
 * replaced after the user answers Yes. One undo restores it. A file whose object has no sheet
 * becomes a new first sheet on Yes. A file with no identification goes into the current sheet on
 * Yes. The fixture opens a table with two instance sheets and gives them objects 40 and 41.
 */
#include "table/TableWindowFixture.h"

#include "table/OutsideFileSaver.h"
#include "import/SheetMerge.h"

#include <QTemporaryDir>

using namespace TableLayout;

namespace {

// Positions in the open dialog's file-type list, handed to the prompter together with the path.
constexpr int kSheetType = 5;     // "Лист Земрак (*.vts)" in the file-type list
constexpr int kSheetBookType = 6; // "Лист Земрак (*.xlsx *.ods *.xls)"

// Two instance sheets: sheet 1 of object 40, sheet 2 of object 41 (directory 1).
class SheetMergeWindowTest : public TableWindowFixture {
protected:
    void SetUp() override {
        open(2);
        for (int s : {1, 2}) {
            // The kind "Объект" together with the object code in the value column and the
            // directory number 1 in the extra column identify each sheet.
            book().setText(s, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Объект"));
            book().setNumber(s, int(TitleRow::Object), kTitleValueCol, 39 + s);
            book().setNumber(s, int(TitleRow::Object), kTitleExtraCol, 1);
        }
    }
    // Sheet `s` saved on its own, as "Сохранить как .." saves it, then the table put back.
    QString saveSheet(int s, const QString& name, OutsideFileSaver::Format format) {
        // Saving writes the active sheet, so the sheet to save is made active and the old active
        // sheet is restored afterwards.
        const int active = book().activeSheetIndex();
        book().setActiveSheet(s);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(OutsideFileSaver(book(), m_prompter).write(format, path));
        book().setActiveSheet(active);
        return path;
    }
    void openAs(const QString& path, int type) {
        m_prompter.typedFile(path, type);
        trigger("Mopen");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SheetMergeWindowTest, TheSheetOfTheFilesObjectTakesItsBodyOnceAskedAndUndoesInOneStep) {
    book().setNumber(2, 101, 3, 5);
    book().setNumber(2, 102, 4, 6);
    // The file keeps 5 and 6, and the table is then changed to 7 and an empty cell so that a merge
    // shows.
    const QString file = saveSheet(2, "s41.vts", OutsideFileSaver::Format::SheetNative);
    book().setNumber(2, 101, 3, 7);
    book().clearCell(2, 102, 4);

    // No stops the merge. The question names the target sheet, has No as its default and leaves
    // both cells as they were.
    m_prompter.answer(Answer::No);
    openAs(file, kSheetType);
    ASSERT_EQ(m_prompter.shown().last().text,
              QString::fromUtf8(SheetMerge::overwriteQuestion()).arg(sheet(2).name()));
    EXPECT_EQ(m_prompter.shown().last().defaultButton, Answer::No);
    EXPECT_EQ(sheet(2).number(101, 3), 7);
    EXPECT_EQ(sheet(2).type(102, 4), 0);

    // On Yes, only the sheet of object 41 receives the file's body, and that sheet becomes active.
    m_prompter.answer(Answer::Yes);
    openAs(file, kSheetType);
    EXPECT_EQ(sheet(2).number(101, 3), 5);
    EXPECT_EQ(sheet(2).number(102, 4), 6);
    EXPECT_EQ(sheet(1).type(101, 3), 0); // object 40 keeps its sheet as it was
    EXPECT_EQ(book().activeSheetIndex(), 2);
    EXPECT_TRUE(m_prompter.allAnswersUsed());

    // One undo restores both the changed cell and the cell the merge filled.
    trigger("Mundo");
    EXPECT_EQ(sheet(2).number(101, 3), 7);
    EXPECT_EQ(sheet(2).type(102, 4), 0);
}

// Two sheets of one object told apart by a cut: the file goes to the sheet of its cut.
TEST_F(SheetMergeWindowTest, SheetsOfOneObjectAreToldApartByTheirCuts) {
    // Both sheets now carry object 40. Cut 1 with value 3 from directory 2 is what sends the file
    // to sheet 2.
    book().setNumber(2, int(TitleRow::Object), kTitleValueCol, 40);
    book().setNumber(2, int(TitleRow::Cut1), kTitleValueCol, 3);
    book().setNumber(2, int(TitleRow::Cut1), kTitleExtraCol, 2);
    book().setNumber(2, 101, 3, 5);
    const QString file = saveSheet(2, "s40c3.vts", OutsideFileSaver::Format::SheetNative);
    book().clearCell(2, 101, 3);
    openAs(file, kSheetType);
    EXPECT_EQ(sheet(2).number(101, 3), 5);
    EXPECT_EQ(sheet(1).type(101, 3), 0);
}

TEST_F(SheetMergeWindowTest,
       AnUnknownObjectGetsANewFirstSheetOnYesWithTitleRowsBelowTheServiceRows) {
    // An institution's sheet of object 77, saved as a workbook of another program.
    book().setNumber(2, int(TitleRow::Object), kTitleValueCol, 77);
    // The text sits in title row 99, in row 50 above the title rows, in the side and in the body.
    book().setText(2, 99, 3, QStringLiteral("Больница №7"));
    book().setText(2, 50, 2, QStringLiteral("сопроводительный текст учреждения"));
    book().setText(2, 101, 2, QStringLiteral("Койки"));
    book().setNumber(2, 101, 3, 240);
    const QString file = saveSheet(2, "s77.xlsx", OutsideFileSaver::Format::SheetExcel);
    // Sheet 2 goes back to object 41 and is cleared, so that no sheet of object 77 remains.
    book().setNumber(2, int(TitleRow::Object), kTitleValueCol, 41);
    for (int r : {50, 99, 101})
        for (int c : {2, 3})
            book().clearCell(2, r, c);

    // Both No and Cancel of the three-button question leave the sheet count at 4.
    for (const Answer no : {Answer::No, Answer::Cancel}) {
        m_prompter.answer(no);
        openAs(file, kSheetBookType);
        EXPECT_EQ(m_prompter.lastText(), QString::fromUtf8(SheetMerge::notFoundQuestion()));
        EXPECT_EQ(m_prompter.shown().last().buttons, QuestionButtons::YesNoCancel);
        EXPECT_EQ(book().sheetCount(), 4);
    }

    m_prompter.answer(Answer::Yes);
    openAs(file, kSheetBookType);
    // Yes inserts the new sheet as sheet 1 and makes it active, so the sheet of object 40 moves to
    // position 2.
    ASSERT_EQ(book().sheetCount(), 5);
    EXPECT_EQ(book().activeSheetIndex(), 1);
    EXPECT_EQ(sheet(1).number(int(TitleRow::Object), kTitleValueCol), 77);
    EXPECT_EQ(sheet(1).text(int(TitleRow::Kind), kTitleValueCol), "Объект");
    EXPECT_EQ(sheet(1).text(99, 3), "Больница №7");
    EXPECT_EQ(sheet(1).type(50, 2), 0); // the rows above the title lines stay the table's
    // The neighbour had no side, so the file's side came along with the body.
    EXPECT_EQ(sheet(1).text(101, 2), "Койки");
    EXPECT_EQ(sheet(1).number(101, 3), 240);
    EXPECT_EQ(sheet(2).number(int(TitleRow::Object), kTitleValueCol), 40);
}

TEST_F(SheetMergeWindowTest, AnUnidentifiedSheetGoesIntoTheCurrentSheetOnYesFromColumnThree) {
    // An empty kind leaves the saved sheet without identification.
    book().setText(2, int(TitleRow::Kind), kTitleValueCol, QString());
    book().setText(2, 101, 2, QStringLiteral("Район"));
    book().setNumber(2, 101, 3, 12);
    const QString file = saveSheet(2, "plain.vts", OutsideFileSaver::Format::SheetNative);
    book().setActiveSheet(1);
    // The window's view is moved to sheet 1 along with the workbook's active sheet.
    w->Book->setSheet(1);
    book().setText(1, 101, 2, QStringLiteral("Свой боковик"));

    // Cancel imports nothing. Yes then fills the current sheet's body from column 3 and keeps its
    // own side.
    m_prompter.answer(Answer::Cancel);
    openAs(file, kSheetType);
    EXPECT_EQ(m_prompter.lastText(), QString::fromUtf8(SheetMerge::unidentifiedQuestion()));
    EXPECT_EQ(sheet(1).type(101, 3), 0);

    m_prompter.answer(Answer::Yes);
    openAs(file, kSheetType);
    EXPECT_EQ(sheet(1).number(101, 3), 12);
    EXPECT_EQ(sheet(1).text(101, 2), "Свой боковик");
}

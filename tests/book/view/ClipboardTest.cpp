/*
 * Drives copy, cut and paste on a TBook through keys and edit calls. Each test checks the cells,
 * formulas, formats and selection that result, and the text placed on the system clipboard.
 */
#include "book/view/BookClipboard.h"
#include "book/view/BookViewTestUtil.h"

#include <QApplication>
#include <QClipboard>

#include <functional>

#include <gtest/gtest.h>

TEST(TBookClipboard, CopyPasteKeepsFormatsAndAdjustsFormulas) {
    BookFixture f;
    Workbook& wb = f.book.workbook();
    wb.setNumber(1, 1, 2);
    wb.setNumber(2, 1, 3);
    wb.setFormula(1, 2, QStringLiteral("=A1*10"));
    wb.setFormula(2, 2, QStringLiteral("=SUM(A$1:A2)"));
    wb.setNumberFormat(1, CellRange(1, 2, 2, 2), QStringLiteral("0.00"));
    f.book.setSelection(1, 1, 2, 2);
    f.key(Qt::Key_C, Qt::ControlModifier);
    // The copy puts the shown values on the clipboard, tab between cells and CRLF after each row.
    // B1 = A1*10 = 20 and B2 = SUM(A$1:A2) = 5, both shown as "0.00".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\t20.00\r\n3\t5.00\r\n"));

    f.book.setActiveCell(5, 4);
    f.key(Qt::Key_V, Qt::ControlModifier);
    // Pasting at D5 shifts the block 4 rows down and 3 columns right. A1 becomes D5, A$1 keeps its
    // row as D$1, and A2 becomes D6. Then E5 = 2*10 = 20 and E6 = 2+3 = 5.
    EXPECT_EQ(wb.formula(5, 5), QStringLiteral("=D5*10"));
    EXPECT_EQ(wb.formula(6, 5), QStringLiteral("=SUM(D$1:D6)"));
    EXPECT_EQ(wb.number(5, 5), 20);
    EXPECT_EQ(wb.number(6, 5), 5);
    EXPECT_EQ(wb.activeSheet().format(5, 5).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(f.book.selectionText(), QStringLiteral("D5:E6"));
    // The source is untouched.
    EXPECT_EQ(wb.formula(1, 2), QStringLiteral("=A1*10"));
}

TEST(TBookClipboard, CutMovesCellsAndReferencesFollow) {
    BookFixture f;
    Workbook& wb = f.book.workbook();
    wb.setNumber(1, 1, 4);
    wb.setFormula(1, 3, QStringLiteral("=A1+1"));
    f.book.setActiveCell(1, 1);
    f.book.editCut();
    f.book.setActiveCell(10, 1);
    f.book.editPaste();
    // Types seen in these tests: 0 empty, 1 number, 2 text. The moved number 4 carries the formula
    // in C1 along to A10, giving 4+1 = 5.
    EXPECT_EQ(wb.type(1, 1), 0);
    EXPECT_EQ(wb.number(10, 1), 4);
    EXPECT_EQ(wb.formula(1, 3), QStringLiteral("=A10+1"));
    EXPECT_EQ(wb.number(1, 3), 5);
    // A cut pastes once.
    f.book.setActiveCell(20, 1);
    // After the first paste the cut is spent, so A20 stays empty.
    f.book.editPaste();
    EXPECT_EQ(wb.type(20, 1), 0);
}

TEST(TBookClipboard, TextFromOutsideIsPastedAsTypedEntries) {
    BookFixture f;
    Workbook& wb = f.book.workbook();
    // Tabs split the cells and CRLF splits the rows. "2,5" is read with a decimal comma as 2.5.
    QApplication::clipboard()->setText(QStringLiteral("1\tзаголовок\r\n2,5\t=A1\r\n"));
    f.book.setActiveCell(3, 2);
    f.book.editPaste();
    EXPECT_EQ(wb.number(3, 2), 1);
    EXPECT_EQ(wb.text(3, 3), QStringLiteral("заголовок"));
    EXPECT_EQ(wb.number(4, 2), 2.5);
    // Text from outside never turns into a formula.
    EXPECT_EQ(wb.type(4, 3), 2);
    EXPECT_EQ(f.book.selectionText(), QStringLiteral("B3:C4"));
}

TEST(TBookClipboard, PasteRefusedOnProtectedCells) {
    BookFixture f;
    Workbook& wb = f.book.workbook();
    wb.setNumber(1, 1, 1);
    f.book.setActiveCell(1, 1);
    f.book.editCopy();
    f.book.setEnableProtection(true);
    f.book.setActiveCell(3, 3);
    // Protection turns the paste away before any cell changes, and the reason goes through the
    // prompter.
    f.book.editPaste();
    EXPECT_EQ(wb.type(3, 3), 0);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("Ячейка защищена от изменений"));
}

// A cut remembers its sheet, not the sheet's place: sheets inserted or deleted, or the
// whole workbook replaced, before the paste never make it move or clear other cells.
TEST(TBookClipboard, CutAfterTheSheetsChangedTakesOnlyItsOwnCells) {
    // The "moved" flag is true only when the source sheet survives in this workbook. Only in that
    // case should Лист2's A1 end up empty.
    struct Case {
        const char* name;
        std::function<void(Workbook&)> change;
        bool moved; // the cut's cells left their place
    };
    const Case cases[] = {
        {"sheet inserted before", [](Workbook& wb) { wb.insertSheet(1); }, true},
        {"source sheet deleted", [](Workbook& wb) { wb.deleteSheet(2); }, false},
        {"workbook replaced",
         [](Workbook& wb) {
             // A different workbook takes over, with the same values. The paste still writes 200
             // but leaves the new Лист2 alone.
             Workbook fresh(3);
             for (int s = 1; s <= 3; ++s)
                 fresh.setNumber(s, 1, 1, s * 100);
             fresh.setActiveSheet(2);
             wb.swapContents(fresh);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookFixture f;
        Workbook& wb = f.book.workbook();
        f.book.setNumSheets(3);
        for (int s = 1; s <= 3; ++s)
            wb.setNumber(s, 1, 1, s * 100);
        f.book.setSheet(2);
        f.book.setActiveCell(1, 1);
        f.book.editCut();
        c.change(wb);
        f.book.setActiveCell(10, 1);
        f.book.editPaste();
        // In every case the paste puts the cut value, 200, at A10 of the active sheet.
        EXPECT_EQ(wb.number(10, 1), 200);
        for (int s = 1; s <= 3; ++s) {
            const int index = wb.sheetIndex(QStringLiteral("Лист%1").arg(s));
            // sheetIndex gives 0 for a name that is gone, as after the deletion, and such a sheet
            // is skipped.
            if (index == 0)
                continue;
            const bool emptied = c.moved && s == 2;
            EXPECT_EQ(wb.sheet(index).number(1, 1), emptied ? 0 : s * 100) << "Лист" << s;
            EXPECT_EQ(wb.sheet(index).type(1, 1), emptied ? 0 : 1) << "Лист" << s;
        }
    }
}

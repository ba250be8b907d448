/*
 * Checks how TableDocument opens, saves and closes a table's workbook stored in the table database
 * row, using the shared data module and the prompter of TableDbFixture. Each test makes its own
 * table row and drives open, save and close. It then inspects the Workbook, the model and settings
 * the document exposes, the prompts recorded by ScriptedPrompter, and the bytes left in the
 * database. Answers queued on the prompter decide each question in order. The fallback to the
 * initial three-sheet workbook, the replace and changed-by-another-program questions, and the
 * password and rights checks are all seen only through these prompts and results.
 */
#include "table/TableDbFixture.h"

#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/TableDocument.h"
#include "table/TableRef.h"

using namespace TableLayout;

namespace {

class TableDocumentTest : public TableDbFixture {
protected:
    // Expects the CAT row to be readable. On failure it still returns an empty TableRef, so the
    // test continues.
    TableRef refOf(int kodElmt) {
        auto ref = TableRef::read(dm(), kodElmt);
        EXPECT_TRUE(ref.has_value());
        return ref.value_or(TableRef{});
    }
};

} // namespace

TEST_F(TableDocumentTest, EmptyBlobOpensTheInitialWorkbook) {
    const int table = newTable();
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    // The new row has no workbook bytes, so opening builds the initial workbook: one instance
    // sheet and two identification sheets.
    doc.open(refOf(table));

    EXPECT_TRUE(m_prompter.texts().isEmpty());
    EXPECT_FALSE(doc.storedUnreadable());
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(doc.model().titleRows(), 1);
    EXPECT_EQ(doc.model().headerRows(), 1);
    EXPECT_EQ(doc.model().firstBodyRow(), 101);
    EXPECT_EQ(book.activeSheetIndex(), 1);
    const SheetOptions& o = book.sheet(1).options();
    EXPECT_EQ(o.topRow, 99);
    EXPECT_EQ(o.leftCol, 2);
    EXPECT_EQ(o.activeRow, 101);
    EXPECT_EQ(o.activeCol, 3);
    // These are the defaults of an unsaved table: row totals 1 and column totals 2.
    EXPECT_EQ(doc.settings().rowTotals, 1);
    EXPECT_EQ(doc.settings().colTotals, 2);
    EXPECT_TRUE(doc.settings().showEmptyRows);
    EXPECT_FALSE(doc.sheetListEnabled());
    EXPECT_FALSE(doc.accompanyingTextShown());
    EXPECT_TRUE(storedBytes(table).isEmpty()) << "opening never writes";
}

TEST_F(TableDocumentTest, SaveAndReopenKeepEverySheetAndSetting) {
    const int table = newTable();
    {
        Workbook book;
        TableDocument doc(dm(), book, m_prompter);
        doc.open(refOf(table));
        // A second instance sheet is inserted before anything is set, so the numbers and formula
        // below land on the new sheet 2.
        book.insertSheet(1);
        book.setText(1, 100, 3, QStringLiteral("Всего"));
        book.setNumber(2, 101, 3, 12.5);
        // The formula doubles C101, which holds 12.5. After reopening, the cell therefore reads
        // 25.0, which shows the formula is kept and recalculated.
        book.setFormula(2, 102, 3, QStringLiteral("=C101*2"));
        doc.model().setHeaderRows(2);
        doc.model().setSetting(Setting::RowTotals, 3);
        doc.model().setSetting(Setting::HideEmptyCols, 1);
        // The code is written on the row identification sheet and must come back through
        // model().rowCode after reopening.
        book.setNumber(doc.model().rowIdentSheet(), 101, rowSlotColumn(Slot::IndicatorCode), 25);
        book.sheet(2).setRowHidden(105, true);
        ASSERT_EQ(doc.save(), TableDocument::SaveResult::Saved);
    }
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
    ASSERT_EQ(book.sheetCount(), 4);
    EXPECT_EQ(book.sheet(1).text(100, 3), QStringLiteral("Всего"));
    EXPECT_EQ(book.sheet(2).number(102, 3), 25.0);
    EXPECT_EQ(book.sheet(2).formula(102, 3), QStringLiteral("=C101*2"));
    EXPECT_TRUE(book.sheet(2).rowHidden(105));
    EXPECT_EQ(doc.model().headerRows(), 2);
    // With two header rows the body starts one row later, at 102 instead of 101.
    EXPECT_EQ(doc.model().firstBodyRow(), 102);
    EXPECT_EQ(doc.settings().rowTotals, 3);
    EXPECT_FALSE(doc.settings().showEmptyCols);
    EXPECT_EQ(doc.model().rowCode(101, Slot::IndicatorCode), 25);
    // The list of sheets is enabled once there are two instance sheets; a fresh table has it
    // disabled.
    EXPECT_TRUE(doc.sheetListEnabled());
    // With four sheets, sheet 3 is the side identification sheet, and its caption at row 91
    // survives the save.
    EXPECT_EQ(book.sheet(3).text(91, 2), QStringLiteral("Идентификация боковика таблицы"));
}

TEST_F(TableDocumentTest, ClosingAsksAndNoLeavesTheStoredTableAlone) {
    const int table = newTable();
    Workbook first;
    TableDocument saved(dm(), first, m_prompter);
    saved.open(refOf(table));
    ASSERT_EQ(saved.save(), TableDocument::SaveResult::Saved);
    const QByteArray before = storedBytes(table);

    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    book.setNumber(1, 101, 3, 7);
    // Queued in order: the first close is answered Cancel and stays open, and the second is
    // answered No and closes without saving.
    m_prompter.answer(Answer::Cancel).answer(Answer::No);
    EXPECT_FALSE(doc.close());
    EXPECT_TRUE(doc.close());
    ASSERT_EQ(m_prompter.shown().size(), 2);
    EXPECT_EQ(m_prompter.shown()[0].text, QStringLiteral("Сохранить таблицу ?"));
    EXPECT_EQ(m_prompter.shown()[0].caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(m_prompter.shown()[0].buttons, QuestionButtons::YesNoCancel);
    EXPECT_EQ(storedBytes(table), before);
}

TEST_F(TableDocumentTest, ClosingWithYesSavesTheEditBarAndUngroupsSheets) {
    const int table = newTable();
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    book.insertSheet(1);
    book.insertSheet(1);
    // Sheet 3 is active and sheet 2 is grouped. Closing with Yes must first return to sheet 1 and
    // ungroup before it saves.
    book.setActiveSheet(3);
    book.setInEditGroup(2, true);
    doc.setEditBarShown(true);
    m_prompter.answer(Answer::Yes);
    EXPECT_TRUE(doc.close());
    EXPECT_EQ(book.activeSheetIndex(), 1);
    EXPECT_FALSE(book.isInEditGroup(2));

    Workbook stored;
    ASSERT_TRUE(NativeFormat::load(stored, storedBytes(table)));
    EXPECT_EQ(stored.sheetCount(), 5);
    // The settings sit on the next-to-last sheet: sheet 4 of these five, and sheet 2 of the
    // initial three. Each setting is in the row given by its number, column 1.
    EXPECT_EQ(stored.sheet(4).number(int(Setting::EditBar), 1), 1.0);
}

TEST_F(TableDocumentTest, CorruptStoredTableWarnsAndIsKeptUntilSaved) {
    const int table = newTable();
    const QByteArray damaged("not a workbook at all, just bytes");
    storeBytes(table, damaged);

    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    // Bytes that do not load leave the document on the initial workbook. storedUnreadable is set
    // so later saves know the stored bytes would be lost.
    EXPECT_TRUE(doc.storedUnreadable());
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_prompter.shown()[0].text.startsWith(TableDocument::unreadableMessage()));
    EXPECT_EQ(m_prompter.shown()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(book.sheetCount(), 3);

    // Closing says that saving replaces what is stored, and leans to keeping it.
    m_prompter.clear();
    m_prompter.answer(Answer::No);
    // Closing asks the replace question, with No as the default. No closes and leaves the damaged
    // bytes as they were.
    EXPECT_TRUE(doc.close());
    EXPECT_EQ(storedBytes(table), damaged);
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.lastText(), TableDocument::replaceQuestion());
    EXPECT_EQ(m_prompter.shown()[0].buttons, QuestionButtons::YesNoCancel);
    EXPECT_EQ(m_prompter.shown()[0].defaultButton, Answer::No);

    Workbook again;
    TableDocument second(dm(), again, m_prompter);
    second.open(refOf(table));
    m_prompter.clear();
    m_prompter.answer(Answer::No);
    // Saving also asks first: No gives Cancelled and writes nothing, while Yes saves.
    EXPECT_EQ(second.save(), TableDocument::SaveResult::Cancelled);
    EXPECT_EQ(storedBytes(table), damaged);
    EXPECT_EQ(m_prompter.lastText(), TableDocument::replaceQuestion());
    EXPECT_EQ(m_prompter.shown()[0].defaultButton, Answer::No);
    m_prompter.answer(Answer::Yes);
    ASSERT_EQ(second.save(), TableDocument::SaveResult::Saved);
    EXPECT_NE(storedBytes(table), damaged);
    // Replaced once, it is this table's own: closed as it was saved, without a question;
    // after an edit, the usual question again.
    m_prompter.clear();
    // Once saved, the stored bytes are this document's own, so an unchanged close asks nothing. An
    // edit brings back the ordinary save question.
    EXPECT_TRUE(second.close());
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    again.setNumber(1, 1, 5);
    m_prompter.answer(Answer::No);
    EXPECT_TRUE(second.close());
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Сохранить таблицу ?")});
}

TEST_F(TableDocumentTest, AWorkbookWithoutIdentificationSheetsIsNotTakenForATable) {
    const int table = newTable();
    // A valid workbook with one sheet is rejected as a table, because a table needs its two
    // identification sheets.
    Workbook single(1);
    single.setNumber(1, 1, 1, 5);
    const QByteArray bytes = NativeFormat::save(single);
    storeBytes(table, bytes);
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    EXPECT_TRUE(doc.storedUnreadable());
    EXPECT_EQ(book.sheetCount(), 3);
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_prompter.lastText().endsWith(QStringLiteral("В книге меньше трех листов")));
    // The rejected bytes stay in the database until a save replaces them.
    EXPECT_EQ(storedBytes(table), bytes);
}

TEST_F(TableDocumentTest, SavingAsksTheTablePasswordWhenItGuardsSaving) {
    const int table = newTable();
    dbtest::exec(tab(),
                 QStringLiteral("UPDATE CAT SET PAROL = 'Ключ', TYPEUSE = 2 WHERE KODELMT = :K"),
                 {{"K", table}});
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    // The check is case-sensitive, so the lowercase entry is wrong. The second input returns
    // nothing, which cancels the save.
    m_prompter.input(QStringLiteral("ключ")).input(std::nullopt);
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::Cancelled);
    EXPECT_TRUE(storedBytes(table).isEmpty());
    EXPECT_TRUE(m_prompter.texts().contains(QStringLiteral("Неверный пароль")));

    m_prompter.clear();
    m_prompter.input(QStringLiteral("Ключ"));
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::Saved);
    EXPECT_FALSE(storedBytes(table).isEmpty());

    // Scope 1 guards opening only: saving asks nothing.
    dbtest::exec(tab(), QStringLiteral("UPDATE CAT SET TYPEUSE = 1 WHERE KODELMT = :K"),
                 {{"K", table}});
    m_prompter.clear();
    // setTable re-reads the CAT row, so the document picks up the new TYPEUSE. Scope 1 asks no
    // password on saving.
    doc.setTable(refOf(table));
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::Saved);
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

TEST_F(TableDocumentTest, SavingADeletedTableIsNotReportedAsDone) {
    const int table = newTable();
    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    // The row is deleted behind the document's back, so the save reaches no table and fails with
    // one message.
    dbtest::call(tab(), "DELETE_CAT", {{"KOD_ELMT", table}});
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::Failed);
    EXPECT_EQ(m_prompter.shown().size(), 1);
    // Closing with Yes keeps the window open, so the work can still go to a file.
    m_prompter.answer(Answer::Yes);
    // Close returns false even though Yes was given, because the save failed.
    EXPECT_FALSE(doc.close());
}

TEST_F(TableDocumentTest, AUserWithoutRightsIsToldSavingIsForbidden) {
    const int table = newTable();
    // CLERK can read CAT but not write it, so opening works and saving is refused.
    dbtest::exec(tab(), QStringLiteral("GRANT SELECT ON CAT TO CLERK"));
    TdmMSSQL clerk(m_prompter);
    clerk.SetConnectionParams(clerk.dbTab, s_dbs->tabPath(), QStringLiteral("any"),
                              QStringLiteral("CLERK"));
    clerk.SetConnectionParams(clerk.dbMain, s_dbs->factPath(), TestDatabases::password(),
                              TestDatabases::user());
    clerk.dbTab.open();
    clerk.dbMain.open();
    Workbook book;
    TableDocument doc(clerk, book, m_prompter);
    doc.open(refOf(table));
    ASSERT_TRUE(m_prompter.shown().isEmpty());
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::RightsDenied);
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("Пользователю CLERK сохранение таблицы запрещено")});
    // A refused save must not leave a transaction open on the CLERK connection.
    EXPECT_FALSE(clerk.dbTab.inTransaction());
    EXPECT_TRUE(storedBytes(table).isEmpty());
    // The user can never save here, so closing with Yes tells it again and lets go.
    m_prompter.answer(Answer::Yes);
    // This time close returns true: the refusal is shown a second time, and the window is allowed
    // to close without saving.
    EXPECT_TRUE(doc.close());
    EXPECT_EQ(
        m_prompter.texts().count(QStringLiteral("Пользователю CLERK сохранение таблицы запрещено")),
        2);
}

TEST_F(TableDocumentTest, MissingRecalcAndTotalsSettingsTakeTheirDefaults) {
    const int table = newTable();
    Workbook stored;
    InitialWorkbook::build(stored);
    for (const Setting s : {Setting::RecalcOrder, Setting::RowTotals, Setting::ColTotals})
        stored.clearCell(2, int(s), 1);
    stored.setNumber(2, int(Setting::ShowZeros), 1, 1);
    stored.setNumber(2, int(Setting::HideEmptyRows), 1, 1);
    stored.setNumber(2, int(Setting::EditBar), 1, 1);
    storeBytes(table, NativeFormat::save(stored));

    Workbook book;
    TableDocument doc(dm(), book, m_prompter);
    doc.open(refOf(table));
    EXPECT_EQ(doc.settings().recalcOrder, 1);
    EXPECT_EQ(doc.settings().rowTotals, 1);
    EXPECT_EQ(doc.settings().colTotals, 2);
    // The default column totals value is also visible through the model's setting, and not only in
    // settings().
    EXPECT_EQ(doc.model().setting(Setting::ColTotals), 2);
    EXPECT_TRUE(doc.settings().showZeros);
    // A stored HideEmptyRows of 1 makes showEmptyRows false. Nothing stored for empty columns
    // leaves showEmptyCols true.
    EXPECT_FALSE(doc.settings().showEmptyRows);
    EXPECT_TRUE(doc.settings().showEmptyCols);
    EXPECT_TRUE(doc.settings().editBar);
}

// A workbook small enough comes with the table's row; a larger one is read on its own.
// Either way it opens as saved, and a save made meanwhile by another program is seen.
TEST_F(TableDocumentTest, WorkbooksEitherSideOfTheRowLimitOpenAndSeeAnotherSave) {
    // The texts are laid out 20 to a row from column 3. With 8000 cells the last one is at row 101
    // + 7999 / 20 = 500, column 3 + 19 = 22. With 3 cells it is at row 101, column 5.
    for (const int cells : {3, 8000}) {
        SCOPED_TRACE(cells);
        const int table = newTable();
        {
            Workbook book;
            TableDocument doc(dm(), book, m_prompter);
            doc.open(refOf(table));
            for (int i = 0; i < cells; ++i)
                book.setText(1, 101 + i / 20, 3 + i % 20,
                             QStringLiteral("значение %1").arg(quint64(i) * 2654435761u % 1000003));
            ASSERT_EQ(doc.save(), TableDocument::SaveResult::Saved);
        }
        // The assertions split at 32000 stored bytes: the 3-cell workbook comes with the CAT row,
        // and the 8000-cell one does not.
        const bool small = storedBytes(table).size() <= 32000;
        EXPECT_EQ(small, cells < 100) << storedBytes(table).size();
        const TableRef ref = refOf(table);
        EXPECT_EQ(ref.workbook.has_value(), small);

        Workbook book;
        TableDocument doc(dm(), book, m_prompter);
        doc.open(ref);
        // The workbook bytes read with the row are taken by open, so the document's TableRef no
        // longer holds them.
        EXPECT_FALSE(doc.table().workbook.has_value()) << "taken by the opening";
        EXPECT_EQ(book.sheet(1).text(101 + (cells - 1) / 20, 3 + (cells - 1) % 20),
                  QStringLiteral("значение %1").arg(quint64(cells - 1) * 2654435761u % 1000003));

        Workbook other;
        NativeFormat::load(other, storedBytes(table));
        other.setText(1, 100, 3, QStringLiteral("другая программа"));
        // Another save is written straight to the database between this document's open and its
        // save.
        storeBytes(table, NativeFormat::save(other));
        book.setText(1, 100, 4, QStringLiteral("эта программа"));
        m_prompter.clear();
        m_prompter.answer(Answer::Cancel);
        // The save notices the stored bytes changed and asks. Answering Cancel gives Cancelled.
        EXPECT_EQ(doc.save(), TableDocument::SaveResult::Cancelled);
        EXPECT_TRUE(m_prompter.lastText().startsWith(TableDocument::changedByOtherStart()));
    }
}

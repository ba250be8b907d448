/*
 * Tests the table editor window against a test database. Each fixture test makes a table with
 * newTable, opens it through openTable, and drives the window's actions by their object names. The
 * checks cover the workbook control, the bytes stored for the table, and the questions the
 * scripted prompter records. The fixture seeds the small directory and updates NAST once for the
 * whole suite. refOf and storedNumber read a table reference and a stored cell back.
 * PanelWatchingPrompter samples the status panels while a message box is up. The last test needs
 * no fixture and opens every demo table.
 */
#include "table/TableDbFixture.h"

#include "exchange/DemoTables.h"
#include "support/TestDatabases.h"

#include "book/view/TBook.h"
#include "editor/TfmKisTabl.h"
#include "editor/TfmSheets.h"
#include "book/model/Workbook.h"

#include "core/AppContext.h"
#include "book/format/BookLocale.h"
#include "book/io/NativeFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace TableLayout;

namespace {

class TfmKisTablTest : public TableDbFixture {
protected:
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
        // Runs once per suite, after the seeding, so every test of the fixture sees the same
        // GODOPER value in every NAST row.
        dbtest::exec(fact(), QStringLiteral("UPDATE NAST SET GODOPER = '2004'"));
    }
    // A reference that cannot be read becomes a default TableRef, so the failure shows up in the
    // test's later checks rather than here.
    TableRef refOf(int kodElmt) { return TableRef::read(dm(), kodElmt).value_or(TableRef{}); }
    // A cell of the workbook stored in TABF1.
    static double storedNumber(int kodElmt, int sheet, int row, int col) {
        Workbook book;
        EXPECT_TRUE(NativeFormat::load(book, storedBytes(kodElmt)));
        // A missing sheet gives -1, so the caller's equality check fails instead of reaching into
        // a sheet that is not there.
        return book.hasSheet(sheet) ? book.sheet(sheet).number(row, col) : -1;
    }
};

// Keeps what the status panels show while each box is up.
class PanelWatchingPrompter : public ScriptedPrompter {
public:
    std::function<void()> onMessage;
    // The callback runs before the base class records the message, so it sees the panels exactly
    // as they are while the box is shown.
    void message(const QString& text, const QString& caption, PromptIcon icon) override {
        if (onMessage)
            onMessage();
        ScriptedPrompter::message(text, caption, icon);
    }
};

} // namespace

TEST_F(TfmKisTablTest, OpensATableIntoTheControlWithItsCommands) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    EXPECT_EQ(window.windowTitle(), refOf(table).name);
    // A freshly made table opens with three sheets, sheet 1 active and the cursor at row 101,
    // column 3.
    EXPECT_EQ(window.Book->numSheets(), 3);
    EXPECT_EQ(window.Book->sheet(), 1);
    EXPECT_EQ(window.Book->activeRow(), 101);
    EXPECT_EQ(window.Book->activeCol(), 3);
    EXPECT_TRUE(window.Book->showTabs());
    EXPECT_EQ(window.Book->topRow(), 99) << "the title line on top";
    EXPECT_EQ(window.Book->leftCol(), 2) << "the side column on the left";
    for (const char* name : {"imSave", "Msave", "MinsSheet", "MdelSheet", "SBsheet", "sbSeetsSel",
                             "ShowSText", "MlockSh", "miMaxCol", "Mtoolspanel", "Mformpanel",
                             "Meditpanel", "SBsave", "imZeroStr", "imZeroCol", "ItogUp"})
        EXPECT_NE(window.action(QString::fromLatin1(name)), nullptr) << name;
    // With three sheets SBsheet starts disabled; it becomes enabled once MinsSheet has made a
    // fourth.
    EXPECT_FALSE(window.action(QStringLiteral("SBsheet"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("ItogUp"))->isChecked());
    EXPECT_TRUE(window.action(QStringLiteral("ItogLeft"))->isChecked());
    EXPECT_TRUE(window.action(QStringLiteral("imZeroStr"))->isChecked());

    window.Book->setSheet(2);
    // Choosing a sheet narrows the edit group to that sheet alone.
    EXPECT_EQ(window.Book->workbook().editGroup(), QList<int>{2});
    window.Book->setSheet(1);
    window.action(QStringLiteral("MinsSheet"))->trigger();
    EXPECT_EQ(window.Book->numSheets(), 4);
    EXPECT_TRUE(window.action(QStringLiteral("SBsheet"))->isEnabled());
    // Inserting a sheet leaves the active row where it was.
    EXPECT_EQ(window.Book->activeRow(), 101);
}

TEST_F(TfmKisTablTest, ClosingGoesThroughTheQuestion) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    window.show();
    window.Book->workbook().setNumber(1, 101, 3, 5);
    // After the change, Cancel keeps the window open; only Yes lets it close, and then the table's
    // bytes are written.
    m_prompter.answer(Answer::Cancel);
    window.close();
    EXPECT_TRUE(window.isVisible());
    m_prompter.answer(Answer::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(storedBytes(table).isEmpty());
}

TEST_F(TfmKisTablTest, TheSheetListChoosesASheet) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    window.action(QStringLiteral("MinsSheet"))->trigger();
    TfmSheets list(window.document().model(), m_prompter);
    list.show();
    ASSERT_EQ(list.tree()->topLevelItemCount(), 2);
    // The tree item at index 1 gives sheet 1 as the chosen sheet.
    emit list.tree()->itemDoubleClicked(list.tree()->topLevelItem(1), 0);
    EXPECT_EQ(list.chosenSheet(), 1);
}

TEST_F(TfmKisTablTest, AFinishedTextLineExpandsTitleReferenceCodes) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    Workbook& book = window.Book->workbook();
    // Sheet 1's object title value is the number the code "#ko" should bring in.
    book.setNumber(1, int(TitleRow::Object), kTitleValueCol, 812);
    window.action(QStringLiteral("ShowSText"))->trigger();
    EXPECT_TRUE(window.action(QStringLiteral("ShowSText"))->isChecked());
    window.Book->setActiveCell(22, 3);
    ASSERT_TRUE(window.Book->commitEntry(QStringLiteral("#ko")));
    // The expansion is checked only after queued events have run.
    QCoreApplication::processEvents();
    // The typed code is kept as text on sheet 3, while sheet 1 gets the value 812 from its own
    // title row.
    EXPECT_EQ(book.sheet(3).text(22, 3), QStringLiteral("#ko"));
    EXPECT_EQ(book.sheet(1).number(22, 3), 812);
}

TEST_F(TfmKisTablTest, EveryCommandTakesTheEntryStillBeingTyped) {
    const int table = newTable();
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto typeWithoutEnter = [&](const QString& text) {
        window.Book->setActiveCell(101, 3);
        // Text is put into the cell editor but not committed, so each command below has to take it
        // in by itself.
        window.Book->startEdit(text, false);
        ASSERT_TRUE(window.Book->isEditing());
    };

    // Ctrl+S pressed in the cell editor.
    typeWithoutEnter(QStringLiteral("777"));
    // The shortcut is pressed inside the editor; it ends the edit and stores 777 in TABF1.
    QTest::keyClick(window.Book->editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window.Book->isEditing());
    EXPECT_EQ(storedNumber(table, 1, 101, 3), 777);

    typeWithoutEnter(QStringLiteral("778"));
    window.action(QStringLiteral("SBsave"))->trigger();
    EXPECT_EQ(storedNumber(table, 1, 101, 3), 778);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.vts"));
    typeWithoutEnter(QStringLiteral("779"));
    // The first choice answers the file question with a path in the temporary directory, so Msave
    // writes there.
    m_prompter.choice(0).file(file);
    window.action(QStringLiteral("Msave"))->trigger();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    Workbook outside;
    ASSERT_TRUE(NativeFormat::load(outside, written.readAll()));
    EXPECT_EQ(outside.sheet(1).number(101, 3), 779);

    // The figure stays on the sheet it was typed on, not on the sheet inserted before it.
    typeWithoutEnter(QStringLiteral("780"));
    window.action(QStringLiteral("MinsSheet"))->trigger();
    EXPECT_FALSE(window.Book->isEditing());
    const Workbook& book = window.Book->workbook();
    ASSERT_EQ(book.sheetCount(), 4);
    // The value is committed before the insertion: it moves with its sheet from 1 to 2, and the
    // new sheet 1 stays empty.
    EXPECT_EQ(book.sheet(2).number(101, 3), 780);
    EXPECT_TRUE(book.sheet(1).entry(101, 3).isEmpty());

    // Typed on a sheet that is then deleted, it goes with that sheet.
    window.Book->setSheet(1);
    typeWithoutEnter(QStringLiteral("781"));
    window.action(QStringLiteral("MdelSheet"))->trigger();
    EXPECT_FALSE(window.Book->isEditing());
    ASSERT_EQ(book.sheetCount(), 3);
    // The deleted sheet takes 781 with it; the sheet holding 780 moves back to number 1.
    EXPECT_EQ(book.sheet(1).number(101, 3), 780);
}

TEST_F(TfmKisTablTest, ExchangeStatusGoesToTheModePanel) {
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    // Both separators are set to '.', so the period start "1.3.2004" below is read as a date.
    BookLocale::setDateSeparator(QLatin1Char('.'));
    PanelWatchingPrompter prompter;
    const int table = newTable();
    TfmKisTabl window(dm(), prompter);
    window.openTable(refOf(table));
    // A second instance sheet is inserted, so the load has two sheets to go through.
    window.action(QStringLiteral("MinsSheet"))->trigger();
    Workbook& book = window.Book->workbook();
    IdentModel& model = window.document().model();
    // Row 101 = indicator 25 in March 2004; sheet 1 = object 77, sheet 2 = an unknown one.
    book.setNumber(model.rowIdentSheet(), 101, rowSlotColumn(Slot::IndicatorCode), 25);
    book.setEntry(model.colIdentSheet(), model.colSlotRow(Slot::PeriodStart), 3,
                  QStringLiteral("1.3.2004"));
    for (int s = 1; s <= 2; ++s) {
        book.setNumber(s, int(TitleRow::Object), kTitleValueCol, s == 1 ? 77 : 999);
        book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
        book.setNumber(s, 101, 3, 5);
    }
    auto panel = [&](int i) {
        return window.findChild<QLabel*>(QStringLiteral("StPanel%1").arg(i))->text();
    };
    // Panel 0 holds the cell text before the load; the test later expects it unchanged.
    const QString cell = panel(0);
    ASSERT_FALSE(cell.isEmpty());
    QStringList seen;
    // Every message appends the two panels in this order, so each shown box adds one pair to seen.
    prompter.onMessage = [&] { seen << panel(1) << panel(0); };
    // Answers are queued in order for the prompts the load may ask.
    prompter.answer(Answer::Yes).answer(Answer::No);
    window.action(QStringLiteral("SBload"))->trigger();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("объект с кодом 999")))
        << prompter.lastText().toStdString();
    // Exactly one box came up. Panel 1 then showed the load count, 1 of 2, and panel 0 still
    // showed the cell.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Загружено листов: 1 из 2"), cell}));
}

TEST_F(TfmKisTablTest, SavingOverAnUnreadableStoredTableAsksFirst) {
    const int table = newTable();
    const QByteArray damaged("not a workbook");
    storeBytes(table, damaged);
    TfmKisTabl window(dm(), m_prompter);
    window.openTable(refOf(table));
    // Whatever opening the damaged table recorded is dropped, so shown() holds only what the save
    // and the close produce.
    m_prompter.clear();
    m_prompter.answer(Answer::No);
    window.action(QStringLiteral("imSave"))->trigger();
    EXPECT_EQ(storedBytes(table), damaged);
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.lastText(), TableDocument::replaceQuestion());
    // The replace question defaults to No, so a plain Enter keeps the damaged bytes.
    EXPECT_EQ(m_prompter.shown()[0].defaultButton, Answer::No);

    window.show();
    m_prompter.answer(Answer::No);
    // Closing asks the same question again; No lets the window close without writing.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(storedBytes(table), damaged);
    EXPECT_EQ(m_prompter.shown()[1].text, TableDocument::replaceQuestion());
    EXPECT_EQ(m_prompter.shown()[1].defaultButton, Answer::No);
}

// Every table of the demo opened and closed at once, by the menu and by Escape: nothing
// was changed, so nothing is asked; reopened, the same. A change is still asked about.
TEST(DemoTablesWindow, AnUntouchedTableClosesWithoutAQuestion) {
    TestDatabases dbs(true);
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dbs.openBoth(dm);
    ASSERT_GT(DemoTables::write(dm), 0);
    const QVariantList tables =
        dbtest::column(dm.dbTab, QStringLiteral("SELECT KODELMT FROM CAT ORDER BY KODELMT"));
    ASSERT_GE(tables.size(), 4);
    for (const QVariant& kod : tables) {
        for (bool escape : {false, true}) {
            // One number carries both loop values: table 7 closed by Escape traces as 71.
            SCOPED_TRACE(kod.toInt() * 10 + int(escape));
            TfmKisTabl window(dm, prompter);
            window.openTable(TableRef::read(dm, kod.toInt()).value_or(TableRef{}));
            window.show();
            QCoreApplication::processEvents();
            if (escape)
                QTest::keyClick(window.Book, Qt::Key_Escape);
            else
                window.action(QStringLiteral("imClose"))->trigger();
            EXPECT_FALSE(window.isVisible());
            // The prompter's texts are never cleared in the loop, so an empty list means no
            // message came up in any run so far.
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();
        }
    }
    TfmKisTabl window(dm, prompter);
    window.openTable(TableRef::read(dm, tables.first().toInt()).value_or(TableRef{}));
    window.show();
    // A single changed cell is enough to make closing ask.
    window.Book->workbook().setNumber(1, 101, 3, 7);
    prompter.answer(Answer::No);
    window.close();
    // Exactly one text is expected: the save question, answered No.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Сохранить таблицу ?")});
}

/*
 * Drives the TfmImport window over an ImportSession opened on files written into a temporary
 * folder. The tests check which wizard page a file opens on, how the separators and format
 * controls split the preview again, and what a finished import writes into the workbook. Each test
 * writes bytes, opens the session, and builds the window on the fixture's database, model and
 * prompter. It then acts through the window's slots, clicks and simulated keys, and reads back
 * session.preview(), session.columns() and the prompter's texts. The suite setup adds aggregation
 * directory 5 with folder 50 so the directory pop-up has a known entry.
 */
#include "table/TableDbFixture.h"

#include "table/IdentModel.h"
#include "import/ImportSession.h"
#include "import/ImportWindowDriver.h"
#include "table/InitialWorkbook.h"
#include "import/ui/TfmImport.h"
#include "book/model/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace ImportWindowDriver;

namespace {

class TfmImportTest : public TableDbFixture {
protected:
    // Runs once for the whole suite. The base class goes first so the database exists before the
    // two inserts add directory 5 ("Округа") and its folder 50 ("Западный"), which the first CSV
    // test names in its data row.
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
        for (const char* sql : {"INSERT INTO SPISAGR (NUMAGR, NAMEAGR, NAMEAGRZAG, ISINELM) "
                                "VALUES (5, 'Округа', ' ', 'F')",
                                "INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                                "VALUES (50, 5, 'Западный', 1, 1)"})
            dbtest::exec(fact(), QString::fromUtf8(sql));
    }
    // Every test starts from a freshly built initial workbook with sheet 1 active, because imports
    // land in table.sheet(1) and the assertions read rows from there.
    void SetUp() override {
        InitialWorkbook::build(table);
        table.setActiveSheet(1);
    }
    // Returns the path of the written file inside dir, so every file goes away with the fixture.
    QString write(const QString& name, const QByteArray& bytes) {
        return ImportWindowDriver::writeFile(dir, name, bytes);
    }
    QTemporaryDir dir;
    Workbook table;
    // Members are built in declaration order, so model must stay after table, whose reference it
    // takes.
    IdentModel model{table, m_prompter};
};

} // namespace

TEST_F(TfmImportTest, CsvOpensOnItsDataAndTheDirectoryPopUpGivesTheDirectoryNumber) {
    ImportSession session(write("r.csv", QStringLiteral("Район;Округ;Значение\r\n"
                                                        "Западный;50;12\r\n")
                                             .toUtf8()));
    QString error;
    ASSERT_TRUE(session.open(&error));
    TfmImport window(dm(), model, m_prompter, session, true);
    // A CSV split at ";" skips the text wizard and opens straight on the column identification
    // page.
    EXPECT_EQ(window.page(), 2);
    // "Объект", then the third directory of the pop-up: "Округа", numbered 5.
    window.show();
    identify(window, 2, [](TfmIdntImp* d) {
        chooseDirectory(d, 4, 2);
        click(d->bApply);
    });
    // The chosen directory number is carried for column 2, and the preview heading takes the
    // directory's name.
    EXPECT_EQ(session.columns().carried(2).directory, 5);
    EXPECT_EQ(session.preview().sheet(1).colHeading(2), "Округа");

    // A start row of -1 is refused with a prompt and the window stays open. Row 2 then skips the
    // heading line of the file.
    window.edNStr->setText("-1");
    window.bReadyClick();
    EXPECT_EQ(m_prompter.lastText(), "Должно быть введено число > 0");
    window.edNStr->setText("2");
    window.bReadyClick();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The single data row lands at row 101. The row identification sheet records object 50 and its
    // directory 5, and sheet 1 gets the text and the value 12 in columns 3 and 4.
    const Sheet& rows = table.sheet(model.rowIdentSheet());
    EXPECT_EQ(rows.number(101, rowSlotColumn(Slot::Object)), 50);
    EXPECT_EQ(rows.number(101, rowSlotColumn(Slot::ObjectType)), 5);
    EXPECT_EQ(table.sheet(1).text(101, 3), "Западный");
    EXPECT_EQ(table.sheet(1).number(101, 4), 12);
}

TEST_F(TfmImportTest, TextWizardFromLinesToFieldsAndAProtocolKeepsTheWindowOpen) {
    ImportSession session(write("r.txt", "Code,Value\r\nX-9,\"1,5\"\r\n"));
    QString error;
    ASSERT_TRUE(session.open(&error));
    TfmImport window(dm(), model, m_prompter, session, true);
    // A .txt file opens on page 0, with each line kept whole in one cell.
    EXPECT_EQ(window.page(), 0);
    EXPECT_EQ(session.preview().sheet(1).text(2, 1), "X-9,\"1,5\"");
    window.rgDelimited->setChecked(true);
    window.bMoreClick();
    EXPECT_EQ(window.page(), 1);
    window.cbOgr->setCurrentIndex(0);
    // After the separator is set to comma, the quoted "1,5" stays one field and reads as the
    // number 1.5.
    window.separatorChosen(1); // "Запятая"
    EXPECT_EQ(session.preview().sheet(1).text(2, 1), "X-9");
    EXPECT_EQ(session.preview().sheet(1).number(2, 2), 1.5);

    QStringList shown;
    // Replacing showProtocol captures the protocol lines instead of showing them, so the test can
    // compare them.
    window.showProtocol = [&](const QStringList& lines) { shown = lines; };
    window.show();
    identify(window, 1, [](TfmIdntImp* d) {
        click(d->rgIdent[0]);
        click(d->bApply);
    });
    // X-9 is not in the directory, so Ready yields one protocol line, the dialog is not accepted
    // and nothing is written: cell (101, 3) keeps type 0.
    window.edNStr->setText("2");
    window.bReadyClick();
    EXPECT_EQ(shown, QStringList{"СТОЛБЕЦ \"Показатель\":  КОД  ПОКАЗАТЕЛЯ  X-9  не  найден  в  "
                                 "справочнике\r\n"});
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(table.sheet(1).type(101, 3), 0);

    // Going back to page 0 drops every column identification made on the later page.
    window.bBackClick();
    EXPECT_EQ(window.page(), 0);
    EXPECT_FALSE(session.columns().any());
}

// The separators page as a user works it: every change splits the file again, and a
// qualifier never closed is reported with its line instead of taking the rest of the file.
TEST_F(TfmImportTest, EveryChangeOnTheSeparatorsPageSplitsTheFileAgain) {
    ImportSession session(write("people.txt", QStringLiteral("Код|Имя|Город\r\n"
                                                             "1|\"Иванов | Пётр\"|Москва\r\n"
                                                             "2|'Петров|Тверь\r\n")
                                                  .toUtf8()));
    QString error;
    ASSERT_TRUE(session.open(&error));
    TfmImport window(dm(), model, m_prompter, session, true);
    window.show();
    // Each split makes the preview anew.
    auto s = [&] { return &session.preview().sheet(1); };
    click(window.bMore);
    ASSERT_EQ(window.page(), 1);

    // Typing "|" into the other-separator box ticks cBox[4] and splits at once. No qualifier is
    // active yet, so the quoted name is cut at its inner "|" and the city ends up in column 4.
    QTest::keyClicks(window.edOther, "|");
    EXPECT_TRUE(window.cBox[4]->isChecked()) << m_prompter.texts().join('|').toStdString();
    EXPECT_EQ(s()->text(2, 2), "\"Иванов ");
    EXPECT_EQ(s()->text(2, 4), "Москва");

    // The apostrophe opens a field on line 3 that never closes.
    window.cbOgr->setFocus();
    QTest::keyClick(window.cbOgr, Qt::Key_Up);
    EXPECT_EQ(m_prompter.lastText(), "Ограничитель строк ', открытый в строке 3, не закрыт до "
                                     "конца файла");
    EXPECT_EQ(s()->text(3, 2), "'Петров");
    // One more step up selects the double quote, so the quoted name keeps its inner "|" and the
    // city moves back to column 3.
    QTest::keyClick(window.cbOgr, Qt::Key_Up);
    EXPECT_EQ(window.cbOgr->currentText(), "\"");
    EXPECT_EQ(s()->text(2, 2), "Иванов | Пётр");
    EXPECT_EQ(s()->text(2, 3), "Москва");

    // Unticking the only separator leaves each line whole in column 1, and column 2 becomes empty
    // (type 0).
    click(window.cBox[4]);
    EXPECT_EQ(s()->text(2, 1), "1|\"Иванов | Пётр\"|Москва");
    EXPECT_EQ(s()->type(2, 2), 0);
}

// A CSV file split at commas, not at ";": it opens on the separators page saying so, and
// "<< Назад" leads to the choice of format. Decimal commas alone are no such file.
TEST_F(TfmImportTest, ACommaSeparatedCsvOpensOnTheSeparatorsWithBack) {
    // Commas that are only decimal commas do not make a comma-separated file: the file is still
    // read at ";", so 2,25 becomes the number 2.25.
    ImportSession decimals(write("d.csv", "1,5\r\n2,25\r\n"));
    QString error;
    ASSERT_TRUE(decimals.open(&error));
    EXPECT_FALSE(decimals.commaSeparated());
    EXPECT_EQ(decimals.preview().sheet(1).number(2, 1), 2.25);
    // Split at commas it cannot be read: it stays as read at ";".
    ImportSession open(write("o.csv", "a,\"b\r\n"));
    ASSERT_TRUE(open.open(&error)) << error.toStdString();
    EXPECT_FALSE(open.commaSeparated());
    EXPECT_EQ(open.preview().sheet(1).text(1, 1), "a,\"b");

    ImportSession session(
        write("r.csv", QStringLiteral("Код,Значение\r\n\"В-1\",12\r\n").toUtf8()));
    ASSERT_TRUE(session.open(&error));
    TfmImport window(dm(), model, m_prompter, session, true);
    window.show();
    // A genuine comma CSV opens on page 1 with the comma box ticked and the hint shown, and the
    // quotes around В-1 are removed.
    EXPECT_EQ(window.page(), 1);
    EXPECT_TRUE(window.cBox[1]->isChecked());
    EXPECT_TRUE(window.lbHint->isVisible());
    EXPECT_EQ(window.lbHint->text(), ImportSession::commaHint());
    EXPECT_EQ(session.preview().sheet(1).text(2, 1), "В-1");
    EXPECT_EQ(session.preview().sheet(1).number(2, 2), 12);
    ASSERT_TRUE(window.bBack->isVisible());
    click(window.bBack);
    EXPECT_EQ(window.page(), 0);
    // Back on page 0 the preview shows the raw lines again, quotes included.
    EXPECT_EQ(session.preview().sheet(1).text(2, 1), "\"В-1\",12");
}

// A UTF-16 file (the "Unicode text" of spreadsheet programs) shows its format; another
// format chosen reads the bytes as that one would, and choosing it back reads them again.
TEST_F(TfmImportTest, TheFileFormatShownIsTheOneReadAndEveryChoiceRereads) {
    const QString line = QStringLiteral("Район;12");
    ImportSession session(write(
        "u.txt", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(line)));
    QString error;
    ASSERT_TRUE(session.open(&error)) << error.toStdString();
    TfmImport window(dm(), model, m_prompter, session, true);
    window.show();
    auto a1 = [&] { return session.preview().sheet(1).text(1, 1); };
    EXPECT_EQ(window.cbFormat->currentText(), "Юникод (UTF-16)");
    EXPECT_EQ(a1(), line);
    window.cbFormat->setFocus();
    // Home picks the first format, Windows ANSI. The byte-order mark then shows up as leading
    // characters of the cell.
    QTest::keyClick(window.cbFormat, Qt::Key_Home);
    EXPECT_EQ(window.cbFormat->currentText(), "Windows (ANSI)");
    EXPECT_TRUE(a1().startsWith(QStringLiteral("яю"))) << a1().toStdString();
    // End returns to UTF-16, which reads the bytes again and restores the line. None of these
    // steps raises a prompt.
    QTest::keyClick(window.cbFormat, Qt::Key_End);
    EXPECT_EQ(window.cbFormat->currentText(), "Юникод (UTF-16)");
    EXPECT_EQ(a1(), line);
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
}

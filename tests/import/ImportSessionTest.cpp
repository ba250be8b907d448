/*
 * Tests ImportSession, which opens a file by path and reports its source and text encoding. It
 * builds a preview that can be re-read with changed text options and holds the column assignments,
 * start row and target. finish() first checks the identification. Bad codes give Outcome::Protocol
 * and write nothing. A declined replace question gives Stopped. Otherwise it places the data,
 * writes the identification and gives Done. parseStartRow turns the typed start row into a number
 * or an error message.
 */
#include "table/TableDbFixture.h"

#include "table/IdentModel.h"
#include "import/ImportSession.h"
#include "table/InitialWorkbook.h"
#include "book/io/TextEncoding.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class ImportSessionTest : public TableDbFixture {
protected:
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
    }
    void SetUp() override {
        InitialWorkbook::build(table);
        table.setActiveSheet(1);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The sheet before the last, where these tests read the row identification.
    int rowSheet() const { return table.sheetCount() - 1; }
    QTemporaryDir dir;
    Workbook table;
};

// A title line, a heading line, a row whose quoted field holds a semicolon, and a row whose code
// is "-".
const QString kReport = QStringLiteral("Отчёт за год\r\nКод;Район;Значение\r\n"
                                       "В-1;\"Северный; сельский\";12\r\n-;Город;3\r\n");

} // namespace

TEST_F(ImportSessionTest, CsvWithIdentificationFromTheStartRowOnLandsOnTheSameRows) {
    // The report is encoded in Cp866, and open is expected to detect that encoding on its own.
    ImportSession session(
        write("report.csv", TextEncoding::encode(kReport, TextEncoding::Encoding::Cp866)));
    QString error;
    ASSERT_TRUE(session.open(&error)) << error.toStdString();
    EXPECT_EQ(session.source(), ImportSession::Source::Csv);
    EXPECT_EQ(session.encoding(), TextEncoding::Encoding::Cp866);
    EXPECT_EQ(session.preview().sheet(1).text(3, 2), "Северный; сельский");
    ASSERT_TRUE(session.columns().assign(1, 1, 0, {}, m_prompter));
    // Start row 3 skips the title and the headings; the side target places preview column 1 in
    // table column 2.
    session.startRow = 3;
    session.target = ImportSession::Target::Side;

    // "-" is no alternative code: the protocol, and the table untouched.
    QStringList protocol;
    IdentModel model(table, m_prompter);
    // The check runs before anything is written. The code "-" in row 4 yields Protocol, and row
    // 101 of the identification sheet stays empty.
    EXPECT_EQ(session.finish(dm(), model, m_prompter, &protocol), ImportSession::Outcome::Protocol);
    EXPECT_EQ(protocol, QStringList{"СТОЛБЕЦ \"Показатель\":  КОД  ПОКАЗАТЕЛЯ  -  не  найден  в  "
                                    "справочнике\r\n"});
    EXPECT_EQ(table.sheet(rowSheet()).type(101, rowSlotColumn(Slot::IndicatorCode)), 0);

    // Removing preview row 4 drops the bad code, so the next finish gives Done.
    session.deleteRow(4);
    EXPECT_EQ(session.finish(dm(), model, m_prompter, &protocol), ImportSession::Outcome::Done);
    // Preview row 3 is the first body row, its identification on the same row; the
    // identification column left the preview, so "Район" became the side.
    EXPECT_EQ(table.sheet(1).text(101, 2), "Северный; сельский");
    EXPECT_EQ(table.sheet(1).number(101, 3), 12);
    EXPECT_EQ(table.sheet(rowSheet()).number(101, rowSlotColumn(Slot::IndicatorCode)), 26);
    EXPECT_EQ(table.sheet(rowSheet()).text(101, rowSlotColumn(Slot::IndicatorShown)), "В-1");
    // Row 102 stays empty because preview row 4 was removed.
    EXPECT_EQ(table.sheet(1).type(102, 2), 0);
}

TEST_F(ImportSessionTest, DecliningTheClearQuestionWritesNoIdentificationEither) {
    // A filled body cell makes finish ask before replacing. This file is UTF-8.
    table.setText(1, 101, 3, QStringLiteral("старое"));
    ImportSession session(write("report.csv", kReport.toUtf8()));
    QString error;
    ASSERT_TRUE(session.open(&error));
    ASSERT_TRUE(session.columns().assign(1, 1, 0, {}, m_prompter));
    session.deleteRow(4);
    session.startRow = 3;
    IdentModel model(table, m_prompter);
    m_prompter.answer(Answer::No);
    // No gives Stopped before any identification is written, and the column assignments remain so
    // that the import can be repeated.
    EXPECT_EQ(session.finish(dm(), model, m_prompter, nullptr), ImportSession::Outcome::Stopped);
    EXPECT_EQ(table.sheet(1).text(101, 3), "старое");
    EXPECT_EQ(table.sheet(rowSheet()).type(101, rowSlotColumn(Slot::IndicatorCode)), 0);
    EXPECT_TRUE(session.columns().any());
}

TEST_F(ImportSessionTest, TextWizardLinesThenDelimitedThenFixedWidthByCharacters) {
    ImportSession session(
        write("report.txt", TextEncoding::encode(QStringLiteral("Район   12  7\r\n"
                                                                "Город   3   15\r\n"),
                                                 TextEncoding::Encoding::Windows1251)));
    QString error;
    ASSERT_TRUE(session.open(&error));
    // On first open each line of this text file is a single field.
    EXPECT_EQ(session.preview().sheet(1).text(1, 1), "Район   12  7");
    EXPECT_EQ(session.encoding(), TextEncoding::Encoding::Windows1251);

    // The options are reset, the separator becomes a space and the qualifier is turned off. Two
    // spaces in a row then give an empty field between them.
    session.options() = {};
    session.options().separator = ' ';
    session.options().qualifier = QChar();
    ASSERT_TRUE(session.reread(&error));
    EXPECT_EQ(session.preview().sheet(1).text(1, 1), "Район");
    EXPECT_EQ(session.preview().sheet(1).type(1, 2), 0); // blanks in a row give empty fields

    // Widths are in 1/256 of a character. Of "Город   3   15", the first 8 characters give
    // "Город", the next 4 give 3 and the remainder gives 15.
    session.preview().sheet(1).setColWidth(1, 8 * 256);
    session.preview().sheet(1).setColWidth(2, 4 * 256);
    session.options() = {};
    session.options().fixedWidth = true;
    session.options().widths = session.columnWidthsInCharacters();
    ASSERT_TRUE(session.reread(&error));
    const Sheet& s = session.preview().sheet(1);
    EXPECT_EQ(s.text(2, 1), "Город");
    EXPECT_EQ(s.number(2, 2), 3);
    EXPECT_EQ(s.number(2, 3), 15);
    EXPECT_EQ(s.colWidth(1), 8 * 256); // the widths outlive the re-reading

    int row = 0;
    QString message;
    // A blank entry or 0 gives row 1. A negative number and a non-number each fail with their own
    // message.
    EXPECT_TRUE(ImportSession::parseStartRow(" ", &row, &message));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(ImportSession::parseStartRow("0", &row, &message));
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(ImportSession::parseStartRow("-2", &row, &message));
    EXPECT_EQ(message, "Должно быть введено число > 0");
    EXPECT_FALSE(ImportSession::parseStartRow("abc", &row, &message));
    EXPECT_EQ(message, "Должно быть введено число");
}

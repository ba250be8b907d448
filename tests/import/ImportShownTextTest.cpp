// What the import window's preview shows reaches the table, and the table's HTML page
// shows the same text: dates, percents, decimal commas, the shown rounding.
#include "table/TableDbFixture.h"

#include "dbf/DbfField.h"
#include "dbf/DbfTable.h"
#include "output/HtmlTableExport.h"
#include "table/IdentModel.h"
#include "import/ImportPlacement.h"
#include "import/ImportSession.h"
#include "table/InitialWorkbook.h"
#include "import/ui/TfmImport.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

class ImportShownTextTest : public TableDbFixture {
protected:
    // A Russian desktop, as the users have.
    void SetUp() override {
        BookLocale::setDecimalSeparator(',');
        BookLocale::setDateSeparator('.');
        InitialWorkbook::build(table);
        table.setActiveSheet(1);
    }
    void TearDown() override { BookLocale::setDecimalSeparator('.'); }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The import window on the file, rows from `startRow`, "Готово".
    void import(const QString& path, const QString& startRow) {
        ImportSession session(path);
        QString error;
        ASSERT_TRUE(session.open(&error)) << error.toStdString();
        TfmImport window(dm(), model, m_prompter, session, true);
        window.edNStr->setText(startRow);
        window.bReadyClick();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    QString page() {
        return HtmlTableExport(model, 1, QStringLiteral("Т"))
            .pages(HtmlTableExport::pageName(1))
            .files()
            .first()
            .second;
    }
    // The table's body row 101 and its page show `texts` from column 3 on.
    void expectShown(const QStringList& texts) {
        const QString html = page();
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(table.sheet(1).formattedText(101, 3 + i), texts[i]) << i;
            EXPECT_TRUE(html.contains(QStringLiteral("\">") + texts[i] + QStringLiteral("</font>")))
                << texts[i].toStdString();
        }
    }
    QTemporaryDir dir;
    Workbook table;
    IdentModel model{table, m_prompter};
};

} // namespace

TEST_F(ImportShownTextTest, CsvInAnyUnicodeOrDbaseShowsInTheTableAndOnItsPageAsInThePreview) {
    // A one-decimal column: 0,15 shows 0,2 (decimal rounding, not the binary 0.1499…).
    table.setNumberFormat(1, CellRange::cell(101, 7), QStringLiteral("0.0"));
    const QString csv = QStringLiteral("Район;Дата;Доля;Сумма;Точно\r\n"
                                       "Западный;15.03.2024;15%;1234,5;0,15\r\n");
    const QStringList shown = {"Западный", "15.03.2024", "15%", "1234,5", "0,2"};
    // The "Unicode text" of spreadsheet programs, in both byte orders, reads as UTF-8 does.
    const QList<QPair<const char*, QByteArray>> files = {
        {"utf8.csv", csv.toUtf8()},
        {"le.csv", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(csv)},
        {"be.csv", QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)(csv)}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        if (table.sheet(1).type(101, 3) != 0)
            m_prompter.answer(Answer::Yes); // the body holds the previous import
        import(write(QString::fromLatin1(name), bytes), QStringLiteral("2"));
        expectShown(shown);
        EXPECT_TRUE(m_prompter.allAnswersUsed());
    }

    // A dBase date field arrives as a date, number fields as numbers in the formats the
    // table's columns have taken.
    const QString dbf = dir.filePath("r.dbf");
    DbfTable t = DbfTable::create(
        dbf, ParseFieldList({"NAME;C;20;0", "DAT;D;8;0", "SHARE;N;5;2", "SUM;N;12;2"}));
    t.append();
    t.setText(0, QStringLiteral("Восточный"));
    t.setValue(1, QDate(2004, 3, 1));
    t.setNumber(2, 0.25);
    t.setNumber(3, 1234.5);
    t.save();
    m_prompter.answer(Answer::Yes);
    import(dbf, QStringLiteral("1"));
    EXPECT_EQ(m_prompter.texts().last(), QString::fromUtf8(ImportPlacement::bodyQuestion()));
    expectShown({"Восточный", "01.03.2004", "25%", "1234,5"});
}

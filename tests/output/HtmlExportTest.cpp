/*
 * Checks HTML export of tables built in memory, without a database. The fixture builds the initial
 * workbook, lets IdentModel read its geometry, then writes a title at row 99, a header at row 100
 * and body rows from 101 on sheet 1; tests change this workbook and call readGeometry again after
 * adding sheets. parse() runs a page through QXmlStreamReader, so a page that is not well-formed
 * fails, and returns its texts and, if asked, its link targets. The last two tests check that a
 * failed write leaves earlier pages untouched and no extra files.
 */
#include "output/HtmlExport.h"
#include "output/HtmlPageSet.h"
#include "output/HtmlTableExport.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/InstanceSheets.h"
#include "support/ScriptedPrompter.h"
#include "table/TableLayout.h"

#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace TableLayout;

namespace {

// A table of one title line, one header row and three body rows; the tests change it.
class HtmlExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The workbook has to be built before readGeometry reads its layout.
        InitialWorkbook::build(m_book);
        m_model.readGeometry();
        // The title holds <, > and & so escaping can be checked.
        m_book.setText(1, 99, 2, QStringLiteral("Коечный фонд <итоги> & штаты"));
        m_book.setText(1, 100, 2, QStringLiteral("Показатель"));
        m_book.setText(1, 100, 3, QStringLiteral("2024"));
        m_book.setText(1, 100, 4, QStringLiteral("2025"));
        m_book.setText(1, 101, 2, QStringLiteral("Коек"));
        m_book.setNumber(1, 101, 3, 1234.5);
        // The format "0.00" makes 1234.5 appear as 1234.50.
        m_book.setNumberFormat(1, CellRange::cell(101, 3), QStringLiteral("0.00"));
        // A zero, which the page writes as an empty cell.
        m_book.setNumber(1, 101, 4, 0);
        m_book.setText(1, 102, 2, QStringLiteral("Врачей"));
        m_book.setText(1, 102, 3, QStringLiteral("<b>&"));
        m_book.setNumber(1, 102, 4, 7);
    }

    // Every element's text, in document order; fails the test on a parse error.
    static QStringList parse(const QString& xml, QStringList* hrefs = nullptr) {
        QXmlStreamReader r(xml);
        QStringList texts;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isCharacters() && !r.isWhitespace())
                texts.append(r.text().toString());
            if (r.isStartElement() && hrefs && r.name() == QLatin1String("a"))
                hrefs->append(r.attributes().value(QStringLiteral("href")).toString());
        }
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
        return texts;
    }
    static QString readFile(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    Workbook m_book;
    ScriptedPrompter m_prompter;
    // Declared after m_book and m_prompter, so both exist when the model is constructed from them.
    IdentModel m_model{m_book, m_prompter};
};

} // namespace

TEST_F(HtmlExportTest, OneInstanceSheetGivesOneWellFormedPageWithEscapedCyrillicText) {
    QTemporaryDir dir;
    // With one instance sheet the export writes one page, under the name tablePagePath gives for
    // table 125, T125.HTM.
    ASSERT_TRUE(HtmlExport::writeTablePages(
        m_model, m_prompter, 125, QStringLiteral("Таблица"),
        HtmlExport::tablePagePath(dir.filePath(QStringLiteral("report.htm")), 125)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("T125.HTM")});
    const QString page = readFile(dir.filePath(QStringLiteral("T125.HTM")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\" />")));
    // Lines end in CRLF and the page closes right after the table.
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table>\r\n</body>\r\n</html>\r\n")));
    const QStringList texts = parse(page);
    EXPECT_TRUE(texts.contains(QStringLiteral("Коечный фонд <итоги> & штаты")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>&")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1234.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("7")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << "a zero is written empty";
    // In the raw page the markup-like cell text is escaped as entities.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;&amp;")));
}

TEST_F(HtmlExportTest, ThreeInstanceSheetsGiveAnIndexWithRelativeLinksToTheirPages) {
    // Two more instance sheets before the identification sheets, titled apart.
    for (int i = 2; i <= 3; ++i) {
        m_book.insertSheet(i, QStringLiteral("Лист %1").arg(i));
        m_book.copyRange(m_book, 1, CellRange(1, 1, 110, 10), i, 1, 1, {});
        m_book.setText(i, 99, 2, QStringLiteral("Район %1").arg(i));
    }
    m_book.sheet(2).setRowHidden(101, true);
    // Re-read so the model sees the three instance sheets.
    m_model.readGeometry();
    ASSERT_EQ(m_model.instanceCount(), 3);
    QTemporaryDir dir;
    // With several instances the given path becomes an index linking to T7_1 to T7_3, one per
    // sheet.
    ASSERT_TRUE(HtmlExport::writeTablePages(m_model, m_prompter, 7, QStringLiteral("Кадры"),
                                            dir.filePath(QStringLiteral("T7.HTM"))));
    QStringList hrefs;
    const QStringList index = parse(readFile(dir.filePath(QStringLiteral("T7.HTM"))), &hrefs);
    EXPECT_EQ(hrefs, (QStringList{QStringLiteral("T7_1.HTM"), QStringLiteral("T7_2.HTM"),
                                  QStringLiteral("T7_3.HTM")}));
    EXPECT_TRUE(index.contains(QStringLiteral("Район 2")));
    for (const QString& href : hrefs)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(href))) << href.toStdString();
    const QStringList second = parse(readFile(dir.filePath(QStringLiteral("T7_2.HTM"))));
    EXPECT_TRUE(second.contains(QStringLiteral("Район 2")));
    EXPECT_FALSE(second.contains(QStringLiteral("Коек"))) << "a hidden row is left out";
    EXPECT_TRUE(second.contains(QStringLiteral("Врачей")));
}

TEST_F(HtmlExportTest, AHeaderTextWiderThanItsColumnSpansTheBlankCellsItNeeds) {
    for (int c = 3; c <= 6; ++c)
        m_book.sheet(1).setColWidth(c, 6 * 256);
    // Numbers in every body cell of columns 3 to 6.
    for (int c = 3; c <= 6; ++c)
        m_book.setNumber(1, 101, c, c);
    // Header cell 4 left blank so a wide text in column 3 can spread into it.
    m_book.clearCell(1, 100, 4);
    const HtmlTableExport table(m_model, 1, QStringLiteral("Т"));
    // Slightly wider than one column: two columns cover it.
    m_book.setText(1, 100, 3, QStringLiteral("Всего коек"));
    // One entry per column from 2 to 6: column 3 spans 2 and the covered column 4 gets 0.
    EXPECT_EQ(table.headerSpans(1, 100, 6), (QList<int>{1, 2, 0, 1, 1}));
    // Wider than two columns with two blanks after it, a text after them: three.
    m_book.setText(1, 100, 3, QStringLiteral("Всего коек на конец отчетного года"));
    m_book.setText(1, 100, 6, QStringLiteral("x"));
    // Columns 4 and 5 are blank and covered, column 6 holds "x", so column 3 spans 3.
    EXPECT_EQ(table.headerSpans(1, 100, 6), (QList<int>{1, 3, 0, 0, 1}));
    // The covered cells are not written.
    const QString html = table.sheetTable(1);
    // One colspan of 3 among three colspan attributes in the whole table.
    EXPECT_EQ(html.count(QStringLiteral("colspan=\"3\"")), 1);
    EXPECT_EQ(html.count(QStringLiteral("colspan=")), 3);
    // A neighbour that is not blank keeps it to one column.
    m_book.setText(1, 100, 4, QStringLiteral("x"));
    EXPECT_EQ(table.headerSpans(1, 100, 6), (QList<int>{1, 1, 1, 1, 1}));
}

TEST_F(HtmlExportTest, AFolderThatCannotBeWrittenIsToldAndKeepsTheOldPages) {
    // Skipped as root, where folder permissions do not stop writing.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("T9.HTM"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old page");
    }
    // Read and enter only, so no file can be created in the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(HtmlExport::writeTablePages(m_model, m_prompter, 9, QStringLiteral("Т"), old));
    // Write permission restored so QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Exactly one message, whose text begins with the save failure and the missing write
    // permission.
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_TRUE(m_prompter.lastText().startsWith(
        QStringLiteral("Не удалось сохранить HTML-страницы\r\n\r\nНет права записи в папку")));
    EXPECT_EQ(readFile(old), QStringLiteral("old page"));
    // Only the old page remains: no partial or temporary file is left behind.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("T9.HTM")});
}

TEST(HtmlPageSet, APageThatCannotBeWrittenLeavesEveryOldPage) {
    QTemporaryDir dir;
    QFile a(dir.filePath(QStringLiteral("A.HTM")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("old");
    a.close();
    HtmlPageSet set;
    set.add(QStringLiteral("A.HTM"), QStringLiteral("new"));
    // The second page points into a folder that does not exist.
    set.add(QStringLiteral("no-such-folder/B.HTM"), QStringLiteral("new"));
    QString error;
    EXPECT_FALSE(set.write(dir.path(), &error));
    // The error names the failing file with native separators.
    EXPECT_EQ(error, QStringLiteral("Не удалось записать файл \"%1\": папка не существует")
                         .arg(QDir::toNativeSeparators(
                             dir.filePath(QStringLiteral("no-such-folder/B.HTM")))));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // A.HTM keeps its old content although its own new page could have been written.
    EXPECT_EQ(a.readAll(), QByteArray("old"));
    // No temporary or new file is left beside A.HTM.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("A.HTM")});
}

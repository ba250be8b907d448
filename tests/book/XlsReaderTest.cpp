// The .xls reader on files of the programs that write them: LibreOffice's Excel 97–2003
// export, made here from a flat OpenDocument source (skipped without LibreOffice), and an
// Excel 5.0/95 workbook made byte by byte, as LibreOffice no longer writes that version
// (where LibreOffice is installed, its own reading of that file is the expectation).
#include "book/RussianDesktopTest.h"
#include "book/XlsFile.h"
#include "book/format/BookLocale.h"
#include "book/io/ExternalFile.h"
#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Shown {
    int sheet;
    int row;
    int col;
    const char* text;
};

const QString kLongText = QString(5000, QChar(0x0416)) + QStringLiteral(" конец");

// Dates counted from 1900, or from 1904 as Excel for the Macintosh counted them.
QString source(bool from1904) {
    QString rows = QStringLiteral(R"x(
<table:table table:name="Свод">
<table:table-column table:number-columns-repeated="2"/><table:table-column table:style-name="co1"/><table:table-column table:visibility="collapse"/><table:table-column/>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>Район Ёлкино</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="12.5"/>
<table:table-cell office:value-type="float" office:value="-3"/>
<table:table-cell office:value-type="float" office:value="1234567.891" table:style-name="ce3"/>
<table:table-cell office:value-type="percentage" office:value="0.153" table:style-name="ce2"/>
</table:table-row>
<table:table-row>
<table:table-cell table:formula="of:=[.B1]*2"/>
<table:table-cell table:formula="of:=[.A1]&amp;&quot; итого&quot;"/>
<table:table-cell table:formula="of:=[.B1]&gt;10"/>
<table:table-cell table:formula="of:=1/0"/>
<table:table-cell office:value-type="date" office:date-value="2024-03-15" table:style-name="ce1"/>
</table:table-row>
<table:table-row table:visibility="collapse">
<table:table-cell office:value-type="string"><text:p>скрытая строка</text:p></table:table-cell>
<table:table-cell office:value-type="boolean" office:boolean-value="false"/>
<table:table-cell table:formula="of:=[.B1]*1000000" table:style-name="ce3"/>
<table:table-cell table:formula="of:=DATE(2000;1;31)" table:style-name="ce1"/>
<table:table-cell table:formula="of:=&quot;&quot;"/>
</table:table-row>
<table:table-row>
<table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>объединённые</text:p></table:table-cell>
<table:covered-table-cell/>
<table:table-cell office:value-type="float" office:value="0.000123"/>
<table:table-cell table:formula="of:=NA()"/>
<table:table-cell table:formula="of:=SUM([.B1:.C1])/100"/>
</table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>%1</text:p></table:table-cell>
<table:table-cell office:value-type="currency" office:currency="RUB" office:value="-1234.5" table:style-name="ce4"/></table:table-row>
</table:table>
<table:table table:name="Второй лист">
<table:table-row><table:table-cell office:value-type="float" office:value="7"/><table:table-cell table:formula="of:=[$'Свод'.B1]+[.A1]"/></table:table-row>
</table:table>)x");
    return QStringLiteral(R"x(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N1"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:percentage-style style:name="N2"><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:number-style style:name="N3"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2.5in"/></style:style>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<number:currency-style style:name="N4"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="ru" number:country="RU">₽</number:currency-symbol></number:currency-style>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
<style:style style:name="ce4" style:family="table-cell" style:data-style-name="N4"/>
</office:automatic-styles>
<office:body><office:spreadsheet>%1%2</office:spreadsheet></office:body></office:document>
)x")
        .arg(from1904
                 ? QStringLiteral("<table:calculation-settings><table:null-date "
                                  "table:date-value=\"1904-01-01\"/></table:calculation-settings>")
                 : QString(),
             rows.arg(kLongText));
}

QString soffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// LibreOffice in a profile of its own, converting `file` into `outDir`.
bool convert(const QString& file, const QString& filter, const QString& outDir) {
    QProcess p;
    p.start(soffice(),
            {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
             QStringLiteral("--outdir"), outDir, file});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void expectShown(const Workbook& b, const QList<Shown>& table) {
    for (const Shown& s : table)
        EXPECT_EQ(b.sheet(s.sheet).formattedText(s.row, s.col).toStdString(), s.text)
            << "sheet " << s.sheet << ", " << s.row << ":" << s.col;
}

void expectLibreOfficeBook(const Workbook& b) {
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.sheet(1).name(), "Свод");
    EXPECT_EQ(b.sheet(2).name(), "Второй лист");
    // Formulas keep the results LibreOffice stored: numbers, texts, booleans, errors.
    expectShown(b, {{1, 1, 1, "Район Ёлкино"},
                    {1, 1, 2, "12,5"},
                    {1, 1, 3, "-3"},
                    {1, 1, 4, "1 234 567,89"},
                    {1, 1, 5, "15,3%"},
                    {1, 2, 1, "25"},
                    {1, 2, 2, "Район Ёлкино итого"},
                    {1, 2, 3, "1"},
                    {1, 2, 4, "#DIV/0!"},
                    {1, 2, 5, "15.03.2024"},
                    {1, 3, 1, "скрытая строка"},
                    {1, 3, 2, "0"},
                    {1, 3, 3, "12 500 000,00"},
                    {1, 3, 4, "31.01.2000"},
                    {1, 3, 5, ""},
                    {1, 4, 1, "объединённые"},
                    {1, 4, 3, "0,000123"},
                    {1, 4, 4, "#N/A"},
                    {1, 4, 5, "0,095"},
                    {1, 5, 2, "-1 234,50 ₽"},
                    {2, 1, 1, "7"},
                    {2, 1, 2, "19,5"}});
    // Split over CONTINUE records in the shared string table.
    EXPECT_EQ(b.sheet(1).text(5, 1), kLongText);
    const Sheet& s = b.sheet(1);
    EXPECT_EQ(s.mergedRanges(), QList<CellRange>({CellRange(4, 1, 4, 2)}));
    EXPECT_TRUE(s.rowHidden(3));
    EXPECT_FALSE(s.rowHidden(2));
    EXPECT_TRUE(s.colHidden(4));
    EXPECT_FALSE(s.colHidden(3));
    EXPECT_NEAR(s.colWidth(3) / 256.0, 32, 2) << "2.5 inches: some 32 digits";
}

class XlsReaderTest : public RussianDesktopTest {};

TEST_F(XlsReaderTest, LibreOfficeExcel97ReadsAsShown) {
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: no Excel 97 file to read";
    for (const bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904 ? "dates from 1904" : "dates from 1900");
        QTemporaryDir dir;
        QFile src(dir.filePath(QStringLiteral("src.fods")));
        ASSERT_TRUE(src.open(QIODevice::WriteOnly));
        src.write(source(from1904).toUtf8());
        src.close();
        ASSERT_TRUE(convert(src.fileName(), QStringLiteral("xls:MS Excel 97"), dir.path()));
        Workbook b;
        QString error;
        ASSERT_TRUE(ExternalFile::read(b, dir.filePath(QStringLiteral("src.xls")), &error))
            << error.toStdString();
        expectLibreOfficeBook(b);
    }
}

TEST_F(XlsReaderTest, Excel95WithCyrillicCodePageReadsAsLibreOfficeReadsIt) {
    const QList<XlsFile::Cell> cells = {{0, 0, QStringLiteral("Район")},
                                        {0, 1, 12.5},
                                        {1, 0, QStringLiteral("Ёлкино, итого")},
                                        {1, 1, -3.0},
                                        {2, 2, 1e6}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(XlsFile::make(QStringLiteral("Свод 95"), cells, XlsFile::Version::Biff5));
    f.close();

    Workbook b;
    QString error;
    ASSERT_TRUE(ExternalFile::read(b, path, &error)) << error.toStdString();
    EXPECT_EQ(b.sheet(1).name(), "Свод 95");
    const QList<Shown> expected = {{1, 1, 1, "Район"},         {1, 1, 2, "12,5"},
                                   {1, 2, 1, "Ёлкино, итого"}, {1, 2, 2, "-3"},
                                   {1, 3, 3, "1000000"},       {1, 3, 1, ""}};
    expectShown(b, expected);

    if (soffice().isEmpty())
        return;
    ASSERT_TRUE(
        convert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"), dir.path()));
    QFile csv(dir.filePath(QStringLiteral("old.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const Shown& s : expected) {
        QString theirs = lines[s.row - 1].trimmed().split(u';').value(s.col - 1);
        theirs.remove(u'"');
        EXPECT_EQ(theirs.replace(u'.', u',').toStdString(), s.text);
    }
}

} // namespace

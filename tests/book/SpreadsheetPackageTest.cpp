// .xlsx and .ods files made the ways other programs and scripts make them, damaged ones,
// and our own .xlsx read back.
#include "book/RussianDesktopTest.h"
#include "book/ZipWriter.h"
#include "book/format/BookLocale.h"
#include "book/io/ExternalFile.h"
#include "book/io/XlsxWriter.h"
#include "book/io/XmlAttributes.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// Prepended to every XML part these helpers build.
const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Declares the default namespace plus the r prefix that workbook() uses for its r:id attributes.
const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships\"";
// Each relationship type is this base plus "/" and a short name such as worksheet.
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Declares defaults for rels and xml, and overrides only for workbook.xml and sheet1.xml.
QByteArray contentTypes(bool absolute = true) {
    const QByteArray slash = absolute ? "/" : "";
    return kXmlHead +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/"
           "vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
}

// Numbers the relationships rId1, rId2 and so on in list order. workbook() points sheet i at rId
// i, so this order, not the part names, decides which part each sheet reads.
QByteArray rels(const QList<QPair<QByteArray, QByteArray>>& typeAndTarget) {
    QByteArray out = kXmlHead +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
    int id = 0;
    for (const auto& [type, target] : typeAndTarget)
        out += "<Relationship Id=\"rId" + QByteArray::number(++id) + "\" Type=\"" + kRelNs + "/" +
               type + "\" Target=\"" + target + "\"/>";
    return out + "</Relationships>";
}

// activeTab is written zero-based, as the file holds it. The reader's activeSheetIndex is
// one-based, so activeTab 1 reads back as sheet 2.
QByteArray workbook(const QList<QByteArray>& names, int activeTab = 0) {
    QByteArray sheets;
    for (int i = 0; i < names.size(); ++i)
        sheets += "<sheet name=\"" + names[i] + "\" sheetId=\"" + QByteArray::number(i + 1) +
                  "\" r:id=\"rId" + QByteArray::number(i + 1) + "\"/>";
    return kXmlHead + "<workbook " + kMain + "><bookViews><workbookView activeTab=\"" +
           QByteArray::number(activeTab) + "\"/></bookViews><sheets>" + sheets +
           "</sheets></workbook>";
}

// before goes ahead of sheetData, where sheetViews, sheetFormatPr and cols belong; after goes
// behind it, where mergeCells belongs.
QByteArray worksheet(const QByteArray& data, const QByteArray& before = {},
                     const QByteArray& after = {}) {
    return kXmlHead + "<worksheet " + kMain + ">" + before + "<sheetData>" + data + "</sheetData>" +
           after + "</worksheet>";
}

// A script's package: absolute targets everywhere, the second sheet by a ".." path.
Parts scriptPackage(const QByteArray& sheet1, const QByteArray& sheet2) {
    // Tests patch parts by index: parts[2] is workbook.xml, parts[3] is the workbook's
    // relationships, and the last part is sheet2.xml. The second target steps out and back in with
    // .. and ., so the reader has to normalise it to find sheet2.xml.
    return {{"[Content_Types].xml", contentTypes()},
            {"_rels/.rels", rels({{"officeDocument", "/xl/workbook.xml"}})},
            {"xl/workbook.xml", workbook({"Данные", "Итоги"})},
            {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "/xl/worksheets/sheet1.xml"},
                                                 {"worksheet", "../xl/worksheets/./sheet2.xml"}})},
            {"xl/worksheets/sheet1.xml", sheet1},
            {"xl/worksheets/sheet2.xml", sheet2}};
}

// Namespace declarations shared by content.xml and settings.xml, so the fragments may use any of
// these prefixes.
const QByteArray kOdsNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\"";

Parts odsPackage(const QByteArray& styles, const QByteArray& tables,
                 const QByteArray& settings = {}) {
    // parts[1] is content.xml. Styles go straight into its root ahead of office:body, and tables
    // go inside office:spreadsheet.
    Parts parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml", kXmlHead + "<office:document-content " + kOdsNs + ">" + styles +
                                       "<office:body><office:spreadsheet>" + tables +
                                       "</office:spreadsheet></office:body>"
                                       "</office:document-content>"}};
    // settings.xml is added only when settings are given.
    if (!settings.isEmpty())
        parts.append({"settings.xml", kXmlHead + "<office:document-settings " + kOdsNs +
                                          "><office:settings>" + settings +
                                          "</office:settings></office:document-settings>"});
    return parts;
}

// Runs under RussianDesktopTest's comma, space and dot separators. Expected texts such as "15,5%"
// and "1 234,50" depend on them.
class SpreadsheetPackageTest : public RussianDesktopTest {
protected:
    // Writes the parts as a zip in the temporary directory and returns its path.
    QString zip(const QString& name, const Parts& parts) {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(writeZip(p, parts));
        return p;
    }
    // Writes raw bytes, for damaged files and for files that are not zips. The file closes when f
    // leaves scope, before the caller reads it.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Returns the whole file, or an empty array if it cannot be opened.
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads through ExternalFile, and on a refusal fails the test with the reader's message.
    void read(Workbook& b, const QString& path) {
        QString error;
        ASSERT_TRUE(ExternalFile::read(b, path, &error)) << error.toStdString();
    }
    // Created fresh for each test; every file a test writes lives here.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SpreadsheetPackageTest, ScriptStyleXlsxWithInlineStringsAndNoCachedValues) {
    // B1's rich runs are joined into one text, and the phonetic rPh run is left out. The cells of
    // row 2 have no r attribute and fill A2, B2, … in order.
    const QByteArray sheet1 = worksheet(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Район</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Про</t></r><r><rPr><b/></rPr><t>ведено</t></r>"
        "<rPh><t>x</t></rPh></is></c></row>"
        "<row r=\"2\"><c t=\"inlineStr\"><is><t xml:space=\"preserve\"> Две_x000D_\nстроки</t>"
        "</is></c><c><v>12345</v></c><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c>"
        "<c t=\"d\"><v>2024-03-15T12:00:00</v></c></row>"
        // Without cached values: ours computes them.
        "<row r=\"3\"><c r=\"B3\"><f>B2*2</f></c><c r=\"C3\"><f>_xlfn.STDEV.S(1,3)</f><v>7</v></c>"
        "<c r=\"D3\"><f>SUM(B2:B3)</f></c></row>");
    const QByteArray sheet2 = worksheet("<row r=\"4\"><c r=\"C4\"><f>'Данные'!B2+1</f></c></row>");
    Workbook b;
    read(b, zip("script.xlsx", scriptPackage(sheet1, sheet2)));
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.sheet(1).name(), "Данные");
    EXPECT_EQ(b.sheet(2).name(), "Итоги");
    const Sheet& s = b.sheet(1);
    EXPECT_EQ(s.text(1, 1), "Район");
    EXPECT_EQ(s.text(1, 2), "Проведено");
    // _x000D_ stands for a carriage return, and xml:space keeps the leading space.
    EXPECT_EQ(s.text(2, 1), " Две\r\nстроки");
    EXPECT_EQ(s.number(2, 2), 12345);
    EXPECT_EQ(s.number(2, 3), 1);
    EXPECT_EQ(s.text(2, 4), "#N/A");
    // The ISO date-time becomes a day serial, and its noon time becomes the .5 fraction.
    EXPECT_DOUBLE_EQ(s.number(2, 5), 45366.5);
    EXPECT_EQ(s.formula(3, 2), "=B2*2");
    // B3 has no cached value, so it is computed as 12345 × 2.
    EXPECT_EQ(s.number(3, 2), 24690);
    EXPECT_EQ(s.number(3, 3), 7); // a function ours lacks keeps the stored result
    // D3 sums B2 and the computed B3.
    EXPECT_EQ(s.number(3, 4), 12345 + 24690);
    // The other sheet's formula reads the first sheet through its quoted name: 12345 + 1.
    EXPECT_EQ(b.sheet(2).number(4, 3), 12346);
}

// A formula written once for a range: each other cell reads it moved to itself, whether the
// file stores results (a spreadsheet program) or not (a script). A damaged index leaves
// the stored value.
TEST_F(SpreadsheetPackageTest, SharedFormulasReadAsEachCellsOwn) {
    // Three shared formulas: si 0 over B1:B4, si 1 over D1:E2 and si 2 over F1:F2. The followers
    // carry only si, and E1 has no value at all.
    const QByteArray sheet1 = worksheet(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c>"
        "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B4\" si=\"0\">A1*2+$A$1</f><v>3</v></c>"
        "<c r=\"D1\"><f t=\"shared\" ref=\"D1:E2\" si=\"1\">"
        "SUM($A1:A$2)*10+LEN(\"A1\")+'Итоги'!A$1</f></c>"
        "<c r=\"E1\"><f t=\"shared\" si=\"1\"/></c>"
        // Whole columns are no syntax of ours: the stored results stand.
        "<c r=\"F1\"><f t=\"shared\" ref=\"F1:F2\" si=\"2\">SUM(A:A)</f><v>10</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>5</v></c>"
        "<c r=\"D2\"><f t=\"shared\" si=\"1\"/></c><c r=\"E2\"><f t=\"shared\" si=\"1\"/></c>"
        "<c r=\"F2\"><f t=\"shared\" si=\"2\"/><v>10</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>7</v></c>"
        "</row><row r=\"4\"><c r=\"A4\"><v>4</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/></c>"
        "</row>");
    // si 0 on this sheet is defined in row 3, after the cells in row 2 that already use it.
    const QByteArray sheet2 =
        worksheet("<row r=\"1\"><c r=\"A1\"><v>100</v></c><c r=\"B1\"><v>200</v></c></row>"
                  // Before the formula's first cell; indexes negative, no number, too large.
                  "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>42</v></c>"
                  "<c r=\"B2\"><f t=\"shared\" si=\"-1\"/><v>43</v></c>"
                  "<c r=\"C2\"><f t=\"shared\" si=\"x\"/><v>44</v></c>"
                  "<c r=\"D2\"><f t=\"shared\" si=\"99999999999\"/></c></row>"
                  "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" ref=\"A2:B3\" si=\"0\">A1+1</f></c>"
                  "<c r=\"B3\"><f t=\"shared\" si=\"0\"/></c>"
                  "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>45</v></c></row>");
    Workbook b;
    read(b, zip("shared.xlsx", scriptPackage(sheet1, sheet2)));
    const Sheet& s = b.sheet(1);
    // Each follower moves the relative A1 down by its row offset while $A$1 stays fixed. The
    // cached 5 and 7 match, and B4, which has no cached value, computes 4 × 2 + 1 = 9.
    const QList<QPair<QString, double>> columnB = {
        {"=A1*2+$A$1", 3}, {"=A2*2+$A$1", 5}, {"=A3*2+$A$1", 7}, {"=A4*2+$A$1", 9}};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(s.formula(r, 2), columnB[r - 1].first) << r;
        EXPECT_EQ(s.number(r, 2), columnB[r - 1].second) << r;
    }
    // E2 is one row and one column from D1. $A1 keeps its column, A$2 keeps its row, and the "A1"
    // inside quotes is text that does not move. The sheet name prints without quotes.
    EXPECT_EQ(s.formula(2, 5), "=SUM($A2:B$2)*10+LEN(\"A1\")+Итоги!B$1");
    // D1: SUM(A1:A2) = 3 gives 30, plus LEN("A1") = 2, plus 100 from Итоги!A1.
    EXPECT_EQ(s.number(1, 4), 30 + 2 + 100);
    // E1 sums A1:B2, whose cells hold 1, 2, 3 and 5.
    EXPECT_EQ(s.number(1, 5), (1 + 2 + 3 + 5) * 10 + 2 + 200);
    EXPECT_EQ(s.number(2, 4), 20 + 2 + 100);
    EXPECT_EQ(s.number(2, 5), (2 + 5) * 10 + 2 + 200);
    // F2 gets no formula, and its stored 10 stands.
    EXPECT_EQ(s.formula(2, 6), "");
    EXPECT_EQ(s.number(2, 6), 10);

    const Sheet& damaged = b.sheet(2);
    // A2, B2 and C2 keep their stored 42, 43 and 44 as plain values. Their index is defined later,
    // is negative, or is not a number.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(damaged.formula(2, c), "") << c;
        EXPECT_EQ(damaged.number(2, c), 41 + c) << c;
    }
    // D2 has neither a usable index nor a stored value to fall back on.
    EXPECT_EQ(damaged.type(2, 4), 0);
    // B3 is one column right of A3, so A1 + 1 becomes B1 + 1 = 200 + 1.
    EXPECT_EQ(damaged.formula(3, 2), "=B1+1");
    EXPECT_EQ(damaged.number(3, 2), 201);
    EXPECT_EQ(damaged.formula(3, 3), ""); // outside the formula's range
    EXPECT_EQ(damaged.number(3, 3), 45);
}

TEST_F(SpreadsheetPackageTest, SpreadsheetProgramXlsxKeepsStylesLayoutAndView) {
    // Shared string 1 is two runs joined, with an escaped carriage return; string 2 is the one the
    // other sheet reads.
    const QByteArray strings =
        kXmlHead + "<sst " + kMain +
        " count=\"3\" uniqueCount=\"3\"><si><t>Итого</t></si>"
        "<si><r><t>Пере</t></r><r><t>нос_x000D_\nстроки</t></r></si><si><t>Лист</t></si></sst>";
    // The cells use cellXfs 1 to 4. Style 1 has the custom percent format and style 2 built-in
    // format 14. Style 3 has built-in format 4 with the second font, the solid fill, the second
    // border, alignment and no lock. Style 4 has the custom date format over the reserved gray125
    // fill. Font 0 becomes the sheet's default font.
    const QByteArray styles =
        kXmlHead + "<styleSheet " + kMain +
        "><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$-419]DD.MM.YYYY\"/></numFmts>"
        "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
        "<font><b/><i/><u/><sz val=\"12\"/><color rgb=\"FFFF0000\"/>"
        "<name val=\"Times New Roman\"/></font></fonts>"
        "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill>"
        "</fill></fills>"
        "<borders count=\"2\"><border/><border><left style=\"thin\"/><right style=\"medium\"/>"
        "<top style=\"double\"/><bottom style=\"dashDot\"><color rgb=\"FF0000FF\"/></bottom>"
        "</border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"1\"/></cellStyleXfs>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"4\" fontId=\"1\" fillId=\"2\" borderId=\"1\">"
        "<alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\"/>"
        "<protection locked=\"0\"/></xf>"
        "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"1\" borderId=\"0\"/></cellXfs>"
        "<dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs></styleSheet>";
    // Row 1 is 30 points high. The cols give column A a width of 20.71 characters, hide C:D, and
    // set one width for every column from 250 to 16384. The frozen pane splits after one column
    // and two rows.
    const QByteArray sheet1 = worksheet(
        "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" s=\"1\"><v>0.155</v></c><c r=\"C1\" s=\"2\"><v>45366</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\" s=\"3\"><v>1</v></c><c r=\"B2\" s=\"3\"><v>1234.5</v>"
        "</c><c r=\"D2\" s=\"4\"><v>45366</v></c></row>"
        "<row r=\"4\" hidden=\"1\"><c r=\"A4\"><v>0</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"str\"><f>A1&amp;\"!\"</f><v>Итого!</v></c></row>",
        "<sheetViews><sheetView showZeros=\"0\" zoomScale=\"85\" workbookViewId=\"0\">"
        "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\" "
        "state=\"frozen\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
        "<cols><col min=\"1\" max=\"1\" width=\"20.7109375\" customWidth=\"1\"/>"
        "<col min=\"3\" max=\"4\" width=\"9.140625\" hidden=\"1\"/>"
        "<col min=\"250\" max=\"16384\" width=\"3.7109375\"/></cols>",
        "<mergeCells count=\"1\"><mergeCell ref=\"A6:B7\"/></mergeCells>");
    const QByteArray sheet2 = worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row>");
    // Relative targets, the order of the sheets as the workbook lists them.
    Parts parts = {{"[Content_Types].xml", contentTypes(false)},
                   {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
                   {"xl/workbook.xml", workbook({"Второй", "Первый"}, 1)},
                   {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet2.xml"},
                                                        {"worksheet", "worksheets/sheet1.xml"},
                                                        {"sharedStrings", "sharedStrings.xml"},
                                                        {"styles", "styles.xml"}})},
                   {"xl/sharedStrings.xml", strings},
                   {"xl/styles.xml", styles},
                   {"xl/worksheets/sheet1.xml", sheet1},
                   {"xl/worksheets/sheet2.xml", sheet2}};
    Workbook b;
    read(b, zip("program.xlsx", parts));
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.sheet(1).name(), "Второй");
    // The workbook lists "Второй" first under rId1. rId1 targets sheet2.xml, whose A1 is shared
    // string 2.
    EXPECT_EQ(b.sheet(1).text(1, 1), "Лист");
    EXPECT_EQ(b.activeSheetIndex(), 2);
    const Sheet& s = b.sheet(2);
    EXPECT_EQ(s.name(), "Первый");
    EXPECT_EQ(s.defaultFont().name, "Arial");
    // 0.155 in the 0.0% format is 15.5%, shown with the decimal comma.
    EXPECT_EQ(s.formattedText(1, 2), "15,5%");
    // Built-in format 14 and custom format 165 both show the serial as day.month.year with dots.
    EXPECT_EQ(s.formattedText(1, 3), "15.03.2024");
    EXPECT_EQ(s.formattedText(2, 4), "15.03.2024");
    EXPECT_EQ(s.text(2, 1), "Перенос\r\nстроки");
    // Built-in format 4 gives two decimals and grouped thousands.
    EXPECT_EQ(s.formattedText(2, 2), "1 234,50");
    const CellFormat& f = s.format(2, 2);
    EXPECT_EQ(f.font.name, "Times New Roman");
    EXPECT_EQ(f.font.size, 12);
    EXPECT_TRUE(f.font.bold && f.font.italic && f.font.underline);
    EXPECT_EQ(f.font.color, 0xFF0000u);
    EXPECT_EQ(f.pattern, 1);
    EXPECT_EQ(f.patternFg, 0xFFFF00u);
    EXPECT_EQ(f.left.style, BorderStyle::Thin);
    EXPECT_EQ(f.right.style, BorderStyle::Medium);
    EXPECT_EQ(f.top.style, BorderStyle::Double);
    // dashDot reads as Dashed.
    EXPECT_EQ(f.bottom.style, BorderStyle::Dashed);
    // Colours drop the alpha byte of the ARGB value.
    EXPECT_EQ(f.bottom.color, 0x0000FFu);
    EXPECT_EQ(f.hAlign, HAlign::Center);
    EXPECT_EQ(f.vAlign, VAlign::Top);
    EXPECT_TRUE(f.wordWrap);
    EXPECT_FALSE(f.locked);
    EXPECT_EQ(s.format(2, 4).pattern, 0); // the reserved fill is no fill
    EXPECT_EQ(s.formula(5, 1), "=A1&\"!\"");
    EXPECT_EQ(s.text(5, 1), "Итого!");
    // 30 points × 20 = 600.
    EXPECT_EQ(s.rowHeight(1), 600);
    EXPECT_TRUE(s.rowHidden(4));
    EXPECT_FALSE(s.rowHidden(3));
    // 20.7109375 characters in the file read back as 20 whole characters of 256 units each.
    EXPECT_EQ(s.colWidth(1), 20 * 256);
    EXPECT_TRUE(s.colHidden(3) && s.colHidden(4));
    EXPECT_FALSE(s.colHidden(5));
    // The range 250 to 16384 also sets column 256, and 3.7109375 gives 3 × 256.
    EXPECT_EQ(s.colWidth(256), 3 * 256);
    ASSERT_EQ(s.mergedRanges().size(), 1);
    EXPECT_EQ(s.mergedRanges()[0], (CellRange{6, 1, 7, 2}));
    EXPECT_EQ(s.options().frozenRows, 2);
    EXPECT_EQ(s.options().frozenCols, 1);
    EXPECT_FALSE(s.options().showZeros);
    EXPECT_EQ(s.options().zoom, 85);
    EXPECT_EQ(s.formattedText(4, 1), ""); // zeros hidden

    // The 1904 date system of old Mac files: its dates move to ours, other numbers stay.
    parts[2].second.replace("<bookViews>", "<workbookPr date1904=\"1\"/><bookViews>");
    // parts[6] is sheet1.xml. Both date cells get 43904, which is 1462 less than 45366, the gap
    // between the two date systems. They must therefore show the same day as before.
    parts[6].second.replace("<v>45366</v>", "<v>43904</v>");
    Workbook mac;
    read(mac, zip("mac.xlsx", parts));
    const Sheet& m = mac.sheet(2);
    EXPECT_EQ(m.formattedText(1, 3), "15.03.2024");
    EXPECT_EQ(m.formattedText(2, 4), "15.03.2024");
    // Numbers that are not dates keep their values.
    EXPECT_EQ(m.formattedText(2, 2), "1 234,50");
    EXPECT_EQ(m.formattedText(1, 2), "15,5%");
}

TEST_F(SpreadsheetPackageTest, OdsWithStylesRepeatsCoveredCellsAndSettings) {
    // co1 makes a column 1in wide and ro1 a row 0.5in high. ce1 combines a one-decimal percent
    // format with a yellow background, a solid border, wrapping, centring and a bold red 12pt
    // font. ce2 is a dotted day.month.year date, and ce3 shows two decimals with grouping.
    const QByteArray styles =
        "<office:font-face-decls><style:font-face style:name=\"Liberation Serif\" "
        "svg:font-family=\"'Liberation Serif'\"/></office:font-face-decls>"
        "<office:automatic-styles>"
        "<style:style style:name=\"co1\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"1in\"/></style:style>"
        "<style:style style:name=\"ro1\" style:family=\"table-row\">"
        "<style:table-row-properties style:row-height=\"0.5in\" "
        "style:use-optimal-row-height=\"false\"/></style:style>"
        "<number:percentage-style style:name=\"N11\"><number:number number:decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
        "<number:date-style style:name=\"N37\"><number:day number:style=\"long\"/>"
        "<number:text>.</number:text><number:month "
        "number:style=\"long\"/><number:text>.</number:text>"
        "<number:year number:style=\"long\"/></number:date-style>"
        "<number:number-style style:name=\"N4\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
        "style:data-style-name=\"N11\"><style:table-cell-properties "
        "fo:background-color=\"#ffff00\" fo:border=\"0.74pt solid #000000\" "
        "fo:wrap-option=\"wrap\" style:vertical-align=\"middle\"/>"
        "<style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties style:font-name=\"Liberation Serif\" fo:font-size=\"12pt\" "
        "fo:font-weight=\"bold\" fo:color=\"#ff0000\"/></style:style>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" "
        "style:data-style-name=\"N37\"/>"
        "<style:style style:name=\"ce3\" style:family=\"table-cell\" "
        "style:data-style-name=\"N4\"/></office:automatic-styles>";
    // The columns are A from co1, then B and C collapsed, then 1021 plain ones, 1024 in all. Row 1
    // repeats the ce3 cell into C1 and D1. Row 2 opens a 2 × 2 span at A2 with B2 covered. Row 3
    // is collapsed and begins with two covered cells, so its boolean lands in C3. Two rows of "x"
    // follow, then padding rows that hold nothing.
    const QByteArray tables =
        "<table:table table:name=\"Свод\">"
        "<table:table-column table:style-name=\"co1\"/>"
        "<table:table-column table:number-columns-repeated=\"2\" table:visibility=\"collapse\"/>"
        "<table:table-column table:number-columns-repeated=\"1021\"/>"
        "<table:table-row table:style-name=\"ro1\">"
        "<table:table-cell table:style-name=\"ce1\" office:value-type=\"percentage\" "
        "office:value=\"0.155\"><text:p>15,5%</text:p></table:table-cell>"
        "<table:table-cell table:style-name=\"ce2\" office:value-type=\"date\" "
        "office:date-value=\"2024-03-15\"><text:p>15.03.2024</text:p></table:table-cell>"
        "<table:table-cell table:style-name=\"ce3\" office:value-type=\"float\" "
        "office:value=\"1234.5\" table:number-columns-repeated=\"2\"/>"
        "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-spanned=\"2\" "
        "table:number-rows-spanned=\"2\" office:value-type=\"string\"><text:p>Две</text:p>"
        "<text:p>строки<text:s text:c=\"2\"/>и<text:line-break/>ещё</text:p>"
        "<office:annotation><text:p>заметка</text:p></office:annotation></table:table-cell>"
        "<table:covered-table-cell/>"
        "<table:table-cell table:formula=\"of:=[.C1]*2\" office:value-type=\"float\" "
        "office:value=\"2469\"/>"
        "<table:table-cell table:formula=\"of:=SUM([$'Второй лист'.A1:.A3])\" "
        "office:value-type=\"float\" office:value=\"0\"/></table:table-row>"
        "<table:table-row table:visibility=\"collapse\"><table:covered-table-cell "
        "table:number-columns-repeated=\"2\"/><table:table-cell office:value-type=\"boolean\" "
        "office:boolean-value=\"true\"/></table:table-row>"
        // Two rows alike, then the padding to the end of the sheet.
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
        "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>"
        "</table:table>"
        "<table:table table:name=\"Второй лист\"><table:table-row table:number-rows-repeated=\"3\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"5\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"PT12H30M00S\"/>"
        "</table:table-row></table:table>";
    // The view settings name the active table and give "Свод" split mode 2 at position 1 in both
    // directions.
    const QByteArray settings =
        "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
        "config:name=\"Views\"><config:config-item-map-entry><config:config-item "
        "config:name=\"ActiveTable\" config:type=\"string\">Второй лист</config:config-item>"
        "<config:config-item-map-named config:name=\"Tables\"><config:config-item-map-entry "
        "config:name=\"Свод\"><config:config-item config:name=\"HorizontalSplitMode\" "
        "config:type=\"short\">2</config:config-item><config:config-item "
        "config:name=\"HorizontalSplitPosition\" config:type=\"int\">1</config:config-item>"
        "<config:config-item config:name=\"VerticalSplitMode\" config:type=\"short\">2"
        "</config:config-item><config:config-item config:name=\"VerticalSplitPosition\" "
        "config:type=\"int\">1</config:config-item></config:config-item-map-entry>"
        "</config:config-item-map-named></config:config-item-map-entry>"
        "</config:config-item-map-indexed></config:config-item-set>";
    Workbook b;
    read(b, zip("calc.ods", odsPackage(styles, tables, settings)));
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.activeSheetIndex(), 2);
    const Sheet& s = b.sheet(1);
    EXPECT_EQ(s.name(), "Свод");
    EXPECT_EQ(s.formattedText(1, 1), "15,5%");
    EXPECT_EQ(s.formattedText(1, 2), "15.03.2024");
    EXPECT_EQ(s.formattedText(1, 3), "1 234,50");
    // The repeated cell fills C1 and D1 alike.
    EXPECT_EQ(s.formattedText(1, 4), "1 234,50");
    // E1 is one of the 1020 repeated empty cells.
    EXPECT_EQ(s.type(1, 5), 0);
    const CellFormat& f = s.format(1, 1);
    // The font name and size may be stored on the cell or inherited from the sheet default. Either
    // way they must match ce1's font face and 12pt.
    EXPECT_EQ(f.font.name.isEmpty() ? s.defaultFont().name : f.font.name, "Liberation Serif");
    EXPECT_EQ(f.font.size > 0 ? f.font.size : s.defaultFont().size, 12);
    EXPECT_TRUE(f.font.bold);
    EXPECT_EQ(f.font.color, 0xFF0000u);
    EXPECT_EQ(f.pattern, 1);
    EXPECT_EQ(f.patternFg, 0xFFFF00u);
    // A 0.74pt solid border reads as Thin.
    EXPECT_EQ(f.left.style, BorderStyle::Thin);
    EXPECT_EQ(f.hAlign, HAlign::Center);
    // vertical-align middle maps to Center.
    EXPECT_EQ(f.vAlign, VAlign::Center);
    EXPECT_TRUE(f.wordWrap);
    // Paragraphs join with \n, text:s with c=2 gives two spaces, and text:line-break gives another
    // \n. The annotation's text is left out.
    EXPECT_EQ(s.text(2, 1), "Две\nстроки  и\nещё");
    EXPECT_EQ(s.type(2, 2), 0);
    ASSERT_EQ(s.mergedRanges().size(), 1);
    // The 2 × 2 span from A2 covers A2:B3.
    EXPECT_EQ(s.mergedRanges()[0], (CellRange{2, 1, 3, 2}));
    // [.C1] is C1 on the same sheet, so of:=[.C1]*2 becomes =C1*2 with the value 2 × 1234.5.
    EXPECT_EQ(s.formula(2, 3), "=C1*2");
    EXPECT_EQ(s.number(2, 3), 2469);
    EXPECT_EQ(s.formula(2, 4), "=SUM('Второй лист'!A1:A3)");
    // The cached 0 is not kept. The second sheet's A1:A3 are three repeated 5s, so the sum is 15.
    EXPECT_EQ(s.number(2, 4), 15);
    // Past the two covered cells, row 3's boolean is C3, and true reads as 1.
    EXPECT_EQ(s.number(3, 3), 1);
    EXPECT_TRUE(s.rowHidden(3));
    EXPECT_EQ(s.text(4, 1), "x");
    EXPECT_EQ(s.text(5, 1), "x");
    // The 1048570 padding rows hold no content and do not extend the sheet.
    EXPECT_EQ(s.lastRow(), 5);
    // 0.5in is 720 twentieths of a point.
    EXPECT_EQ(s.rowHeight(1), 720);
    // 1in is 96 pixels; less 5 pixels of padding, measured in 7-pixel digits of 256 units each.
    EXPECT_EQ(s.colWidth(1), int(std::lround((96.0 - 5) / 7 * 256)));
    EXPECT_TRUE(s.colHidden(2) && s.colHidden(3));
    EXPECT_EQ(s.options().frozenCols, 1);
    EXPECT_EQ(s.options().frozenRows, 1);
    EXPECT_EQ(b.sheet(2).number(3, 1), 5);
    // PT12H30M00S is 12.5 of 24 hours: 0.5 + 1/48.
    EXPECT_DOUBLE_EQ(b.sheet(2).number(3, 2), 0.5 + 1.0 / 48);
}

TEST_F(SpreadsheetPackageTest, DamagedAndHostileFilesAreRefusedAndTheBookKept) {
    // 300 rows, each with an inline string and a number, so the compressed sheet is well over 100
    // bytes.
    const QByteArray rows = [] {
        QByteArray r;
        for (int i = 1; i <= 300; ++i)
            r += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"inlineStr\"><is><t>Проведено " +
                 QByteArray::number(i) + "</t></is></c><c><v>" + QByteArray::number(i * 12345) +
                 "</v></c></row>";
        return r;
    }();
    const QByteArray sheet = worksheet(rows);
    const QByteArray small = worksheet("<row r=\"1\"><c><v>1</v></c></row>");
    const QString good = zip("good.xlsx", scriptPackage(sheet, small));
    const QByteArray goodBytes = bytesOf(good);
    // first and size give the position and length of sheet1.xml's data within the archive bytes,
    // as the flips below use them.
    const auto [first, size] = entryData(goodBytes, "xl/worksheets/sheet1.xml");
    ASSERT_GT(size, 100);

    const QString xlsx = QStringLiteral("повреждён или не является книгой Excel (.xlsx): ");
    const QString ods = QStringLiteral("повреждён или не является таблицей OpenDocument (.ods): ");
    // Bits flipped inside the compressed sheet: refused, or (a flip the inflater never
    // reads) the very same cells; never changed ones.
    int refused = 0;
    for (int k = 0; k < 48; ++k) {
        QByteArray flipped = goodBytes;
        // k runs in even steps from the data's first byte (k = 0) to its last (k = 47), flipping
        // bit k mod 8.
        flipped[first + (size - 1) * k / 47] ^= char(1 << (k % 8));
        Workbook b;
        QString error;
        if (!ExternalFile::read(b, write("flip.xlsx", flipped), &error)) {
            ++refused;
            // A refusal names the file, the format and the damaged part.
            EXPECT_TRUE(error.startsWith("Файл \"flip.xlsx\" " + xlsx +
                                         "часть \"xl/worksheets/sheet1.xml\" повреждена"))
                << error.toStdString();
            continue;
        }
        // A flip that is accepted must leave all 300 rows exactly as they were written.
        for (int r = 1; r <= 300; ++r) {
            ASSERT_EQ(b.sheet(1).text(r, 1), QStringLiteral("Проведено %1").arg(r)) << k;
            ASSERT_EQ(b.sheet(1).number(r, 2), r * 12345) << k;
        }
    }
    // At most 4 of the 48 flips may go unnoticed.
    EXPECT_GE(refused, 44);
    QList<QPair<QString, QString>> cases;
    // The sheet's XML is cut in half but still zipped intact.
    Parts parts = scriptPackage(sheet.left(sheet.size() / 2), small);
    cases.append({zip("cut.xlsx", parts), xlsx + "часть \"xl/worksheets/sheet1.xml\" повреждена"});
    parts = scriptPackage(sheet, small);
    // removeLast drops sheet2.xml while the relationships still name it.
    parts.removeLast();
    cases.append({zip("missing.xlsx", parts), xlsx + "нет части \"xl/worksheets/sheet2.xml\""});
    parts = scriptPackage(sheet, small);
    // Names that differ only in case count as the same, and the message quotes the second one.
    parts[2].second = workbook({"Данные", "данные"});
    cases.append({zip("twice.xlsx", parts), xlsx + "два листа с именем \"данные\""});
    // A shared-string index in a package that has no shared-strings part.
    parts = scriptPackage(worksheet("<row r=\"1\"><c t=\"s\"><v>5</v></c></row>"), small);
    cases.append(
        {zip("nostring.xlsx", parts), xlsx + "ячейка A1 ссылается на несуществующую строку 5"});
    // Plain text saved under an .xlsx name.
    cases.append({write("text.xlsx", "Район;12\r\n"),
                  xlsx + "это не zip-архив или его оглавление повреждено"});
    // A workbook of more sheets than ours take, and packages without a sheet.
    QList<QByteArray> names;
    QList<QPair<QByteArray, QByteArray>> sheetRels;
    // 4097 sheet entries, all pointing at the same sheet1.xml. The error for too many sheets has
    // its own wording rather than the format's prefix.
    for (int i = 1; i <= 4097; ++i) {
        names.append("Л" + QByteArray::number(i));
        sheetRels.append(
            qMakePair(QByteArray("worksheet"), QByteArray("/xl/worksheets/sheet1.xml")));
    }
    parts = scriptPackage(small, small);
    parts[2].second = workbook(names);
    parts[3].second = rels(sheetRels);
    cases.append({zip("many.xlsx", parts),
                  "Файл \"many.xlsx\" слишком велик или повреждён: в файле больше 4096 листов"});
    parts = scriptPackage(small, small);
    // A workbook whose sheets list is empty.
    parts[2].second = workbook({});
    cases.append({zip("nosheet.xlsx", parts), xlsx + "в файле нет ни одного листа"});
    cases.append({zip("nosheet.ods", odsPackage({}, {})), ods + "в файле нет ни одного листа"});
    // An .ods that repeats a cell two billion times, or a filled row past the sheet's end.
    const QByteArray repeated = "<table:table table:name=\"Т\"><table:table-row><table:table-cell "
                                "table:number-columns-repeated=\"2000000000\"/>"
                                "</table:table-row></table:table>";
    // 2000000000 repeats are refused, and the message quotes the attribute.
    cases.append({zip("repeat.ods", odsPackage({}, repeated)),
                  ods + "неверное число повторов number-columns-repeated=\"2000000000\""});
    // 16384 rows × 256 value cells make 4194304, the number in the message. After them come a row
    // with one empty cell and a second sheet holding a filled cell.
    const QByteArray wide = "<table:table table:name=\"Т\"><table:table-row "
                            "table:number-rows-repeated=\"16384\"><table:table-cell "
                            "office:value-type=\"float\" office:value=\"1\" "
                            "table:number-columns-repeated=\"256\"/></table:table-row>"
                            "<table:table-row><table:table-cell/></table:table-row></table:table>"
                            "<table:table table:name=\"Т2\"><table:table-row><table:table-cell "
                            "office:value-type=\"float\" office:value=\"1\"/>"
                            "</table:table-row></table:table>";
    cases.append({zip("cells.ods", odsPackage({}, wide)),
                  "Файл \"cells.ods\" слишком велик или повреждён: в файле больше 4194304 ячеек"});
    // A Cyrillic capital letter and its small form: again a clash of case only.
    cases.append({zip("twice.ods", odsPackage({}, "<table:table table:name=\"А\"/>"
                                                  "<table:table table:name=\"а\"/>")),
                  ods + "два листа с именем \"а\""});
    // A part that says it inflates to 300 MB is refused before it is inflated.
    const QString bomb = zip("bomb.ods", odsPackage({}, "<table:table table:name=\"Т\"/>"));
    QByteArray bombBytes = bytesOf(bomb);
    // The entry name appears both in the local header and in the central directory.
    for (qsizetype at = bombBytes.indexOf("content.xml"); at >= 0;
         at = bombBytes.indexOf("content.xml", at + 1)) {
        // In the zip layout, a central-directory entry has its name 46 bytes after its signature
        // and its uncompressed size at offset 24. A local header has its name at 30 and its size
        // at 22.
        const bool central = bombBytes.mid(at - 46, 4) == "PK\x01\x02";
        const qsizetype sizeAt = central ? at - 46 + 24 : at - 30 + 22;
        // 300 MiB is written little-endian into every size field found.
        const quint32 huge = 300u << 20;
        for (int i = 0; i < 4; ++i)
            bombBytes[sizeAt + i] = char((huge >> (8 * i)) & 0xFF);
    }
    cases.append({write("bomb.ods", bombBytes),
                  "Файл \"bomb.ods\" слишком велик или повреждён: часть \"content.xml\" слишком "
                  "велика в распакованном виде"});

    // Each file is read into a book holding its own text and number. After the refusal, the book
    // must still have one sheet and both values.
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.toStdString());
        Workbook b;
        b.setEntry(1, 1, "kept");
        b.setEntry(2, 2, "42");
        QString error;
        EXPECT_FALSE(ExternalFile::read(b, file, &error));
        // Messages not beginning with "Файл" are format-specific tails, so the usual prefix naming
        // the file is added to them.
        const QString expected = message.startsWith(u"Файл")
                                     ? message
                                     : "Файл \"" + QFileInfo(file).fileName() + "\" " + message;
        EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
        EXPECT_EQ(b.sheetCount(), 1);
        EXPECT_EQ(b.text(1, 1), "kept");
        EXPECT_EQ(b.number(2, 2), 42);
    }
    Workbook b;
    // The good file, which every damaged copy was made from, still reads to its last row.
    read(b, good);
    EXPECT_EQ(b.sheet(1).text(300, 1), "Проведено 300");
    EXPECT_EQ(b.sheet(1).number(300, 2), 300 * 12345);
}

namespace {

// Fills an empty font name, or a size of zero or less, from the sheet's default. A format that
// inherits the default then compares equal to one that states it outright, and a written and
// re-read file may do either.
CellFormat shownFormat(const Sheet& s, int row, int col) {
    CellFormat f = s.format(row, col);
    if (f.font.name.isEmpty())
        f.font.name = s.defaultFont().name;
    if (f.font.size <= 0)
        f.font.size = s.defaultFont().size;
    return f;
}

// Compares every cell over the larger used area of the two sheets by value, formula, shown text
// and effective format. It then compares row and column properties and the view options the writer
// keeps.
void expectSameSheet(const Sheet& a, const Sheet& b) {
    SCOPED_TRACE(a.name().toStdString());
    EXPECT_EQ(a.name(), b.name());
    const int rows = std::max(a.lastRow(), b.lastRow());
    const int cols = std::max(a.lastCol(), b.lastCol());
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            SCOPED_TRACE(cellName(r, c).toStdString());
            EXPECT_EQ(a.value(r, c), b.value(r, c));
            EXPECT_EQ(a.formula(r, c), b.formula(r, c));
            EXPECT_EQ(a.formattedText(r, c), b.formattedText(r, c));
            EXPECT_EQ(shownFormat(a, r, c), shownFormat(b, r, c));
        }
    for (int r = 1; r <= std::max(a.lastRowProps(), b.lastRowProps()); ++r) {
        EXPECT_EQ(a.rowHidden(r), b.rowHidden(r)) << r;
        EXPECT_EQ(a.rowHeight(r), b.rowHeight(r)) << r;
    }
    // Widths travel in whole pixels of a 7-pixel digit.
    for (int c = 1; c <= std::max(a.lastColProps(), b.lastColProps()); ++c) {
        EXPECT_EQ(a.colHidden(c), b.colHidden(c)) << c;
        // 256 / 14 + 1 = 19 units, which is half of one pixel (256 / 7 ≈ 36.6) rounded up.
        EXPECT_NEAR(a.colWidth(c), b.colWidth(c), 256 / 14 + 1) << c;
    }
    EXPECT_EQ(a.mergedRanges(), b.mergedRanges());
    EXPECT_EQ(a.options().frozenRows, b.options().frozenRows);
    EXPECT_EQ(a.options().frozenCols, b.options().frozenCols);
    EXPECT_EQ(a.options().showZeros, b.options().showZeros);
    EXPECT_EQ(a.options().zoom, b.options().zoom);
    EXPECT_EQ(a.options().protection, b.options().protection);
}

} // namespace

TEST_F(SpreadsheetPackageTest, OurXlsxReadsBackAsWritten) {
    // A table as the editor lays it out: service rows and column hidden, a title, a header
    // with merged cells, body rows with formats, and a second sheet of totals.
    Workbook book(2);
    book.renameSheet(1, "Форма 1");
    book.renameSheet(2, "Итоги");
    Sheet& s = book.sheet(1);
    s.setDefaultFont({"Times New Roman", 12});
    // Rows 1 to 98 and column A are hidden.
    for (int r = 1; r <= 98; ++r)
        s.setRowHidden(r, true);
    s.setColHidden(1, true);
    s.setColWidth(2, 40 * 256);
    s.setColWidth(3, 3000);
    s.setRowHeight(100, 600);
    book.setText(1, 1, 1, "1;2;7;0;0;0;1");
    // A title containing a carriage-return line break; the header below merges C100:E100.
    book.setText(1, 99, 2, "Сведения о работе\r\nза год");
    book.setText(1, 100, 2, "Показатель");
    book.setText(1, 100, 3, "Всего");
    s.addMergedRange({100, 3, 100, 5});
    book.setFormat(1, {99, 2, 99, 2}, [](CellFormat& f) {
        f.font = {"Arial", 14, true, false, true, 0x800000};
        f.hAlign = HAlign::Center;
        f.vAlign = VAlign::Center;
        f.wordWrap = true;
    });
    book.setFormat(1, {100, 2, 100, 5}, [](CellFormat& f) {
        f.left = f.right = f.top = f.bottom = {BorderStyle::Thin, 0};
        f.pattern = 1;
        f.patternFg = 0xC0C0C0;
        f.locked = false;
    });
    // Row r takes formats[r − 101] on C:E, so each of the six formats is tried once. Row 102 gets
    // a day serial under the date format.
    const QStringList formats = {"0.00", "dd.mm.yyyy", "0%", "#,##0", "@", "0.0"};
    for (int r = 101; r <= 106; ++r) {
        book.setText(1, r, 2, QStringLiteral("Строка %1").arg(r - 100));
        // C holds (r − 100) × 1234.567 except for the date in row 102, D is 0 throughout, and E
        // adds C and D.
        book.setNumber(1, r, 3, r == 102 ? 45366 : (r - 100) * 1234.567);
        book.setNumber(1, r, 4, 0);
        book.setFormula(1, r, 5, QStringLiteral("=C%1+D%1").arg(r));
        book.setNumberFormat(1, {r, 3, r, 5}, formats[r - 101]);
    }
    SheetOptions o = s.options();
    o.showZeros = false;
    o.frozenRows = 100;
    o.frozenCols = 2;
    o.zoom = 90;
    s.setOptions(o);
    // A cross-sheet formula whose sheet name needs quotes.
    book.setFormula(2, 2, 2, "=SUM('Форма 1'!C101:C106)");
    book.setText(2, 3, 2, "Две\r\nстроки");
    book.setActiveSheet(2);

    QString error;
    const QString path = dir.filePath("ours.xlsx");
    // The writer's own output goes through the same reader as other programs' files.
    ASSERT_TRUE(XlsxWriter::writeFile(book, path, &error)) << error.toStdString();
    Workbook back;
    read(back, path);
    ASSERT_EQ(back.sheetCount(), 2);
    EXPECT_EQ(back.activeSheetIndex(), 2);
    expectSameSheet(book.sheet(1), back.sheet(1));
    expectSameSheet(book.sheet(2), back.sheet(2));
    EXPECT_EQ(back.sheet(1).defaultFont().name, "Times New Roman");
    // D104 holds 0 under #,##0 with showZeros off.
    EXPECT_EQ(back.sheet(1).formattedText(104, 4), ""); // zeros stay hidden
}

// Values as files write them read to the double a full conversion gives, bit for bit: the
// short decimals that take the quick path as well as the long ones and the odd forms.
TEST(XmlNumberTest, DecimalsReadToTheSameDoubleAsAFullConversion) {
    // The reference conversion: std::from_chars after skipping one leading '+', which from_chars
    // does not accept. Anything empty, out of range or not consumed in full becomes NaN.
    auto full = [](const std::string& s) {
        const char* begin = s.data() + (!s.empty() && s[0] == '+');
        const char* end = s.data() + s.size();
        double v = 0;
        const auto [stop, error] = std::from_chars(begin, end, v);
        return error == std::errc() && stop == end && begin != end ? v : std::nan("");
    };
    // Compares bit patterns, so 0 and −0 differ, while two NaNs count as equal.
    auto same = [](double a, double b) {
        return std::isnan(a) ? std::isnan(b)
                             : std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
    };
    // The seed is fixed, so a failing string repeats.
    std::mt19937_64 random(43);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 18);
        // point = digits adds no point and gives an integer; point = 0 gives a leading point, as
        // in ".25".
        const int point = int(random() % (digits + 1)); // digits before the point
        // A quarter of the strings are negative.
        std::string s = random() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                s += '.';
            s += char('0' + random() % 10);
        }
        ASSERT_TRUE(same(XmlAttributes::number(QString::fromStdString(s)), full(s))) << s;
    }
    for (const char* s : {"0", "-0", "+3", "007.50", "1.", ".5", "-.5", "1e3", "-2.5E-3",
                          "123456789012345", "1234567890123456", "0.000000000000001",
                          "9007199254740993", "0.1000000000000000055511151231257827"})
        EXPECT_TRUE(same(XmlAttributes::number(QString::fromLatin1(s)), full(s))) << s;
    // −0 keeps its sign.
    EXPECT_TRUE(std::signbit(XmlAttributes::number(u"-0")));
    // Surrounding spaces are trimmed, which from_chars alone would refuse.
    EXPECT_EQ(XmlAttributes::number(u" 7.25 "), 7.25);
    // A decimal comma, hex, non-ASCII digits, infinity and overflow all give NaN.
    for (const char16_t* bad :
         {u"", u"-", u"1..2", u"1,5", u"--1", u"1.2.3", u"0x10", u"١٢", u"inf", u"1e999"})
        EXPECT_TRUE(std::isnan(XmlAttributes::number(bad)))
            << QString::fromUtf16(bad).toStdString();
}

// Files readable although not as Excel writes them, each with the cell that shows it was
// read: openpyxl's empty cached values and ISO times, empty style and string parts,
// packages without relationships or with Windows path names, macro workbooks and
// templates, LibreOffice's conditional number styles, error and boolean cells, durations.
TEST_F(SpreadsheetPackageTest, FilesOfScriptsAndOtherToolsShowAsTheirProgramsShowThem) {
    // Declares the calcext prefix used by the error cell below; it is spliced into content.xml's
    // root.
    const QByteArray calcext =
        " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";
    const QByteArray twoSheets = workbook({"Данные", "Итоги"});
    const QByteArray plainRels = rels({{"worksheet", "worksheets/sheet1.xml"}});
    // Builds a one-sheet package with the workbook relationships as its last part. A null sst adds
    // no shared-strings part, while an empty but non-null one adds an empty part.
    auto xlsx = [&](const QByteArray& data, const QByteArray& sst = {}) {
        Parts p = {{"[Content_Types].xml", contentTypes()},
                   {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
                   {"xl/workbook.xml", workbook({"Лист1"})},
                   {"xl/worksheets/sheet1.xml", worksheet(data)}};
        QList<QPair<QByteArray, QByteArray>> bookRels = {{"worksheet", "worksheets/sheet1.xml"}};
        if (!sst.isNull()) {
            bookRels.append(QPair<QByteArray, QByteArray>("sharedStrings", "sharedStrings.xml"));
            p.append(QPair<QString, QByteArray>("xl/sharedStrings.xml", sst));
        }
        p.append(QPair<QString, QByteArray>("xl/_rels/workbook.xml.rels", rels(bookRels)));
        return p;
    };
    // N2 uses N2P0 (0.00) for values ≥ 0, and otherwise a red "-" before 0.00. N3 uses the grouped
    // one-decimal N3P0 for values > 0, the same in parentheses for values < 0, and the text "ноль"
    // for anything else. N4 shows hours beyond 24 without truncating them, and N5 shows a boolean.
    const QByteArray elapsedStyles =
        "<office:automatic-styles>"
        "<number:number-style style:name=\"N2P0\" style:volatile=\"true\"><number:number "
        "number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:number-style style:name=\"N2\"><style:text-properties fo:color=\"#ff0000\"/>"
        "<number:text>-</number:text><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/><style:map style:condition=\"value()&gt;=0\" "
        "style:apply-style-name=\"N2P0\"/></number:number-style>"
        "<number:number-style style:name=\"N3P0\" style:volatile=\"true\"><number:number "
        "number:decimal-places=\"1\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
        "</number:number-style>"
        "<number:number-style style:name=\"N3P1\" "
        "style:volatile=\"true\"><number:text>(</number:text>"
        "<number:number number:decimal-places=\"1\" number:min-integer-digits=\"1\" "
        "number:grouping=\"true\"/><number:text>)</number:text></number:number-style>"
        "<number:number-style style:name=\"N3\"><number:text>ноль</number:text>"
        "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"N3P0\"/>"
        "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"N3P1\"/>"
        "</number:number-style>"
        "<number:time-style style:name=\"N4\" number:truncate-on-overflow=\"false\">"
        "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
        "<number:text>:</number:text><number:seconds number:style=\"long\"/></number:time-style>"
        "<number:boolean-style style:name=\"N5\"><number:boolean/></number:boolean-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
        "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>"
        "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"N5\"/>"
        "</office:automatic-styles>";
    auto odsCell = [](const QByteArray& attributes, const QByteArray& text = {}) {
        return "<table:table-cell " + attributes + "><text:p>" + text +
               "</text:p></table:table-cell>";
    };
    // Ten cells in one row: three under N2, three under N3, a 255-hour duration, two booleans and
    // a formula cell marked as an error.
    const QByteArray odsRow =
        "<table:table table:name=\"Лист1\"><table:table-row>" +
        odsCell("table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"12.5\"") +
        odsCell("table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"-12.5\"") +
        odsCell("table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"0\"") +
        odsCell("table:style-name=\"ce2\" office:value-type=\"float\" office:value=\"1234.5\"") +
        odsCell("table:style-name=\"ce2\" office:value-type=\"float\" office:value=\"-1234.5\"") +
        odsCell("table:style-name=\"ce2\" office:value-type=\"float\" office:value=\"0\"") +
        odsCell("table:style-name=\"ce3\" office:value-type=\"time\" "
                "office:time-value=\"PT255H10M10S\"") +
        odsCell("table:style-name=\"ce4\" office:value-type=\"boolean\" "
                "office:boolean-value=\"true\"") +
        odsCell("office:value-type=\"boolean\" office:boolean-value=\"false\"") +
        odsCell("table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" "
                "calcext:value-type=\"error\"",
                "#DIV/0!") +
        "</table:table-row></table:table>";
    Parts ods = odsPackage(elapsedStyles, odsRow);
    // ods[1] is content.xml; without this declaration the calcext attribute would not be valid
    // namespaced XML.
    ods[1].second.replace("<office:document-content ", "<office:document-content" + calcext + " ");

    // Each entry holds a file name, its parts and the expected shown texts of row 1. openpyxl: B1
    // and C1 have empty cached values and are computed, D1's empty s is ignored, and F1's time
    // alone is 49530 / 86400 of a day. strings: the empty <si/> shows as an empty A1. bare: there
    // are no content types or relationships, so the sheets are found at their usual paths.
    // windows: the entry names use backslashes.
    const struct {
        const char* name;
        Parts parts;
        const char* shown; // A1, B1 … of the first sheet, tab-separated
    } kFiles[] = {
        {"openpyxl.xlsx",
         xlsx("<row r=\"1\"><c r=\"A1\"><v>21</v></c><c r=\"B1\"><f>A1*2</f><v></v></c>"
              "<c r=\"C1\" t=\"str\"><f>\"x\"&amp;A1</f><v></v></c><c r=\"D1\" s=\"\"><v>5</v></c>"
              "<c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"d\"><v>13:45:30</v></c>"
              "<c r=\"G1\" t=\"d\"><v>2024-03-15</v></c></row>"),
         "21\t42\tx21\t5\tИСТИНА\t0,573263888888889\t45366"},
        {"strings.xlsx",
         xlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
              kXmlHead + "<sst " + kMain + "><si/><si><t>Район</t></si></sst>"),
         "\tРайон"},
        {"emptystrings.xlsx", xlsx("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>", ""), "7"},
        {"bare.xltx",
         {{"xl/workbook.xml", twoSheets},
          {"xl/worksheets/sheet1.xml", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
          {"xl/worksheets/sheet2.xml", worksheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")}},
         "1"},
        {"windows.xlsm",
         {{"[Content_Types].xml", contentTypes()},
          {"_rels\\.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
          {"xl\\workbook.xml", workbook({"Лист1"})},
          {"xl\\_rels\\workbook.xml.rels", plainRels},
          {"xl\\worksheets\\sheet1.xml", worksheet("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")}},
         "3"},
        {"calc.ods", ods,
         "12,50\t-12,50\t0,00\t1 234,5\t(1 234,5)\tноль\t255:10:10\tИСТИНА\tЛОЖЬ\t#DIV/0!"},
    };
    for (const auto& f : kFiles) {
        Workbook b;
        read(b, zip(QString::fromUtf8(f.name), f.parts));
        QStringList shown;
        for (int c = 1; c <= b.sheet(1).lastCol(); ++c)
            shown << b.sheet(1).formattedText(1, c).replace(QChar(0xA0), u' ');
        EXPECT_EQ(shown.join(u'\t'), QString::fromUtf8(f.shown)) << f.name;
    }
    // Red stays the colour of the negative section, for whoever writes the format on.
    Workbook b;
    read(b, zip("calc.ods", ods));
    // N2's map becomes a two-section format: the positive section comes from N2P0, and the
    // negative one carries [RED] and the literal minus.
    EXPECT_EQ(b.sheet(1).format(1, 2).numberFormat, "0.00;[RED]\"-\"0.00");
}

// A sheet larger than ours is cut with a word naming it, the other sheets read whole; a
// workbook encrypted with a password is said to be one.
TEST_F(SpreadsheetPackageTest, LargeSheetIsCutAndEncryptedWorkbookNamed) {
    // IW is column 257 and row 20001 lies past 16384, so both cells are cut and only A1 remains.
    const QByteArray wide = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"IW1\"><v>257</v></c></row>"
                            "<row r=\"20001\"><c r=\"A20001\"><v>20001</v></c></row>";
    const QString path =
        zip("large.xlsx", scriptPackage(worksheet(wide), worksheet("<row r=\"2\"><c r=\"B2\">"
                                                                   "<v>5</v></c></row>")));
    Workbook b;
    QString error;
    ExternalFile::Result result;
    // A sheet that was cut still reads successfully, and the cut is reported in result.warnings.
    ASSERT_TRUE(ExternalFile::read(b, path, &error, {}, &result)) << error.toStdString();
    EXPECT_EQ(b.sheet(1).number(1, 1), 1);
    EXPECT_EQ(b.sheet(1).lastRow(), 1);
    // The second sheet reads whole.
    EXPECT_EQ(b.sheet(2).number(2, 2), 5);
    EXPECT_EQ(result.warnings,
              QStringList{"Лист \"Данные\" больше, чем вмещает таблица (16384 строки, 256 "
                          "столбцов): прочитаны первые 16384 строки и 256 столбцов"});

    // A fixed eight-byte header and padding, then the stream name "EncryptedPackage" in two-byte
    // little-endian characters, then more padding.
    QByteArray encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    encrypted += QByteArray(1024, '\0');
    for (const char c : QByteArray("EncryptedPackage"))
        encrypted.append(c).append('\0');
    encrypted += QByteArray(1024, '\0');
    // Sets A1 on the active sheet so the book can be checked after the refusal.
    b.setNumber(1, 1, 99);
    EXPECT_FALSE(ExternalFile::read(b, write("secret.xlsx", encrypted), &error));
    // The message says the file is password-protected rather than damaged.
    EXPECT_EQ(error, "Файл \"secret.xlsx\" защищён паролем");
    EXPECT_EQ(b.sheet(1).number(1, 1), 99);
}

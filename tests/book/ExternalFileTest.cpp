/*
 * Checks ExternalFile's reading of text, .xlsx, .ods and .xls files into a Workbook, along with
 * the TextSplitter and TextEncoding pieces it uses. Files are built by hand, by libxlsxwriter, by
 * XlsxWriter or by the XlsFile and storedZip helpers, written into a temporary directory for each
 * test, then read back and compared cell by cell. A failing read must return false with a Russian
 * message naming the file and leave the target book as it was. A read that succeeds replaces the
 * book's contents.
 */
#include "book/io/ExternalFile.h"
#include "book/StoredZip.h"
#include "book/XlsFile.h"
#include "book/io/TextEncoding.h"
#include "book/io/TextSplitter.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TextEncoding::Encoding;

namespace {

// Owns a temporary directory that lives for one test, plus helpers that write files into it and
// check a book left untouched.
class ExternalFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes to a file of that name in the directory and returns its full path. A failed
    // open is reported, but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A book that must survive a failed read untouched.
    void fillKept(Workbook& b) {
        b.setEntry(1, 1, "kept");
        b.setEntry(2, 2, "42");
    }
    // Matches fillKept: one sheet, the text in A1 and the number parsed from "42" in B2.
    void expectKept(const Workbook& b) {
        EXPECT_EQ(b.sheetCount(), 1);
        EXPECT_EQ(b.text(1, 1), "kept");
        EXPECT_EQ(b.number(2, 2), 42);
    }
    // Wraps table XML in a minimal OpenDocument content.xml that declares the office, table and
    // text namespaces the cells use.
    QString odsContent(const QString& cells) const {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<office:document-content "
                              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                              "office:version=\"1.2\"><office:body><office:spreadsheet>%1"
                              "</office:spreadsheet></office:body></office:document-content>")
            .arg(cells);
    }
    // Packs a mimetype entry and content.xml into a zip through storedZip. No manifest or styles
    // are added.
    QString writeOds(const QString& name, const QString& tables) const {
        return write(name,
                     storedZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                {"content.xml", odsContent(tables).toUtf8()}}));
    }
    QTemporaryDir dir;
};

// A header row whose second field holds the separator inside quotes.
const QString kHeader = QStringLiteral("Показатель;\"Код; старый\";Значение\r\n");

} // namespace

TEST(TextSplitterTest, QualifiedFieldsKeepSeparatorsQuotesAndBreaks) {
    const auto rows = TextSplitter::splitDelimited(
        u"a;\"b\"\r\n\"x;y\";\"say \"\"hi\"\"\";\"two\nlines\"\n;;\nlast;", ';', '"');
    // Doubled quotes inside a qualified field become one quote, and line breaks stay inside the
    // field. ";;" gives three empty fields, and a trailing ";" adds one empty field at the end.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"a", "b"}));
    EXPECT_EQ(rows[1], QStringList({"x;y", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(rows[2], QStringList({"", "", ""}));
    EXPECT_EQ(rows[3], QStringList({"last", ""}));
    // Without a qualifier the quotes are plain characters.
    EXPECT_EQ(TextSplitter::splitDelimited(u"\"a;b\"", ';', QChar())[0],
              QStringList({"\"a", "b\""}));
    // Empty input gives no rows at all, not one empty row.
    EXPECT_TRUE(TextSplitter::splitDelimited(u"", ';', '"').isEmpty());
}

TEST(TextSplitterTest, FixedWidthCutsAtCharacterPositions) {
    // Widths 7 and 5 cut after characters 7 and 12, counting Cyrillic letters once each. Fields
    // lose their padding, the rest of the line forms the last field with its inner blank, and a
    // short line gives only the fields it reaches.
    const auto rows = TextSplitter::splitFixed(u"Итого  12   7\r\nab\nРайон  3    15 x", {7, 5});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"Итого", "12", "7"}));
    EXPECT_EQ(rows[1], QStringList({"ab"}));
    EXPECT_EQ(rows[2], QStringList({"Район", "3", "15 x"}));
}

TEST(TextEncodingTest, DetectsTheThreeCyrillicEncodings) {
    const QString text = QStringLiteral("Показатель;Объём;Ёлки\r\nрайон;12\r\n");
    const QByteArray utf8Bom = "\xEF\xBB\xBF" + text.toUtf8();
    Encoding used = Encoding::Auto;
    // With Auto, the encoding found is reported through used.
    EXPECT_EQ(TextEncoding::decode(utf8Bom, Encoding::Auto, &used), text);
    EXPECT_EQ(used, Encoding::Utf8);
    EXPECT_EQ(TextEncoding::decode(text.toUtf8(), Encoding::Auto, &used), text);
    for (const Encoding e : {Encoding::Windows1251, Encoding::Cp866}) {
        const QByteArray bytes = TextEncoding::encode(text, e);
        // The encoded bytes must differ from UTF-8, or detection would not be put to the test.
        EXPECT_NE(bytes, text.toUtf8());
        EXPECT_EQ(TextEncoding::decode(bytes, Encoding::Auto, &used), text);
        EXPECT_EQ(used, e);
    }
    // A chosen encoding is applied as chosen; UTF-16 without its mark is little-endian.
    EXPECT_NE(
        TextEncoding::decode(TextEncoding::encode(text, Encoding::Cp866), Encoding::Windows1251),
        text);
    EXPECT_EQ(TextEncoding::decode(QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(text)),
                                   Encoding::Utf16),
              text);
    // A UTF-16 file read as ANSI or UTF-8 gives no zero characters to the cells.
    const QByteArray utf16 = TextEncoding::encode(QStringLiteral("Итог;12"), Encoding::Utf16);
    for (const Encoding e : {Encoding::Windows1251, Encoding::Cp866, Encoding::Utf8})
        EXPECT_FALSE(TextEncoding::decode(utf16, e).contains(QChar(0)));
}

TEST_F(ExternalFileTest, CsvInEveryEncodingGivesTheSameCells) {
    // The header ends in CRLF and the other lines in LF, so both line ends are read.
    const QString text =
        kHeader + QStringLiteral("Район;\"1;2\";12,5\n\"ООО \"\"Ромашка\"\"\";;7\n");
    const QList<QPair<QString, QByteArray>> files = {
        {"utf8.csv", "\xEF\xBB\xBF" + text.toUtf8()},
        {"nobom.csv", text.toUtf8()},
        {"ansi.csv", TextEncoding::encode(text, Encoding::Windows1251)},
        {"dos.csv", TextEncoding::encode(text, Encoding::Cp866)}};
    // Every encoding must give identical cells, and the trailing line break adds no fourth row.
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        Workbook b;
        QString error;
        ASSERT_TRUE(ExternalFile::read(b, write(name, bytes), &error)) << error.toStdString();
        EXPECT_EQ(b.text(1, 1), "Показатель");
        EXPECT_EQ(b.text(1, 2), "Код; старый");
        EXPECT_EQ(b.text(2, 2), "1;2");
        EXPECT_EQ(b.number(2, 3), 12.5);
        EXPECT_EQ(b.text(3, 1), "ООО \"Ромашка\"");
        // An empty field between two separators leaves the cell empty.
        EXPECT_EQ(b.type(3, 2), 0);
        EXPECT_EQ(b.number(3, 3), 7);
        EXPECT_EQ(b.sheet(1).lastRow(), 3);
    }
}

TEST_F(ExternalFileTest, TextFixedWidthAndLinesOnly) {
    const QString p =
        write("report.txt",
              TextEncoding::encode(QStringLiteral("Район  12   =A1\r\nГород  3"), Encoding::Cp866));
    Workbook b;
    QString error;
    ExternalFile::TextOptions o;
    o.fixedWidth = true;
    o.widths = {7, 5};
    ExternalFile::Result result;
    ASSERT_TRUE(ExternalFile::read(b, p, &error, o, &result));
    EXPECT_EQ(result.encoding, Encoding::Cp866);
    EXPECT_EQ(b.text(1, 1), "Район");
    EXPECT_EQ(b.number(1, 2), 12);
    EXPECT_EQ(b.type(1, 3), 2); // a field starting with "=" stays text
    EXPECT_EQ(b.number(2, 2), 3);
    // Default options plus linesOnly put each whole line in column 1. Reading into the same book
    // replaces the earlier cells, so columns 2 and 3 are gone.
    o = {};
    o.linesOnly = true;
    ASSERT_TRUE(ExternalFile::read(b, p, &error, o));
    EXPECT_EQ(b.text(1, 1), "Район  12   =A1");
    EXPECT_EQ(b.sheet(1).lastCol(), 1);
}

TEST_F(ExternalFileTest, XlsxFromLibxlsxwriterAndFromOurWriter) {
    const QByteArray file = QFile::encodeName(path("lxw.xlsx"));
    // libxlsxwriter counts rows and columns from 0 and the book from 1.
    lxw_workbook* wb = workbook_new(file.constData());
    lxw_worksheet* ws1 = workbook_add_worksheet(wb, "Данные");
    worksheet_write_string(ws1, 0, 0, "Район", nullptr);
    worksheet_write_number(ws1, 0, 1, 12.5, nullptr);
    // The formula is stored with 25 as its result alongside it.
    worksheet_write_formula_num(ws1, 1, 1, "=B1*2", nullptr, 25);
    // A boolean cell is read as the number 1.
    worksheet_write_boolean(ws1, 2, 0, 1, nullptr);
    lxw_worksheet* ws2 = workbook_add_worksheet(wb, "Второй");
    worksheet_write_string(ws2, 3, 2, "Итого", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    Workbook b;
    QString error;
    ASSERT_TRUE(ExternalFile::read(b, path("lxw.xlsx"), &error)) << error.toStdString();
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.sheet(1).name(), "Данные");
    EXPECT_EQ(b.text(1, 1), "Район");
    EXPECT_EQ(b.number(1, 2), 12.5);
    EXPECT_EQ(b.number(2, 2), 25); // the kept result of the formula
    EXPECT_EQ(b.number(3, 1), 1);
    EXPECT_EQ(b.sheet(2).text(4, 3), "Итого");

    // Two sheets. The four-argument setEntry names the sheet first, putting "x" at E5 of sheet 2.
    Workbook ours(2);
    ours.setEntry(1, 1, "Объект");
    // Entered with a comma, so it must come back as the number 3.25. The formula's value 4.25 must
    // survive the round trip too.
    ours.setEntry(1, 2, "3,25");
    ours.setEntry(2, 2, "=B1+1");
    ours.setEntry(2, 5, 5, "x");
    ASSERT_TRUE(XlsxWriter::writeFile(ours, path("ours.xlsx"), &error));
    Workbook back;
    ASSERT_TRUE(ExternalFile::read(back, path("ours.xlsx"), &error)) << error.toStdString();
    ASSERT_EQ(back.sheetCount(), 2);
    EXPECT_EQ(back.text(1, 1), "Объект");
    EXPECT_EQ(back.number(1, 2), 3.25);
    EXPECT_EQ(back.number(2, 2), 4.25);
    EXPECT_EQ(back.sheet(2).text(5, 5), "x");
}

TEST_F(ExternalFileTest, OdsBuiltFromXml) {
    // The bare table-cell in the second row stands for an empty column 1, so the value 3 lands in
    // column 2. Float cells are read from their office:value attribute.
    const QString p = writeOds(
        "book.ods",
        "<table:table table:name=\"Лист1\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>Район</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"17.5\"/>"
        "</table:table-row><table:table-row>"
        "<table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"3\"/>"
        "</table:table-row></table:table>"
        "<table:table table:name=\"Лист2\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row></table:table>");
    Workbook b;
    QString error;
    ASSERT_TRUE(ExternalFile::read(b, p, &error)) << error.toStdString();
    ASSERT_EQ(b.sheetCount(), 2);
    EXPECT_EQ(b.text(1, 1), "Район");
    EXPECT_EQ(b.number(1, 2), 17.5);
    EXPECT_EQ(b.number(2, 2), 3);
    EXPECT_EQ(b.sheet(2).text(1, 1), "x");
}

TEST_F(ExternalFileTest, DamagedFilesLeaveTheBookAsItWas) {
    // A truncated .xlsx.
    Workbook source;
    // 200 rows of text, after which the file is cut to its first half.
    for (int r = 1; r <= 200; ++r)
        source.setEntry(r, 1, QStringLiteral("строка %1").arg(r));
    QString error;
    ASSERT_TRUE(XlsxWriter::writeFile(source, path("full.xlsx"), &error));
    QFile full(path("full.xlsx"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString truncated = write("cut.xlsx", bytes.left(bytes.size() / 2));

    // A cell of 100 000 characters, in a .csv and in an .ods.
    const QString longCsv = write("long.csv", "a;" + QByteArray(100000, 'x') + "\r\n");
    const QString longOds = writeOds(
        "long.ods", "<table:table table:name=\"Длинный\"><table:table-row><table:table-cell/>"
                    "<table:table-cell office:value-type=\"string\"><text:p>" +
                        QString(100000, 'y') +
                        "</text:p></table:table-cell>"
                        "</table:table-row></table:table>");
    // A binary file named .csv, and garbage named .xls and .ods.
    QByteArray binary;
    // 37 is odd, so i * 37 % 256 runs through all 256 byte values, zero included, sixteen times
    // over.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 37 % 256);
    const QString binCsv = write("data.csv", binary);
    const QString binXls = write("old.xls", binary);
    // A zip with a mimetype entry but no content.xml.
    const QString odsNoContent = write("empty.ods", storedZip({{"mimetype", "x"}}));
    // A few kilobytes with a cell in row 65536, and a text too large to read whole
    // (sparse: it takes no disk).
    const QString hugeXls = write("huge.xls", XlsFile::make("Лист1", {{65535, 255, 1.0}}));
    // Workbooks under a password (FILEPASS after the first BOF; a later Excel's package
    // encrypted in the same container), and a sector chain that comes back to itself.
    QByteArray stream = XlsFile::workbookStream("Лист1", {{0, 0, 1.0}});
    stream.insert(20, QByteArray("\x2F\x00\x06\x00\x00\x00\x01\x00\x01\x00", 10));
    const QString lockedXls = write("locked.xls", XlsFile::compoundFile(stream, "Workbook"));
    const QString encryptedXlsx =
        write("later.xls", XlsFile::compoundFile(QByteArray(4096, 'x'), "EncryptedPackage"));
    QByteArray looping = XlsFile::make("Лист1", {{0, 0, 1.0}});
    // Writes 2 as the 32-bit little-endian value at index 2 of the block after the first 512
    // bytes, which makes the chain loop back to itself.
    qToLittleEndian(quint32(2), looping.data() + 512 + 4 * 2);
    const QString loopXls = write("loop.xls", looping);
    const QString hugeCsv = write("huge.csv", "a;b\r\n");
    // The file is grown to 100 MiB after its few bytes are written, and the message gives its size
    // in whole megabytes.
    ASSERT_TRUE(QFile(hugeCsv).resize(100 * 1024 * 1024));

    // Each message is matched as a prefix, since some go on with details. The long-cell cases name
    // the sheet, row, column and the 32767-character limit of a cell. An unknown extension lists
    // the accepted ones, and a missing file is named by its full path.
    const QList<QPair<QString, QString>> cases = {
        {truncated, "Файл \"cut.xlsx\" повреждён или не является книгой Excel (.xlsx): "},
        {longCsv, "Лист \"Лист1\", строка 1, столбец 2: текст ячейки длиной 100000 символов, а "
                  "ячейка вмещает не более 32767"},
        {longOds, "Файл \"long.ods\" слишком велик или повреждён: Лист \"Длинный\", строка 1, "
                  "столбец 2: текст ячейки длиной 100000 символов, а ячейка вмещает не более "
                  "32767"},
        {binCsv, "Файл \"data.csv\" не является текстовым"},
        {binXls, "Файл \"old.xls\" повреждён или не является книгой Excel 97–2003 (.xls)"},
        {odsNoContent, "Файл \"empty.ods\" повреждён или не является таблицей OpenDocument (.ods)"},
        {path("table.dbx"), "Файлы \"table.dbx\" не читаются: ожидается .xlsx, .ods, .xls, .csv, "
                            ".txt или .prn"},
        {path("missing.csv"), "Файл \"" + path("missing.csv") + "\" не найден"},
        {lockedXls, "Файл \"locked.xls\" защищён паролем"},
        {encryptedXlsx, "Файл \"later.xls\" защищён паролем"},
        {loopXls, "Файл \"loop.xls\" повреждён или не является книгой Excel 97–2003 (.xls): "
                  "цепочка секторов потока повреждена"},
        {hugeCsv, "Файл \"" + hugeCsv + "\" слишком велик: 100 МБ, допускается не более 64 МБ"}};
    // Every case starts from a filled book and must fail with its message while leaving that book
    // untouched.
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file.toStdString());
        Workbook b;
        fillKept(b);
        QString e;
        EXPECT_FALSE(ExternalFile::read(b, file, &e));
        EXPECT_TRUE(e.startsWith(message)) << e.toStdString();
        expectKept(b);
    }
    // A sheet beyond our size is read as far as it fits, with a word naming it.
    Workbook b;
    QString e;
    ExternalFile::Result result;
    // Default text options are passed only to reach the Result. The read succeeds but stops at
    // 16384 rows and 256 columns, and says so in result.warnings.
    ASSERT_TRUE(ExternalFile::read(b, hugeXls, &e, {}, &result)) << e.toStdString();
    EXPECT_EQ(result.warnings,
              QStringList{"Лист \"Лист1\" больше, чем вмещает таблица (16384 строки, 256 "
                          "столбцов): прочитаны первые 16384 строки и 256 столбцов"});
}

TEST_F(ExternalFileTest, XlsMadeByteByByteReadsNumbersAndCyrillicTexts) {
    // Coordinates here are zero-based, so (3, 2) is C4 of the book.
    const QByteArray xls = XlsFile::make(QStringLiteral("Свод"), {{0, 0, QStringLiteral("Район")},
                                                                  {0, 1, 12.5},
                                                                  {1, 0, QStringLiteral("Ёлкино")},
                                                                  {1, 1, -3.0},
                                                                  {3, 2, QStringLiteral("Район")}});
    Workbook b;
    QString e;
    ASSERT_TRUE(ExternalFile::read(b, write("old.xls", xls), &e)) << e.toStdString();
    const Sheet& s = b.sheet(1);
    EXPECT_EQ(s.name(), "Свод");
    EXPECT_EQ(s.text(1, 1), "Район");
    EXPECT_EQ(s.number(1, 2), 12.5);
    EXPECT_EQ(s.text(2, 1), "Ёлкино");
    EXPECT_EQ(s.number(2, 2), -3);
    // Row 3 was never written and stays empty.
    EXPECT_EQ(s.type(3, 1), 0);
    EXPECT_EQ(s.text(4, 3), "Район"); // a shared string used twice
    EXPECT_EQ(s.lastRow(), 4);

    // The same file cut short is refused and the book kept.
    fillKept(b);
    // 1536 bytes, three times 512, keep only the start of the file.
    EXPECT_FALSE(ExternalFile::read(b, write("cut.xls", xls.left(1536)), &e));
    EXPECT_TRUE(e.startsWith("Файл \"cut.xls\" повреждён")) << e.toStdString();
    expectKept(b);
}

TEST(ExternalFileTextTest, FieldsBecomeWhatTypedInputGives) {
    // Each field is a case where reading could differ from typing: signs, either decimal
    // separator, leading zeros, a date, a percent, grouping by a blank, a lone minus, an exponent,
    // and more digits than a double holds exactly.
    const QStringList fields = {"12",    "-12,5", "3.25",  "1.3", "007",   "1.3.2004",
                                "5%",    "Район", "1 234", "-",   ",5",    "12,",
                                "1,2,3", "=A1",   "a1",    "1e5", "0.000", "123456789012345678"};
    Workbook read;
    QString error;
    // All fields form one line split at semicolons, so field c lands in column c + 1 of row 1.
    ASSERT_TRUE(ExternalFile::readText(read, fields.join(';'), {}, &error));
    Workbook typed;
    for (int c = 0; c < fields.size(); ++c) {
        SCOPED_TRACE(fields[c].toStdString());
        // A field starting with "=" is compared with setText, because a read never makes a formula
        // while typing it would.
        if (fields[c].startsWith('='))
            typed.setText(1, 1, c + 1, fields[c]);
        else
            typed.setEntry(1, 1, c + 1, fields[c]);
        EXPECT_EQ(read.type(1, c + 1), typed.type(1, c + 1));
        EXPECT_EQ(read.number(1, c + 1), typed.number(1, c + 1));
        EXPECT_EQ(read.text(1, c + 1), typed.text(1, c + 1));
    }
}

TEST(ExternalFileTextTest, ALineRefusedHalfWayLeavesTheSheetEmpty) {
    // Lines are written while the text is split: the first one must not stay behind.
    Workbook book;
    QString error;
    // Row 2 starts with a quoted field of 40000 characters, more than the 32767 a cell holds.
    const QString text = "1;Район\r\n\"" + QString(40000, 'x') + "\";2\r\n";
    EXPECT_FALSE(ExternalFile::readText(book, text, {}, &error));
    EXPECT_TRUE(error.contains("строка 2, столбец 1")) << error.toStdString();
    // lastRow 0 shows that row 1, already written during the split, was taken back.
    EXPECT_EQ(book.sheet(1).lastRow(), 0);
    // The same book can be read into again after the failure.
    ASSERT_TRUE(ExternalFile::readText(book, QStringLiteral("\"a;\"\"b\"\"\";c\r\n"), {}, &error));
    EXPECT_EQ(book.text(1, 1), "a;\"b\""); // a built field outlives the ones after it
    EXPECT_EQ(book.text(1, 2), "c");
}

/*
 * Builds the list of readers that the mutation run damages files for. Each reader pairs good seed
 * files, made here in memory or through temporary files, with a function that feeds a damaged copy
 * to one of the program's parsers and reports whether the copy was taken. Book formats go through
 * NativeFormat or ExternalFile, and tables go through DbfTable beside a matching memo file.
 * Conditions, ini text and single XML parts of a zipped package each go through their own parser.
 * Seeds that are shared across calls are built once in function-local statics. Readers that touch
 * disk write into the given folder, and a failed write makes the case count as refused.
 */
#include "mutation/MutationReaders.h"

#include "medstat/ConditionCompiler.h"
#include "medstat/ConditionEvaluator.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfWithMemo.h"
#include "core/IniFile.h"
#include "medstat/ReportTree.h"
#include "book/XlsFile.h"
#include "book/ZipWriter.h"
#include "book/io/ExternalFile.h"
#include "book/io/NativeFormat.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

namespace {

// True only when the file opened, every byte was written and the flush succeeded. A short write
// counts as failure, so a reader never goes on to parse a truncated file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A workbook with what a user's book has: sheets, numbers, texts, formulas, formats.
QByteArray nativeBook(bool bodyOnly) {
    // setEntry numbers the sheet first, then the row, then the column, as the formulas below bear
    // out.
    Workbook b;
    b.insertSheet(2, QStringLiteral("Итоги"));
    b.setEntry(1, 1, 1, QStringLiteral("12,5"));
    b.setEntry(1, 1, 2, QStringLiteral("Район"));
    b.setEntry(1, 2, 1, QStringLiteral("=A1*2+Итоги!B2"));
    b.setEntry(1, 3, 1, QStringLiteral("01.03.2004"));
    // This cell is the B2 that the first sheet's formula reads through Итоги!B2. The sum on this
    // sheet covers the three column-1 entries of the first sheet, so the seed holds cross-sheet
    // references in both directions.
    b.setEntry(2, 2, 2, QStringLiteral("7"));
    b.setEntry(2, 3, 3, QStringLiteral("=СУММ(Лист1!A1:A3)"));
    b.setNumberFormat(1, CellRange(1, 1, 3, 1), QStringLiteral("0.00"));
    b.sheet(1).addMergedRange(CellRange(5, 1, 5, 3));
    b.sheet(1).setRowHeight(4, 400);
    // With bodyOnly the seed is encodeBody's output, later fed to decodeBody. Otherwise it is the
    // full save output that load reads.
    return bodyOnly ? NativeFormat::encodeBody(b) : NativeFormat::save(b);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // Returns an empty array when the file cannot be opened, which leaves any seed built from it
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same book as our .xlsx writer writes it.
QByteArray xlsxBook() {
    Workbook b;
    // The directory and the file written into it are deleted when dir leaves scope, so the bytes
    // must be read before returning.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.xlsx"));
    // The book reaches the writer through a native save and load round trip.
    NativeFormat::load(b, nativeBook(false));
    // A failed write yields an empty seed.
    return XlsxWriter::writeFile(b, path) ? fileBytes(path) : QByteArray();
}

// An .ods as a spreadsheet program writes one: styles, repeats, a covered cell, a date.
QByteArray odsBook() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.ods"));
    // Column properties repeat over three columns, a spanned cell is followed by its covered cell,
    // and the second row repeats twice. Mutations therefore land on counts that the reader must
    // expand.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\">"
        "<office:automatic-styles><style:style style:name=\"co1\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"2.5cm\"/></style:style>"
        "</office:automatic-styles><office:body><office:spreadsheet>"
        "<table:table table:name=\"Лист1\"><table:table-column table:style-name=\"co1\" "
        "table:number-columns-repeated=\"3\"/><table:table-row><table:table-cell "
        "office:value-type=\"float\" office:value=\"12.5\"><text:p>12,5</text:p>"
        "</table:table-cell><table:table-cell table:number-columns-spanned=\"2\" "
        "office:value-type=\"string\"><text:p>Район</text:p></table:table-cell>"
        "<table:covered-table-cell/></table:table-row><table:table-row "
        "table:number-rows-repeated=\"2\"><table:table-cell office:value-type=\"date\" "
        "office:date-value=\"2004-03-01\"/><table:table-cell table:formula=\"of:=[.A1]*2\" "
        "office:value-type=\"float\" office:value=\"25\"/></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype entry is listed ahead of content.xml. A failed zip write yields an empty seed.
    return writeZip(path, {{QStringLiteral("mimetype"),
                            QByteArray("application/vnd.oasis.opendocument.spreadsheet")},
                           {QStringLiteral("content.xml"), content}})
               ? fileBytes(path)
               : QByteArray();
}

using ZipParts = QList<QPair<QString, QByteArray>>;

// Every entry of a zip, in order.
ZipParts unzip(const QByteArray& bytes) {
    // Stays empty if the bytes do not open as a zip.
    ZipParts parts;
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 tells libzip not to free the buffer, so bytes must outlive z. Once the archive opens
    // it owns the source, so the source is freed here only when opening failed.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!z) {
        if (source)
            zip_source_free(source);
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // Entries that cannot be opened or stat'ed are skipped, so the list may hold fewer parts
        // than the archive.
        if (!f || zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        // Sized from the uncompressed size that the stat reports.
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts.append({QString::fromUtf8(st.name), data});
    }
    // Closing the read-only archive also releases the buffer source it took over.
    zip_close(z);
    return parts;
}

// A package whose one XML part is the damaged one, packed again around it, so that the
// damage is to counts and repeats the reader parses, not to the compressed stream.
struct PackageSeed {
    // Every entry of the good package in order, kept so the package can be packed again around a
    // damaged part.
    ZipParts parts;
    // Must equal an entry name exactly. Otherwise partOf returns empty and readRepacked packs the
    // good part unchanged.
    QString damaged;
};

// Reads the file just written at path as the editor opens a file of another program, and
// removes it.
bool readWritten(const QString& path) {
    Workbook b;
    QString error;
    // The error text is discarded; only success counts.
    const bool ok = ExternalFile::read(b, path, &error);
    // Removed whatever the outcome, so the next case does not find the previous file.
    QFile::remove(path);
    return ok;
}

bool readRepacked(const PackageSeed& seed, const QByteArray& xml, const QString& path) {
    // Works on a copy so the shared static seed stays intact from case to case.
    ZipParts parts = seed.parts;
    // Only the entry with the damaged name is replaced; every other entry keeps its good bytes.
    for (auto& part : parts)
        if (part.first == seed.damaged)
            part.second = xml;
    return writeZip(path, parts) && readWritten(path);
}

const PackageSeed& xlsxSeed() {
    // Built once on first use. partOf at setup and every later read then share the same parts, so
    // the other entries always match the part that was damaged.
    static const PackageSeed seed{unzip(xlsxBook()), QStringLiteral("xl/worksheets/sheet1.xml")};
    return seed;
}

const PackageSeed& odsSeed() {
    static const PackageSeed seed{unzip(odsBook()), QStringLiteral("content.xml")};
    return seed;
}

// Empty when the named part is missing, for example when the book failed to build and unzip found
// no entries.
QByteArray partOf(const PackageSeed& seed) {
    for (const auto& part : seed.parts)
        if (part.first == seed.damaged)
            return part.second;
    return {};
}

bool readNative(const QByteArray& bytes, bool bodyOnly) {
    Workbook b;
    return bodyOnly ? NativeFormat::decodeBody(b, bytes) : NativeFormat::load(b, bytes);
}

QByteArray nativeMeaning(const QByteArray& bytes) {
    Workbook b;
    // Two loadable files mean the same when their bodies re-encode equally. The runner compares
    // this only for taken files, and load decides taking too, so the empty result never meets a
    // taken file.
    return NativeFormat::load(b, bytes) ? NativeFormat::encodeBody(b) : QByteArray();
}

bool readExternal(const QByteArray& bytes, const QString& path) {
    // The caller picks the file name, and its extension is the only format hint ExternalFile::read
    // receives.
    return writeFile(path, bytes) && readWritten(path);
}

// The runner's seed index is an index into this list, so the dbf and dbf-memo readers look up a
// table's own memo and memo extension by it.
const QList<DbfWithMemo::DbfPair>& dbfSeeds() {
    // A wide memo field holds block numbers whose byte offset overflows.
    static const QList<DbfWithMemo::DbfPair> seeds = {
        DbfWithMemo::make(0x83, 20), DbfWithMemo::make(0x8B), DbfWithMemo::make(0xF5)};
    return seeds;
}

// Opens the table and reads every value of every live record, memos included.
bool readDbf(const QString& folder, const QByteArray& table, const QByteArray& memo,
             const char* memoExt) {
    // Both files share base name T in one folder, with the extension the seed pair gives the memo.
    const QString path = QDir(folder).filePath(QStringLiteral("T.DBF"));
    const QString memoPath = QDir(folder).filePath(QStringLiteral("T.") + memoExt);
    if (!writeFile(path, table) || !writeFile(memoPath, memo))
        return false;
    bool ok = true;
    try {
        DbfTable t = DbfTable::open(path);
        // Values are read and dropped. Only a thrown DbfError counts as refusal; any other
        // exception leaves this function.
        for (bool more = t.first(); more; more = t.next())
            for (int i = 0; i < t.fieldCount(); ++i)
                t.value(i);
    } catch (const DbfError&) {
        ok = false;
    }
    // Both files are removed whether the read succeeded or not.
    QFile::remove(path);
    QFile::remove(memoPath);
    return ok;
}

// Conditions as the health-ministry file writes them, checked against a small report.
const ReportTree& conditionReport() {
    // Three rows, each added under both 4 and 3 with the same remaining keys. Row r's column c
    // holds r*10+c, so row 2 column 0 holds 20. Row codes come out as 001, 002 and 003.
    static const ReportTree report = [] {
        ReportTree t;
        for (int r = 1; r <= 3; ++r) {
            std::array<double, kReportColumns> v{};
            for (int c = 0; c < kReportColumns; ++c)
                v[size_t(c)] = r * 10 + c;
            t.add(4, 25, 1, 1001, QStringLiteral("00%1").arg(r), v);
            t.add(3, 25, 1, 1001, QStringLiteral("00%1").arg(r), v);
        }
        return t;
    }();
    return report;
}

bool readCondition(const QByteArray& bytes) {
    try {
        const Condition c = CompileCondition(QString::fromUtf8(bytes));
        // The evaluator gets the same 25 and 4 that the rows were added with. The failures it
        // finds are computed and dropped.
        ConditionEvaluator(conditionReport(), 25, 4).failures(c);
        // Taken when neither ConditionError nor OperandFailure was thrown. Other exceptions are
        // not caught here.
        return true;
    } catch (const ConditionError&) {
    } catch (const OperandFailure&) {
    }
    return false;
}

} // namespace

// Builds every seed on each call, including temporary .xlsx and .ods writes. The runner calls it,
// and so does the test's parameter list.
QList<MutationReader> MutationReaders() {
    QList<MutationReader> readers;
    // The only reader here with a meaning function, so the runner checks taken damage for this
    // reader alone.
    readers.append({QStringLiteral("vts"),
                    {nativeBook(false)},
                    [](const QByteArray& b, int, const QString&) { return readNative(b, false); },
                    nativeMeaning});
    // Behind the checksum: the body decoder meets damage the checksum would have stopped.
    readers.append({QStringLiteral("vts-body"),
                    {nativeBook(true)},
                    [](const QByteArray& b, int, const QString&) { return readNative(b, true); }});
    // The runner cycles through the three seeds by case number modulo the seed count.
    readers.append(
        {QStringLiteral("xls"),
         {XlsFile::make(QStringLiteral("Лист1"), {{0, 0, 12.5},
                                                  {0, 1, QStringLiteral("Район")},
                                                  {2, 3, QStringLiteral("итого")},
                                                  {40, 7, -3.0}}),
          // Strings carried on in CONTINUE records; a 5.0/95 workbook.
          XlsFile::make(
              QStringLiteral("Свод"),
              {{0, 0, QString(4200, QChar(0x0416))}, {1, 0, QStringLiteral("Район")}, {1, 1, 7.0}}),
          XlsFile::make(QStringLiteral("Свод"), {{0, 0, QStringLiteral("Район")}, {3, 2, 1.5}},
                        XlsFile::Version::Biff5)},
         [](const QByteArray& b, int, const QString& folder) {
             return readExternal(b, QDir(folder).filePath(QStringLiteral("m.xls")));
         }});
    // The seeds cover quoted separators, doubled quotes, an empty last field, exponent and comma
    // decimals, and a BOM with a newline inside a quoted field.
    readers.append({QStringLiteral("csv"),
                    {QByteArray("Код;Название;Сумма;Дата\r\n1;\"Район; север\";12,5;01.03.2004\r\n"
                                "2;\"Кавычки \"\"внутри\"\"\";-7;\r\n3;;1e5;31.12.1999\r\n"),
                     QByteArray("\xEF\xBB\xBF"
                                "a;b\n\"многострочное\nполе\";2\n")},
                    [](const QByteArray& b, int, const QString& folder) {
                        return readExternal(b, QDir(folder).filePath(QStringLiteral("m.csv")));
                    }});
    // Tab-separated, with header bytes that are not valid UTF-8.
    readers.append({QStringLiteral("txt"),
                    {QByteArray("\xCA\xEE\xE4\t\xD1\xF3\xEC\xEC\xE0\n1\t12,5\n2\t-3\n")},
                    [](const QByteArray& b, int, const QString& folder) {
                        return readExternal(b, QDir(folder).filePath(QStringLiteral("m.txt")));
                    }});
    // Both lists keep dbfSeeds order, so seed i of either reader pairs with dbfSeeds()[i].
    QList<QByteArray> tables, memos;
    for (const DbfWithMemo::DbfPair& p : dbfSeeds()) {
        tables << p.table;
        memos << p.memo;
    }
    readers.append(
        {QStringLiteral("dbf"), tables, [](const QByteArray& b, int seed, const QString& folder) {
             // The damaged table is read beside its seed's good memo.
             const DbfWithMemo::DbfPair& p = dbfSeeds()[seed];
             return readDbf(folder, b, p.memo, p.memoExt);
         }});
    readers.append({QStringLiteral("dbf-memo"), memos,
                    [](const QByteArray& b, int seed, const QString& folder) {
                        const DbfWithMemo::DbfPair& p = dbfSeeds()[seed];
                        // The good table is read beside the damaged memo.
                        return readDbf(folder, p.table, b, p.memoExt);
                    }});
    // Each condition text is compiled and then evaluated against conditionReport.
    readers.append({QStringLiteral("conditions"),
                    {QByteArray("  001,1001,1:2,1.2<=001,1001,3,1X'2'*"),
                     QByteArray("  (001,1001,1,1+001,1001,2,1)/'2'-(-001,1001,3,1:3);0;100*"),
                     QByteArray("  1,001,1001,1+2,1=0,001,1001,1,1+'10'*")},
                    [](const QByteArray& b, int, const QString&) { return readCondition(b); }});
    readers.append({QStringLiteral("ini"),
                    {QByteArray("\xEF\xBB\xBF[Options]\r\nDBMain=\"C:\\Zemrak\\MAIN.GDB\"\r\n"
                                "; comment\r\nUserMain=SYSDBA\r\n\r\n[Windows]\r\nLeft = 10 \r\n")},
                    [](const QByteArray& b, int, const QString&) {
                        // Parses the text, reads one value, changes another and serializes again.
                        // The case is taken when the result is not empty.
                        IniFile ini;
                        ini.fromBytes(b);
                        ini.value(QStringLiteral("Options"), QStringLiteral("DBMain"));
                        ini.setValue(QStringLiteral("Windows"), QStringLiteral("Left"), "11");
                        return !ini.toBytes().isEmpty();
                    }});
    readers.append(
        {QStringLiteral("xlsx"), {xlsxBook()}, [](const QByteArray& b, int, const QString& folder) {
             return readExternal(b, QDir(folder).filePath(QStringLiteral("m.xlsx")));
         }});
    readers.append(
        {QStringLiteral("ods"), {odsBook()}, [](const QByteArray& b, int, const QString& folder) {
             return readExternal(b, QDir(folder).filePath(QStringLiteral("m.ods")));
         }});
    // The seed is the good sheet1.xml text. Each case puts it into a copy of the package written
    // as x.xlsx.
    readers.append({QStringLiteral("xlsx-sheet-xml"),
                    {partOf(xlsxSeed())},
                    [](const QByteArray& b, int, const QString& folder) {
                        return readRepacked(xlsxSeed(), b,
                                            QDir(folder).filePath(QStringLiteral("x.xlsx")));
                    }});
    // Same as above, with content.xml inside an .ods package.
    readers.append({QStringLiteral("ods-content-xml"),
                    {partOf(odsSeed())},
                    [](const QByteArray& b, int, const QString& folder) {
                        return readRepacked(odsSeed(), b,
                                            QDir(folder).filePath(QStringLiteral("x.ods")));
                    }});
    return readers;
}

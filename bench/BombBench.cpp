// Hostile packed files of at most 1 MB against every reader that unpacks: each may cost at
// most 5 s and 300 MB, whatever it claims to unpack to. Beside each bomb, the time of
// reading an ordinary file that unpacks to as much as the bomb may, for scale. Every bomb
// is made here: a cell repeated to fill the budget of its size, spaces the parser must
// wade through, a quarter-megabyte file unpacking to 250 MB, repeats of an .ods, and a
// native book claiming a large body.
#include "BenchSupport.h"

#include "book/io/ExternalFile.h"
#include "book/io/ImportLimits.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

#include <cstring>

namespace {

constexpr double kCeilingMs = 5000;
constexpr double kCeilingMb = 300;
constexpr qint64 kFileBytes = 1 << 20;

using Parts = QList<QPair<QByteArray, QByteArray>>;

// Deflated parts; a part named "pad" is stored as it is, random bytes to bring the file
// near a megabyte so that its budget is the largest a file of that size gets.
void writeZip(const QString& path, const Parts& parts) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, data] : parts) {
        const zip_int64_t i =
            zip_file_add(z, name.constData(),
                         zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0), 0);
        zip_set_file_compression(z, zip_uint64_t(i), name == "pad" ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 9);
    }
    zip_close(z);
}

QByteArray randomBytes(qint64 n) {
    QByteArray b(qsizetype(n), Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char& c : b)
        c = char(rng.generate());
    return b;
}

const QByteArray kTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
const QByteArray kWorkbook =
    "<?xml version=\"1.0\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Bomb\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kWorkbookRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray kRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

// A sheet of `bytes` unpacked: rows of `cell` as many as fit, or filler when `filler`.
QByteArray sheetXml(qint64 bytes, const QByteArray& cell, bool filler) {
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                            "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray tail = "</sheetData></worksheet>";
    QByteArray xml = head;
    xml.reserve(qsizetype(bytes));
    if (filler) {
        xml += "<row r=\"1\"><c><v>1</v></c></row>";
        xml += QByteArray(qsizetype(bytes - xml.size() - tail.size()), ' ');
    } else {
        const QByteArray row = "<row>" + cell.repeated(256) + "</row>";
        while (xml.size() + row.size() + tail.size() <= bytes)
            xml += row;
    }
    return xml + tail;
}

void writeXlsx(const QString& path, const QByteArray& sheet, qint64 pad) {
    Parts parts = {{"[Content_Types].xml", kTypes},
                   {"_rels/.rels", kRels},
                   {"xl/workbook.xml", kWorkbook},
                   {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                   {"xl/worksheets/sheet1.xml", sheet}};
    if (pad > 0)
        parts.append({"pad", randomBytes(pad)});
    writeZip(path, parts);
}

// The pad that brings a package to a megabyte.
qint64 padTo(const QString& path, qint64 target) {
    return std::max<qint64>(0, target - QFileInfo(path).size() - 200);
}

// A bomb near a megabyte whose sheet unpacks to all its budget allows.
QString xlsxAtBudget(const QDir& dir, const char* name, const QByteArray& cell, bool filler) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const qint64 inflated = ImportLimits::inflatedBudget(kFileBytes) - (64 << 10);
    const QByteArray sheet = sheetXml(inflated, cell, filler);
    writeXlsx(path, sheet, 0);
    writeXlsx(path, sheet, padTo(path, kFileBytes));
    return path;
}

// An ordinary sheet of about `bytes` unpacked: numbers that differ, as users have them.
QString ordinaryXlsx(const QDir& dir, qint64 bytes) {
    const QString path = dir.filePath(QStringLiteral("ordinary.xlsx"));
    QByteArray xml = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                     "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    QRandomGenerator rng(7);
    for (int r = 1; xml.size() < bytes && r <= 16384; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 256 && xml.size() < bytes; ++c)
            xml += "<c><v>" + QByteArray::number(rng.bounded(1000000) / 100.0) + "</v></c>";
        xml += "</row>";
    }
    writeXlsx(path, xml + "</sheetData></worksheet>", 0);
    return path;
}

QString odsRepeats(const QDir& dir) {
    const QString path = dir.filePath(QStringLiteral("repeats.ods"));
    const QByteArray content =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"Bomb\"><table:table-row "
        "table:number-rows-repeated=\"16384\"><table:table-cell "
        "table:number-columns-repeated=\"256\" office:value-type=\"float\" "
        "office:value=\"1\"><text:p>1</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"content.xml", content}});
    return path;
}

QString odsAtBudget(const QDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cells.ods"));
    const qint64 inflated = ImportLimits::inflatedBudget(kFileBytes) - (64 << 10);
    QByteArray xml = "<?xml version=\"1.0\"?><office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
                     "<office:body><office:spreadsheet><table:table table:name=\"Bomb\">";
    const QByteArray tail = "</table:table></office:spreadsheet></office:body>"
                            "</office:document-content>";
    const QByteArray row =
        "<table:table-row>" +
        QByteArray("<table:table-cell office:value-type=\"float\" office:value=\"1\"/>")
            .repeated(256) +
        "</table:table-row>";
    while (xml.size() + row.size() + tail.size() <= inflated)
        xml += row;
    xml += tail;
    const Parts parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                         {"content.xml", xml}};
    writeZip(path, parts);
    Parts padded = parts;
    padded.append({"pad", randomBytes(padTo(path, kFileBytes))});
    writeZip(path, padded);
    return path;
}

// A native book whose header claims the largest body a file of its size may have, packed
// as tightly as zlib packs: a sheet of one number repeated.
QString nativeClaim(const QDir& dir) {
    Workbook book;
    for (int r = 1; r <= 16384; ++r)
        for (int c = 1; c <= 256; ++c)
            book.setNumber(1, r, c, 1);
    const QByteArray body = NativeFormat::encodeBody(book);
    uLongf packed = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(24 + packed), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data() + 24), &packed,
              reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 9);
    out.resize(qsizetype(24 + packed));
    const QByteArray good = NativeFormat::save(Workbook());
    std::memcpy(out.data(), good.constData(), 12);
    const auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char(v >> (8 * i));
    };
    put(12, quint32(body.size()));
    put(16, quint32(packed));
    put(20, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    const QString path = dir.filePath(QStringLiteral("claim.vts"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

struct Cost {
    double ms = 0;
    double mb = 0;
    QString outcome;
};

Cost readCost(const QString& path) {
    Cost cost;
    releaseFreeMemory();
    const long before = residentBytes();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    {
        Workbook book;
        QString error;
        const bool ok = path.endsWith(QLatin1String(".vts"))
                            ? NativeFormat::loadFile(book, path, &error)
                            : ExternalFile::read(book, path, &error);
        cost.outcome = ok ? QStringLiteral("read") : error;
    }
    cost.ms = double(clock.elapsed());
    cost.mb = double(peakResidentBytes() - before) / (1 << 20);
    return cost;
}

void reportBomb(const std::string& name, const QString& path, double ordinaryMs) {
    const Cost cost = readCost(path);
    std::printf("# %s: %.0f KB, %s\n", name.c_str(), double(QFileInfo(path).size()) / 1024,
                qPrintable(cost.outcome.left(160)));
    report("bomb_" + name + "_ms", cost.ms, "ms", kCeilingMs);
    report("bomb_" + name + "_peak_mb", cost.mb, "MB", kCeilingMb);
    // A bomb's cells are the shortest XML can write them: up to twice an ordinary file's.
    if (ordinaryMs > 0)
        report("bomb_" + name + "_vs_ordinary_ms", cost.ms, "ms", 2 * ordinaryMs);
}

} // namespace

int main() {
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const qint64 budget = ImportLimits::inflatedBudget(kFileBytes);
    std::printf("# a 1 MB package may unpack to %lld MB\n", (long long)(budget >> 20));

    // For scale: an ordinary workbook unpacking to what a 1 MB bomb may unpack to.
    const QString ordinary = ordinaryXlsx(dir, budget - (64 << 10));
    const Cost plain = readCost(ordinary);
    std::printf("# ordinary: %.0f KB, %s, %.0f ms\n", double(QFileInfo(ordinary).size()) / 1024,
                qPrintable(plain.outcome.left(160)), plain.ms);

    reportBomb("xlsx_cells", xlsxAtBudget(dir, "cells.xlsx", "<c><v>1</v></c>", false), plain.ms);
    reportBomb(
        "xlsx_texts",
        xlsxAtBudget(dir, "texts.xlsx", "<c t=\"inlineStr\"><is><t>Район</t></is></c>", false),
        plain.ms);
    reportBomb("xlsx_blanks", xlsxAtBudget(dir, "blanks.xlsx", {}, true), plain.ms);
    {
        // The quarter-megabyte file that unpacked to 250 MB.
        const QString path = dir.filePath(QStringLiteral("quarter.xlsx"));
        writeXlsx(path, sheetXml(qint64(250) << 20, "<c><v>1</v></c>", false), 0);
        reportBomb("xlsx_250mb", path, plain.ms);
    }
    reportBomb("ods_repeats", odsRepeats(dir), 0);
    reportBomb("ods_cells", odsAtBudget(dir), plain.ms);
    reportBomb("vts_claim", nativeClaim(dir), 0);
    return 0;
}

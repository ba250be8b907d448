// Importing a 100 000-cell .xlsx and .ods against liborcus loading the .xlsx into its own
// document model (where liborcus is installed; otherwise against inflating the parts and
// scanning their XML alone), and a 100 000-cell CSV against a plain split of the same
// bytes; the ceilings are twice the baseline measured in this run. The peak memory of
// reading the .xlsx and the .ods is held to three times that of loading the same table
// from our own file. The same table as a legacy .xls (BIFF8, made byte by byte) is held
// to the .xlsx figure of the same run: its records need no XML parsed.
#include "BenchSupport.h"
#include "book/XlsFile.h"

#include "book/io/ExternalFile.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#ifdef ZEMRAK_BENCH_ORCUS
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#endif

#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

constexpr int kRows = 2000;
constexpr int kCols = 50; // 100 000 cells

void writeXlsx(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (c % 5 == 0)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                       QStringLiteral("Район %1").arg(r % 300).toUtf8().constData(),
                                       nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 1.5 + c, nullptr);
        }
    workbook_close(wb);
}

// The same table as an OpenDocument spreadsheet.
void writeOds(const QString& path) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                     "<office:spreadsheet><table:table table:name=\"Data\">";
    for (int r = 0; r < kRows; ++r) {
        xml += "<table:table-row>";
        for (int c = 0; c < kCols; ++c) {
            if (c % 5 == 0)
                xml += "<table:table-cell office:value-type=\"string\"><text:p>" +
                       QStringLiteral("Район %1").arg(r % 300).toUtf8() +
                       "</text:p></table:table-cell>";
            else
                xml += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                       QByteArray::number(r * 1.5 + c) + "\"/>";
        }
        xml += "</table:table-row>";
    }
    xml += "</table:table></office:spreadsheet></office:body></office:document-content>";
    static const QByteArray mime = "application/vnd.oasis.opendocument.spreadsheet";
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_file_add(z, "mimetype",
                 zip_source_buffer(z, mime.constData(), zip_uint64_t(mime.size()), 0), 0);
    zip_file_add(z, "content.xml",
                 zip_source_buffer(z, xml.constData(), zip_uint64_t(xml.size()), 0), 0);
    zip_close(z);
}

#ifndef ZEMRAK_BENCH_ORCUS
// Every part inflated and its XML scanned, nothing kept: what any reader must do.
void scanParts(const QString& path) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        QXmlStreamReader x(data);
        while (!x.atEnd())
            x.readNext();
    }
    zip_discard(z);
}
#endif

void writeXls(const QString& path) {
    QList<XlsFile::Cell> cells;
    cells.reserve(kRows * kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (c % 5 == 0)
                cells.append({r, c, QStringLiteral("Район %1").arg(r % 300)});
            else
                cells.append({r, c, r * 1.5 + c});
        }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(XlsFile::make(QStringLiteral("Data"), cells));
}

// The peak memory a read takes above what the process held before it.
long readPeak(const std::function<void()>& read) {
    releaseFreeMemory();
    const long before = residentBytes();
    if (!resetPeak())
        return -1;
    read();
    return peakResidentBytes() - before;
}

QByteArray csvBytes() {
    QString text;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c > 0)
                text += ';';
            if (c % 5 == 0)
                text += QStringLiteral("\"Район; %1\"").arg(r % 300);
            else
                text += QString::number(r * 1.5 + c);
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("big.xlsx");
    writeXlsx(xlsx);
    const QString ods = dir.filePath("big.ods");
    writeOds(ods);
    const QString xls = dir.filePath("big.xls");
    writeXls(xls);

#ifdef ZEMRAK_BENCH_ORCUS
    const std::string file = QFile::encodeName(xlsx).toStdString();
    const double baseline = bestMs(3, [&] {
        orcus::spreadsheet::document doc({1048576, 16384});
        orcus::spreadsheet::import_factory factory(doc);
        orcus::orcus_xlsx filter(&factory);
        filter.read_file(file);
    });
#else
    const double baseline = bestMs(3, [&] { scanParts(xlsx); });
#endif
    auto readInto = [](const QString& path) {
        Workbook book;
        QString error;
        if (!ExternalFile::read(book, path, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    };
    const double xlsxMs = bestMs(3, [&] { readInto(xlsx); });
    report("import_xlsx_100k_cells", xlsxMs, "ms", 2 * baseline);
    report("import_xls_100k_cells", bestMs(3, [&] { readInto(xls); }), "ms", xlsxMs);
    report("import_ods_100k_cells", bestMs(3, [&] { readInto(ods); }), "ms", 2 * baseline);

    {
        Workbook table;
        QString error;
        ExternalFile::read(table, xlsx, &error);
        NativeFormat::saveFile(table, dir.filePath("big.vts"), &error);
    }
    const long native = readPeak([&] {
        Workbook book;
        NativeFormat::loadFile(book, dir.filePath("big.vts"));
    });
    if (native > 0) {
        report("import_xlsx_100k_peak_bytes", double(readPeak([&] { readInto(xlsx); })), "bytes",
               3.0 * native);
        report("import_ods_100k_peak_bytes", double(readPeak([&] { readInto(ods); })), "bytes",
               3.0 * native);
    }

    const QByteArray bytes = csvBytes();
    const QString csv = dir.filePath("big.csv");
    QFile f(csv);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    long fields = 0;
    const double plain = bestMs(5, [&] {
        QFile in(csv);
        in.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(in.readAll());
        for (const QString& line : text.split(QLatin1String("\r\n"), Qt::SkipEmptyParts))
            fields += line.split(';').size();
    });
    const double csvOurs = bestMs(5, [&] {
        Workbook book;
        QString error;
        if (!ExternalFile::read(book, csv, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    report("import_csv_100k_cells", csvOurs, "ms", 2 * plain);
    return fields > 0 ? 0 : 1;
}

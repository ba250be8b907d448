/*
 * Saves a Workbook as an .xlsx file through libxlsxwriter. writeFile opens a SafeFileWriter,
 * captures the library's stderr, and lets writeUnprotected build the workbook at the path the
 * writer hands over; it commits only when no reason comes back and the library printed no error.
 * writeUnprotected gives each sheet a unique, legal name and passes it to writeSheet, which writes
 * cells, row and column sizes, merges and sheet options. One FormatCache, shared by all sheets,
 * turns a model format into a library format once per sheet default font. Library failures become
 * user-facing reasons through libraryReason and a check of the zip's ending.
 */
#include "book/io/XlsxWriter.h"

#include "book/model/Workbook.h"

#include "core/SafeFileWriter.h"
#include "core/platform/StderrCapture.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <xlsxwriter.h>

namespace XlsxWriter {

namespace {

// Maps the model's border styles one to one onto the library's. The return after the switch covers
// values outside the enum.
uint8_t borderStyle(BorderStyle s) {
    switch (s) {
    case BorderStyle::None:
        return LXW_BORDER_NONE;
    case BorderStyle::Thin:
        return LXW_BORDER_THIN;
    case BorderStyle::Medium:
        return LXW_BORDER_MEDIUM;
    case BorderStyle::Dashed:
        return LXW_BORDER_DASHED;
    case BorderStyle::Dotted:
        return LXW_BORDER_DOTTED;
    case BorderStyle::Thick:
        return LXW_BORDER_THICK;
    case BorderStyle::Double:
        return LXW_BORDER_DOUBLE;
    case BorderStyle::Hair:
        return LXW_BORDER_HAIR;
    }
    return LXW_BORDER_NONE;
}

// General maps to LXW_ALIGN_NONE, so no horizontal alignment is written for it.
uint8_t alignment(HAlign a) {
    switch (a) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    }
    return LXW_ALIGN_NONE;
}

uint8_t valignment(VAlign a) {
    switch (a) {
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// Formats are made once per workbook format index and sheet default font.
class FormatCache {
public:
    // Holds the book by reference and the library's formats by pointer. The library workbook owns
    // those formats, so the cache must not be used after wb is closed at the end of
    // writeUnprotected.
    explicit FormatCache(lxw_workbook* wb, const Workbook& book) : m_wb(wb), m_book(book) {}

    lxw_format* get(uint32_t index, const CellFont& sheetFont) {
        // The sheet font is part of the key because a format without its own font name or size
        // takes them from the sheet. Format 3 on sheets whose defaults are Arial 10 and Calibri 11
        // gives two library formats, "3|Arial|10" and "3|Calibri|11".
        const QString key =
            QString::number(index) + u'|' + sheetFont.name + u'|' + QString::number(sheetFont.size);
        if (auto it = m_cache.find(key); it != m_cache.end())
            return it.value();
        const CellFormat& f = m_book.formats().at(index);
        lxw_format* x = workbook_add_format(m_wb);
        const QByteArray name = (f.font.name.isEmpty() ? sheetFont.name : f.font.name).toUtf8();
        if (!name.isEmpty())
            format_set_font_name(x, name.constData());
        // The size comes from the format, else from the sheet, else 10 points.
        format_set_font_size(x, f.font.size > 0      ? f.font.size
                                : sheetFont.size > 0 ? sheetFont.size
                                                     : 10);
        if (f.font.bold)
            format_set_bold(x);
        if (f.font.italic)
            format_set_italic(x);
        if (f.font.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.font.strikeout)
            format_set_font_strikeout(x);
        // A colour of 0 is left unset, so no font colour is written for black.
        if (f.font.color != 0)
            format_set_font_color(x, f.font.color);
        // No number format is written for "General".
        if (f.numberFormat != QLatin1String("General")) {
            const QByteArray nf = f.numberFormat.toUtf8();
            format_set_num_format(x, nf.constData());
        }
        // The library sets horizontal and vertical alignment through the same call and tells them
        // apart by the constant, so both calls are needed.
        format_set_align(x, alignment(f.hAlign));
        format_set_align(x, valignment(f.vAlign));
        if (f.wordWrap)
            format_set_text_wrap(x);
        format_set_left(x, borderStyle(f.left.style));
        format_set_right(x, borderStyle(f.right.style));
        format_set_top(x, borderStyle(f.top.style));
        format_set_bottom(x, borderStyle(f.bottom.style));
        if (f.pattern > 0) {
            // Pattern numbers follow the order of XlsxStyles' pattern names, which matches the
            // library's pattern constants from 0 ("none") to 18. Larger values are held at 18.
            format_set_pattern(x, uint8_t(std::min(f.pattern, 18)));
            format_set_fg_color(x, f.patternFg);
            if (f.pattern > 1)
                format_set_bg_color(x, f.patternBg);
        }
        if (!f.locked)
            format_set_unlocked(x);
        m_cache.insert(key, x);
        return x;
    }

private:
    lxw_workbook* m_wb;
    const Workbook& m_book;
    QHash<QString, lxw_format*> m_cache;
};

void writeSheet(lxw_worksheet* ws, const Sheet& s, FormatCache& formats) {
    const CellFont& font = s.defaultFont();
    s.cells().forEach([&](int row, int col, const Cell& cell) {
        // The model counts rows and columns from 1, the library from 0, so model cell (1,1) is
        // library cell (0,0).
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t c = lxw_col_t(col - 1);
        lxw_format* fmt = formats.get(cell.format, font);
        switch (cell.kind) {
        case CellKind::Empty:
            // Empty cells are still written, as blanks, so that their formatting survives.
            worksheet_write_blank(ws, r, c, fmt);
            break;
        case CellKind::Number:
            worksheet_write_number(ws, r, c, cell.number, fmt);
            break;
        case CellKind::Text: {
            const QByteArray text = cell.text->toUtf8();
            worksheet_write_string(ws, r, c, text.constData(), fmt);
            break;
        }
        case CellKind::Formula: {
            // The formula is written with its current result from s.value: text results as
            // strings, anything else as a number.
            const QByteArray formula = s.formula(row, col).toUtf8();
            const CellValue v = s.value(row, col);
            if (v.type == CellValue::Text) {
                const QByteArray result = v.text.toUtf8();
                worksheet_write_formula_str(ws, r, c, formula.constData(), fmt, result.constData());
            } else {
                worksheet_write_formula_num(ws, r, c, formula.constData(), fmt, v.number);
            }
            break;
        }
        }
    });
    for (int row = 1; row <= s.lastRowProps(); ++row) {
        const LineProps& p = s.rowProps(row);
        // A row with a negative size that is not hidden keeps its default. A hidden row is written
        // even without a size of its own.
        if (p.size < 0 && !p.hidden)
            continue;
        // The fields are hidden, outline level and collapsed, in the library's order.
        lxw_row_col_options options{p.hidden ? uint8_t(1) : uint8_t(0), 0, 0};
        // rowHeight is divided by 20 to give the points that worksheet_set_row_opt takes.
        worksheet_set_row_opt(ws, lxw_row_t(row - 1), s.rowHeight(row) / 20.0, nullptr, &options);
    }
    for (int col = 1; col <= s.lastColProps(); ++col) {
        const LineProps& p = s.colProps(col);
        if (p.size < 0 && !p.hidden)
            continue;
        lxw_row_col_options options{p.hidden ? uint8_t(1) : uint8_t(0), 0, 0};
        // colWidth is divided by 256 to give the width unit that worksheet_set_column_opt takes.
        // Each column is set on its own, with the same first and last column.
        worksheet_set_column_opt(ws, lxw_col_t(col - 1), lxw_col_t(col - 1),
                                 s.colWidth(col) / 256.0, nullptr, &options);
    }
    for (const CellRange& m : s.mergedRanges())
        worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1),
                              lxw_row_t(m.row2 - 1), lxw_col_t(m.col2 - 1), "", nullptr);
    const SheetOptions& o = s.options();
    if (o.frozenRows > 0 || o.frozenCols > 0)
        worksheet_freeze_panes(ws, lxw_row_t(o.frozenRows), lxw_col_t(o.frozenCols));
    if (!o.showZeros)
        worksheet_hide_zero(ws);
    if (o.zoom != 100)
        worksheet_set_zoom(ws, uint16_t(std::clamp(o.zoom, 10, 400)));
    if (o.protection)
        worksheet_protect(ws, nullptr, nullptr);
}

} // namespace

// Any of "[]:*?/\" becomes "_", then the name is trimmed and cut to 31 characters. An apostrophe
// at either end turns every apostrophe into "_". "Q1/Q2" gives "Q1_Q2", and a name that ends up
// empty becomes "Sheet" plus the 1-based index.
QString sheetName(const QString& name, int index) {
    QString clean;
    for (const QChar ch : name)
        clean += QStringLiteral("[]:*?/\\").contains(ch) ? QChar(u'_') : ch;
    clean = clean.trimmed().left(31);
    if (clean.startsWith(u'\'') || clean.endsWith(u'\''))
        clean.replace(u'\'', u'_');
    return clean.isEmpty() ? QStringLiteral("Sheet%1").arg(index) : clean;
}

namespace {

// What libxlsxwriter's failure means to the user when the system gave no reason.
QString libraryReason(lxw_error result, int systemError) {
    // systemError is errno as read right after the failing library call. When it is set, the
    // system's own text explains file and zip failures; otherwise the fallbacks carry the
    // library's error number.
    switch (result) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (systemError)
            return SafeFileWriter::systemReason(systemError);
        return QStringLiteral("ошибка записи архива книги (%1)").arg(int(result));
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("не хватило памяти");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        if (systemError)
            return SafeFileWriter::systemReason(systemError);
        return QStringLiteral("не удалось записать промежуточные файлы");
    default:
        return QStringLiteral("ошибка упаковки книги (%1)").arg(int(result));
    }
}

// libxlsxwriter does not check every write of the zip it makes: a file cut short lacks
// the closing record of the zip directory.
bool endsAsZip(const QString& path) {
    // Reads the four bytes 22 from the end, where the zip's end-of-central-directory record begins
    // when the archive has no comment, and compares them with that record's signature. A file that
    // is shorter, or that cannot be opened or sought, counts as cut short.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || !file.seek(file.size() - 22))
        return false;
    return file.read(4) == QByteArrayLiteral("PK\x05\x06");
}

} // namespace

QString writeUnprotected(const Workbook& book, const QString& path) {
    // QFile::encodeName gives the path in the file system's 8-bit encoding for the library's C
    // API.
    const QByteArray file = QFile::encodeName(path);
    // errno is cleared so that any value seen after workbook_new was set by that call. A null
    // workbook with no errno is taken as a lack of memory.
    errno = 0;
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        return errno ? SafeFileWriter::systemReason(errno) : QStringLiteral("не хватило памяти");
    FormatCache formats(wb, book);
    QSet<QString> used;
    for (int i = 1; i <= book.sheetCount(); ++i) {
        QString name = sheetName(book.sheet(i).name(), i);
        // Excel compares sheet names without regard to case.
        while (used.contains(name.toLower()))
            name = sheetName(name.left(27) + QStringLiteral("_%1").arg(i), i);
        used.insert(name.toLower());
        const QByteArray utf8 = name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, utf8.constData());
        if (!ws) {
            // The workbook is closed before returning so that the library releases it.
            workbook_close(wb);
            return QStringLiteral("недопустимое имя листа \"%1\"").arg(name);
        }
        writeSheet(ws, book.sheet(i), formats);
        // activeSheetIndex counts from 1, like i.
        if (i == book.activeSheetIndex())
            worksheet_activate(ws);
    }
    errno = 0;
    // errno is cleared right before the close and read right after it, so systemError belongs to
    // the close, where the library assembles the zip.
    const lxw_error result = workbook_close(wb);
    const int systemError = errno;
    if (result != LXW_NO_ERROR)
        return libraryReason(result, systemError);
    // Even a close that reports success is checked for a complete zip ending.
    if (!endsAsZip(path))
        return systemError ? SafeFileWriter::systemReason(systemError)
                           : QStringLiteral("файл записан не полностью");
    return {};
}

bool writeFile(const Workbook& book, const QString& path, QString* error) {
    SafeFileWriter out(path);
    if (out.open()) {
        // The library prints its failures in English; the user reads ours instead.
        StderrCapture libraryWords;
        // handOverPath supplies the path that writeUnprotected writes to; commit runs only when no
        // reason came back.
        QString reason = writeUnprotected(book, out.handOverPath());
        // A reason is also made when the captured stderr holds "[ERROR]", even though the library
        // returned success.
        if (reason.isEmpty() && libraryWords.take().find("[ERROR]") != std::string::npos)
            reason = QStringLiteral("библиотека записи .xlsx отказалась записать часть книги");
        if (!reason.isEmpty())
            out.fail(reason);
        else if (out.commit())
            return true;
    }
    // Failures from open, from writing and from commit all end here. error may be null when the
    // caller does not want the text.
    if (error)
        *error = out.errorText();
    return false;
}

} // namespace XlsxWriter

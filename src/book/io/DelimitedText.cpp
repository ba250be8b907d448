/*
 * Turns a sheet into separator-delimited text and reads such text back into a sheet. `write` and
 * `field` produce one line per used row. `read` is a character-level state machine that tracks
 * quoting and writes fields to the sheet inside one update. `decode` turns file bytes into text,
 * and the two file functions wrap these steps around a guarded write and a size-limited read.
 */
#include "book/io/DelimitedText.h"

#include "core/InputFile.h"
#include "core/InputLimits.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/model/Workbook.h"

#include "core/SafeFileWriter.h"

#include <QFile>
#include <QStringDecoder>

namespace DelimitedText {

static QString quoted(const QString& field, QChar separator) {
    // Only fields holding the separator, a quote or a line break are quoted. Inner quotes are
    // doubled, so a"b becomes "a""b".
    if (!field.contains(separator) && !field.contains('"') && !field.contains('\n') &&
        !field.contains('\r'))
        return field;
    QString q = field;
    q.replace('"', QLatin1String("\"\""));
    return '"' + q + '"';
}

QString write(const Workbook& book, int sheetIndex, bool formatted, QChar separator) {
    if (!book.hasSheet(sheetIndex))
        return {};
    const Sheet& s = book.sheet(sheetIndex);
    const int lastRow = s.lastRow();
    const int lastCol = s.lastCol();
    QString out;
    // Every row up to the last used row gets as many fields as the last used column, with empty
    // fields for empty cells. Rows end with CRLF.
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c <= lastCol; ++c) {
            if (c > 1)
                out += separator;
            out += quoted(field(s, r, c, formatted), separator);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

QString field(const Sheet& sheet, int row, int col, bool formatted) {
    if (formatted)
        return sheet.formattedText(row, col);
    const CellValue v = sheet.value(row, col);
    // Unformatted output writes numbers in their plain form, and writes everything else as the
    // cell's text.
    return v.type == CellValue::Number ? NumberFormat::plain(v.number) : sheet.text(row, col);
}

int read(Workbook& book, int sheetIndex, const QString& text, const ReadOptions& options) {
    if (!book.hasSheet(sheetIndex))
        return 0;
    const QChar sep = options.separator;
    const QChar q = options.qualifier;
    int row = options.startRow;
    int col = options.startCol;
    int rows = 0;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    bool lineHasData = false;
    book.beginUpdate();
    auto flush = [&] {
        // Empty fields and fields beyond the sheet's limits are not written, but the column still
        // advances.
        if (row <= kMaxRows && col <= kMaxCols && (!field.isEmpty())) {
            // Imported data never turns into formulas.
            if (wasQuoted || EntryParser::parse(field).kind == ParsedEntry::Formula)
                book.setText(sheetIndex, row, col, field);
            else
                book.setEntry(sheetIndex, row, col, field);
        }
        field.clear();
        wasQuoted = false;
        ++col;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == q) {
                // Inside quotes a doubled qualifier stands for one qualifier character, and a
                // single one closes the quotes.
                if (i + 1 < n && text[i + 1] == q) {
                    field += q;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A qualifier opens quotes only at the start of a field, and only once per field. After
        // the closing quote, further characters, including qualifiers, are taken literally, so
        // "ab"c reads as abc.
        if (!q.isNull() && ch == q && field.isEmpty() && !wasQuoted) {
            inQuotes = true;
            wasQuoted = true;
            lineHasData = true;
        } else if (ch == sep) {
            flush();
            lineHasData = true;
        } else if (ch == '\n' || ch == '\r') {
            // CRLF counts as one line break, while a lone CR or LF each counts as one.
            if (ch == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            flush();
            ++row;
            ++rows;
            col = options.startCol;
            lineHasData = false;
        } else {
            field += ch;
            lineHasData = true;
        }
    }
    // A last line without a trailing break is still written and counted.
    if (lineHasData || !field.isEmpty()) {
        flush();
        ++rows;
    }
    book.endUpdate();
    return rows;
}

QString decode(const QByteArray& bytes, const std::function<QString(const QByteArray&)>& fallback) {
    QByteArray data = bytes;
    // A UTF-8 byte order mark is dropped before decoding.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    // Any invalid UTF-8 sends the whole data to the fallback, or to Latin-1 when no fallback is
    // given.
    return fallback ? fallback(data) : QString::fromLatin1(data);
}

bool writeFile(const Workbook& book, int sheet, bool formatted, const QString& path,
               QChar separator, QString* error, const Encoder& encode) {
    const QString text = write(book, sheet, formatted, separator);
    return SafeFileWriter::writeFile(path, encode ? encode(text) : text.toUtf8(), error);
}

bool readFile(Workbook& book, int sheet, const QString& path, const ReadOptions& options,
              QString* error) {
    QByteArray bytes;
    QString problem;
    if (!InputFile::read(path, InputLimits::kMaxTextFileBytes, bytes, problem)) {
        if (error)
            *error = problem;
        return false;
    }
    // The line count from `read` is not used. Only a failure to read the file returns false.
    read(book, sheet, decode(bytes), options);
    return true;
}

} // namespace DelimitedText

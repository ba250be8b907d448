/*
 * Reads a spreadsheet or text file into a fresh workbook and swaps it into the caller's workbook
 * only on success, so a failed read leaves that workbook as it was. The file's extension picks the
 * reader: package readers for .xlsx and .ods, the .xls reader over the file's bytes, and
 * `TextSplitter` for text. Text is checked against the sheet limits before cells change. Into an
 * empty first sheet, text is written straight into the cell store by `EmptySheetFill`, with fields
 * that need the entry parser passed to the workbook afterwards.
 */
#include "book/io/ExternalFile.h"

#include "book/io/ImportLimits.h"
#include "core/InputFile.h"
#include "core/InputLimits.h"
#include "book/io/OdsReader.h"
#include "book/io/ProtectedFile.h"
#include "book/io/SpreadsheetFill.h"
#include "book/io/TextSplitter.h"
#include "book/io/XlsReader.h"
#include "book/io/XlsxReader.h"
#include "book/format/DateSerial.h"
#include "book/format/EntryParser.h"
#include "book/formula/Recalculator.h"
#include "book/model/CellAddress.h"
#include "book/model/CellStore.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace ExternalFile {

namespace {

// Messages name only the file, not its directory.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString damaged(const QString& path, const QString& what) {
    return QStringLiteral("Файл \"%1\" повреждён или не является %2").arg(fileName(path), what);
}

// The words for a spreadsheet refused: too large for a workbook, or damaged.
QString refused(const QString& path, const QString& what, const QString& reason, bool tooLarge) {
    if (tooLarge)
        return QStringLiteral("Файл \"%1\" слишком велик или повреждён: %2")
            .arg(fileName(path), reason);
    return reason.isEmpty() ? damaged(path, what)
                            : damaged(path, what) + QStringLiteral(": ") + reason;
}

// Excel keeps a workbook saved with a password in a compound file instead of a zip.
bool encryptedPackage(const QString& path) {
    QFile f(path);
    // Eight bytes are read first, so only a compound file is read in full for the encryption test.
    if (!f.open(QIODevice::ReadOnly) || !ProtectedFile::isCompoundFile(f.read(8)))
        return false;
    f.seek(0);
    return ProtectedFile::isEncryptedPackage(f.readAll());
}

bool readPackage(Workbook& book, const QString& path, Kind kind, QString* error,
                 QStringList* warnings) {
    const QString what = kind == Kind::Xlsx ? QStringLiteral("книгой Excel (.xlsx)")
                                            : QStringLiteral("таблицей OpenDocument (.ods)");
    // Only the .xlsx path is tested for a password-protected container.
    if (kind == Kind::Xlsx && encryptedPackage(path)) {
        *error = ProtectedFile::passwordMessage(path);
        return false;
    }
    SpreadsheetFill fill(book);
    QString reason;
    bool tooLarge = false;
    const bool ok = kind == Kind::Xlsx ? XlsxReader::read(fill, path, &reason, &tooLarge)
                                       : OdsReader::read(fill, path, &reason, &tooLarge);
    *warnings = fill.warnings();
    if (!ok)
        *error = refused(path, what, reason, tooLarge);
    return ok;
}

const QString kXlsWhat = QStringLiteral("книгой Excel 97–2003 (.xls)");

bool readXls(Workbook& book, const QString& path, QString* error, QStringList* warnings) {
    QByteArray bytes;
    if (!InputFile::read(path, InputLimits::kMaxXlsFileBytes, bytes, *error))
        return false;
    SpreadsheetFill fill(book);
    QString reason;
    XlsReader::Refusal refusal = XlsReader::Refusal::None;
    const bool ok = XlsReader::read(fill, bytes, &reason, &refusal);
    *warnings = fill.warnings();
    if (ok)
        return true;
    *error = refusal == XlsReader::Refusal::Password
                 ? ProtectedFile::passwordMessage(path)
                 : refused(path, kXlsWhat, reason, refusal == XlsReader::Refusal::TooLarge);
    return false;
}

// What a field is, for the common cases the full entry parser need not see: texts that
// start with a letter, plain decimals ("-12,5", "3.25"). Anything else (dates, percents,
// "1 234") goes through the parser as typed input does.
enum class FieldKind { Text, Number, Entry };

// The field must not be empty, because `front()` is read at once; both callers skip empty fields.
FieldKind classify(QStringView f, double* number) {
    const QChar first = f.front();
    if (first.isLetter() || first == '=') // nothing read becomes a formula
        return FieldKind::Text;
    // At most 15 digits: the digits as a whole number and a power of ten are exact, so
    // their quotient is the correctly rounded value, as a string conversion gives it.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qint64 whole = 0;
    int digits = 0;
    int decimals = -1;
    bool negative = false;
    // "-12,5" gives whole 125 with 1 decimal, so the result is -12.5. A second separator, a minus
    // sign after the first character, a 16th digit or any other character sends the field to the
    // parser. A lone "-" has no digits and does the same.
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char16_t ch = f[i].unicode();
        if (ch >= '0' && ch <= '9') {
            if (++digits > 15)
                return FieldKind::Entry;
            whole = whole * 10 + (ch - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((ch == '.' || ch == ',') && decimals < 0) {
            decimals = 0;
        } else if (ch == '-' && i == 0) {
            negative = true;
        } else {
            return FieldKind::Entry;
        }
    }
    if (digits == 0)
        return FieldKind::Entry;
    const double v = double(whole) / kTens[std::max(decimals, 0)];
    *number = negative ? -v : v;
    return FieldKind::Number;
}

// Always writes to sheet 1, the sheet text imports fill.
void enterField(Workbook& book, int row, int col, const QString& f) {
    double number = 0;
    switch (classify(f, &number)) {
    case FieldKind::Text:
        book.setText(1, row, col, f);
        break;
    case FieldKind::Number:
        book.setNumber(1, row, col, number);
        break;
    case FieldKind::Entry:
        book.setEntry(1, row, col, f);
        break;
    }
}

// An empty sheet is filled straight into its cell store, as a loader fills it: no
// formulas can depend on cells that did not exist. Fields that need the entry parser
// still go through the workbook, once the store is filled.
class EmptySheetFill {
public:
    EmptySheetFill(Workbook& book, bool linesOnly)
        : m_book(book), m_store(book.sheet(1).cells()), m_linesOnly(linesOnly) {}

    template <typename Fields> void line(int r, const Fields& fields) {
        // Trailing empty fields are dropped, and a line with nothing left is skipped. Rows come
        // 0-based and are stored 1-based.
        int last = int(fields.size());
        while (last > 0 && fields[last - 1].isEmpty())
            --last;
        if (last == 0)
            return;
        m_store.reserveRow(r + 1, 1, last);
        // The row's cells are reserved before any is taken, so `at` finds a cell for every column
        // up to `last`.
        CellRow* cells = m_store.rowAt(r + 1);
        for (int k = 0; k < last; ++k) {
            const QStringView f = fields[k];
            if (f.isEmpty())
                continue;
            Cell* cell = cells->at(k + 1);
            double number = 0;
            // In lines-only mode every field stays text, even one that looks like a number.
            const FieldKind kind = m_linesOnly ? FieldKind::Text : classify(f, &number);
            if (kind == FieldKind::Number) {
                cell->kind = CellKind::Number;
                cell->number = number;
            } else if (kind == FieldKind::Text) {
                cell->text = new QString(f.toString());
                cell->kind = CellKind::Text;
            } else {
                // Fields that need the parser are kept and entered in `finish` through the
                // workbook.
                m_later.push_back({r + 1, k + 1, f.toString()});
            }
        }
    }
    void finish() {
        // The recalculator learns of the directly filled cells before any deferred entry goes
        // through the workbook, and all deferred entries go in within one update.
        m_book.recalculator().loadedClean();
        m_book.beginUpdate();
        for (const Later& l : m_later)
            m_book.setEntry(1, l.row, l.col, l.text);
        m_book.endUpdate();
    }
    // A check failed half way: the sheet is left empty, as it was.
    void abandon() { m_store.clear(); }

private:
    struct Later {
        int row;
        int col;
        QString text;
    };
    Workbook& m_book;
    CellStore& m_store;
    bool m_linesOnly;
    std::vector<Later> m_later;
};

// Without this the rest of the file would become one cell.
QString unclosedQualifier(QChar qualifier, int line) {
    return QStringLiteral("Ограничитель строк %1, открытый в строке %2, не закрыт до конца файла")
        .arg(qualifier)
        .arg(line);
}

// Delimited text into an empty sheet, checked line by line as it is split, so that no
// string is made for a field that becomes a number.
bool fillDelimited(Workbook& book, const QString& text, const TextOptions& options,
                   const QString& name, QString* error) {
    EmptySheetFill fill(book, false);
    QString problem;
    int unclosed = 0;
    // Returning false from the callback stops the split at that line.
    TextSplitter::visitDelimited(
        text, options.separator, options.qualifier,
        [&](int r, const std::vector<QStringView>& fields) {
            // The check happens before the line is stored, so a refused file stops at its first
            // line outside the limits. Row and column numbers in messages are 1-based.
            if (r >= kMaxRows || int(fields.size()) > kMaxCols) {
                problem = ImportLimits::tooLargeSheet(name);
                return false;
            }
            for (size_t c = 0; c < fields.size(); ++c)
                if (fields[c].size() > ImportLimits::kMaxCellText) {
                    problem = ImportLimits::tooLongText(name, r + 1, int(c) + 1, fields[c].size());
                    return false;
                }
            fill.line(r, fields);
            return true;
        },
        &unclosed);
    // An unclosed qualifier is reported only when no limit was hit first; `unclosed` holds the
    // line where the qualifier opened.
    if (problem.isEmpty() && unclosed > 0)
        problem = unclosedQualifier(options.qualifier, unclosed);
    if (!problem.isEmpty()) {
        fill.abandon();
        *error = problem;
        return false;
    }
    fill.finish();
    return true;
}

} // namespace

Kind kindOf(const QString& path) {
    // The suffix is trimmed and lowercased, so "Book.XLSM" reads as Xlsx.
    const QString ext = QFileInfo(path).suffix().trimmed().toLower();
    // Workbooks with macros and templates hold their cells as a workbook does; macros are
    // never run.
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm") ||
        ext == QLatin1String("xltx") || ext == QLatin1String("xltm"))
        return Kind::Xlsx;
    if (ext == QLatin1String("ods"))
        return Kind::Ods;
    if (ext == QLatin1String("xls"))
        return Kind::Xls;
    if (ext == QLatin1String("csv"))
        return Kind::Csv;
    if (ext == QLatin1String("txt") || ext == QLatin1String("prn"))
        return Kind::Text;
    return Kind::Unknown;
}

bool readText(Workbook& book, const QString& text, const TextOptions& options, QString* error,
              const QString& sheetName) {
    const QString name = sheetName.isEmpty() ? book.sheet(1).name() : sheetName;
    // The sheet counts as empty when its store has no rows. Only then may the store be filled
    // directly.
    const bool empty = book.sheet(1).cells().lastRow() == 0;
    // Only delimited text takes the checked-while-split path. Line and fixed-width splits are made
    // in full first.
    if (empty && !options.linesOnly && !options.fixedWidth)
        return fillDelimited(book, text, options, name, error);
    int unclosed = 0;
    const TextSplitter::Rows rows =
        options.linesOnly ? TextSplitter::splitLines(text)
        : options.fixedWidth
            ? TextSplitter::splitFixed(text, options.widths)
            : TextSplitter::splitDelimited(text, options.separator, options.qualifier, &unclosed);
    if (unclosed > 0) {
        *error = unclosedQualifier(options.qualifier, unclosed);
        return false;
    }
    // Every limit is checked before any cell changes, so a refused file leaves the sheet
    // untouched.
    if (rows.size() > kMaxRows) {
        *error = ImportLimits::tooLargeSheet(name);
        return false;
    }
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].size() > kMaxCols) {
            *error = ImportLimits::tooLargeSheet(name);
            return false;
        }
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].size() > ImportLimits::kMaxCellText) {
                *error = ImportLimits::tooLongText(name, r + 1, c + 1, rows[r][c].size());
                return false;
            }
    }
    if (empty) {
        EmptySheetFill fill(book, options.linesOnly);
        for (int r = 0; r < rows.size(); ++r)
            fill.line(r, rows[r]);
        fill.finish();
        return true;
    }
    // A sheet that already holds cells is filled through the workbook within one update.
    book.beginUpdate();
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& fields = rows[r];
        for (int c = 0; c < fields.size(); ++c) {
            const QString& f = fields[c];
            if (f.isEmpty())
                continue;
            if (options.linesOnly)
                book.setText(1, r + 1, c + 1, f);
            else
                enterField(book, r + 1, c + 1, f);
        }
    }
    book.endUpdate();
    return true;
}

bool read(Workbook& book, const QString& path, QString* error, const TextOptions& text,
          Result* result) {
    QString problem;
    // Messages go to the caller's string or, when there is none, to a local one, so no branch has
    // to test for null.
    QString& message = error ? *error : problem;
    const Kind kind = kindOf(path);
    if (kind == Kind::Unknown) {
        message = QStringLiteral("Файлы \"%1\" не читаются: ожидается .xlsx, .ods, .xls, .csv, "
                                 ".txt или .prn")
                      .arg(fileName(path));
        return false;
    }
    // The size cap depends on the kind: text files, .xls files and zip packages each have their
    // own limit.
    const qint64 cap = kind == Kind::Csv || kind == Kind::Text ? InputLimits::kMaxTextFileBytes
                       : kind == Kind::Xls                     ? InputLimits::kMaxXlsFileBytes
                                                               : InputLimits::kMaxZipTotalBytes;
    message = InputFile::problem(path, cap);
    if (!message.isEmpty())
        return false;
    // Reading goes into a fresh workbook, so every failure below returns before the caller's
    // workbook is touched.
    Workbook fresh;
    bool ok = false;
    QStringList warnings;
    if (kind == Kind::Xlsx || kind == Kind::Ods) {
        ok = readPackage(fresh, path, kind, &message, &warnings);
    } else if (kind == Kind::Xls) {
        ok = readXls(fresh, path, &message, &warnings);
    } else {
        QByteArray bytes;
        if (!InputFile::read(path, InputLimits::kMaxTextFileBytes, bytes, message))
            return false;
        // Binary content with a text extension is refused, and the caller is told the format is
        // unknown.
        if (TextEncoding::looksBinary(bytes)) {
            if (result)
                result->unknownFormat = true;
            message = QStringLiteral("Файл \"%1\" не является текстовым").arg(fileName(path));
            return false;
        }
        TextEncoding::Encoding used = TextEncoding::Encoding::Auto;
        const QString decoded = TextEncoding::decode(bytes, text.encoding, &used);
        ok = readText(fresh, decoded, text, &message);
        if (result)
            result->encoding = used;
    }
    if (!ok)
        return false;
    // Text imports open on sheet 1, while spreadsheets keep the sheet they were saved with.
    if (kind == Kind::Csv || kind == Kind::Text) // a spreadsheet names its open sheet
        fresh.setActiveSheet(1);
    fresh.setModified(false);
    if (result) {
        // The row count is the last used row of sheet 1.
        result->rows = fresh.sheet(1).lastRow();
        result->warnings = warnings;
    }
    book.swapContents(fresh);
    return true;
}

} // namespace ExternalFile

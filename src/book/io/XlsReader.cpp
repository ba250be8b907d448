/*
 * Reads the workbook stream of a BIFF5 or BIFF8 .xls into a SpreadsheetFill. The free read finds
 * the stream, either bare or inside a compound file, and classifies refusals. Reader first walks
 * the globals for the code page, date mode, active tab, sheet list, shared strings and styles. It
 * then walks each worksheet's substream from its recorded offset, feeding cells, row and column
 * sizes and merges to the fill between beginSheet and finishSheet, with finish run once at the
 * end. Formula cells get only the result saved in the file; a text result comes in the next STRING
 * record, carried across by the pending fields.
 */
#include "book/io/XlsReader.h"

#include "book/io/BiffRecords.h"
#include "book/io/CompoundFile.h"
#include "book/io/ImportLimits.h"
#include "book/io/SpreadsheetFill.h"
#include "book/io/XlsStyles.h"
#include "book/format/NumberFormat.h"
#include "book/model/CellAddress.h"
#include "book/model/Sheet.h"

#include <QList>

#include <cmath>
#include <cstring>
#include <optional>

namespace XlsReader {

namespace {

// These are the record types acted on; record() skips all others.
enum Record : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kCodepage = 0x0042,
    kDateMode = 0x0022,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kLabelSst = 0x00FD,
    kBoolErr = 0x0205,
    kBlank = 0x0201,
    kMulBlank = 0x00BE,
    kFormula = 0x0006,
    kString = 0x0207,
    kRow = 0x0208,
    kColInfo = 0x007D,
    kMergedCells = 0x00E5,
};

// The versions and the substream type are read as the BOF body gives them.
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kWorksheet = 0x0010;
// Day 0 of the 1904 date system (1 January 1904) is day 1462 of ours.
constexpr double kDays1900To1904 = 1462;

// A number packed in 30 bits: an integer or the top of a double, either maybe hundredths.
double rkNumber(quint32 rk) {
    double v;
    // With bit 1 set, the top 30 bits are a signed integer: 0x192 is 100, and 0x193, which has bit
    // 0 set as well, is 1.
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        // Otherwise the 30 bits are the top of a double whose low 32 bits are zero: 0x3FF00000 is
        // 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString errorName(quint8 code) {
    // Codes without a case of their own, including unknown ones, become the N/A text.
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return errorText(CellError::Div0);
    case 0x0F:
        return errorText(CellError::Value);
    case 0x17:
        return errorText(CellError::Ref);
    case 0x1D:
        return errorText(CellError::Name);
    case 0x24:
        return errorText(CellError::Num);
    default:
        return errorText(CellError::NA);
    }
}

// offset is where the sheet's BOF lies in the stream; worksheet means the type byte was 0, and
// only such sheets are filled.
struct SheetEntry {
    QString name;
    quint32 offset;
    bool worksheet;
};

class Reader {
public:
    Reader(SpreadsheetFill& fill, const QByteArray& stream) : m_fill(fill), m_stream(stream) {}

    bool read(Refusal* refusal) {
        // A globals failure that set no refusal is damage; only FILEPASS sets Password there.
        if (!globals(refusal)) {
            if (*refusal == Refusal::None)
                *refusal = Refusal::Damaged;
            return false;
        }
        // The styles must be known before any cell is read, because number() indexes m_dateStyles
        // by style.
        m_styles = m_xfs->formats();
        for (const CellFormat& f : m_styles)
            m_dateStyles.push_back(m_date1904 && NumberFormat(f.numberFormat).isDate());
        QList<int> indexes;
        for (const SheetEntry& s : std::as_const(m_sheets))
            indexes << (s.worksheet ? m_fill.addSheet(s.name) : -1);
        if (indexes.count(-1) == indexes.size())
            m_fill.failWithoutSheets();
        // Reading stops at the first problem, and later sheets are not read.
        for (qsizetype i = 0; i < m_sheets.size() && !m_fill.failed(); ++i) {
            if (indexes[i] < 0)
                continue;
            m_fill.beginSheet(indexes[i]);
            sheet(m_sheets[i]);
            m_fill.finishSheet(m_styles);
        }
        // finish runs even after a failure; only afterwards is the fill's state turned into a
        // refusal.
        m_fill.finish();
        if (m_fill.failed()) {
            *refusal = m_fill.tooLarge() ? Refusal::TooLarge : Refusal::Damaged;
            return false;
        }
        // An index of 0 is addSheet's problem value, so it is never made active.
        if (m_activeTab < indexes.size() && indexes[m_activeTab] > 0)
            m_fill.setActive(indexes[m_activeTab]);
        return true;
    }

private:
    // Notes the problem in the fill and returns false, so callers can return the result directly.
    bool damaged(const QString& what) {
        m_fill.fail(what);
        return false;
    }

    QString recordDamaged(const BiffRecord& r) const {
        // Example: a damaged RSTRING record is named as 0x00d6.
        return QStringLiteral("запись 0x%1 повреждена").arg(r.type, 4, 16, QChar('0'));
    }

    // The workbook globals, from the first BOF to its EOF.
    bool globals(Refusal* refusal) {
        BiffStream records(m_stream, 0);
        BiffRecord r;
        // The globals start at byte 0 with a BOF.
        if (!records.next(r) || r.type != kBof)
            return damaged(QStringLiteral("в книге нет начальной записи"));
        const quint16 version = r.u16();
        if (version != kBiff8 && version != kBiff5)
            return damaged(QStringLiteral("книги Excel до версии 5.0 не читаются"));
        m_biff8 = version == kBiff8;
        m_xfs.emplace(m_biff8, m_codepage);
        while (records.next(r) && r.type != kEof) {
            switch (r.type) {
            case kFilePass:
                *refusal = Refusal::Password;
                return false;
            case kCodepage:
                m_codepage = r.u16();
                break;
            case kDateMode:
                m_date1904 = r.u16() == 1;
                break;
            case kWindow1:
                r.skip(10);
                // The active tab counts all sheets, worksheets or not.
                m_activeTab = r.u16();
                break;
            case kBoundSheet: {
                const quint32 offset = r.u32();
                r.u8(); // visibility
                // A type byte of 0 marks a worksheet; any other sheet is kept only to hold its
                // place.
                const bool worksheet = r.u8() == 0;
                const QString name = text8(r);
                if (!r.ok())
                    return damaged(recordDamaged(r));
                // sheetsWithinLimit notes its own problem, so damaged() is not called here.
                if (!m_fill.sheetsWithinLimit(m_sheets.size() + 1))
                    return false;
                m_sheets.append({name, offset, worksheet});
                break;
            }
            case kSst:
                if (!sharedStrings(r))
                    return damaged(QStringLiteral("таблица строк повреждена"));
                break;
            case kFont:
                m_xfs->font(r);
                break;
            case kFormat:
                m_xfs->format(r);
                break;
            case kXf:
                m_xfs->xf(r);
                break;
            default:
                break;
            }
        }
        // The loop also ends when records run out, and then the last type read is not EOF.
        if (r.type != kEof)
            return damaged(QStringLiteral("книга обрывается до конца своих записей"));
        if (m_sheets.isEmpty())
            return damaged(QStringLiteral("в файле нет ни одного листа"));
        return true;
    }

    // A sheet name: a short string.
    QString text8(BiffRecord& r) {
        return m_biff8 ? r.unicode(true) : r.codepage(r.u8(), m_codepage);
    }
    // A cell's text: a string of up to 65535 characters.
    QString text16(BiffRecord& r) {
        return m_biff8 ? r.unicode(false) : r.codepage(r.u16(), m_codepage);
    }

    bool sharedStrings(BiffRecord& r) {
        // The total count of uses is skipped; only the unique count matters.
        r.u32(); // uses
        const quint32 unique = r.u32();
        // No workbook uses more strings than it has cells.
        if (unique > ImportLimits::kMaxCells)
            return false;
        // A declared count only reserves what the record can hold.
        m_strings.reserve(qsizetype(std::min<qint64>(unique, r.remaining() / 3)));
        // Some writers declare more strings than they write: the table ends with its record.
        for (quint32 i = 0; i < unique && r.ok() && r.remaining() > 0; ++i)
            m_strings.append(r.unicode());
        // False when a string ran past the record, which globals reports as a damaged table.
        return r.ok();
    }

    // An XF index outside the style list falls back to style 0.
    int style(quint16 xf) const { return xf < m_styles.size() ? xf : 0; }

    void number(int row, int col, double value, int s) {
        // NaN or infinity can come from a raw double or from a formula result, and is refused as
        // damage.
        if (!std::isfinite(value)) {
            m_fill.fail(QStringLiteral("ячейка %1: не число").arg(cellName(row, col)));
            return;
        }
        // In 1904 mode a date-formatted 1 becomes 1463 of our days; numbers in other styles are
        // left alone.
        m_fill.number(row, col, m_dateStyles[size_t(s)] ? value + kDays1900To1904 : value, s);
    }

    void sheet(const SheetEntry& entry) {
        // An offset past the stream means the sheet cannot be found.
        if (entry.offset >= quint32(m_stream.size())) {
            damaged(QStringLiteral("лист \"%1\" не найден в файле").arg(entry.name));
            return;
        }
        BiffStream records(m_stream, entry.offset);
        BiffRecord r;
        const bool found = records.next(r) && r.type == kBof;
        r.u16(); // the version, as the globals give it
        // The substream must be a worksheet; a BOF of any other type at this offset is refused.
        if (!found || r.u16() != kWorksheet) {
            damaged(QStringLiteral("лист \"%1\" не найден в файле").arg(entry.name));
            return;
        }
        int depth = 1; // charts on the sheet are substreams of their own
        m_pendingString = false;
        while (!m_fill.failed() && records.next(r)) {
            // Sheets that share their records would be read again and again.
            if (m_walked + (records.position() - entry.offset) > m_stream.size()) {
                damaged(QStringLiteral("листы файла перекрываются"));
                return;
            }
            // Records inside an embedded BOF/EOF pair are skipped; the sheet ends at the EOF that
            // matches its own BOF.
            if (r.type == kBof)
                ++depth;
            else if (r.type == kEof && --depth == 0)
                break;
            if (depth == 1)
                record(r);
            // A record read past its end is reported once, named by its type, unless a problem was
            // already noted.
            if (!r.ok() && !m_fill.failed())
                m_fill.fail(QStringLiteral("лист \"%1\": %2").arg(entry.name, recordDamaged(r)));
        }
        // m_walked accumulates across sheets, and the overlap test above compares it to the stream
        // size, so entries pointing at the same records cannot multiply the work.
        m_walked += records.position() - entry.offset;
        // The records ran out before the sheet's own EOF.
        if (depth > 0 && !m_fill.failed())
            damaged(
                QStringLiteral("лист \"%1\" обрывается до конца своих записей").arg(entry.name));
    }

    void record(BiffRecord& r) {
        if (r.type == kString) {
            // A STRING counts only right after a formula whose result was text; otherwise it is
            // ignored.
            if (m_pendingString)
                m_fill.text(m_pendingRow, m_pendingCol, text16(r), m_pendingStyle);
            m_pendingString = false;
            return;
        }
        switch (r.type) {
        case kRow:
            row(r);
            return;
        case kColInfo:
            columns(r);
            return;
        case kMergedCells:
            merged(r);
            return;
        case kMulRk:
        case kMulBlank:
            multiple(r);
            return;
        case kNumber:
        case kRk:
        case kLabel:
        case kRString:
        case kLabelSst:
        case kBoolErr:
        case kBlank:
        case kFormula:
            break;
        default:
            return;
        }
        // Any cell record ends a pending formula string, so a STRING after it is ignored; ROW,
        // COLINFO and merge records leave it pending.
        m_pendingString = false;
        // Every cell record opens with row, column and XF index, which are 0-based in the file.
        const int row = r.u16() + 1;
        const int col = r.u16() + 1;
        const int s = style(r.u16());
        switch (r.type) {
        case kNumber: {
            const double v = r.f64();
            if (r.ok())
                number(row, col, v, s);
            break;
        }
        case kRk: {
            const quint32 v = r.u32();
            if (r.ok())
                number(row, col, rkNumber(v), s);
            break;
        }
        case kLabel:
        case kRString: {
            const QString text = text16(r);
            if (r.ok())
                m_fill.text(row, col, text, s);
            break;
        }
        case kLabelSst: {
            const quint32 i = r.u32();
            if (!r.ok())
                break;
            // An index past the string table is damage, not an empty cell.
            if (i >= quint32(m_strings.size()))
                m_fill.fail(QStringLiteral("ячейка %1 ссылается на несуществующую строку %2")
                                .arg(cellName(row, col))
                                .arg(i));
            else
                m_fill.text(row, col, m_strings[qsizetype(i)], s);
            break;
        }
        case kBoolErr: {
            // The value byte comes first, then the flag that says whether the value is an error
            // code.
            const quint8 v = r.u8();
            const bool error = r.u8() != 0;
            if (r.ok())
                boolOrError(row, col, error, v, s);
            break;
        }
        case kBlank:
            if (r.ok())
                m_fill.styleOnly(row, col, s);
            break;
        case kFormula:
            formula(r, row, col, s);
            break;
        default:
            break;
        }
    }

    // A boolean, or an error by its code.
    void boolOrError(int row, int col, bool error, quint8 value, int s) {
        if (error)
            m_fill.text(row, col, errorName(value), s);
        else
            m_fill.number(row, col, value != 0 ? 1 : 0, s);
    }

    // The result the formula had when the file was saved; a text one follows in a STRING.
    void formula(BiffRecord& r, int row, int col, int s) {
        // Only the saved result is read; the formula's tokens after it never reach the fill.
        const quint32 low = r.u32();
        const quint32 high = r.u32();
        if (!r.ok())
            return;
        // When the top 16 bits of the second word are not all ones, the eight bytes are an IEEE
        // double.
        if ((high >> 16) != 0xFFFF) {
            double v;
            const quint64 bits = quint64(high) << 32 | low;
            std::memcpy(&v, &bits, 8);
            number(row, col, v, s);
            return;
        }
        // Otherwise the first byte says what the result is, and the third byte holds a boolean or
        // an error code.
        const quint8 kind = low & 0xFF;
        const quint8 value = (low >> 16) & 0xFF;
        // Kind 0 is text, remembered until the STRING record that follows.
        if (kind == 0) {
            m_pendingString = true;
            m_pendingRow = row;
            m_pendingCol = col;
            m_pendingStyle = s;
        } else if (kind == 1 || kind == 2) {
            boolOrError(row, col, kind == 2, value, s);
        } else {
            // Any other kind leaves the cell with only its style.
            m_fill.styleOnly(row, col, s);
        }
    }

    // MULRK and MULBLANK: a run of cells of one row, each with its format.
    void multiple(BiffRecord& r) {
        m_pendingString = false;
        const int row = r.u16() + 1;
        const int first = r.u16() + 1;
        const bool numbers = r.type == kMulRk;
        const qsizetype each = numbers ? 6 : 2;
        // The body after the row and first column is count entries plus a 2-byte last column: a
        // MULRK of 3 cells leaves 20 bytes, 3 × 6 + 2.
        const qsizetype count = (r.remaining() - 2) / each;
        // No entry, or a remainder that is not whole entries, marks the record damaged through
        // r.fail.
        if (count < 1 || (r.remaining() - 2) % each != 0) {
            r.fail();
            return;
        }
        for (qsizetype i = 0; i < count && !m_fill.failed(); ++i) {
            const int s = style(r.u16());
            if (numbers)
                number(row, first + int(i), rkNumber(r.u32()), s);
            else
                m_fill.styleOnly(row, first + int(i), s);
        }
        // The stored last column must agree with the count: file column 0 and 3 cells means last
        // column 2, and 2 + 1 equals 1 + 3 - 1.
        if (r.u16() + 1 != first + count - 1)
            r.fail();
    }

    void row(BiffRecord& r) {
        const int row = r.u16() + 1;
        r.skip(4); // the columns it spans
        const int height = r.u16() & 0x7FFF;
        r.skip(4);
        const quint16 flags = r.u16();
        // Rows beyond our limit are skipped without a problem, unlike cells.
        if (!r.ok() || row > kMaxRows)
            return;
        if (flags & 0x40) // a height set by hand
            m_fill.sheet().setRowHeight(row, height);
        if (flags & 0x20)
            m_fill.sheet().setRowHidden(row, true);
    }

    void columns(BiffRecord& r) {
        const int first = r.u16() + 1;
        // Columns past the sheet's width are clipped; if the first one is already past it, the
        // loop runs zero times.
        const int last = std::min(r.u16() + 1, kMaxCols);
        // Widths are stored in 1/256 of a character, so 2560 is 10 characters.
        const int width = SpreadsheetFill::columnWidth(r.u16() / 256.0);
        r.u16(); // format
        const bool hidden = r.u16() & 0x01;
        if (!r.ok())
            return;
        for (int c = first; c <= last; ++c) {
            m_fill.sheet().setColWidth(c, width);
            if (hidden)
                m_fill.sheet().setColHidden(c, true);
        }
    }

    void merged(BiffRecord& r) {
        const int count = r.u16();
        // Each range takes eight bytes; the size is checked first so that a short record is damage
        // rather than a partial read.
        if (r.remaining() < qsizetype(count) * 8) {
            r.fail();
            return;
        }
        for (int i = 0; i < count && !m_fill.failed(); ++i) {
            const int r1 = r.u16() + 1;
            const int r2 = r.u16() + 1;
            const int c1 = r.u16() + 1;
            const int c2 = r.u16() + 1;
            // normalized accepts corners in either order; merge clips ranges to the sheet or drops
            // those outside it.
            m_fill.merge(CellRange(r1, c1, r2, c2).normalized());
        }
    }

    SpreadsheetFill& m_fill;
    const QByteArray& m_stream;
    bool m_biff8 = true;
    int m_codepage = 1252;
    bool m_date1904 = false;
    int m_activeTab = 0;
    qint64 m_walked = 0; // bytes of the sheets read so far
    QList<SheetEntry> m_sheets;
    QStringList m_strings;
    std::optional<XlsStyles> m_xfs;
    std::vector<CellFormat> m_styles;
    std::vector<bool> m_dateStyles;
    // This and the fields below hold the formula cell whose text result is expected in the next
    // STRING record.
    bool m_pendingString = false;
    int m_pendingRow = 0;
    int m_pendingCol = 0;
    int m_pendingStyle = 0;
};

} // namespace

bool read(SpreadsheetFill& fill, const QByteArray& file, QString* reason, Refusal* refusal) {
    *refusal = Refusal::None;
    QByteArray stream;
    // A bare workbook stream, as some programs save it, needs no container.
    if (file.startsWith(QByteArray("\x09\x08", 2))) {
        stream = file;
    } else if (!CompoundFile::stream(file, {QStringLiteral("Workbook"), QStringLiteral("Book")},
                                     &stream, reason)) {
        // A workbook of a later Excel under a password is kept in the same container.
        QByteArray encrypted;
        QString ignored;
        *refusal =
            CompoundFile::stream(file, {QStringLiteral("EncryptedPackage")}, &encrypted, &ignored)
                ? Refusal::Password
                : Refusal::Damaged;
        return false;
    }
    if (Reader(fill, stream).read(refusal))
        return true;
    *reason = fill.problem();
    return false;
}

} // namespace XlsReader

/*
 * Reads an OpenDocument spreadsheet package into a SpreadsheetFill. read opens the zip and checks
 * the mimetype, loads styles.xml into OdsStyles and settings.xml into ViewSettings, and then
 * parses content.xml while it is being inflated. Each table element starts a sheet and a
 * TableReader. That reader takes column elements for widths, hidden flags and default cell styles,
 * and it buffers each row's cells as OdsCell values before placing them once per row repeat.
 * Repeat, row and column limits are enforced as reading goes; the first failure recorded in the
 * fill stops parsing, and read then returns the fill's problem text. ourFormula rewrites bracketed
 * references into sheet!ref form.
 */
#include "book/io/OdsReader.h"

#include "book/io/ImportLimits.h"
#include "book/io/OdsStyles.h"
#include "book/io/SpreadsheetFill.h"
#include "book/io/ZipPackage.h"
#include "book/format/DateSerial.h"
#include "book/model/CellAddress.h"
#include "book/model/CellValue.h"
#include "book/model/Sheet.h"

#include "book/io/XmlAttributes.h"
#include <QDateTime>
#include <QRegularExpression>

#include <QXmlStreamReader>

#include <cmath>

namespace OdsReader {

using XmlAttributes::is;

namespace {

// The mimetype part, after trimming, must equal this text exactly.
const QString kMimeType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

// Rows longer than this made only of empty or merely formatted cells are the padding
// programs write to the end of the sheet: they are skipped, not formatted cell by cell.
constexpr qint64 kMaxFormattedRepeat = 1024;

// repeat is the cell's column repeat count and style is a resolved format index, where 0 means
// none. The span fields feed merge, styled says a style applies even without a value, and boolean
// makes a 1/0 number be placed as a boolean.
struct OdsCell {
    int repeat = 1;
    int style = 0;
    CellValue value;
    QString formula;
    int spanRows = 1;
    int spanCols = 1;
    bool styled = false;
    bool boolean = false;
};

// "PT12H30M15S" as a fraction of a day.
double timeValue(QStringView s) {
    // Days, hours, minutes and seconds are each converted to days and summed. For example,
    // PT12H30M15S gives 12/24 + 30/1440 + 15/86400 ≈ 0.52101. Text that does not match gives NaN,
    // which cell() then rejects.
    static const QRegularExpression kTime(
        QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    const QRegularExpressionMatch m = kTime.match(s.toString());
    if (!m.hasMatch())
        return std::nan("");
    return m.captured(1).toDouble() + m.captured(2).toDouble() / 24 +
           m.captured(3).toDouble() / 1440 + m.captured(4).toDouble() / 86400;
}

double dateValue(QStringView s) {
    // Text of ten characters or fewer is read as a date at midnight; longer text is read with its
    // time and milliseconds.
    const QDateTime dt = s.size() <= 10
                             ? QDateTime(QDate::fromString(s.toString(), Qt::ISODate), QTime(0, 0))
                             : QDateTime::fromString(s.toString(), Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nan("");
    // The result is the date serial plus the elapsed fraction of the day, so 06:00 adds 0.25.
    return DateSerial::fromDate(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The text of the cell's paragraphs, one per line; notes are not the cell's text.
QString readCellText(QXmlStreamReader& x, const QString& cellElement) {
    QString out;
    int paragraphs = 0;
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        // Reading stops at the end tag of the cell element that was passed in, so the reader is
        // left just past the cell.
        if (token == QXmlStreamReader::EndElement && x.name() == cellElement)
            break;
        if (token == QXmlStreamReader::Characters) {
            out += x.text();
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView el = x.name();
            if (is(el, u"annotation")) {
                x.skipCurrentElement();
            } else if (is(el, u"p") || is(el, u"h")) {
                // Paragraphs are separated by newlines, with none before the first one.
                if (paragraphs++ > 0)
                    out += u'\n';
            } else if (is(el, u"s")) {
                // A space element adds c spaces, clamped to 0..kMaxCellText, or one space when c
                // is absent.
                const int n =
                    XmlAttributes::has(x.attributes(), QLatin1String("c"))
                        ? std::clamp(
                              XmlAttributes::value(x.attributes(), QLatin1String("c")).toInt(), 0,
                              ImportLimits::kMaxCellText)
                        : 1;
                out += QString(n, u' ');
            } else if (is(el, u"tab")) {
                out += u'\t';
            } else if (is(el, u"line-break")) {
                out += u'\n';
            }
        }
        // Reading stops once the text passes twice the cell limit. The long text is still
        // returned, so the fill can report it.
        if (out.size() > ImportLimits::kMaxCellText * 2)
            break; // already too long to keep; the fill says so
    }
    return out;
}

// Reads one table: m_columns counts the declared columns, m_row is the last row reached, and
// m_cells holds the current row's cells until they are placed.
class TableReader {
public:
    TableReader(SpreadsheetFill& fill, const OdsStyles& styles) : m_fill(fill), m_styles(styles) {}

    // Each repeat of the column advances m_columns, stopping at kMaxCols. A width below 0 means
    // the style gave none. The column's default cell style is kept, indexed from 1, for cells that
    // have no style of their own.
    void column(const QXmlStreamAttributes& a) {
        const qint64 repeat =
            count(a, QLatin1String("number-columns-repeated"), ImportLimits::kMaxRepeatCols);
        if (repeat < 0)
            return;
        const int width =
            m_styles.columnWidth(XmlAttributes::value(a, QLatin1String("style-name")));
        const bool hidden = XmlAttributes::value(a, QLatin1String("visibility")) == u"collapse";
        const int style = XmlAttributes::has(a, QLatin1String("default-cell-style-name"))
                              ? m_styles.cellStyle(XmlAttributes::value(
                                    a, QLatin1String("default-cell-style-name")))
                              : 0;
        Sheet& s = m_fill.sheet();
        for (qint64 i = 0; i < repeat && m_columns < kMaxCols; ++i) {
            ++m_columns;
            if (width >= 0)
                s.setColWidth(m_columns, width);
            if (hidden)
                s.setColHidden(m_columns, true);
            m_columnStyle[size_t(m_columns)] = style;
        }
    }

    // The row's attributes are read first. Its cells are then read into m_cells, and the row is
    // placed once for each repeat.
    void row(QXmlStreamReader& x) {
        qint64 repeat = 0;
        int height = -1;
        bool hidden = false;
        {
            // Not held past this block (see XmlAttributes::current).
            const QXmlStreamAttributes a = x.attributes();
            repeat = count(a, QLatin1String("number-rows-repeated"), ImportLimits::kMaxRepeatRows);
            if (repeat < 0)
                return;
            height = m_styles.rowHeight(XmlAttributes::value(a, QLatin1String("style-name")));
            const QStringView visibility = XmlAttributes::value(a, QLatin1String("visibility"));
            hidden = is(visibility, u"collapse") || is(visibility, u"filter");
        }
        // m_cells is reused from row to row, so it must be cleared before each row is read.
        m_cells.clear();
        bool content = false;
        bool styled = false;
        qint64 width = 0;
        // Only table-cell and covered-table-cell children are read; any other child element is
        // skipped whole.
        while (!x.atEnd() && !x.hasError() && !m_fill.failed()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && is(x.name(), u"table-row"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!is(x.name(), u"table-cell") && !is(x.name(), u"covered-table-cell")) {
                x.skipCurrentElement();
                continue;
            }
            OdsCell c = cell(x, width);
            if (m_fill.failed())
                return;
            // width is the 0-based column where the next cell starts; cell() uses it to find that
            // column's default style.
            width += c.repeat;
            content = content || !c.value.isEmpty() || !c.formula.isEmpty();
            styled = styled || c.styled;
            m_cells.push_back(std::move(c));
        }
        Sheet& s = m_fill.sheet();
        // A row is filled if it has content, or if it is only styled and repeated at most
        // kMaxFormattedRepeat times. For example, an empty styled row repeated 100000 times is not
        // placed cell by cell.
        const bool fills = content || (styled && repeat <= kMaxFormattedRepeat);
        const bool props = height >= 0 || hidden;
        for (qint64 i = 0; i < repeat; ++i) {
            // Past kMaxRows, the sheet is marked cut only when content would be lost; padding past
            // the end is dropped silently.
            if (m_row >= kMaxRows) {
                if (content)
                    m_fill.cutSheet();
                return;
            }
            ++m_row;
            if (!fills && !props) {
                // Padding: the rest of the repeat only moves on.
                m_row = int(std::min<qint64>(kMaxRows, m_row + (repeat - i - 1)));
                return;
            }
            if (height >= 0)
                s.setRowHeight(m_row, height);
            if (hidden)
                s.setRowHidden(m_row, true);
            if (fills)
                place();
            if (m_fill.failed())
                return;
        }
    }

private:
    // A repeat count, -1 (with the problem noted) when it passes what any sheet holds.
    qint64 count(const QXmlStreamAttributes& a, QLatin1String name, qint64 limit) {
        // A missing repeat attribute counts as 1.
        if (!XmlAttributes::has(a, name))
            return 1;
        return count(XmlAttributes::value(a, name), name, limit);
    }
    qint64 count(QStringView value, QLatin1String name, qint64 limit) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // A count that is not a number, is below 1 or is above the limit is recorded as a failure
        // in the fill, and -1 is returned.
        if (!ok || n < 1 || n > limit) {
            m_fill.fail(QStringLiteral("неверное число повторов %1=\"%2\"")
                            .arg(name.toString(), value.toString()));
            return -1;
        }
        return n;
    }

    // What a cell element says, its attributes taken in one pass.
    struct CellAttributes {
        QStringView repeated, style, rowsSpanned, colsSpanned, formula, type, value, dateValue,
            timeValue, booleanValue, stringValue;
        bool hasStyle = false;
        bool hasString = false;
        // LibreOffice marks a formula giving an error calcext:value-type="error" beside an
        // office:value-type of float; the cell's text names the error.
        bool error = false;

        // One pass over the attributes, matched by local name through is. An error value-type sets
        // error and leaves type empty, so the number paths below ignore the cell.
        explicit CellAttributes(const QXmlStreamAttributes& a) {
            for (const QXmlStreamAttribute& at : a) {
                const QStringView n = at.name();
                const QStringView v = at.value();
                if (is(n, u"value-type") && is(v, u"error"))
                    error = true;
                else if (is(n, u"value-type"))
                    type = v;
                else if (is(n, u"value"))
                    value = v;
                else if (is(n, u"style-name"))
                    style = v, hasStyle = true;
                else if (is(n, u"number-columns-repeated"))
                    repeated = v;
                else if (is(n, u"formula"))
                    formula = v;
                else if (is(n, u"date-value"))
                    dateValue = v;
                else if (is(n, u"time-value"))
                    timeValue = v;
                else if (is(n, u"boolean-value"))
                    booleanValue = v;
                else if (is(n, u"string-value"))
                    stringValue = v, hasString = true;
                else if (is(n, u"number-rows-spanned"))
                    rowsSpanned = v;
                else if (is(n, u"number-columns-spanned"))
                    colsSpanned = v;
            }
        }
    };

    // column is the cell's 0-based start within the row. The cell is read through its end tag,
    // whether by skipping or by readCellText.
    OdsCell cell(QXmlStreamReader& x, qint64 column) {
        const bool covered = is(x.name(), u"covered-table-cell");
        // Views into the reader's attributes, valid until it reads on; no copy of its list
        // is kept (see XmlAttributes::current).
        const CellAttributes a(x.attributes());
        OdsCell c;
        // On a bad repeat count, the failure is already recorded and a default cell is returned;
        // row() checks failed() and stops.
        if (!a.repeated.isNull()) {
            const qint64 n = count(a.repeated, QLatin1String("number-columns-repeated"),
                                   ImportLimits::kMaxRepeatCols);
            if (n < 0)
                return c;
            c.repeat = int(n);
        }
        // The cell's own style wins. Otherwise the column default is used, at column + 1 because
        // m_columnStyle is indexed from 1. Past kMaxCols the style stays 0.
        if (a.hasStyle) {
            c.style = m_styles.cellStyle(a.style);
            c.styled = true;
        } else if (column < kMaxCols) {
            c.style = m_columnStyle[size_t(column + 1)];
            c.styled = c.style != 0;
        }
        // Spans are clamped to 1..kMaxRows and 1..kMaxCols; text that does not parse as a number
        // clamps to 1.
        if (!a.rowsSpanned.isNull())
            c.spanRows = int(std::clamp<qint64>(a.rowsSpanned.toLongLong(), 1, kMaxRows));
        if (!a.colsSpanned.isNull())
            c.spanCols = int(std::clamp<qint64>(a.colsSpanned.toLongLong(), 1, kMaxCols));
        if (!a.formula.isNull())
            c.formula = ourFormula(a.formula.toString());
        double number = std::nan("");
        if (is(a.type, u"float") || is(a.type, u"percentage") || is(a.type, u"currency"))
            number = XmlAttributes::number(a.value);
        else if (is(a.type, u"date"))
            number = dateValue(a.dateValue);
        else if (is(a.type, u"time"))
            number = timeValue(a.timeValue);
        else if (is(a.type, u"boolean"))
            number = is(a.booleanValue, u"true") ? 1 : 0;
        // Any non-empty type other than string counts as numeric. A type outside those handled
        // above leaves number as NaN and fails below.
        const bool typedNumber = !a.type.isEmpty() && !is(a.type, u"string") && !a.error;
        c.boolean = is(a.type, u"boolean");
        // An error cell's text is mapped to a CellError. Text that names no error is kept as plain
        // text.
        if (a.error) {
            const QString text = readCellText(x, covered ? QStringLiteral("covered-table-cell")
                                                         : QStringLiteral("table-cell"));
            const CellError e = errorFromText(text.trimmed());
            c.value = e == CellError::None ? CellValue::fromText(text) : CellValue::fromError(e);
            return c;
        }
        if (typedNumber && !std::isfinite(number)) {
            m_fill.fail(
                QStringLiteral("у ячейки неверное значение типа \"%1\"").arg(a.type.toString()));
            return c;
        }
        if (typedNumber)
            c.value = CellValue::fromNumber(number);
        else if (a.hasString)
            c.value = CellValue::fromText(a.stringValue.toString());
        // The attributes are not looked at past this point: the reader moves on. A typed
        // value is the cell's whole content; its shown text need not be built.
        if (!c.value.isEmpty()) {
            x.skipCurrentElement();
            return c;
        }
        // Only cells without a typed or string value take their text from the paragraphs.
        const QString text = readCellText(x, covered ? QStringLiteral("covered-table-cell")
                                                     : QStringLiteral("table-cell"));
        if (c.value.isEmpty() && !text.isEmpty())
            c.value = CellValue::fromText(text);
        return c;
    }

    // Columns are numbered from 1, and each buffered cell is placed repeat times. A formula takes
    // precedence, then text, an error (as its text), a boolean, a number, and finally a style
    // alone. An empty unstyled cell places nothing but still uses up a column.
    void place() {
        int col = 0;
        for (const OdsCell& c : m_cells) {
            for (int k = 0; k < c.repeat; ++k) {
                ++col;
                // Past kMaxCols the rest of the row is dropped. The sheet is marked cut only if
                // the dropped cell has content.
                if (col > kMaxCols) {
                    if (!c.value.isEmpty() || !c.formula.isEmpty())
                        m_fill.cutSheet();
                    return;
                }
                if (!c.formula.isEmpty())
                    m_fill.formula(m_row, col, c.formula, c.value, c.style);
                else if (c.value.type == CellValue::Text)
                    m_fill.text(m_row, col, c.value.text, c.style);
                else if (c.value.type == CellValue::Error)
                    m_fill.text(m_row, col, errorText(c.value.error), c.style);
                else if (c.value.type == CellValue::Number && c.boolean)
                    m_fill.boolean(m_row, col, c.value.number != 0, c.style);
                else if (c.value.type == CellValue::Number)
                    m_fill.number(m_row, col, c.value.number, c.style);
                else if (c.styled)
                    m_fill.styleOnly(m_row, col, c.style);
                if (m_fill.failed())
                    return;
                // Each repeated copy of a spanning cell gets its own merge.
                if (c.spanRows > 1 || c.spanCols > 1)
                    merge(col, c);
            }
        }
    }

    void merge(int col, const OdsCell& c) {
        // For example, a cell at row 5, column 2 spanning 2 rows and 3 columns merges the range
        // 5,2 to 6,4.
        m_fill.merge({m_row, col, m_row + c.spanRows - 1, col + c.spanCols - 1});
    }

    SpreadsheetFill& m_fill;
    const OdsStyles& m_styles;
    std::vector<OdsCell> m_cells;
    // Sized kMaxCols + 2 so that index column + 1 up to kMaxCols is in range; index 0 is never
    // used.
    std::vector<int> m_columnStyle = std::vector<int>(size_t(kMaxCols) + 2, 0);
    int m_columns = 0;
    int m_row = 0;
};

// Frozen panes, zero display and the open table, from settings.xml.
struct ViewSettings {
    struct Table {
        int splitCols = 0;
        int splitRows = 0;
        bool frozenCols = false;
        bool frozenRows = false;
    };
    QHash<QString, Table> tables;
    QString active;
    bool showZeros = true;

    // depth counts open elements. tablesDepth is non-zero only inside the Tables map, and the map
    // entries directly under it name the table whose items follow.
    void read(const QByteArray& xml) {
        QXmlStreamReader x(xml);
        QString table;
        int depth = 0;
        int tablesDepth = 0;
        while (!x.atEnd() && !x.hasError()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement) {
                // Leaving the Tables map element clears tablesDepth, so later items are read as
                // global settings.
                if (depth == tablesDepth)
                    tablesDepth = 0;
                --depth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            ++depth;
            const QXmlStreamAttributes a = x.attributes();
            const QStringView name = XmlAttributes::value(a, QLatin1String("name"));
            if (x.name() == u"config-item-map-named" && name == u"Tables") {
                tablesDepth = depth;
            } else if (x.name() == u"config-item-map-entry" && tablesDepth > 0 &&
                       depth == tablesDepth + 1) {
                table = name.toString();
            } else if (x.name() == u"config-item") {
                const QString value = x.readElementText();
                // readElementText consumes the item's end tag, so that end tag never reaches the
                // EndElement branch and depth is lowered here instead.
                --depth;
                if (tablesDepth > 0 && !table.isEmpty()) {
                    Table& t = tables[table];
                    // A split mode of 2 sets the frozen flag; the positions are clamped to the
                    // sheet's limits.
                    if (name == u"HorizontalSplitMode")
                        t.frozenCols = value == u"2";
                    else if (name == u"VerticalSplitMode")
                        t.frozenRows = value == u"2";
                    else if (name == u"HorizontalSplitPosition")
                        t.splitCols = std::clamp(value.toInt(), 0, kMaxCols);
                    else if (name == u"VerticalSplitPosition")
                        t.splitRows = std::clamp(value.toInt(), 0, kMaxRows);
                } else if (name == u"ActiveTable") {
                    active = value;
                } else if (name == u"ShowZeroValues") {
                    showZeros = value != u"false";
                }
            }
        }
    }
};

} // namespace

// Drops a prefix up to an '=' found within the first six characters. Each bracketed reference is
// split on ':', and each part loses its sheet before the last dot and any leading '$'; only the
// first part keeps a sheet. For example, of:=SUM([.A1:.B2]) becomes =SUM(A1:B2), and [$Sheet2.A1]
// becomes Sheet2!A1. Text outside brackets is copied unchanged.
QString ourFormula(const QString& formula) {
    QString f = formula;
    const qsizetype eq = f.indexOf(u'=');
    if (eq >= 0 && eq < 6) // "of:=", "oooc:=", "="
        f = f.mid(eq + 1);
    static const QRegularExpression kRef(QStringLiteral("\\[([^\\]]*)\\]"));
    QString out;
    qsizetype last = 0;
    for (auto it = kRef.globalMatch(f); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += f.mid(last, m.capturedStart() - last);
        QStringList parts;
        bool first = true;
        for (QString part : m.captured(1).split(u':')) {
            const qsizetype dot = part.lastIndexOf(u'.');
            QString sheet = dot > 0 ? part.left(dot) : QString();
            QString ref = dot >= 0 ? part.mid(dot + 1) : part;
            if (sheet.startsWith(u'$'))
                sheet.remove(0, 1);
            parts << (first && !sheet.isEmpty() ? sheet + u'!' + ref : ref);
            first = false;
        }
        out += parts.join(u':');
        last = m.capturedEnd();
    }
    out += f.mid(last);
    return u'=' + out;
}

bool read(SpreadsheetFill& fill, const QString& path, QString* reason, bool* tooLarge) {
    ZipPackage zip;
    if (!zip.open(path, reason))
        return false;
    // Copies the fill's problem and size flag into the outputs and returns false, so each failure
    // path ends the same way.
    auto failed = [&] {
        *reason = fill.problem();
        *tooLarge = fill.tooLarge();
        return false;
    };
    // Reads one named part of the zip and records any read failure in the fill.
    auto part = [&](const QString& name, QByteArray* data) {
        QString why;
        if (zip.read(name, data, &why))
            return true;
        fill.fail(why, zip.tooLarge());
        return false;
    };
    QByteArray mime;
    // The mimetype part is optional; it is checked only if it is present.
    if (zip.contains(QStringLiteral("mimetype"))) {
        if (!part(QStringLiteral("mimetype"), &mime))
            return failed();
        if (mime.trimmed() != kMimeType.toLatin1()) {
            fill.fail(QStringLiteral("тип документа \"%1\", а не таблица")
                          .arg(QString::fromUtf8(mime.left(100))));
            return failed();
        }
    }
    OdsStyles styles;
    auto readStyles = [&](QXmlStreamReader& x) {
        if (x.name() == u"styles" || x.name() == u"automatic-styles" ||
            x.name() == u"font-face-decls") {
            styles.readContainer(x);
            return true;
        }
        return false;
    };
    if (zip.contains(QStringLiteral("styles.xml"))) {
        QByteArray xml;
        if (!part(QStringLiteral("styles.xml"), &xml))
            return failed();
        QXmlStreamReader x(xml);
        // Elements under the document-styles root are passed to OdsStyles when they are style
        // containers and skipped otherwise.
        while (!x.atEnd() && !x.hasError())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() != u"document-styles")
                if (!readStyles(x) && x.name() != u"document-styles")
                    x.skipCurrentElement();
        if (x.hasError()) {
            fill.failBadXml(QStringLiteral("styles.xml"), x, false);
            return failed();
        }
    }
    ViewSettings view;
    if (zip.contains(QStringLiteral("settings.xml"))) {
        QByteArray xml;
        if (!part(QStringLiteral("settings.xml"), &xml))
            return failed();
        // The settings only adjust views, and ViewSettings::read reports no errors.
        view.read(xml);
    }
    // The content is parsed as it is inflated: it is the one large part.
    QString why;
    const auto content = zip.stream(QStringLiteral("content.xml"), &why);
    if (!content) {
        fill.fail(why, zip.tooLarge());
        return failed();
    }
    QXmlStreamReader x(content.get());
    int sheets = 0;
    int active = 1;
    std::unique_ptr<TableReader> table;
    while (!x.atEnd() && !x.hasError() && !fill.failed()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && is(x.name(), u"table") && table) {
            // Each sheet is finished with the formats resolved from the styles when its table
            // closes, before the next table can start.
            fill.finishSheet(styles.formats());
            table.reset();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Style containers inside content.xml also go to OdsStyles; they precede the tables that
        // use them.
        if (readStyles(x))
            continue;
        const QStringView el = x.name();
        if (is(el, u"table") && !table) {
            const QString name =
                XmlAttributes::value(x.attributes(), QLatin1String("name")).toString();
            const int index = fill.addSheet(name);
            // An index of 0 from addSheet stops reading further tables.
            if (index == 0)
                break;
            ++sheets;
            fill.beginSheet(index);
            const auto t = view.tables.constFind(name);
            // Options are changed only when the settings name this table or hide zeros.
            if (t != view.tables.constEnd() || !view.showZeros) {
                SheetOptions o = fill.sheet().options();
                o.showZeros = view.showZeros;
                if (t != view.tables.constEnd()) {
                    // Frozen counts come from the split positions only when the split mode marked
                    // them frozen.
                    o.frozenCols = t->frozenCols ? t->splitCols : 0;
                    o.frozenRows = t->frozenRows ? t->splitRows : 0;
                }
                fill.sheet().setOptions(o);
            }
            // The active sheet is matched by table name and defaults to the first sheet.
            if (name == view.active)
                active = index;
            table = std::make_unique<TableReader>(fill, styles);
        } else if (table && is(el, u"table-column")) {
            table->column(x.attributes());
        } else if (table && is(el, u"table-row")) {
            // row() reads through the row's end tag, so the main loop resumes after it.
            table->row(x);
        } else if (table && (is(el, u"shapes") || is(el, u"named-expressions") ||
                             is(el, u"table-source") || is(el, u"scenario") || is(el, u"forms"))) {
            x.skipCurrentElement();
        }
    }
    // Whatever the XML said, the CRC at the part's end decides.
    if (!content->drain().isEmpty())
        fill.failDamaged(content->damage());
    if (x.hasError() && !fill.failed())
        fill.failBadXml(QStringLiteral("content.xml"), x);
    // A package with no tables is a failure.
    if (!fill.failed() && sheets == 0)
        fill.failWithoutSheets();
    if (fill.failed())
        return failed();
    // finish can fail as well, so failed() is checked again before the active sheet is set.
    fill.finish();
    if (fill.failed())
        return failed();
    fill.setActive(active);
    return true;
}

} // namespace OdsReader

/*
 * Reads an .xlsx package into `fill`. It reads the content types, follows the package
 * relationships to the workbook and checks the workbook's type, then takes the workbook's
 * relationships, or the usual part names when there are none. It then reads the sheet list, active
 * tab and date system, followed by the shared strings and styles. Each worksheet part is streamed
 * through a SheetReader between beginSheet and finishSheet. Every failure is recorded in `fill`,
 * and read() copies its problem and size flag out through the failed lambda.
 */
#include "book/io/XlsxReader.h"

#include "book/io/ImportLimits.h"
#include "book/io/SpreadsheetFill.h"
#include "book/io/XlsxStyles.h"
#include "book/io/XmlAttributes.h"
#include "book/io/ZipPackage.h"
#include "book/format/DateSerial.h"
#include "book/format/NumberFormat.h"
#include "book/model/CellAddress.h"
#include "book/model/Sheet.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

namespace XlsxReader {

namespace {

// Day 0 of the 1904 date system (1 January 1904) is day 1462 of ours.
constexpr double kDays1900To1904 = 1462;

// The content type of a plain workbook; read() also accepts the macro-enabled and template types
// by their prefix, and a part with no known type.
const QString kMainType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");

// One relationship with its target already resolved to a path from the package root; external
// targets are never stored.
struct Relationship {
    QString type; // the last segment: "worksheet", "sharedStrings" …
    QString target;
};

// The folder of a part ("xl/" for "xl/workbook.xml"), the root being "".
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target resolved against the part that names it; empty when it climbs above the root.
QString resolve(const QString& sourcePart, const QString& target) {
    // The target is percent-decoded before joining, so "sheet%201.xml" names the part "sheet
    // 1.xml".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString joined = decoded.startsWith(u'/') ? decoded : folderOf(sourcePart) + decoded;
    QStringList parts;
    // Empty segments from a leading or doubled slash are dropped. For example,
    // "../docProps/app.xml" from "xl/workbook.xml" joins to "xl/../docProps/app.xml", and ".."
    // then removes "xl", leaving "docProps/app.xml".
    for (const QString& segment : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            // Climbing above the root gives an empty target, which read() reports as a sheet
            // without a part.
            if (parts.isEmpty())
                return {};
            parts.removeLast();
        } else {
            parts << segment;
        }
    }
    return parts.join(u'/');
}

// The id attribute of the relationships namespace, whatever its prefix or version.
QString relationshipId(const QXmlStreamAttributes& a) {
    // Matching the local name with any non-empty namespace accepts r:id under any prefix, while an
    // unqualified id attribute is passed over.
    for (const QXmlStreamAttribute& at : a)
        if (at.name() == u"id" && !at.namespaceUri().isEmpty())
            return at.value().toString();
    return {};
}

// Column and row of "B7"; false when it is no address. Either may pass the sheet: the
// caller decides whether that matters.
bool parseRef(QStringView ref, int* row, int* col) {
    int c = 0;
    int r = 0;
    qsizetype i = 0;
    // Letters give the column in base 26: "XFD" is (24·26 + 6)·26 + 4 = 16384. Lower case counts
    // as upper.
    while (i < ref.size() && ref[i].isLetter()) {
        // A fourth letter refuses the address.
        if (i >= 3)
            return false;
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    const qsizetype digits = ref.size() - i;
    // There must be at least one letter and 1 to 7 digits, so the row stays below 10,000,000 and
    // cannot overflow.
    if (i == 0 || digits < 1 || digits > 7)
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
    }
    // Row 0, as in "A0", is no address.
    if (r < 1 || c < 1)
        return false;
    *row = r;
    *col = c;
    return true;
}

// "B2:C9" or a single "B2", either corner first.
bool parseArea(QStringView ref, CellRange* area) {
    const qsizetype colon = ref.indexOf(u':');
    int r1 = 0, c1 = 0;
    // A single reference gives a one-cell range with both corners equal.
    if (!parseRef(colon < 0 ? ref : ref.left(colon), &r1, &c1))
        return false;
    int r2 = r1, c2 = c1;
    if (colon >= 0 && !parseRef(ref.mid(colon + 1), &r2, &c2))
        return false;
    *area = CellRange{r1, c1, r2, c2}.normalized();
    return true;
}

// Wraps the zip archive: each failed read is reported into `fill` with the archive's too-large
// flag. It also keeps the content types for typeOf().
class Package {
public:
    Package(SpreadsheetFill& fill) : m_fill(fill) {}

    bool open(const QString& path, QString* reason) { return m_zip.open(path, reason); }

    // A large part, inflated as it is parsed.
    std::unique_ptr<ZipPackage::Entry> stream(const QString& name) {
        QString reason;
        auto entry = m_zip.stream(name, &reason);
        // A null entry means the failure is already recorded in `fill`.
        if (!entry)
            m_fill.fail(reason, m_zip.tooLarge());
        return entry;
    }

    // Reads a whole part into memory; meant for the small parts.
    bool part(const QString& name, QByteArray* data) {
        QString reason;
        if (m_zip.read(name, data, &reason))
            return true;
        m_fill.fail(reason, m_zip.tooLarge());
        return false;
    }

    bool contains(const QString& name) const { return m_zip.contains(name); }

    // Without the part every type is unknown, and parts are taken by their usual names.
    bool contentTypes() {
        const QString name = QStringLiteral("[Content_Types].xml");
        if (!m_zip.contains(name))
            return true;
        QByteArray xml;
        if (!part(name, &xml))
            return false;
        QXmlStreamReader x(xml);
        while (!x.atEnd() && !x.hasError()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = x.attributes();
            // Defaults are keyed by lower-case extension, and overrides by the part name resolved
            // from the root and lowered. This lets typeOf() compare names without regard to case.
            if (x.name() == u"Default")
                m_defaults.insert(a.value(QLatin1String("Extension")).toString().toLower(),
                                  a.value(QLatin1String("ContentType")).toString());
            else if (x.name() == u"Override")
                m_overrides.insert(
                    resolve({}, a.value(QLatin1String("PartName")).toString()).toLower(),
                    a.value(QLatin1String("ContentType")).toString());
        }
        return xmlOk(x, QStringLiteral("[Content_Types].xml"));
    }

    QString typeOf(const QString& part) const {
        // An override for the exact part wins. Otherwise the default for its extension is used, or
        // an empty type when neither exists, which read() accepts.
        const auto it = m_overrides.constFind(part.toLower());
        if (it != m_overrides.constEnd())
            return *it;
        return m_defaults.value(part.section(u'.', -1).toLower());
    }

    // The relationships of `part` (the package's own for an empty name), by id.
    bool relationships(const QString& part, QHash<QString, Relationship>* out,
                       QList<Relationship>* ordered = nullptr) {
        // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty package name gives
        // "_rels/.rels".
        const QString relsName = folderOf(part) + QStringLiteral("_rels/") +
                                 part.section(u'/', -1) + QStringLiteral(".rels");
        if (!m_zip.contains(relsName))
            return true; // a part without relationships; see addUsualBookParts
        QByteArray xml;
        if (!this->part(relsName, &xml))
            return false;
        QXmlStreamReader x(xml);
        while (!x.atEnd() && !x.hasError()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            // Only the last segment of the type URI is kept, so any namespace version of
            // "worksheet" matches. A repeated Id replaces the earlier one in `out`, but both are
            // appended to `ordered`.
            const Relationship r{a.value(QLatin1String("Type")).toString().section(u'/', -1),
                                 resolve(part, a.value(QLatin1String("Target")).toString())};
            out->insert(a.value(QLatin1String("Id")).toString(), r);
            if (ordered)
                ordered->append(r);
        }
        return xmlOk(x, relsName);
    }

    bool xmlOk(const QXmlStreamReader& x, const QString& part) {
        if (!x.hasError())
            return true;
        m_fill.failBadXml(part, x);
        return false;
    }

private:
    SpreadsheetFill& m_fill;
    ZipPackage m_zip;
    QHash<QString, QString> m_defaults;
    QHash<QString, QString> m_overrides;
};

// The text of an <si> or <is>: its <t> elements, run by run, without phonetic guides.
QString readRichText(QXmlStreamReader& x) {
    QString out;
    // Called at the start element: the reader stops at the matching end element, which is
    // remembered by name.
    const QString end = x.name().toString();
    int skip = 0;
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The counter allows nested phonetic runs; a <t> inside any of them is left out.
            if (x.name() == u"rPh")
                ++skip;
            else if (x.name() == u"t" && skip == 0)
                out += x.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (x.name() == u"rPh")
                --skip;
            else if (x.name() == end)
                break;
        }
    }
    return unescape(out);
}

bool readSharedStrings(Package& p, const QString& part, QStringList* strings,
                       SpreadsheetFill& fill) {
    // The part is streamed, so a large string table is never held whole.
    const auto xml = p.stream(part);
    if (!xml)
        return false;
    if (xml->bytesAvailable() == 0)
        return true; // an empty part: no strings
    QXmlStreamReader x(xml.get());
    while (!x.atEnd() && !x.hasError()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"sst") {
            // A declared count only reserves within what the part can hold.
            const qint64 declared = x.attributes().value(QLatin1String("uniqueCount")).toLongLong();
            // The declared count is trusted only up to one string per 8 bytes. An 800-byte part
            // may reserve at most 100 strings, so a huge count cannot allocate far beyond the
            // data.
            if (declared > 0 && declared <= xml->bytesAvailable() / 8)
                strings->reserve(qsizetype(declared));
        } else if (x.name() == u"si") {
            strings->append(readRichText(x));
        }
    }
    // Damage found by draining the rest of the part is reported before bad XML, since a damaged
    // part's garbage first shows up as an XML error.
    if (!xml->drain().isEmpty()) {
        fill.failDamaged(xml->damage());
        return false;
    }
    if (x.hasError()) {
        fill.failBadXml(part, x, false);
        return false;
    }
    return true;
}

// An ISO 8601 date, date and time, or time of day alone ("13:45:30", as openpyxl writes a
// time with iso_dates) as a serial number; NaN when it is none of them.
double isoSerial(const QString& text) {
    // Text with no '-' can only be a time of day: "13:45:30" is 49,530 seconds, or about 0.5733 of
    // a day.
    if (!text.contains(u'-')) {
        const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : std::nan("");
    }
    if (!text.contains(u'T')) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? DateSerial::fromDate(d) : std::nan("");
    }
    // A date and time is the date's serial plus the day fraction of its time.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    return dt.isValid()
               ? DateSerial::fromDate(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0
               : std::nan("");
}

// A formula as our engine writes it: "=" and without the prefixes of newer functions.
QString ourFormula(const QString& f) {
    // Every occurrence of the prefixes is removed: " _xlfn.CONCAT(A1)" becomes "=CONCAT(A1)".
    QString out = f.trimmed();
    out.remove(QStringLiteral("_xlfn."));
    out.remove(QStringLiteral("_xlws."));
    return u'=' + out;
}

// Reads one worksheet part. m_row and m_col hold the position of the last row and cell, so
// elements without a reference continue from it. Sheet options collect while reading and are
// stored only if the sheet ends without failure. Shared formulas are remembered per sheet by
// index.
class SheetReader {
public:
    // `dateStyles` marks the styles that show dates: with the 1904 date system their
    // serial numbers are moved to ours.
    SheetReader(SpreadsheetFill& fill, const QStringList& strings,
                const std::vector<CellFormat>& styles, const std::vector<bool>* dateStyles)
        : m_fill(fill), m_strings(strings), m_styles(styles), m_dateStyles(dateStyles) {}

    void read(ZipPackage::Entry& xml, const QString& part) {
        QXmlStreamReader x(&xml);
        // Reading stops at the first failure recorded in `fill`, whichever handler caused it.
        while (!x.atEnd() && !x.hasError() && !m_fill.failed()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = x.name();
            const QXmlStreamAttributes a = x.attributes();
            if (name == u"c")
                cell(x, a);
            else if (name == u"row")
                row(a);
            else if (name == u"col")
                column(a);
            else if (name == u"mergeCell")
                merge(a.value(QLatin1String("ref")));
            else if (name == u"sheetView")
                view(a);
            else if (name == u"pane")
                pane(a);
            else if (name == u"sheetFormatPr")
                defaults(a);
            else if (name == u"sheetProtection")
                m_options.protection = a.value(QLatin1String("sheet")) == u"1" ||
                                       a.value(QLatin1String("sheet")) == u"true";
        }
        // The XML may end before the part does, and garbage from a damaged part shows first
        // as bad XML or bad values: the CRC at the part's end decides, read or refused.
        if (!xml.drain().isEmpty())
            m_fill.failDamaged(xml.damage());
        if (x.hasError() && !m_fill.failed())
            m_fill.failBadXml(part, x);
        // A failed sheet leaves its options unset.
        if (!m_fill.failed())
            m_fill.sheet().setOptions(m_options);
    }

private:
    int style(QStringView number) {
        if (number.isEmpty()) // some writers leave s="" on unstyled cells
            return 0;
        bool ok = false;
        const int s = number.toInt(&ok);
        // A style number that is not a number or is past the styles read fails the whole import:
        // s="5" with three styles refuses the file.
        if (!ok || s < 0 || size_t(s) >= m_styles.size()) {
            m_fill.fail(QStringLiteral("ячейка ссылается на несуществующий стиль %1")
                            .arg(number.toString()));
            return -1;
        }
        return s;
    }

    void row(const QXmlStreamAttributes& a) {
        // A row with r jumps to that row; one without it follows the previous row, so the first
        // such row is row 1.
        if (a.hasAttribute(QLatin1String("r"))) {
            bool ok = false;
            const int r = a.value(QLatin1String("r")).toInt(&ok);
            if (!ok || r < 1 || r > ImportLimits::kMaxRepeatRows) {
                m_fill.fail(QStringLiteral("неверный номер строки \"%1\"")
                                .arg(a.value(QLatin1String("r"))));
                return;
            }
            m_row = r;
        } else {
            ++m_row;
        }
        // Cells without a reference start again at column 1.
        m_col = 0;
        // Rows past the sheet's size keep the position but set no height or hidden flag.
        if (m_row > kMaxRows)
            return;
        Sheet& s = m_fill.sheet();
        // A missing customHeight counts as on. Points become twentieths, so ht="15" gives 300;
        // heights outside 0–409.5 are ignored.
        if (a.hasAttribute(QLatin1String("ht")) && flagOn(a, QLatin1String("customHeight"), true)) {
            const double pt = a.value(QLatin1String("ht")).toDouble();
            if (pt >= 0 && pt <= 409.5)
                s.setRowHeight(m_row, int(std::lround(pt * 20)));
        }
        if (flagOn(a, QLatin1String("hidden"), false))
            s.setRowHidden(m_row, true);
    }

    static bool flagOn(const QXmlStreamAttributes& a, QLatin1String name, bool absent) {
        if (!a.hasAttribute(name))
            return absent;
        // Only "1" or "true" turn a present flag on; any other value turns it off.
        return a.value(name) == u"1" || a.value(name) == u"true";
    }

    void column(const QXmlStreamAttributes& a) {
        // A missing min reads as 0 and skips the element. The last column is capped at the sheet's
        // width, so min=2 max=4 sets columns 2, 3 and 4.
        const int first = a.value(QLatin1String("min")).toInt();
        const int last = std::min(a.value(QLatin1String("max")).toInt(), kMaxCols);
        if (first < 1 || first > last)
            return;
        Sheet& s = m_fill.sheet();
        const bool hidden = flagOn(a, QLatin1String("hidden"), false);
        const bool sized = a.hasAttribute(QLatin1String("width"));
        const int width = SpreadsheetFill::columnWidth(a.value(QLatin1String("width")).toDouble());
        for (int c = first; c <= last; ++c) {
            if (sized)
                s.setColWidth(c, width);
            if (hidden)
                s.setColHidden(c, true);
        }
    }

    void merge(QStringView ref) {
        CellRange area;
        // Single cells and references that do not parse are ignored without failing.
        if (ref.contains(u':') && parseArea(ref, &area))
            m_fill.merge(area);
    }

    // A formula written once for a range (its first cell holds the text, the others
    // only the index): kept per sheet by an index checked against what a file may hold.
    struct SharedFormula {
        CellRange area;
        int row;
        int col;
        QString text;
    };

    static int sharedIndex(const QString& si) {
        bool ok = false;
        const int i = si.toInt(&ok);
        // An index that is no number or lies outside 0 to kMaxCells−1 gives −1, which is never a
        // stored key.
        return ok && i >= 0 && i < ImportLimits::kMaxCells ? i : -1;
    }

    void rememberShared(const QString& si, const QString& ref, int row, int col,
                        const QString& text) {
        CellRange area;
        const int i = sharedIndex(si);
        // The formula is kept only when its range parses and holds its own cell; a later formula
        // with the same index replaces it.
        if (i >= 0 && parseArea(ref, &area) && area.contains(row, col))
            m_shared.insert(i, {area, row, col, text});
    }

    // The shared formula a cell takes; null for an unknown index (or one whose first cell
    // comes later) and for a cell outside the formula's range: the cell keeps its value.
    const SharedFormula* sharedFor(const QString& si, int row, int col) const {
        const auto it = m_shared.constFind(sharedIndex(si));
        return it != m_shared.constEnd() && it->area.contains(row, col) ? &*it : nullptr;
    }

    void view(const QXmlStreamAttributes& a) {
        // Each option changes only when its attribute is present, so defaults survive a view that
        // leaves them out.
        if (a.hasAttribute(QLatin1String("showZeros")))
            m_options.showZeros = flagOn(a, QLatin1String("showZeros"), true);
        if (a.hasAttribute(QLatin1String("showGridLines")))
            m_options.showGrid = flagOn(a, QLatin1String("showGridLines"), true);
        if (a.hasAttribute(QLatin1String("showRowColHeaders"))) {
            m_options.showRowHeadings = flagOn(a, QLatin1String("showRowColHeaders"), true);
            m_options.showColHeadings = m_options.showRowHeadings;
        }
        if (a.hasAttribute(QLatin1String("zoomScale")))
            m_options.zoom = std::clamp(a.value(QLatin1String("zoomScale")).toInt(), 10, 400);
    }

    void pane(const QXmlStreamAttributes& a) {
        const QStringView state = a.value(QLatin1String("state"));
        if (state != u"frozen" && state != u"frozenSplit")
            return;
        // Split counts are parsed as decimals and truncated, so "2.0" freezes two columns.
        m_options.frozenCols =
            std::clamp(int(a.value(QLatin1String("xSplit")).toDouble()), 0, kMaxCols);
        m_options.frozenRows =
            std::clamp(int(a.value(QLatin1String("ySplit")).toDouble()), 0, kMaxRows);
    }

    void defaults(const QXmlStreamAttributes& a) {
        Sheet& s = m_fill.sheet();
        if (a.hasAttribute(QLatin1String("defaultColWidth")))
            s.setDefaultColWidth(
                SpreadsheetFill::columnWidth(a.value(QLatin1String("defaultColWidth")).toDouble()));
        // Programs write the height their font gives; only a height set by hand is kept.
        if (a.hasAttribute(QLatin1String("defaultRowHeight")) &&
            flagOn(a, QLatin1String("customHeight"), false))
            s.setDefaultRowHeight(
                int(std::lround(a.value(QLatin1String("defaultRowHeight")).toDouble() * 20)));
    }

    void cell(QXmlStreamReader& x, const QXmlStreamAttributes& a) {
        QStringView ref, styleNumber, typeName;
        for (const QXmlStreamAttribute& at : a) {
            if (at.name() == u"r")
                ref = at.value();
            else if (at.name() == u"s")
                styleNumber = at.value();
            else if (at.name() == u"t")
                typeName = at.value();
        }
        // Without r the cell takes the next column of the current row.
        int row = m_row;
        int col = m_col + 1;
        if (!ref.isNull() && !parseRef(ref, &row, &col)) {
            m_fill.fail(QStringLiteral("неверный адрес ячейки \"%1\"").arg(ref.toString()));
            return;
        }
        // A row below 1 means a cell with no reference came before any row element.
        if (row < 1) {
            m_fill.fail(QStringLiteral("ячейка вне строки"));
            return;
        }
        // Later cells without a reference continue from this column.
        m_col = col;
        const int s = style(styleNumber);
        if (s < 0)
            return;
        // The type is kept: the views into the attributes end when the reader moves on.
        enum class Type { Number, Shared, Inline, Str, Bool, Error, Date } type = Type::Number;
        if (typeName == u"s")
            type = Type::Shared;
        else if (typeName == u"inlineStr")
            type = Type::Inline;
        else if (typeName == u"str")
            type = Type::Str;
        else if (typeName == u"b")
            type = Type::Bool;
        else if (typeName == u"e")
            type = Type::Error;
        else if (typeName == u"d")
            type = Type::Date;
        const bool styled = !styleNumber.isEmpty();
        QString& value = m_value;
        QString formula;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        bool hasFormula = false;
        bool shared = false;
        QString sharedId;
        QString sharedArea;
        while (!x.atEnd() && !x.hasError()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && x.name() == u"c")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            // An <f> element's end tag is consumed by readElementText, and <v>'s by the characters
            // loop. Only </c> ends the loop.
            if (x.name() == u"v") {
                // Read in place: one buffer for every cell of the sheet.
                value.resize(0);
                // Character tokens are appended until the first other token, which is </v>.
                while (x.readNext() == QXmlStreamReader::Characters)
                    value += x.text();
                // openpyxl writes <v></v> beside a formula it never computed: no value, so
                // the formula is computed as one without <v> is.
                hasValue = !value.isEmpty();
            } else if (x.name() == u"f") {
                const QXmlStreamAttributes f = x.attributes();
                shared = f.value(QLatin1String("t")) == u"shared";
                sharedId = f.value(QLatin1String("si")).toString();
                sharedArea = f.value(QLatin1String("ref")).toString();
                formula = x.readElementText();
                hasFormula = !formula.trimmed().isEmpty();
            } else if (x.name() == u"is") {
                inlineText = readRichText(x);
                hasInline = true;
            }
        }
        // A reader error is left for read() to report after the loop.
        if (x.hasError())
            return;
        CellValue v;
        // Inline text wins when the type says so, or when <is> appears without a <v>.
        if (type == Type::Inline || (hasInline && !hasValue)) {
            v = CellValue::fromText(inlineText);
        } else if (!hasValue) {
            v = {};
        } else if (type == Type::Shared) {
            bool ok = false;
            const int i = value.toInt(&ok);
            // A shared string index that is not a number or is past the table refuses the file.
            if (!ok || i < 0 || i >= m_strings.size()) {
                m_fill.fail(QStringLiteral("ячейка %1 ссылается на несуществующую строку %2")
                                .arg(cellName(row, col), value));
                return;
            }
            v = CellValue::fromText(m_strings[i]);
        } else if (type == Type::Str) {
            v = CellValue::fromText(unescape(value));
        } else if (type == Type::Bool) {
            v = CellValue::fromBool(value.trimmed() == u"1" || value.trimmed() == u"true");
        } else if (type == Type::Error) {
            const CellError e = errorFromText(value.trimmed());
            // A known error text becomes an error value; anything else is kept as plain text.
            v = e == CellError::None ? CellValue::fromText(value) : CellValue::fromError(e);
        } else if (type == Type::Date) {
            const double serial = isoSerial(value.trimmed());
            if (std::isnan(serial)) {
                m_fill.fail(QStringLiteral("неверная дата \"%1\"").arg(value));
                return;
            }
            v = CellValue::fromNumber(serial);
        } else {
            const double n = XmlAttributes::number(value);
            if (std::isnan(n)) {
                m_fill.fail(
                    QStringLiteral("ячейка %1: \"%2\" не число").arg(cellName(row, col), value));
                return;
            }
            // With the 1904 system only styles that show dates are moved: serial 0 becomes 1462,
            // while plain numbers stay as written.
            v = CellValue::fromNumber(
                n + (m_dateStyles && (*m_dateStyles)[size_t(s)] ? kDays1900To1904 : 0));
        }
        // A cell in a shared range that has no text of its own takes the master's formula, with
        // the master's position passed along.
        const SharedFormula* master =
            shared && !hasFormula ? sharedFor(sharedId, row, col) : nullptr;
        // The file's stored value goes with each formula as its last result.
        if (hasFormula) {
            const QString text = ourFormula(unescape(formula));
            if (shared)
                rememberShared(sharedId, sharedArea, row, col, text);
            m_fill.formula(row, col, text, v, s);
        } else if (master) {
            m_fill.formula(row, col, master->text, v, s, master->row, master->col);
        } else if (v.type == CellValue::Text) {
            m_fill.text(row, col, v.text, s);
        } else if (v.type == CellValue::Error) {
            m_fill.text(row, col, errorText(v.error), s);
        } else if (v.type == CellValue::Boolean) {
            m_fill.boolean(row, col, v.number != 0, s);
        } else if (v.type != CellValue::Empty) {
            m_fill.number(row, col, v.number, s);
        } else if (styled) {
            m_fill.styleOnly(row, col, s);
        }
    }

    SpreadsheetFill& m_fill;
    const QStringList& m_strings;
    const std::vector<CellFormat>& m_styles;
    const std::vector<bool>* m_dateStyles;
    SheetOptions m_options;
    int m_row = 0;
    int m_col = 0;
    QString m_value;
    QHash<int, SharedFormula> m_shared;
};

struct SheetEntry {
    QString name;
    QString part;
};

// Some tools leave the relationship parts out; the parts are then found where Excel puts
// them: the workbook, its n-th sheet, the shared strings and the styles.
const QString kUsualWorkbook = QStringLiteral("xl/workbook.xml");

// Usual parts are added only when present, under keys that no Id from a file uses in this map
// since it is empty.
void addUsualBookParts(const Package& p, QHash<QString, Relationship>* bookRels) {
    const QString strings = QStringLiteral("xl/sharedStrings.xml");
    const QString styles = QStringLiteral("xl/styles.xml");
    if (p.contains(strings))
        bookRels->insert(QStringLiteral("usual:strings"),
                         {QStringLiteral("sharedStrings"), strings});
    if (p.contains(styles))
        bookRels->insert(QStringLiteral("usual:styles"), {QStringLiteral("styles"), styles});
}

QString usualSheetPart(int position) {
    // Position 1 gives "xl/worksheets/sheet1.xml".
    return QStringLiteral("xl/worksheets/sheet%1.xml").arg(position);
}

} // namespace

QString unescape(const QString& text) {
    // Decodes "_xHHHH_" escapes: "_x0041_" gives "A". A sequence whose four characters are not hex
    // is copied unchanged.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool read(SpreadsheetFill& fill, const QString& path, QString* reason, bool* tooLarge) {
    Package p(fill);
    if (!p.open(path, reason))
        return false;
    // Every failure path copies the reason and size flag recorded in `fill` to the caller.
    auto failed = [&] {
        *reason = fill.problem();
        *tooLarge = fill.tooLarge();
        return false;
    };
    if (!p.contentTypes())
        return failed();
    QHash<QString, Relationship> packageRels;
    if (!p.relationships({}, &packageRels))
        return failed();
    QString workbook;
    for (const Relationship& r : std::as_const(packageRels))
        if (r.type == u"officeDocument")
            workbook = r.target;
    // The usual workbook name is used only when the package names no relationships at all.
    if (workbook.isEmpty() && packageRels.isEmpty() && p.contains(kUsualWorkbook))
        workbook = kUsualWorkbook;
    if (workbook.isEmpty()) {
        fill.fail(QStringLiteral("в пакете не указана книга"));
        return failed();
    }
    const QString type = p.typeOf(workbook);
    if (!type.isEmpty() && type != kMainType &&
        !type.startsWith(QLatin1String("application/vnd.ms-excel.sheet.macroEnabled.main")) &&
        !type.startsWith(QLatin1String(
            "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main"))) {
        fill.fail(QStringLiteral("часть \"%1\" не книга Excel (тип \"%2\")").arg(workbook, type));
        return failed();
    }
    QHash<QString, Relationship> bookRels;
    if (!p.relationships(workbook, &bookRels))
        return failed();
    // Without workbook relationships, sheets are found by position and strings and styles by their
    // usual names.
    const bool usualNames = bookRels.isEmpty();
    if (usualNames)
        addUsualBookParts(p, &bookRels);

    // The sheets in their order, and which one is open.
    QByteArray xml;
    if (!p.part(workbook, &xml))
        return failed();
    QList<SheetEntry> sheets;
    int activeTab = 0;
    bool date1904 = false;
    {
        QXmlStreamReader x(xml);
        while (!x.atEnd() && !x.hasError()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (x.name() == u"sheet") {
                // With usual names every entry is a worksheet, so the count so far plus one is its
                // position.
                const Relationship r = usualNames
                                           ? Relationship{QStringLiteral("worksheet"),
                                                          usualSheetPart(int(sheets.size()) + 1)}
                                           : bookRels.value(relationshipId(a));
                if (r.target.isEmpty()) {
                    fill.fail(QStringLiteral("у листа \"%1\" нет части")
                                  .arg(a.value(QLatin1String("name"))));
                    return failed();
                }
                // Chart and dialog sheets hold no cells.
                if (r.type == u"worksheet")
                    sheets.append({a.value(QLatin1String("name")).toString(), r.target});
                // The limit is checked as each sheet is listed, so a huge list is refused early.
                if (!fill.sheetsWithinLimit(sheets.size()))
                    return failed();
            } else if (x.name() == u"workbookView") {
                // The active tab is zero-based; it is turned into a one-based sheet number at the
                // end.
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (x.name() == u"workbookPr") {
                const QStringView flag = a.value(QLatin1String("date1904"));
                date1904 = flag == u"1" || flag == u"true";
            }
        }
        if (!p.xmlOk(x, workbook))
            return failed();
    }
    if (sheets.isEmpty()) {
        fill.failWithoutSheets();
        return failed();
    }

    QStringList strings;
    std::vector<CellFormat> styles;
    for (const Relationship& r : std::as_const(bookRels)) {
        if (r.type == u"sharedStrings" && !readSharedStrings(p, r.target, &strings, fill))
            return failed();
        if (r.type == u"styles") {
            QByteArray stylesXml;
            QString why;
            if (!p.part(r.target, &stylesXml))
                return failed();
            if (!XlsxStyles::read(stylesXml, &styles, &why)) {
                fill.fail(why);
                return failed();
            }
        }
    }
    // Style 0 must exist, since cells with no s attribute use it.
    if (styles.empty())
        styles.emplace_back(); // a file without a style part: every cell as it comes

    // One flag per style, matching style numbers by index; it is built only for the 1904 system.
    std::vector<bool> dateStyles;
    if (date1904)
        for (const CellFormat& f : styles)
            dateStyles.push_back(NumberFormat(f.numberFormat).isDate());

    QList<int> indexes;
    // All sheets are added before any is read; an index of 0 means `fill` refused the sheet.
    for (const SheetEntry& s : sheets) {
        const int index = fill.addSheet(s.name);
        if (index == 0)
            return failed();
        indexes << index;
    }
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const auto sheetXml = p.stream(sheets[i].part);
        if (!sheetXml)
            return failed();
        // Each sheet is read between beginSheet and finishSheet, and finishSheet receives the
        // styles its cells name.
        fill.beginSheet(indexes[i]);
        SheetReader(fill, strings, styles, date1904 ? &dateStyles : nullptr)
            .read(*sheetXml, sheets[i].part);
        fill.finishSheet(styles);
        if (fill.failed())
            return failed();
    }
    fill.finish();
    if (fill.failed())
        return failed();
    // An active tab outside the range is clamped: 0 gives sheet 1, and a value past the end gives
    // the last sheet.
    fill.setActive(std::clamp(activeTab + 1, 1, int(sheets.size())));
    return true;
}

} // namespace XlsxReader

/*
 * Turns xl/styles.xml into one CellFormat per cellXfs entry. read walks the XML once with
 * QXmlStreamReader, tracking the element depth and the name of the current top-level list so that
 * each element lands in the right table: custom number formats, fonts, fills, borders or xfs. Only
 * after the whole stream is parsed does it resolve each xf's indices against those tables, so the
 * lists may come in any order. Number format codes come either from the file, rewritten by
 * customFormat, or from the builtInFormat table, while the small helpers map attribute strings
 * onto the model's enums and 0xRRGGBB colours.
 */
#include "book/io/XlsxStyles.h"

#include "book/format/BookLocale.h"
#include "book/format/NumberFormat.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace XlsxStyles {

namespace {

// A fill as read from the fills list, before it is merged into a format. pattern is a position in
// patternIndex's list, and bg starts white, so a pattern without a bgColor element is drawn over
// white.
struct Fill {
    int pattern = 0;
    quint32 fg = 0;
    quint32 bg = 0xFFFFFF;
};

struct Border {
    BorderSide left, top, right, bottom;
};

// Returns `absent` when the attribute is missing; otherwise only "0" and "false" turn it off, so
// val="1", val="true" or any other text turns it on. This is why a bare <b/> counts as bold.
bool flag(const QXmlStreamAttributes& a, QLatin1String name, bool absent) {
    if (!a.hasAttribute(name))
        return absent;
    const QStringView v = a.value(name);
    return v != u"0" && v != u"false";
}

// Returns `fallback` both when the attribute is missing and when it is not an integer, since a
// missing attribute reads as an empty value that toInt rejects.
int intAttr(const QXmlStreamAttributes& a, QLatin1String name, int fallback = 0) {
    bool ok = false;
    const int v = a.value(name).toInt(&ok);
    return ok ? v : fallback;
}

// The default indexed palette's first colours; later ones are rare in files of today.
quint32 indexedColor(int i) {
    static constexpr quint32 kPalette[] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080};
    return i >= 0 && i < int(std::size(kPalette)) ? kPalette[i] : 0;
}

// rgb="FFRRGGBB" or indexed="n"; `fallback` for theme colours and the automatic one.
quint32 color(const QXmlStreamAttributes& a, quint32 fallback) {
    // Only the low 24 bits of rgb are kept, which drops the alpha byte: "FF00B050" gives 0x00B050.
    // Text that is not hex gives `fallback`.
    if (a.hasAttribute(QLatin1String("rgb"))) {
        bool ok = false;
        const uint v = a.value(QLatin1String("rgb")).toUInt(&ok, 16);
        return ok ? (v & 0xFFFFFF) : fallback;
    }
    if (a.hasAttribute(QLatin1String("indexed"))) {
        // A missing or non-numeric index reads as 64, so it falls to `fallback` just like 64 and
        // above; indices 24 to 63 get 0 from indexedColor.
        const int i = intAttr(a, QLatin1String("indexed"), 64);
        return i < 64 ? indexedColor(i) : fallback;
    }
    return fallback;
}

int patternIndex(QStringView name) {
    static const QStringList kNames = {
        "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
        "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
        "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
        "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
    // The position in this list is the pattern number stored in CellFormat, and the writer passes
    // it on unchanged, so the order must not change. An unknown or missing name counts as "none".
    const int i = int(kNames.indexOf(name.toString()));
    return i < 0 ? 0 : i;
}

BorderStyle borderStyle(QStringView s) {
    if (s.isEmpty() || s == u"none")
        return BorderStyle::None;
    if (s == u"thin")
        return BorderStyle::Thin;
    if (s == u"medium")
        return BorderStyle::Medium;
    if (s == u"thick")
        return BorderStyle::Thick;
    if (s == u"double")
        return BorderStyle::Double;
    if (s == u"hair")
        return BorderStyle::Hair;
    if (s == u"dotted")
        return BorderStyle::Dotted;
    // Checked after the exact names, so plain "medium" is matched above and only the medium dashed
    // variants reach here; any other unlisted name becomes Dashed.
    if (s.startsWith(u"medium"))
        return BorderStyle::Medium; // mediumDashed, mediumDashDot…
    return BorderStyle::Dashed;     // dashed, dashDot, dashDotDot, slantDashDot
}

HAlign hAlign(QStringView s) {
    if (s == u"left")
        return HAlign::Left;
    if (s == u"center")
        return HAlign::Center;
    if (s == u"right")
        return HAlign::Right;
    if (s == u"fill")
        return HAlign::Fill;
    if (s == u"justify" || s == u"distributed")
        return HAlign::Justify;
    if (s == u"centerContinuous")
        return HAlign::CenterAcross;
    return HAlign::General;
}

VAlign vAlign(QStringView s) {
    if (s == u"top")
        return VAlign::Top;
    if (s == u"center" || s == u"justify" || s == u"distributed")
        return VAlign::Center;
    return VAlign::Bottom;
}

// One cellXfs entry: indices into the tables read earlier, plus the entry's own alignment and
// protection. locked starts true, so an xf without a protection element gives a locked cell.
struct Xf {
    int numFmt = 0;
    int font = 0;
    int fill = 0;
    int border = 0;
    HAlign h = HAlign::General;
    VAlign v = VAlign::Bottom;
    bool wrap = false;
    bool locked = true;
};

} // namespace

QString builtInFormat(int id) {
    static const QHash<int, QString> kBuiltIn = {
        {0, "General"},
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        // The currency and accounting formats (5–8, 37–40) and the short dates depend on the
        // locale: these are the Russian ones, as LibreOffice and Excel show them in Russian.
        {5, "#,##0\"р.\";\\-#,##0\"р.\""},
        {6, "#,##0\"р.\";[Red]\\-#,##0\"р.\""},
        {7, "#,##0.00\"р.\";\\-#,##0.00\"р.\""},
        {8, "#,##0.00\"р.\";[Red]\\-#,##0.00\"р.\""},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13, "# ??"
             "/??"},        // split: not a trigraph
        {14, "dd.mm.yyyy"}, // the short date of the reader's locale
        {15, "dd.mmm.yy"},
        {16, "dd.mmm"},
        {17, "mmm.yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "dd.mm.yyyy h:mm"},
        {37, "#,##0_р_.;\\-#,##0_р_."},
        {38, "#,##0_р_.;[Red]\\-#,##0_р_."},
        {39, "#,##0.00_р_.;\\-#,##0.00_р_."},
        {40, "#,##0.00_р_.;[Red]\\-#,##0.00_р_."},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},
        {48, "##0.0E+0"},
        {49, "@"}};
    // Ids missing from the table, such as 23 to 36, give an empty string, which read takes to mean
    // there is no built-in code.
    return kBuiltIn.value(id);
}

QString customFormat(const QString& code) {
    static const QRegularExpression kLocaleTag(
        QStringLiteral("\\[\\$([^\\]-]*)(-[0-9A-Fa-f]+)?\\]"));
    QString out;
    qsizetype last = 0;
    // Each "[$text-hex]" tag is cut out. Text before the dash survives as a quoted literal, and
    // the locale part is dropped: "[$€-407]#,##0" becomes "\"€\"#,##0" and "[$-419]0.00" becomes
    // "0.00". Tags without "$", such as "[Red]", do not match and stay.
    for (auto it = kLocaleTag.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        if (!m.captured(1).isEmpty())
            out += u'"' + m.captured(1) + u'"';
        last = m.capturedEnd();
    }
    out += code.mid(last);
    // An empty code, or one made only of a bare locale tag, is shown as General.
    if (out.isEmpty())
        return QStringLiteral("General");
    // In a date "/" stands for the date separator of the reader's locale, as Excel and
    // LibreOffice take it ("dd/mm/yyyy" shows 15.03.2024 in Russian).
    const QChar separator = BookLocale::dateSeparator();
    if (separator != u'/' && NumberFormat(out).isDate()) {
        // Slashes inside quoted text or right after a backslash are kept, so "dd\/mm" still shows
        // a slash. Only date codes are touched.
        bool quoted = false;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i] == u'"')
                quoted = !quoted;
            else if (out[i] == u'\\' && !quoted)
                ++i;
            else if (out[i] == u'/' && !quoted)
                out[i] = separator;
        }
    }
    return out;
}

bool read(const QByteArray& xml, std::vector<CellFormat>* styles, QString* reason) {
    QHash<int, QString> numFmts;
    std::vector<CellFont> fonts;
    std::vector<Fill> fills;
    std::vector<Border> borders;
    std::vector<Xf> xfs;
    // Parsing stops at the first malformed spot, and the error return below then discards
    // everything read so far.
    QXmlStreamReader x(xml);
    QString list;  // the top-level list being read
    // Depth 1 is styleSheet itself, 2 a top-level list such as fonts, 3 that list's entries, and 4
    // and below their children.
    int depth = 0; // below styleSheet
    // The border side that a following color element belongs to. It is reset for each new border,
    // so a colour never carries over into the next one.
    BorderSide* side = nullptr;
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Closing a top-level list clears `list`, so elements outside the known lists are
            // ignored.
            if (--depth == 1)
                list.clear();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (depth == 2) {
            list = name.toString();
            continue;
        }
        if (list == u"numFmts" && name == u"numFmt") {
            // QHash::insert keeps the last numFmt given for an id; one without a usable numFmtId
            // is stored under -1.
            numFmts.insert(intAttr(a, QLatin1String("numFmtId"), -1),
                           a.value(QLatin1String("formatCode")).toString());
        } else if (list == u"fonts") {
            // Children that come before any font are skipped. After emplace_back, the font element
            // itself falls through and matches none of the names below.
            if (name == u"font" && depth == 3)
                fonts.emplace_back();
            else if (fonts.empty())
                continue;
            CellFont& f = fonts.back();
            if (name == u"name" || name == u"rFont")
                f.name = a.value(QLatin1String("val")).toString();
            else if (name == u"sz")
                f.size = a.value(QLatin1String("val")).toDouble();
            else if (name == u"b")
                f.bold = flag(a, QLatin1String("val"), true);
            else if (name == u"i")
                f.italic = flag(a, QLatin1String("val"), true);
            else if (name == u"u")
                f.underline = a.value(QLatin1String("val")) != u"none";
            else if (name == u"strike")
                f.strikeout = flag(a, QLatin1String("val"), true);
            else if (name == u"color")
                f.color = color(a, 0);
        } else if (list == u"fills") {
            // Only patternFill sets a pattern, so a gradientFill leaves the pattern at 0.
            if (name == u"fill" && depth == 3)
                fills.emplace_back();
            else if (fills.empty())
                continue;
            else if (name == u"patternFill")
                fills.back().pattern = patternIndex(a.value(QLatin1String("patternType")));
            else if (name == u"fgColor")
                fills.back().fg = color(a, 0);
            else if (name == u"bgColor")
                fills.back().bg = color(a, 0xFFFFFF);
        } else if (list == u"borders") {
            if (name == u"border" && depth == 3) {
                borders.emplace_back();
                side = nullptr;
                continue;
            }
            if (borders.empty())
                continue;
            Border& b = borders.back();
            if (depth == 4) {
                // The sides are the depth-4 children. start and end count as left and right, and
                // diagonal gives nullptr, so its style and colour are dropped.
                side = name == u"left" || name == u"start"  ? &b.left
                       : name == u"right" || name == u"end" ? &b.right
                       : name == u"top"                     ? &b.top
                       : name == u"bottom"                  ? &b.bottom
                                                            : nullptr;
                if (side)
                    side->style = borderStyle(a.value(QLatin1String("style")));
            } else if (name == u"color" && side) {
                side->color = color(a, 0);
            }
        } else if (list == u"cellXfs") {
            // Missing id attributes read as 0, the first entry of each table.
            if (name == u"xf" && depth == 3) {
                Xf xf;
                xf.numFmt = intAttr(a, QLatin1String("numFmtId"));
                xf.font = intAttr(a, QLatin1String("fontId"));
                xf.fill = intAttr(a, QLatin1String("fillId"));
                xf.border = intAttr(a, QLatin1String("borderId"));
                xfs.push_back(xf);
            } else if (xfs.empty()) {
                continue;
            } else if (name == u"alignment") {
                xfs.back().h = hAlign(a.value(QLatin1String("horizontal")));
                xfs.back().v = vAlign(a.value(QLatin1String("vertical")));
                xfs.back().wrap = flag(a, QLatin1String("wrapText"), false);
            } else if (name == u"protection") {
                xfs.back().locked = flag(a, QLatin1String("locked"), true);
            }
        }
    }
    // Any parse error fails the whole read, and `styles` is left as the caller passed it.
    if (x.hasError()) {
        *reason = QStringLiteral("часть стилей повреждена: %1").arg(x.errorString());
        return false;
    }
    styles->clear();
    styles->reserve(xfs.size());
    for (const Xf& xf : xfs) {
        CellFormat f;
        // A file's own code for an id wins over the built-in one. An id with neither leaves the
        // CellFormat's default number format.
        if (numFmts.contains(xf.numFmt))
            f.numberFormat = customFormat(numFmts.value(xf.numFmt));
        else if (!builtInFormat(xf.numFmt).isEmpty())
            f.numberFormat = builtInFormat(xf.numFmt);
        // Out-of-range indices are ignored, leaving the default for that part of the format.
        if (xf.font >= 0 && size_t(xf.font) < fonts.size())
            f.font = fonts[size_t(xf.font)];
        if (xf.fill >= 0 && size_t(xf.fill) < fills.size()) {
            const Fill& fill = fills[size_t(xf.fill)];
            // The second of the two fills every file starts with is reserved, not shown.
            if (fill.pattern > 0 && xf.fill != 1) {
                f.pattern = fill.pattern;
                f.patternFg = fill.fg;
                // A solid fill (pattern 1) takes only the foreground colour. Patterns from 2 up
                // also carry bgColor, for example darkGrid lines in fg over bg.
                if (fill.pattern > 1)
                    f.patternBg = fill.bg;
            }
        }
        if (xf.border >= 0 && size_t(xf.border) < borders.size()) {
            const Border& b = borders[size_t(xf.border)];
            f.left = b.left;
            f.top = b.top;
            f.right = b.right;
            f.bottom = b.bottom;
        }
        f.hAlign = xf.h;
        f.vAlign = xf.v;
        f.wordWrap = xf.wrap;
        f.locked = xf.locked;
        styles->push_back(f);
    }
    return true;
}

} // namespace XlsxStyles

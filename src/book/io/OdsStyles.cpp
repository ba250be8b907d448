/*
 * Turns the style elements of an OpenDocument spreadsheet into cell formats, column widths, row
 * heights and number format codes. readContainer walks one styles container, records font faces by
 * name, and hands each style element to readStyle and each data style to readNumberStyle.
 * readStyle copies its parent's format, overlays the properties it finds, and appends table-cell
 * styles to the format list. readNumberStyle builds a format code and stores it by style name.
 * Parents, data styles and font faces are looked up when a style is read, so they count only if
 * they were read earlier.
 */
#include "book/io/OdsStyles.h"

#include "book/io/XmlAttributes.h"
#include "book/format/NumberFormat.h"

#include <QXmlStreamReader>

#include <cmath>

namespace {

// "#RRGGBB" as 0xRRGGBB, so "#1F4E79" gives 0x1F4E79; any other shape or a non-hex digit gives 0,
// the same value as black.
quint32 hexColor(QStringView s) {
    if (s.size() != 7 || s[0] != u'#')
        return 0;
    bool ok = false;
    const uint v = s.mid(1).toUInt(&ok, 16);
    return ok ? v : 0;
}

// "0.74pt solid #000000" as one of our border styles.
BorderSide border(QStringView value) {
    // With "none", an empty value or a hidden border the side is left as BorderSide constructs it.
    // Otherwise width defaults to 0.75 pt and style to solid until a token says otherwise.
    BorderSide side;
    if (value.isEmpty() || value == u"none" || value.startsWith(u"hidden"))
        return side;
    const QList<QStringView> parts = value.split(u' ', Qt::SkipEmptyParts);
    double width = 0.75;
    QStringView style = u"solid";
    for (const QStringView p : parts) {
        // Tokens may come in any order: a '#' token is the colour, a length is the width, a width
        // keyword sets a fixed width, and any other word is the style, the last such word winning.
        if (p.startsWith(u'#'))
            side.color = hexColor(p);
        else if (OdsStyles::points(p) >= 0)
            width = OdsStyles::points(p);
        else if (p == u"thin")
            width = 0.5;
        else if (p == u"medium")
            width = 1.5;
        else if (p == u"thick")
            width = 3;
        else
            style = p;
    }
    // The dotted, dashed and double styles win whatever the width. Any other style word picks its
    // thickness from the width: "0.74pt solid #000000" is under 1 pt and gives Thin, "thick" is 3
    // pt and gives Thick.
    if (style == u"double")
        side.style = BorderStyle::Double;
    else if (style == u"dotted")
        side.style = BorderStyle::Dotted;
    else if (style == u"dashed")
        side.style = BorderStyle::Dashed;
    else if (style == u"none")
        side.style = BorderStyle::None;
    else
        side.style = width < 1.0   ? BorderStyle::Thin
                     : width < 2.5 ? BorderStyle::Medium
                                   : BorderStyle::Thick;
    return side;
}

// The character width of our columns: a 7-pixel digit plus 5 pixels of padding at 96 dpi.
int widthFromPoints(double pt) {
    // Widths of 12 pixels or less scale linearly to one character; both branches give 1 at 12
    // pixels. Example: 2.258cm is about 64 pt, so 85.3 px, then (85.3 - 5) / 7 = 11.48 characters,
    // about 2938 in 1/256 units.
    const double pixels = pt * 96.0 / 72.0;
    const double chars = pixels > 12 ? (pixels - 5) / 7 : pixels / 12;
    return int(std::lround(std::clamp(chars, 0.0, 255.0) * 256));
}

} // namespace

// Slot 0 must exist from the start because cellStyle returns 0 for every unknown name; it keeps a
// default CellFormat until a default-style replaces it.
OdsStyles::OdsStyles() : m_formats(1) {}

// Only a recognised unit suffix makes a length: "0.5in" gives 36, "12px" gives 9. A bare number, a
// percentage or a word such as "solid" gives -1, which border relies on to tell widths from style
// words.
double OdsStyles::points(QStringView length) {
    static const struct {
        const char16_t* unit;
        double pt;
    } kUnits[] = {{u"cm", 72 / 2.54}, {u"mm", 72 / 25.4}, {u"in", 72},
                  {u"pt", 1},         {u"pc", 12},        {u"px", 0.75}};
    for (const auto& u : kUnits) {
        const QStringView unit(u.unit);
        if (length.endsWith(unit)) {
            bool ok = false;
            const double v = length.chopped(unit.size()).toDouble(&ok);
            // Negative values, values of 1e6 or more and unparsable numbers are rejected as no
            // length.
            return ok && v >= 0 && v < 1e6 ? v * u.pt : -1;
        }
    }
    return -1;
}

void OdsStyles::readContainer(QXmlStreamReader& x) {
    // Children handed to readStyle or readNumberStyle are read up to their own end, and the rest
    // are skipped whole, so the next end element with this local name is the container's own.
    const QString end = x.name().toString();
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == end)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"font-face") {
            QString family =
                XmlAttributes::value(x.attributes(), QLatin1String("font-family")).toString();
            // Quotes are stripped, so a family written as 'Liberation Sans' is stored without
            // them; a repeated face name replaces the earlier family.
            family.remove(u'\'');
            m_fontFaces.insert(
                XmlAttributes::value(x.attributes(), QLatin1String("name")).toString(), family);
        } else if (x.name() == u"style" || x.name() == u"default-style") {
            readStyle(x);
        } else if (x.name().endsWith(u"-style") && x.namespaceUri().contains(u"datastyle")) {
            readNumberStyle(x);
        } else {
            x.skipCurrentElement();
        }
    }
}

void OdsStyles::readStyle(QXmlStreamReader& x) {
    // Taken as strings before the reader moves on (see XmlAttributes::current).
    const QString family = XmlAttributes::current(x, QLatin1String("family")).toString();
    const QString name = x.name() == u"default-style"
                             ? QString()
                             : XmlAttributes::current(x, QLatin1String("name")).toString();
    // A missing or unknown parent name looks up index 0, so the style starts from the default
    // format.
    CellFormat f =
        m_formats[size_t(cellStyle(XmlAttributes::current(x, QLatin1String("parent-style-name"))))];
    // A data style not yet read gives "General".
    if (XmlAttributes::has(x.attributes(), QLatin1String("data-style-name")))
        f.numberFormat = m_numberCodes.value(
            XmlAttributes::current(x, QLatin1String("data-style-name")).toString(),
            QStringLiteral("General"));
    // Set to false when the cell properties say the alignment comes from the value; any paragraph
    // alignment is then replaced by General after the loop.
    bool textAlignFixed = true;
    // Property elements are matched at any depth until the first end of a style or default-style
    // element.
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement &&
            (x.name() == u"style" || x.name() == u"default-style"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes p = x.attributes();
        const QStringView el = x.name();
        // Widths and heights are stored for every family, not only table-cell; column and row
        // styles contribute nothing else.
        if (el == u"table-column-properties") {
            const double pt = points(XmlAttributes::value(p, QLatin1String("column-width")));
            if (pt >= 0)
                m_widths[name] = widthFromPoints(pt);
        } else if (el == u"table-row-properties") {
            const double pt = points(XmlAttributes::value(p, QLatin1String("row-height")));
            // Rows marked for optimal height keep no height. Otherwise points become twips, capped
            // at 409.5 pt: 0.5in is 36 pt, so 720 twips.
            if (pt >= 0 &&
                XmlAttributes::value(p, QLatin1String("use-optimal-row-height")) != u"true")
                m_heights[name] = int(std::lround(std::min(pt, 409.5) * 20));
        } else if (el == u"text-properties") {
            // A font-name is resolved through the font faces and stays as written when no face has
            // that name; font-family is used only without a font-name.
            if (XmlAttributes::has(p, QLatin1String("font-name")))
                f.font.name = m_fontFaces.value(
                    XmlAttributes::value(p, QLatin1String("font-name")).toString(),
                    XmlAttributes::value(p, QLatin1String("font-name")).toString());
            else if (XmlAttributes::has(p, QLatin1String("font-family")))
                f.font.name =
                    XmlAttributes::value(p, QLatin1String("font-family")).toString().remove(u'\'');
            // Zero, negative or non-length sizes such as "120%" keep the parent's size.
            const double size = points(XmlAttributes::value(p, QLatin1String("font-size")));
            if (size > 0)
                f.font.size = size;
            // Bold is "bold" or a numeric weight of 600 or more; "normal" parses as 0 and clears
            // it.
            if (XmlAttributes::has(p, QLatin1String("font-weight")))
                f.font.bold = XmlAttributes::value(p, QLatin1String("font-weight")) == u"bold" ||
                              XmlAttributes::value(p, QLatin1String("font-weight")).toInt() >= 600;
            if (XmlAttributes::has(p, QLatin1String("font-style")))
                f.font.italic = XmlAttributes::value(p, QLatin1String("font-style")) == u"italic" ||
                                XmlAttributes::value(p, QLatin1String("font-style")) == u"oblique";
            if (XmlAttributes::has(p, QLatin1String("text-underline-style")))
                f.font.underline =
                    XmlAttributes::value(p, QLatin1String("text-underline-style")) != u"none";
            if (XmlAttributes::has(p, QLatin1String("text-line-through-style")))
                f.font.strikeout =
                    XmlAttributes::value(p, QLatin1String("text-line-through-style")) != u"none";
            if (XmlAttributes::has(p, QLatin1String("color")))
                f.font.color = hexColor(XmlAttributes::value(p, QLatin1String("color")));
        } else if (el == u"table-cell-properties") {
            // A hex background sets solid pattern 1 with that colour, "transparent" clears the
            // pattern, and any other value keeps the parent's fill.
            const QStringView bg = XmlAttributes::value(p, QLatin1String("background-color"));
            if (bg.startsWith(u'#')) {
                f.pattern = 1;
                f.patternFg = hexColor(bg);
            } else if (bg == u"transparent") {
                f.pattern = 0;
            }
            // The shorthand border sets all four sides first, so a per-side attribute on the same
            // element overrides it.
            if (XmlAttributes::has(p, QLatin1String("border")))
                f.left = f.right = f.top = f.bottom =
                    border(XmlAttributes::value(p, QLatin1String("border")));
            if (XmlAttributes::has(p, QLatin1String("border-left")))
                f.left = border(XmlAttributes::value(p, QLatin1String("border-left")));
            if (XmlAttributes::has(p, QLatin1String("border-right")))
                f.right = border(XmlAttributes::value(p, QLatin1String("border-right")));
            if (XmlAttributes::has(p, QLatin1String("border-top")))
                f.top = border(XmlAttributes::value(p, QLatin1String("border-top")));
            if (XmlAttributes::has(p, QLatin1String("border-bottom")))
                f.bottom = border(XmlAttributes::value(p, QLatin1String("border-bottom")));
            if (XmlAttributes::has(p, QLatin1String("wrap-option")))
                f.wordWrap = XmlAttributes::value(p, QLatin1String("wrap-option")) == u"wrap";
            // Values other than these three, such as "automatic", keep the parent's alignment.
            const QStringView v = XmlAttributes::value(p, QLatin1String("vertical-align"));
            if (v == u"top")
                f.vAlign = VAlign::Top;
            else if (v == u"middle")
                f.vAlign = VAlign::Center;
            else if (v == u"bottom")
                f.vAlign = VAlign::Bottom;
            if (XmlAttributes::has(p, QLatin1String("text-align-source")))
                textAlignFixed =
                    XmlAttributes::value(p, QLatin1String("text-align-source")) == u"fix";
            // Any protection value other than "none" locks the cell.
            if (XmlAttributes::has(p, QLatin1String("cell-protect")))
                f.locked = XmlAttributes::value(p, QLatin1String("cell-protect")) != u"none";
        } else if (el == u"paragraph-properties") {
            const QStringView t = XmlAttributes::value(p, QLatin1String("text-align"));
            if (t == u"start" || t == u"left")
                f.hAlign = HAlign::Left;
            else if (t == u"center")
                f.hAlign = HAlign::Center;
            else if (t == u"end" || t == u"right")
                f.hAlign = HAlign::Right;
            else if (t == u"justify")
                f.hAlign = HAlign::Justify;
        }
    }
    if (!textAlignFixed)
        f.hAlign = HAlign::General;
    // Only table-cell styles become formats; the properties read for other families are dropped.
    if (family != u"table-cell")
        return;
    // The default style overwrites slot 0, so it reaches cells with unknown styles, and styles
    // read after it that have no known parent.
    if (name.isEmpty()) { // the default style
        m_formats[0] = f;
        return;
    }
    // A repeated name points to the newer format; the older one stays in the list unreferenced.
    m_cellIndex[name] = int(m_formats.size());
    m_formats.push_back(f);
}

namespace {

// The colour names format codes know, for a number style's text colour.
QString colorName(QStringView hex) {
    // Only these eight exact colours have a name; any other colour, or a value that is no
    // "#RRGGBB", gives an empty string and the colour is dropped. "#FF0000" gives "[RED]".
    static const struct {
        quint32 rgb;
        const char* name;
    } kColors[] = {{0x000000, "BLACK"},   {0xFFFFFF, "WHITE"}, {0xFF0000, "RED"},
                   {0x00FF00, "GREEN"},   {0x0000FF, "BLUE"},  {0xFFFF00, "YELLOW"},
                   {0xFF00FF, "MAGENTA"}, {0x00FFFF, "CYAN"}};
    if (hex.size() != 7 || hex[0] != u'#')
        return {};
    const quint32 rgb = hexColor(hex);
    for (const auto& c : kColors)
        if (c.rgb == rgb)
            return u'[' + QLatin1String(c.name) + u']';
    return {};
}

// A style:map condition on the value ("value()>=0") as the section a format code gives it:
// 0 for the positive (or not negative) values, 1 for the negative ones; -1 otherwise.
int mappedSection(QStringView condition) {
    // Spaces are removed first, so "value() >= 0" matches; any other condition, such as
    // "value()=0", gives -1 and its map is ignored.
    const QString c = condition.toString().remove(u' ');
    if (c == u"value()>=0" || c == u"value()>0")
        return 0;
    if (c == u"value()<0" || c == u"value()<=0")
        return 1;
    return -1;
}

} // namespace

// A number, percentage, currency, date, time or text style as a format code. LibreOffice
// writes a format of several sections as one style per section: the last section is the
// style itself, the others are applied by style:map conditions on the value.
void OdsStyles::readNumberStyle(QXmlStreamReader& x) {
    // The local name of the element, such as "number-style" or "time-style", used both to find its
    // end and to choose the kind's rules.
    const QString kind = x.name().toString();
    const QString name = XmlAttributes::current(x, QLatin1String("name")).toString();
    // [HH]:MM:SS: hours (or minutes) past a day keep counting.
    bool elapsed = kind == u"time-style" &&
                   XmlAttributes::current(x, QLatin1String("truncate-on-overflow")) == u"false";
    QString code;
    QString color;
    QString mapped[2];
    // Literal text is wrapped in double quotes with any quotes inside removed, so kg becomes "kg";
    // empty text adds nothing.
    auto quoted = [](const QString& t) {
        return t.isEmpty() ? QString() : u'"' + QString(t).remove(u'"') + u'"';
    };
    while (!x.atEnd() && !x.hasError()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == kind)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView el = x.name();
        const bool longForm = XmlAttributes::current(x, QLatin1String("style")) == u"long";
        if (el == u"number" || el == u"scientific-number") {
            // Both counts are clamped to 0..30. With grouping, one integer digit and two decimals
            // the part is "#,##" + "0" + ".00" = "#,##0.00"; with no integer digits a "#" takes
            // the 0's place.
            const int decimals = std::clamp(
                XmlAttributes::current(x, QLatin1String("decimal-places")).toInt(), 0, 30);
            const int integers = std::clamp(
                XmlAttributes::current(x, QLatin1String("min-integer-digits")).toInt(), 0, 30);
            QString n = XmlAttributes::current(x, QLatin1String("grouping")) == u"true"
                            ? QStringLiteral("#,##")
                            : QString();
            n += integers > 0 ? QString(integers, u'0') : QStringLiteral("#");
            if (decimals > 0)
                n += u'.' + QString(decimals, u'0');
            // The exponent gets 1 to 3 zeros, so two minimum exponent digits add "E+00".
            if (el == u"scientific-number")
                n +=
                    QStringLiteral("E+") +
                    QString(
                        std::clamp(
                            XmlAttributes::current(x, QLatin1String("min-exponent-digits")).toInt(),
                            1, 3),
                        u'0');
            code += n;
        } else if (el == u"text" && kind != u"text-style") {
            const QString t = x.readElementText();
            // A lone "%" stays bare so that it still scales the value as a percentage.
            code += t == u"%" ? t : quoted(t);
        } else if (el == u"currency-symbol") {
            code += quoted(x.readElementText());
        } else if (el == u"text-content") {
            code += u'@';
        } else if (el == u"day") {
            code += longForm ? QStringLiteral("dd") : QStringLiteral("d");
        } else if (el == u"month") {
            code += XmlAttributes::current(x, QLatin1String("textual")) == u"true"
                        ? (longForm ? "mmmm" : "mmm")
                        : (longForm ? "mm" : "m");
        } else if (el == u"year") {
            code += longForm ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (el == u"hours" || el == u"minutes" || el == u"seconds") {
            // Long form doubles the letter. With truncate-on-overflow false, long hours, minutes
            // and seconds separated by ":" text give [hh]":"mm":"ss.
            const QChar letter = el == u"hours" ? u'h' : el == u"minutes" ? u'm' : u's';
            const QString part(longForm ? 2 : 1, letter);
            code += elapsed ? u'[' + part + u']' : part;
            elapsed = false; // only the first unit counts on
        } else if (el == u"am-pm") {
            code += QStringLiteral("AM/PM");
        } else if (el == u"boolean") {
            // Replaces everything built so far; elements after it still append.
            code = NumberFormat::booleanPattern();
        } else if (el == u"text-properties") {
            // The element is consumed here so that its content is not read as parts of the code;
            // an unnamed colour clears any earlier colour.
            color = colorName(XmlAttributes::current(x, QLatin1String("color")));
            x.skipCurrentElement();
        } else if (el == u"map") {
            // The applied style must have been read already; an unknown one gives an empty code,
            // which leaves the section open for a later map. Only the first map per section is
            // kept.
            const int section =
                mappedSection(XmlAttributes::current(x, QLatin1String("condition")));
            const QString applied = m_numberCodes.value(
                XmlAttributes::current(x, QLatin1String("apply-style-name")).toString());
            if (section >= 0 && mapped[section].isEmpty())
                mapped[section] = applied;
            x.skipCurrentElement();
        }
    }
    if (kind == u"text-style")
        code = QStringLiteral("@");
    if (code.isEmpty())
        code = QStringLiteral("General");
    // The colour belongs only to the style's own section, not to the mapped ones.
    code.prepend(color);
    // The style's own code is the section for what no condition takes.
    if (!mapped[0].isEmpty() && !mapped[1].isEmpty())
        code = mapped[0] + u';' + mapped[1] + u';' + code;
    else if (!mapped[0].isEmpty())
        code = mapped[0] + u';' + code;
    // A later style with the same name replaces this code.
    m_numberCodes.insert(name, code);
}

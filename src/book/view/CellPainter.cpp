/*
 * Paints one cell at a time for a sheet at a fixed zoom: the fill, then the text, then the
 * borders, each reading the cell's format from the workbook's format table by index. Fonts are
 * built once per format index and cached for the painter's life, which works because the sheet and
 * zoom are set only at construction. textWidth and textHeight measure with the same fonts and
 * insets that paintText uses, so row heights and text running over neighbours match what is drawn.
 * Monochrome mode drops fills and makes every text and border black.
 */
#include "book/view/CellPainter.h"

#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

CellPainter::CellPainter(const Sheet& sheet, int zoom) : m_sheet(sheet), m_zoom(zoom) {}

const CellFormat& CellPainter::format(uint32_t formatIndex) const {
    return m_sheet.workbook().formats().at(formatIndex);
}

QFont CellPainter::font(uint32_t formatIndex) const {
    // A hit returns the cached font. The key is the format index alone, since sheet and zoom never
    // change for this painter.
    auto it = m_fonts.constFind(formatIndex);
    if (it != m_fonts.constEnd())
        return *it;
    const CellFont& own = format(formatIndex).font;
    const CellFont& def = m_sheet.defaultFont();
    // An empty name or a size of zero or less falls back to the sheet's default font, and a size
    // still unset becomes 10 points.
    QFont f(own.name.isEmpty() ? def.name : own.name);
    // Example: 10 points at zoom 100 gives 10 × 96 / 72 = 13.33, rounded to 13 px, and at zoom 150
    // gives 20 px. The max keeps very small zooms at 1 px.
    const double points = own.size > 0 ? own.size : (def.size > 0 ? def.size : 10);
    // Pixel sizes keep the font in step with the cell grid on any device.
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0 * m_zoom / 100.0))));
    f.setBold(own.bold);
    f.setItalic(own.italic);
    f.setUnderline(own.underline);
    f.setStrikeOut(own.strikeout);
    m_fonts.insert(formatIndex, f);
    return f;
}

void CellPainter::paintFill(QPainter& p, const QRect& rect, const CellFormat& f) const {
    // Pattern 0 or below means no fill, and monochrome leaves every cell unfilled.
    if (f.pattern <= 0 || m_mono)
        return;
    // Pattern 1 is a solid fill in the foreground colour.
    if (f.pattern == 1) {
        p.fillRect(rect, color(f.patternFg));
        return;
    }
    static const Qt::BrushStyle hatches[] = {
        Qt::Dense4Pattern,    Qt::Dense5Pattern, Qt::Dense3Pattern, Qt::HorPattern,
        Qt::VerPattern,       Qt::BDiagPattern,  Qt::FDiagPattern,  Qt::CrossPattern,
        Qt::DiagCrossPattern, Qt::Dense6Pattern, Qt::Dense7Pattern, Qt::Dense2Pattern};
    const int n = int(sizeof(hatches) / sizeof(hatches[0]));
    // Higher patterns lay the background colour first and then the hatch in the foreground colour.
    // Pattern 2 takes the first table entry, and with twelve entries pattern 14 wraps back to it.
    p.fillRect(rect, color(f.patternBg));
    p.fillRect(rect, QBrush(color(f.patternFg), hatches[(f.pattern - 2) % n]));
}

HAlign CellPainter::effectiveAlign(const CellFormat& f, CellValue::Type type) {
    // General alignment depends on the value type: numbers go right, booleans and errors are
    // centred, and everything else goes left.
    if (f.hAlign != HAlign::General)
        return f.hAlign;
    switch (type) {
    case CellValue::Number:
        return HAlign::Right;
    case CellValue::Boolean:
    case CellValue::Error:
        return HAlign::Center;
    default:
        return HAlign::Left;
    }
}

int CellPainter::textWidth(uint32_t formatIndex, const QString& text) const {
    // The extra 4 pixels are the 2-pixel inset that paintText leaves on each side.
    return QFontMetrics(font(formatIndex)).horizontalAdvance(text) + 4;
}

int CellPainter::textHeight(uint32_t formatIndex, const QString& text, int width) const {
    const QFontMetrics fm(font(formatIndex));
    // Unwrapped text needs one line plus the 1-pixel inset above and below.
    if (!format(formatIndex).wordWrap)
        return fm.height() + 2;
    // Wrapped text is laid out in the inner width with an effectively unbounded height, so the
    // bounding rect counts every line. A cell narrower than 5 pixels still gets a 1-pixel column.
    const QRect box(0, 0, std::max(1, width - 4), 1 << 20);
    return fm.boundingRect(box, Qt::TextWordWrap, text).height() + 2;
}

void CellPainter::paintText(QPainter& p, const QRect& rect, const QRect& clip, uint32_t formatIndex,
                            const QString& text, CellValue::Type type, int row, int col) const {
    // Nothing is drawn for empty text or for a cell too narrow to hold anything inside its 2-pixel
    // insets.
    if (text.isEmpty() || rect.width() <= 2 || rect.height() <= 0)
        return;
    const CellFormat& f = format(formatIndex);
    const QFont fnt = font(formatIndex);
    p.setFont(fnt);
    quint32 rgb = f.font.color;
    // The number format may replace the font colour for the value. It is asked only when a real
    // cell position is given, because it reads the number from the sheet and not from `text`.
    if (type == CellValue::Number && row > 0 && col > 0)
        m_sheet.workbook()
            .formats()
            .numberFormat(formatIndex)
            .colorFor(m_sheet.value(row, col).number, &rgb);
    // Monochrome overrides both the font colour and any colour the number format chose.
    p.setPen(m_mono ? QColor(Qt::black) : color(rgb));
    int flags = 0;
    switch (effectiveAlign(f, type)) {
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Center:
    // CenterAcross is centred within the box, which the overflow branch below widens to the whole
    // clip.
    case HAlign::CenterAcross:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    switch (f.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    // An unset vertical alignment draws at the bottom.
    default:
        flags |= Qt::AlignBottom;
        break;
    }
    QString shown = text;
    // The inner box sits 2 pixels in from each side and 1 from top and bottom, matching textWidth
    // and textHeight.
    QRect box = rect.adjusted(2, 1, -2, -1);
    if (f.wordWrap) {
        flags |= Qt::TextWordWrap;
    } else if (type == CellValue::Number &&
               QFontMetrics(fnt).horizontalAdvance(text) > box.width()) {
        // A number that does not fit is never cut: General drops decimals first, then
        // the cell shows it cannot.
        const QFontMetrics fm(fnt);
        double value = 0;
        // Only a General number can shrink: generalToFit tries shorter forms against a width test.
        // Any other format, or text that does not parse as a number, goes straight to hash marks.
        if (m_sheet.workbook().formats().numberFormat(formatIndex).isGeneral() &&
            EntryParser::parseNumber(text, value))
            shown = NumberFormat::generalToFit(
                value, [&](const QString& s) { return fm.horizontalAdvance(s) <= box.width(); });
        else
            shown.clear();
        if (shown.isEmpty()) {
            // Example: a 30 px inner width with a 7 px '#' gives 30 / 7 = 4 hashes. At least one
            // hash is always shown.
            const int hash = std::max(1, fm.horizontalAdvance(QLatin1Char('#')));
            shown = QString(std::max(1, box.width() / hash), QLatin1Char('#'));
        }
    } else if (clip.width() > rect.width()) {
        // Running over empty neighbours: lay the text out in the wider box.
        if (flags & Qt::AlignRight)
            box.setLeft(clip.left() + 2);
        else if (flags & Qt::AlignHCenter)
            box = QRect(clip.left() + 2, box.top(), clip.width() - 4, box.height());
        else
            box.setRight(clip.right() - 2);
    }
    // The clip is intersected with any clip already set and restored afterwards. Text that runs
    // over neighbours stops at the clip's edge, and later drawing is not left clipped.
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    p.drawText(box, flags, shown);
    p.restore();
}

// Widths grow in whole multiples of zoom / 100. Zoom 250 gives unit 2, so Medium is 4 px and Thick
// 6 px, while any zoom below 200 keeps unit 1. Double draws as one line as wide as Thick, and the
// dashed and dotted styles keep the pen's default width.
static QPen borderPen(const BorderSide& side, int zoom) {
    QPen pen(CellPainter::color(side.color));
    const int unit = std::max(1, zoom / 100);
    switch (side.style) {
    case BorderStyle::Medium:
        pen.setWidth(2 * unit);
        break;
    case BorderStyle::Thick:
    case BorderStyle::Double:
        pen.setWidth(3 * unit);
        break;
    case BorderStyle::Dashed:
        pen.setStyle(Qt::DashLine);
        break;
    case BorderStyle::Dotted:
    case BorderStyle::Hair:
        pen.setStyle(Qt::DotLine);
        break;
    default:
        pen.setWidth(unit);
        break;
    }
    // Square caps extend each line half its width past both ends, so adjoining sides meet at the
    // corners.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void CellPainter::paintBorders(QPainter& p, const QRect& r, const CellFormat& f) const {
    const int x1 = r.left() - 1, y1 = r.top() - 1; // the grid line above/left of the cell
    // The right and bottom sides fall on the cell's own last pixel column and row.
    const int x2 = r.right(), y2 = r.bottom();
    auto line = [&](const BorderSide& side, int ax, int ay, int bx, int by) {
        // A side without a style draws nothing and costs no pen change.
        if (side.style == BorderStyle::None)
            return;
        QPen pen = borderPen(side, m_zoom);
        if (m_mono)
            pen.setColor(Qt::black);
        p.setPen(pen);
        p.drawLine(ax, ay, bx, by);
    };
    line(f.top, x1, y1, x2, y1);
    line(f.bottom, x1, y2, x2, y2);
    line(f.left, x1, y1, x1, y2);
    line(f.right, x2, y1, x2, y2);
}

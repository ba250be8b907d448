/*
 * Builds the HTML pages of a table workbook as named strings in an HtmlPageSet. The constructor
 * reads the model's row geometry, which the other methods then ask for: the shown title rows, the
 * last header row and the first body row. pages() makes either a single page or an index page plus
 * one page per instance sheet, and each page wraps the result of sheetTable(). sheetTable() puts
 * the visible title rows out as headings, then a bordered table. Its header rows are merged by
 * headerSpans(), its columns are cut at lastColumn(), and each cell's markup comes from
 * cellLine().
 */
#include "output/HtmlTableExport.h"

#include "book/view/CellPainter.h"
#include "table/IdentModel.h"
#include "book/view/SheetLayout.h"
#include "table/TableLayout.h"

#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

// Text made only of spaces counts as blank, so such a cell is not measured for spans and is put
// out as a non-breaking space.
bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

// Any alignment other than Top and Center, including ones added later, falls to "bottom".
QString vAlignOf(VAlign v) {
    switch (v) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Center:
        return QStringLiteral("middle");
    default:
        return QStringLiteral("bottom");
    }
}

} // namespace

HtmlTableExport::HtmlTableExport(IdentModel& model, int kodElmt, const QString& tableName)
    : m_model(model), m_kod(kodElmt), m_name(tableName) {
    // The row bounds used below (first shown title row, last header row, first body row) are read
    // here, before any page is built.
    m_model.readGeometry();
}

HtmlPageSet HtmlTableExport::pages(const QString& fileName) const {
    HtmlPageSet set;
    const int instances = m_model.instanceCount();
    // With zero or one instance sheet the whole table is one page named fileName, always built
    // from sheet 1.
    if (instances < 2) {
        set.add(fileName, HtmlPageSet::head(m_name) + sheetTable(1) + HtmlPageSet::tail());
        return set;
    }
    QString index = HtmlPageSet::head(m_name);
    index += QStringLiteral("<h1 align=\"center\">%1</h1>\r\n").arg(HtmlPageSet::escape(m_name));
    // The link text of sheet n is its shown title rows joined by blanks. For example, title rows
    // "Sales" and an empty one give "Sales". When every title row is hidden or empty, the sheet's
    // name is used instead.
    for (int n = 1; n <= instances; ++n) {
        QString link;
        for (int r = m_model.firstShownTitleRow(); r <= kLastTitleRow; ++r)
            link += rowText(n, r) + QLatin1Char(' ');
        link = link.trimmed();
        if (link.isEmpty())
            link = m_model.book().sheet(n).name();
        index += QStringLiteral("<h2><a href=\"%1\">%2</a></h2>\r\n")
                     .arg(sheetPageName(n), HtmlPageSet::escape(link));
        // Sheet pages are added as the loop goes; the index page is added last, under fileName.
        set.add(sheetPageName(n), HtmlPageSet::head(m_name) + sheetTable(n) + HtmlPageSet::tail());
    }
    index += HtmlPageSet::tail();
    set.add(fileName, index);
    return set;
}

// Blank cells inside the row leave runs of spaces, because only the ends of the joined text are
// trimmed.
QString HtmlTableExport::rowText(int sheet, int row) const {
    const Sheet& s = m_model.book().sheet(sheet);
    if (s.rowHidden(row))
        return {};
    QString out;
    for (int c = kSideCol; c <= s.lastCol(); ++c)
        out += s.formattedText(row, c).trimmed() + QLatin1Char(' ');
    return out.trimmed();
}

// Starts at the first data column, so even an empty sheet yields at least that column. A later
// column counts only when it is not hidden and some visible body row has text in it. Title and
// header rows are not looked at, so a header wider than the body is cut at the body's last column.
int HtmlTableExport::lastColumn(const Sheet& s) const {
    int last = kFirstDataCol;
    for (int c = kFirstDataCol + 1; c <= s.lastCol(); ++c) {
        if (s.colHidden(c))
            continue;
        for (int r = m_model.firstBodyRow(); r <= s.lastRow(); ++r)
            if (!s.rowHidden(r) && !blank(s.formattedText(r, c))) {
                last = c;
                break;
            }
    }
    return last;
}

QList<int> HtmlTableExport::headerSpans(int sheet, int row, int last) const {
    const Sheet& s = m_model.book().sheet(sheet);
    // The painter and colPixels both get 100, so text widths and column widths are measured alike.
    const CellPainter painter(s, 100);
    // Every entry starts at 0; hidden columns and columns covered by a long text keep 0, and
    // sheetTable skips those entries.
    QList<int> spans(std::max(0, last - kSideCol + 1), 0);
    if (spans.isEmpty())
        return spans;
    // The side column is always a cell of its own; its text is never measured for spreading.
    spans[0] = 1;
    auto width = [&](int c) { return SheetLayout::colPixels(s.colWidth(c), 100); };
    int c = kFirstDataCol;
    while (c <= last) {
        if (s.colHidden(c)) {
            ++c;
            continue;
        }
        const QString text = s.formattedText(row, c);
        spans[c - kSideCol] = 1;
        // A blank cell needs no width and so always fits in its own column.
        const int need = blank(text) ? 0 : painter.textWidth(s.formatIndex(row, c), text);
        if (need <= width(c)) {
            ++c;
            continue;
        }
        // A long text covers the blank cells to its right until it fits; hidden columns
        // inside the run are passed over and count for nothing.
        int covered = width(c);
        // Worked example with columns 50 pixels wide and a text needing 120. covered starts at 50.
        // The next blank column gives span 2 and covered 100. The one after gives span 3 and
        // covered 150. At the third the check 150 > 120 stops the run, so the span is 3. A
        // non-blank neighbour stops the run at once.
        int r = c + 1;
        for (; r <= last; ++r) {
            if (s.colHidden(r))
                continue;
            if (!blank(s.formattedText(row, r)) || covered > need)
                break;
            spans[c - kSideCol] += 1;
            covered += width(r);
        }
        // The scan resumes at the first column not taken in, so covered columns keep span 0.
        c = r;
    }
    return spans;
}

QString HtmlTableExport::valueText(const Sheet& s, int row, int col) {
    // The page shows what the table shows: its format, separators and rounding; a zero
    // is left blank even where the sheet shows zeros.
    const CellValue v = s.value(row, col);
    // Only a numeric value of exactly zero is dropped; a text cell holding "0" is still shown.
    if (v.type == CellValue::Number && v.number == 0)
        return {};
    return s.formattedText(row, col);
}

QString HtmlTableExport::cellLine(const Sheet& s, int row, int col, int span, bool header) const {
    const CellFormat& f = s.format(row, col);
    QString h;
    // An explicit left, right or centre alignment is kept. Any other alignment falls to centre in
    // the header, to left in the side column and to right in body value columns.
    if (header)
        h = f.hAlign == HAlign::Left    ? QStringLiteral("left")
            : f.hAlign == HAlign::Right ? QStringLiteral("right")
                                        : QStringLiteral("center");
    else if (col == kSideCol)
        h = f.hAlign == HAlign::Center  ? QStringLiteral("center")
            : f.hAlign == HAlign::Right ? QStringLiteral("right")
                                        : QStringLiteral("left");
    else
        h = f.hAlign == HAlign::Left     ? QStringLiteral("left")
            : f.hAlign == HAlign::Center ? QStringLiteral("center")
                                         : QStringLiteral("right");
    // Header and side-column cells keep their zeros; only body value cells go through valueText.
    const QString text =
        header || col == kSideCol ? s.formattedText(row, col) : valueText(s, row, col);
    // Body cells pass span 0 and get no colspan attribute. Header cells always pass at least 1,
    // since sheetTable skips covered columns.
    QString line =
        span > 0 ? QStringLiteral("<td colspan=\"%1\" align=\"%2\" valign=\"%3\">")
                       .arg(span)
                       .arg(h, vAlignOf(f.vAlign))
                 : QStringLiteral("<td align=\"%1\" valign=\"%2\">").arg(h, vAlignOf(f.vAlign));
    // An empty font name in the cell means the sheet's default font.
    const QString fontName = f.font.name.isEmpty() ? s.defaultFont().name : f.font.name;
    QStringList closing;
    if (fontName == QLatin1String("Courier New")) {
        line += QStringLiteral("<tt>");
        // Closing tags are prepended, so they close in reverse order. For example, tt, b and i
        // open and then close as </i></b></tt>.
        closing.prepend(QStringLiteral("</tt>"));
    }
    for (const auto& [on, tag] : {std::pair{f.font.bold, "b"}, std::pair{f.font.italic, "i"},
                                  std::pair{f.font.underline, "u"}})
        if (on) {
            line += QStringLiteral("<%1>").arg(QLatin1String(tag));
            closing.prepend(QStringLiteral("</%1>").arg(QLatin1String(tag)));
        }
    line += QStringLiteral("<font color=\"#000000\">");
    // A blank cell gets a non-breaking space so that it keeps its border in the bordered table.
    line += blank(text) ? QStringLiteral("&#160;") : HtmlPageSet::escape(text);
    line += QStringLiteral("</font>") + closing.join(QString()) + QStringLiteral("</td>\r\n");
    return line;
}

QString HtmlTableExport::sheetTable(int sheet) const {
    const Sheet& s = m_model.book().sheet(sheet);
    // The last column is found once per sheet and shared by header and body rows, so every row has
    // the same columns.
    const int last = lastColumn(s);
    QString out;
    // Hidden title rows give empty text from rowText and are left out, as are visible rows with no
    // text.
    for (int r = m_model.firstShownTitleRow(); r <= kLastTitleRow; ++r) {
        const QString text = rowText(sheet, r);
        if (!text.isEmpty())
            out += QStringLiteral("<h1 align=\"center\"><b><font color=\"#000000\" "
                                  "size=\"+2\">%1</font></b></h1>\r\n")
                       .arg(HtmlPageSet::escape(text));
    }
    out += QStringLiteral("<table border=\"1\">\r\n");
    for (int r = kFirstHeaderRow; r <= m_model.lastHeaderRow(); ++r) {
        if (s.rowHidden(r))
            continue;
        const QList<int> spans = headerSpans(sheet, r, last);
        out += QStringLiteral("<tr>\r\n");
        for (int c = kSideCol; c <= last; ++c)
            if (!s.colHidden(c) && spans[c - kSideCol] > 0)
                out += cellLine(s, r, c, spans[c - kSideCol], true);
        out += QStringLiteral("</tr>\r\n");
    }
    // Body rows run to the sheet's last row. Every visible column is emitted with span 0, so body
    // cells are never merged.
    for (int r = m_model.firstBodyRow(); r <= s.lastRow(); ++r) {
        if (s.rowHidden(r))
            continue;
        out += QStringLiteral("<tr>\r\n");
        for (int c = kSideCol; c <= last; ++c)
            if (!s.colHidden(c))
                out += cellLine(s, r, c, 0, false);
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table>\r\n");
    return out;
}

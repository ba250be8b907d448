/*
 * Runs the page setup dialog and the print preview of a table workbook. It hides and restores the
 * title rows and the accompanying-text rows around them, and moves print settings to and from the
 * dialog's text fields after checking the margins. It also sets the print area and page breaks of
 * the active sheet. Three pieces of state tie the calls together. m_titleCount holds how many
 * title rows were hidden. m_menuTicked is set by openFromMenu and cleared by accept or cancel.
 * m_landscapeAtActivation is set by activate and brought back by cancel. The expected orders are
 * openFromMenu, activate, apply or setLandscape, then accept or cancel; and preparePreview,
 * preview actions, then closePreview.
 */
#include "output/PageSetupController.h"

#include "table/IdentModel.h"
#include "book/view/PageLayout.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"

#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

#include <QLocale>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace TableLayout;

namespace {
// Inches of paper the margins leave at least, each way.
constexpr double kLeastPrintRoom = 1.0;
} // namespace

PageSetupController::PageSetupController(Workbook& book, IdentModel& model, Prompter& prompter)
    : m_book(book), m_model(model), m_prompter(prompter) {}

// Returns how many title rows were visible before any were hidden. A second call with hide after a
// first one therefore returns 0.
int PageSetupController::countAndHideTitles(bool hide) {
    Sheet& s = m_book.activeSheet();
    int visible = 0;
    for (int r = kFirstTitleRow; r <= kLastTitleRow; ++r)
        if (!s.rowHidden(r)) {
            ++visible;
            if (hide)
                s.setRowHidden(r, true);
        }
    return visible;
}

// The visible title lines were the last ones, down to row 99.
void PageSetupController::restoreTitles() {
    // Shows m_titleCount rows counting up from kLastTitleRow; with a count of 2, the last two
    // title rows come back. The count is not reset here; callers zero it themselves.
    Sheet& s = m_book.activeSheet();
    for (int i = 0; i < m_titleCount; ++i)
        s.setRowHidden(kLastTitleRow - i, false);
    m_book.notify({WorkbookChange::RowsColumns, m_book.activeSheetIndex(), {}});
}

int PageSetupController::textLines() const {
    return m_model.extraTextLines();
}

// Covers kFirstTextRow through kFirstTextRow plus the extra line count, so with no extra lines
// only kFirstTextRow itself changes.
void PageSetupController::setTextRows(int sheet, bool shown) {
    Sheet& s = m_book.sheet(sheet);
    const int k = textLines();
    for (int r = kFirstTextRow; r <= kFirstTextRow + k; ++r)
        s.setRowHidden(r, !shown);
}

// The count is stored even when nothing was hidden. Restoring later then only shows rows that are
// already shown.
void PageSetupController::openFromMenu(bool accompanyingTextShown) {
    m_titleCount = countAndHideTitles(accompanyingTextShown);
    m_menuTicked = true;
}

QString PageSetupController::marginText(double inches) {
    // With 'g' and 15 digits, 0.75 is shown as "0.75" and 1.0 as "1".
    return QString::number(inches, 'g', 15);
}

std::optional<double> PageSetupController::parseMargin(const QString& text) {
    QString t = text.trimmed();
    // A comma is read as a decimal point, so "0,75" and "0.75" both give 0.75. An empty or blank
    // text is not a number.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// The margins as the dialog names them, in the order they are checked.
struct Margin {
    QString PageFields::*field;
    double PrintSettings::*setting;
    const char* name;
};
// The order matters. Indices 0 to 3 (left, right, top, bottom) are the pairs checked in
// checkMargins, and index i is where apply writes m[i].
constexpr Margin kMargins[] = {
    {&PageFields::leftMargin, &PrintSettings::leftMargin, "Левое"},
    {&PageFields::rightMargin, &PrintSettings::rightMargin, "Правое"},
    {&PageFields::topMargin, &PrintSettings::topMargin, "Верхнее"},
    {&PageFields::bottomMargin, &PrintSettings::bottomMargin, "Нижнее"},
    {&PageFields::headerMargin, &PrintSettings::headerMargin, "Верхний колонтитул"},
    {&PageFields::footerMargin, &PrintSettings::footerMargin, "Нижний колонтитул"}};
// The switches the dialog shows as the print settings hold them.
constexpr std::pair<bool PageFields::*, bool PrintSettings::*> kSwitches[] = {
    {&PageFields::landscape, &PrintSettings::landscape},
    {&PageFields::noColor, &PrintSettings::noColor},
    {&PageFields::hCenter, &PrintSettings::centerHorizontally},
    {&PageFields::vCenter, &PrintSettings::centerVertically},
    {&PageFields::gridLines, &PrintSettings::gridLines},
    {&PageFields::colHeading, &PrintSettings::colHeadings},
    {&PageFields::rowHeading, &PrintSettings::rowHeadings}};

} // namespace

// The orientation is remembered for cancel. showText is read from sheet 1's first text row, not
// from the active sheet.
PageFields PageSetupController::activate() {
    const PrintSettings& ps = m_book.activeSheet().printSettings();
    PageFields f;
    m_landscapeAtActivation = ps.landscape;
    for (const auto& [field, setting] : kSwitches)
        f.*field = ps.*setting;
    for (const Margin& margin : kMargins)
        f.*margin.field = marginText(ps.*margin.setting);
    f.scale = ps.scale;
    f.header = ps.header;
    f.footer = ps.footer;
    f.showTextEnabled = textLines() != 0;
    f.showText = !m_book.sheet(1).rowHidden(kFirstTextRow);
    return f;
}

// Reads the six margins; the first that is not a number, or lies outside 0 … 100
// inches, is named to the user.
bool PageSetupController::checkMargins(const PageFields& f, double* out) {
    // The first failing margin stops the check. out is filled only up to that margin, and apply
    // then writes nothing.
    for (int i = 0; i < 6; ++i) {
        const QString& text = f.*kMargins[i].field;
        const std::optional<double> v = parseMargin(text);
        const QString name = QString::fromUtf8(kMargins[i].name);
        if (!v) {
            m_prompter.error(QStringLiteral("Поле \"%1\": \"%2\" не является числом.\r\n"
                                            "Введите число, например 0.75")
                                 .arg(name, text.trimmed()));
            return false;
        }
        // Both ends are accepted: 0 and 100 pass.
        if (*v < 0 || *v > 100) {
            m_prompter.error(
                QStringLiteral("Поле \"%1\": поле должно быть от 0 до 100 дюймов").arg(name));
            return false;
        }
        out[i] = *v;
    }
    // The margins must leave room to print on: a sliver of paper would cut the table into
    // pages of one narrow strip each. The field named is the larger of the pair.
    QSizeF paper = PageLayout::kA4;
    // The check uses the orientation in the dialog's fields, not the sheet's stored one.
    if (f.landscape)
        paper.transpose();
    const struct {
        int first, second;
        double paper;
        const char* along;
        const char* pair;
    } pairs[] = {{0, 1, paper.width(), "шириной", "левое и правое"},
                 {2, 3, paper.height(), "высотой", "верхнее и нижнее"}};
    for (const auto& p : pairs) {
        // Were the paper 8 inches wide, left 4 and right 3.5 would leave 0.5, which is under 1.
        // Left is named, and 7 is given as the most both may take together.
        const double room = p.paper - out[p.first] - out[p.second];
        if (room >= kLeastPrintRoom)
            continue;
        // On a tie the second field of the pair (right or bottom) is named.
        const int named = out[p.second] >= out[p.first] ? p.second : p.first;
        m_prompter.error(QStringLiteral("Поле \"%1\": поля не помещаются на листе бумаги.\r\n"
                                        "На листе %2 %3 дюйма %4 поля вместе могут быть "
                                        "не больше %5 дюйма")
                             .arg(QString::fromUtf8(kMargins[named].name),
                                  QString::fromUtf8(p.along), QString::number(p.paper, 'g', 4),
                                  QString::fromUtf8(p.pair),
                                  QString::number(p.paper - kLeastPrintRoom, 'g', 4)));
        return false;
    }
    return true;
}

// Only the fields the dialog shows are overwritten; the rest of each sheet's print settings, such
// as the print area and title rows, stay as they were.
bool PageSetupController::apply(const PageFields& f) {
    double m[6];
    if (!checkMargins(f, m))
        return false;
    const int active = m_book.activeSheetIndex();
    for (int s = 1; s <= m_book.sheetCount(); ++s) {
        if (!f.applyAll && s != active)
            continue;
        Sheet& sheet = m_book.sheet(s);
        PrintSettings ps = sheet.printSettings();
        ps.footer = f.footer;
        ps.header = f.header;
        for (size_t i = 0; i < std::size(kMargins); ++i)
            ps.*kMargins[i].setting = m[i];
        for (const auto& [field, setting] : kSwitches)
            ps.*setting = f.*field;
        // Example: 5 is written as 10, and 500 as 400.
        ps.scale = clampScale(f.scale);
        sheet.setPrintSettings(ps);
    }
    // A single notice for the whole workbook, sent after every sheet is written.
    m_book.notify({WorkbookChange::SheetSettings, 0, {}});
    return true;
}

bool PageSetupController::accept(const PageFields& f) {
    if (!apply(f))
        return false;
    if (m_menuTicked) {
        m_menuTicked = false;
        // On paper either the accompanying text or the title lines.
        if (f.showText && textLines() == 0)
            m_model.setExtraTextLines(2);
        // Text rows are shown only when showText is set and they lie within the first text row
        // plus the extra lines. With 2 extra lines the first three stay shown and the rest are
        // hidden.
        for (int s = 1; s < m_book.sheetCount(); ++s) {
            Sheet& sheet = m_book.sheet(s);
            for (int r = kFirstTextRow; r <= kLastTextRow; ++r)
                sheet.setRowHidden(r, !f.showText || r > kFirstTextRow + textLines());
        }
    }
    Sheet& s = m_book.activeSheet();
    // The title rows counted when the dialog opened are hidden when the text is shown and shown
    // otherwise, so only one of the two goes on paper.
    for (int i = 0; i < m_titleCount; ++i)
        s.setRowHidden(kLastTitleRow - i, f.showText);
    m_book.notify({WorkbookChange::RowsColumns, 0, {}});
    return true;
}

// No change notice is sent here; accept or cancel sends one.
void PageSetupController::setLandscape(bool on) {
    Sheet& s = m_book.activeSheet();
    PrintSettings ps = s.printSettings();
    ps.landscape = on;
    s.setPrintSettings(ps);
}

// The orientation comes back whether or not the dialog came from the menu. The title rows come
// back only after the menu.
void PageSetupController::cancel() {
    Sheet& s = m_book.activeSheet();
    PrintSettings ps = s.printSettings();
    ps.landscape = m_landscapeAtActivation;
    s.setPrintSettings(ps);
    if (m_menuTicked) {
        restoreTitles();
        m_titleCount = 0;
        m_menuTicked = false;
    }
}

std::optional<QString> PageSetupController::stepMargin(const QString& text, int direction,
                                                       const QString& field) {
    const std::optional<double> v = parseMargin(text);
    if (!v) {
        m_prompter.error(QStringLiteral("Поле \"%1\": \"%2\" не является числом.\r\n"
                                        "Введите число, например 0.75")
                             .arg(field, text.trimmed()));
        return std::nullopt;
    }
    // The result is rounded to hundredths and never drops below 0. For example, 0.75 stepped up
    // gives 0.76, and 0 stepped down stays 0.
    const double next = std::max(0.0, std::round((*v + 0.01 * direction) * 100) / 100);
    return marginText(next);
}

bool PageSetupController::preparePreview(bool accompanyingTextShown) {
    // Titles are hidden only when the text is shown; otherwise the count is 0 and a later restore
    // changes nothing.
    m_titleCount = accompanyingTextShown ? countAndHideTitles(true) : 0;
    // An empty table undoes the hiding just done before telling the user.
    if (setPrintArea() == 0) {
        restoreTitles();
        m_titleCount = 0;
        m_prompter.info(QStringLiteral("Таблица пуста"));
        return false;
    }
    return true;
}

// Every text row is hidden and the title rows are left visible, so the titles print instead of the
// text.
bool PageSetupController::prepareTitlesOnPaper() {
    Sheet& s = m_book.activeSheet();
    for (int r = kFirstTextRow; r <= kLastTextRow; ++r)
        s.setRowHidden(r, true);
    return preparePreview(false);
}

int PageSetupController::setPrintArea() {
    Sheet& s = m_book.activeSheet();
    int lastPrintCol = 0;
    // Any cell of non-zero type from the first text row down counts. Each row is scanned only to
    // its own last column.
    for (int r = kFirstTextRow; r <= s.lastRow(); ++r)
        for (int c = kSideCol; c <= s.lastColInRow(r); ++c)
            if (c > lastPrintCol && s.type(r, c) != 0)
                lastPrintCol = c;
    if (lastPrintCol <= kSideCol)
        return 0;
    // The geometry is read again so that the header rows repeated on each page match the sheet as
    // it is now.
    m_model.readGeometry();
    PrintSettings ps = s.printSettings();
    ps.printArea = CellRange(kFirstTextRow, kSideCol, s.lastRow(), lastPrintCol);
    // The header and the side are printed again on every page they do not start.
    ps.titleRow1 = kFirstHeaderRow;
    ps.titleRow2 = m_model.lastHeaderRow();
    ps.titleCol1 = ps.titleCol2 = kSideCol;
    s.setPrintSettings(ps);
    return lastPrintCol;
}

void PageSetupController::clearPageBreaks() {
    Sheet& s = m_book.activeSheet();
    // Loops over a copy, since removing breaks changes the sheet's list. Breaks outside the
    // table's rows and columns are kept.
    for (int r : QList<int>(s.rowBreaks()))
        if (r >= kFirstTextRow && r <= s.lastRow())
            s.setRowBreak(r, false);
    for (int c : QList<int>(s.colBreaks()))
        if (c >= kSideCol && c <= s.lastCol())
            s.setColBreak(c, false);
}

void PageSetupController::markPageBreaks() {
    // Old breaks are cleared first. An empty table is left with its breaks cleared and none added.
    clearPageBreaks();
    if (setPrintArea() == 0)
        return;
    Sheet& s = m_book.activeSheet();
    // The layout is built after the print area and title rows are set.
    const PageLayout layout(s);
    for (int r : layout.rowStarts())
        s.setRowBreak(r, true);
    for (int c : layout.colStarts())
        s.setColBreak(c, true);
}

void PageSetupController::closePreview(bool accompanyingTextShown) {
    restoreTitles();
    m_titleCount = 0;
    // Restores the text rows of the active sheet only.
    setTextRows(m_book.activeSheetIndex(), accompanyingTextShown);
    m_book.notify({WorkbookChange::RowsColumns, m_book.activeSheetIndex(), {}});
}

void PageSetupController::toggleOrientation(bool allSheets) {
    // The active sheet's orientation is flipped, and with allSheets every sheet gets that same
    // value, even sheets that differed.
    const bool landscape = !m_book.activeSheet().printSettings().landscape;
    for (int s = 1; s <= m_book.sheetCount(); ++s)
        if (allSheets || s == m_book.activeSheetIndex()) {
            PrintSettings ps = m_book.sheet(s).printSettings();
            ps.landscape = landscape;
            m_book.sheet(s).setPrintSettings(ps);
        }
}

void PageSetupController::showTextInPreview(bool shown) {
    if (shown) {
        // A second call hides nothing and returns 0; taking the larger value keeps the earlier
        // count, so those rows can still be restored.
        m_titleCount = std::max(m_titleCount, countAndHideTitles(true));
    } else {
        restoreTitles();
        m_titleCount = 0;
    }
    setTextRows(m_book.activeSheetIndex(), shown);
    m_book.notify({WorkbookChange::RowsColumns, m_book.activeSheetIndex(), {}});
}

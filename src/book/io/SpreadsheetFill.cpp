/*
 * Collects what a file reader finds into the Workbook: sheets, cells with values and style
 * numbers, merged ranges and formulas, while enforcing the ImportLimits bounds. addSheet names or
 * inserts a sheet, beginSheet resets the per-sheet counters, and the cell calls store a cell's
 * format as the file's style number plus one. finishSheet then turns those numbers into interned
 * formats, and finish compiles every queued formula once all sheets exist. The first problem
 * recorded by fail is kept, and most calls do nothing once it is set.
 */
#include "book/io/SpreadsheetFill.h"

#include "book/io/ImportLimits.h"
#include "book/format/NumberFormat.h"
#include "book/formula/FormulaParser.h"
#include "book/formula/Recalculator.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

SpreadsheetFill::SpreadsheetFill(Workbook& book) : m_book(book) {}

bool SpreadsheetFill::sheetsWithinLimit(qsizetype count) {
    if (count <= ImportLimits::kMaxSheets)
        return true;
    // Marked as too large, so the caller can tell a limit from a damaged file.
    fail(QStringLiteral("в файле больше %1 листов").arg(ImportLimits::kMaxSheets), true);
    return false;
}

void SpreadsheetFill::failBadXml(const QString& part, const QXmlStreamReader& x, bool atLine) {
    // With atLine the parser's current line number is added to its error text.
    if (atLine)
        fail(QStringLiteral("часть \"%1\" повреждена (%2, строка %3)")
                 .arg(part, x.errorString())
                 .arg(x.lineNumber()));
    else
        fail(QStringLiteral("часть \"%1\" повреждена (%2)").arg(part, x.errorString()));
}

void SpreadsheetFill::failWithoutSheets() {
    fail(QStringLiteral("в файле нет ни одного листа"));
}

int SpreadsheetFill::addSheet(const QString& name) {
    if (failed())
        return 0;
    // The limit is checked only from the second sheet on; the first reuses a sheet the workbook
    // already holds.
    if (m_sheet > 0 && !sheetsWithinLimit(m_book.sheetCount() + 1))
        return 0;
    const QString clean = name.trimmed();
    if (clean.isEmpty()) {
        fail(QStringLiteral("у листа %1 нет имени").arg(m_sheet + 1));
        return 0;
    }
    // A positive index means a sheet of that name exists. The first sheet needs no check because
    // it only renames sheet 1.
    if (m_sheet > 0 && m_book.sheetIndex(clean) > 0) {
        fail(QStringLiteral("два листа с именем \"%1\"").arg(clean));
        return 0;
    }
    // The first sheet renames the workbook's sheet 1 instead of inserting a new one, so no unnamed
    // sheet is left over. A return of 0 means the sheet was not added.
    if (m_sheet == 0) {
        m_book.renameSheet(1, clean);
        m_sheet = 1;
    } else {
        m_sheet = m_book.insertSheet(m_book.sheetCount() + 1, clean).index();
    }
    return m_sheet;
}

// The digit is 7 pixels, the padding 5.
int SpreadsheetFill::columnWidth(double chars) {
    // Characters become whole pixels and then follow the same pixel rule as the ODS column widths.
    // For example, 8.43 characters give 59 px, (59 - 5) / 7 = 7.71, which is 1975 in 1/256 units.
    const double pixels = std::round(chars * 7);
    const double width = pixels > 12 ? (pixels - 5) / 7 : pixels / 12;
    return int(std::lround(std::clamp(width, 0.0, 255.0) * 256));
}

void SpreadsheetFill::beginSheet(int sheet) {
    m_sheet = sheet;
    m_merges = 0;
    m_booleans.clear();
}

void SpreadsheetFill::cutSheet() {
    // m_cutSheet remembers the last sheet warned about, so a sheet with many cells past the grid
    // gets one warning.
    if (m_cutSheet == m_sheet)
        return;
    m_cutSheet = m_sheet;
    m_warnings << ImportLimits::sheetCut(sheet().name());
}

void SpreadsheetFill::merge(const CellRange& range) {
    // A range whose first cell lies outside the grid is dropped without a warning; its far corner
    // is clipped to the grid below.
    if (failed() || range.row1 < 1 || range.col1 < 1 || range.row1 > kMaxRows ||
        range.col1 > kMaxCols)
        return;
    // Each merge is checked against the others: their number is bounded.
    if (++m_merges > ImportLimits::kMaxMerges) {
        fail(QStringLiteral("на листе больше %1 объединённых областей")
                 .arg(ImportLimits::kMaxMerges),
             true);
        return;
    }
    sheet().addMergedRange(
        {range.row1, range.col1, std::min(range.row2, kMaxRows), std::min(range.col2, kMaxCols)});
}

Sheet& SpreadsheetFill::sheet() {
    return m_book.sheet(m_sheet);
}

void SpreadsheetFill::fail(const QString& problem, bool tooLarge) {
    // Only the first problem is kept; later calls keep the earlier text and its too-large flag.
    if (!m_problem.isEmpty())
        return;
    m_problem = problem;
    m_tooLarge = tooLarge;
}

void SpreadsheetFill::failDamaged(const QString& damage) {
    // Unlike fail, this replaces any earlier problem and always clears the too-large flag.
    m_problem = damage;
    m_tooLarge = false;
}

Cell* SpreadsheetFill::slot(int row, int col, bool content) {
    if (failed())
        return nullptr;
    // For content, a row or column below 1 fails as a too-large sheet and one past the grid cuts
    // the sheet with a warning. Style-only slots are dropped quietly in both cases.
    if (row < 1 || col < 1) {
        if (content)
            fail(ImportLimits::tooLargeSheet(sheet().name()), true);
        return nullptr;
    }
    if (row > kMaxRows || col > kMaxCols) {
        if (content)
            cutSheet();
        return nullptr;
    }
    CellStore& store = sheet().cells();
    // A reused cell loses its old content first and adds nothing to the count.
    if (Cell* existing = store.find(row, col)) {
        releaseCellContent(*existing);
        return existing;
    }
    // Slots are counted as the row store allocates them, gaps included.
    const CellRow* r = store.rowAt(row);
    // A new row adds one slot; otherwise the store fills the gap to the nearest end of the row's
    // span. A row holding columns 3..7 that gets column 10 grows by 3, and column 1 grows by 2.
    qint64 grows = 1;
    if (r && !r->cells.empty())
        grows = col < r->first ? r->first - col : col - (r->first + int(r->cells.size()) - 1);
    m_cells += grows;
    if (m_cells > ImportLimits::kMaxCells) {
        fail(ImportLimits::tooManyCells(), true);
        return nullptr;
    }
    return &store.obtain(row, col);
}

// Until the sheet is finished a slot's format holds the file's style number plus one, so
// that slots made only to fill a row's gaps (format 0) stay without a format.
void SpreadsheetFill::number(int row, int col, double value, int style) {
    if (Cell* c = slot(row, col, true)) {
        c->kind = CellKind::Number;
        c->number = value;
        c->format = uint32_t(style + 1);
    }
}

void SpreadsheetFill::boolean(int row, int col, bool value, int style) {
    // Stored as 1 or 0 and remembered, so that finishSheet can give it a boolean number format.
    number(row, col, value ? 1 : 0, style);
    if (!failed() && row <= kMaxRows && col <= kMaxCols)
        m_booleans.push_back({row, col});
}

void SpreadsheetFill::text(int row, int col, const QString& value, int style) {
    // The length limit is checked before any slot is made, so an over-long text fails even past
    // the grid.
    if (value.size() > ImportLimits::kMaxCellText) {
        fail(ImportLimits::tooLongText(sheet().name(), row, col, value.size()), true);
        return;
    }
    // An empty text keeps only the style and does not count as content.
    if (value.isEmpty()) {
        styleOnly(row, col, style);
        return;
    }
    if (Cell* c = slot(row, col, true)) {
        // The cell holds the allocated string; slot releases the previous content of a reused cell
        // first.
        c->text = new QString(value);
        c->kind = CellKind::Text;
        c->format = uint32_t(style + 1);
    }
}

void SpreadsheetFill::styleOnly(int row, int col, int style) {
    // Passing false keeps style-only cells past the grid from cutting or failing the sheet.
    if (Cell* c = slot(row, col, false))
        c->format = uint32_t(style + 1);
}

void SpreadsheetFill::formula(int row, int col, const QString& formula, const CellValue& cached,
                              int style, int textRow, int textCol) {
    // The stored value stands until the formula compiles.
    if (cached.type == CellValue::Text)
        text(row, col, cached.text, style);
    else if (cached.type == CellValue::Number || cached.type == CellValue::Boolean)
        number(row, col, cached.number, style);
    else if (cached.type == CellValue::Error)
        text(row, col, errorText(cached.error), style);
    else
        styleOnly(row, col, style);
    // Queued only for cells inside the grid. A textRow or textCol of 0 or less means the formula's
    // text was written in this very cell.
    if (!failed() && row <= kMaxRows && col <= kMaxCols)
        m_formulas.push_back({m_sheet, row, col, formula, cached, textRow > 0 ? textRow : row,
                              textCol > 0 ? textCol : col});
}

void SpreadsheetFill::finishSheet(const std::vector<CellFormat>& styles) {
    if (failed())
        return;
    Sheet& s = sheet();
    CellStore& store = s.cells();
    // Index 0 counts the gap slots that carry no style; index i counts uses of the file's style i
    // - 1.
    std::vector<qint64> uses(styles.size() + 1, 0);
    bool bad = false;
    store.forEach([&](int, int, const Cell& c) {
        // A style number beyond the file's style table fails the import, since it has no format to
        // map to.
        if (c.format > styles.size())
            bad = true;
        else
            ++uses[c.format];
    });
    if (bad) {
        fail(QStringLiteral("на листе \"%1\" ячейка ссылается на несуществующий стиль")
                 .arg(s.name()));
        return;
    }
    // The font most cells show becomes the sheet's (unless most show the default one);
    // formats keep only what differs.
    QHash<QPair<QString, double>, qint64> fonts;
    for (size_t i = 1; i < uses.size(); ++i)
        if (uses[i] > 0)
            fonts[{styles[i - 1].font.name, styles[i - 1].font.size}] += uses[i];
    CellFont sheetFont = s.defaultFont();
    qint64 best = 0;
    QPair<QString, double> winner;
    // Equal counts go to the smaller key, so the winner does not depend on the hash order.
    for (auto it = fonts.cbegin(); it != fonts.cend(); ++it)
        if (it.value() > best || (it.value() == best && it.key() < winner)) {
            best = it.value();
            winner = it.key();
        }
    if (!winner.first.isEmpty()) {
        sheetFont.name = winner.first;
        if (winner.second > 0)
            sheetFont.size = winner.second;
        // The sheet's font is changed only when it differs from the current one.
        if (!(sheetFont == s.defaultFont()))
            s.setDefaultFont(sheetFont);
    }
    // Gap slots keep format 0, so they stay without a format after the remapping below.
    std::vector<uint32_t> index(uses.size(), 0);
    for (size_t i = 1; i < uses.size(); ++i) {
        if (uses[i] == 0)
            continue;
        CellFormat f = styles[i - 1];
        if (f.font.name == sheetFont.name)
            f.font.name.clear();
        if (f.font.size == sheetFont.size)
            f.font.size = 0;
        index[i] = m_book.internFormat(f);
    }
    store.forEach([&](int, int, Cell& c) { c.format = index[c.format]; });
    // A boolean gets the boolean pattern only if its cell still holds a number with a General
    // format; a later text or an explicit number format is left alone.
    for (const auto& [row, col] : m_booleans) {
        Cell* c = store.find(row, col);
        if (!c || c->kind != CellKind::Number ||
            !m_book.formats().numberFormat(c->format).isGeneral())
            continue;
        CellFormat f = m_book.formats().at(c->format);
        f.numberFormat = NumberFormat::booleanPattern();
        c->format = m_book.internFormat(f);
    }
    m_booleans.clear();
}

void SpreadsheetFill::finish() {
    if (failed())
        return;
    // All formulas are set inside one update and read back in a second, so the values checked
    // below have been computed.
    m_book.recalculator().loadedClean();
    m_book.beginUpdate();
    // A shared formula compiles once where it is written; printed in each other cell of
    // its range it reads as that cell's own, as a copied formula does.
    const PendingFormula* compiledFor = nullptr;
    std::shared_ptr<FormulaCode> code;
    for (const PendingFormula& f : m_formulas) {
        QString text = f.text;
        if (f.textRow != f.row || f.textCol != f.col) {
            const Sheet* host = &m_book.sheet(f.sheet);
            // The compiled code is reused only while consecutive entries share sheet, text and
            // origin, so cells of one shared formula must be queued together to compile once.
            // compiledFor points into m_formulas, which this loop does not change.
            if (!compiledFor || compiledFor->sheet != f.sheet || compiledFor->text != f.text ||
                compiledFor->textRow != f.textRow || compiledFor->textCol != f.textCol) {
                compiledFor = &f;
                // mid(1) drops the formula's leading "=".
                code = FormulaParser(m_book, host, f.textRow, f.textCol).compile(f.text.mid(1));
            }
            // A formula ours cannot read: the stored value stands.
            if (!code)
                continue;
            // The code is printed relative to this cell, so references move as they would in a
            // copied formula.
            text = u'=' + printFormula(*code, m_book, host, f.row, f.col);
        }
        // When the formula is refused and a cached value exists, that value from the first pass
        // stays in the cell.
        if (m_book.setFormula(f.sheet, f.row, f.col, text))
            continue;
        // Neither our formula nor a stored value: the formula stays readable as text.
        if (f.cached.type == CellValue::Empty)
            m_book.setText(f.sheet, f.row, f.col, text);
    }
    m_book.endUpdate();
    // A function our engine does not know: the file's result is worth more than #NAME?.
    m_book.beginUpdate();
    for (const PendingFormula& f : m_formulas) {
        const CellValue now = m_book.sheet(f.sheet).value(f.row, f.col);
        if (now.type != CellValue::Error || now.error != CellError::Name ||
            f.cached.type == CellValue::Empty || f.cached == now)
            continue;
        // The cached value replaces #NAME? as plain content; a cached boolean goes back as its
        // number, 1 or 0.
        if (f.cached.type == CellValue::Text)
            m_book.setText(f.sheet, f.row, f.col, f.cached.text);
        else if (f.cached.type == CellValue::Error)
            m_book.setText(f.sheet, f.row, f.col, errorText(f.cached.error));
        else
            m_book.setNumber(f.sheet, f.row, f.col, f.cached.number);
    }
    m_book.endUpdate();
}

void SpreadsheetFill::setActive(int sheet) {
    // An unknown sheet number leaves the active sheet unchanged.
    if (m_book.hasSheet(sheet))
        m_book.setActiveSheet(sheet);
}

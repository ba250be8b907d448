/*
 * Computes level totals for the body rows and data columns of one instance sheet. axisOf gathers
 * the lines of one direction, their levels, and which lines or cross lines are special. run checks
 * the levels and reads the sheet's numbers once through Axis::load. Then, from the deepest level
 * up to 2, it adds each level's lines into one accumulator per cross line, and the total line one
 * level shallower receives that sum. Axis::write keeps the cache and the workbook in step, so
 * totals written at a deeper level feed the next shallower pass.
 */
#include "calc/LineTotals.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "book/model/CellAddress.h"
#include "book/model/Formula.h"
#include "book/model/Workbook.h"

#include <QStringList>

#include <algorithm>
#include <vector>

using namespace TableLayout;

namespace {

// A cell's number as totals see it: numbers and formula results, everything else 0.
double numberAt(const Sheet& s, int row, int col) {
    // A missing cell reads as 0, so blank body cells add nothing to a total.
    const Cell* c = s.cell(row, col);
    if (!c)
        return 0;
    if (c->kind == CellKind::Number)
        return c->number;
    // A formula counts only when its stored result is a number; formulas with text or error
    // results add 0.
    if (c->kind == CellKind::Formula && c->formula->value.type == CellValue::Number)
        return c->formula->value.number;
    return 0;
}

// A level slot read as an integer; blank or text that is no number gives 0.
int levelAt(const Sheet& s, int row, int col) {
    const Cell* c = s.cell(row, col);
    if (!c)
        return 0;
    // Text levels are trimmed and parsed whole: " 2 " gives 2, while "2a" fails to parse and gives
    // 0.
    if (c->kind == CellKind::Text)
        return c->text->trimmed().toInt();
    const double v = numberAt(s, row, col);
    // Numeric levels are truncated toward zero, so 2.7 gives 2; values outside ±1e9 give 0 and are
    // never converted to int.
    return v > -1e9 && v < 1e9 ? int(v) : 0;
}

} // namespace

// The lines being totalled (rows or columns) and the lines across them.
struct LineTotals::Axis {
    // True when the lines are body rows and the cross lines are data columns; false swaps the two.
    bool rows = true;
    Workbook* book = nullptr;
    int sheet = 0;
    std::vector<int> lines;         // workbook row or column numbers
    std::vector<int> levels;        // per line
    // A special line or cross line never receives a total, though its numbers still add into one.
    std::vector<bool> lineSpecial;  // per line
    std::vector<int> cross;         // the other direction
    std::vector<bool> crossSpecial; // per cross line

    // Flat cache indexed line * cross.size() + x; load fills it and write updates it.
    std::vector<double> values; // line by line, read once in the sheet's row order

    // The cache is zeroed to lines.size() * cross.size() first, so its size always matches both
    // vectors.
    void load() {
        const Sheet& s = book->sheet(sheet);
        const size_t width = cross.size();
        values.assign(lines.size() * width, 0.0);
        if (rows) {
            for (size_t i = 0; i < lines.size(); ++i)
                for (size_t x = 0; x < width; ++x)
                    values[i * width + x] = numberAt(s, lines[i], cross[x]);
        } else {
            // For columns the outer loop runs over the cross lines, which are rows, so cells are
            // still visited row after row while being stored at the same line-major index.
            for (size_t x = 0; x < width; ++x)
                for (size_t i = 0; i < lines.size(); ++i)
                    values[i * width + x] = numberAt(s, cross[x], lines[i]);
        }
    }
    double read(size_t line, size_t x) const { return values[line * cross.size() + x]; }
    // rowOf and colOf turn a line index and a cross index back into sheet coordinates for either
    // direction.
    int rowOf(size_t line, size_t x) const { return rows ? lines[line] : cross[x]; }
    int colOf(size_t line, size_t x) const { return rows ? cross[x] : lines[line]; }
    // The cache is updated as well as the workbook, so a total written at a deep level is read
    // back as a component at the next shallower level without reloading.
    void write(size_t line, size_t x, double v) {
        values[line * cross.size() + x] = v;
        if (rows)
            book->setNumber(sheet, lines[line], cross[x], v);
        else
            book->setNumber(sheet, cross[x], lines[line], v);
    }
    QString name(size_t line) const {
        return rows ? QString::number(lines[line]) : columnName(lines[line]);
    }
};

// collectLevels decides, for every run of this object, whether a total's own base part joins its
// sum.
LineTotals::LineTotals(IdentModel& model, Prompter& prompter, bool collectLevels)
    : m_model(model), m_prompter(prompter), m_collect(collectLevels) {}

namespace {

int lastBodyRow(const IdentModel& m, int sheet) {
    const Workbook& b = m.book();
    // The last row is the furthest used row of the instance sheet or of the row ident sheet. The
    // floor firstBodyRow() - 1 leaves the row range empty when neither sheet has body rows.
    return std::max(
        {b.sheet(sheet).lastRow(), b.sheet(m.rowIdentSheet()).lastRow(), m.firstBodyRow() - 1});
}

int lastDataCol(const IdentModel& m, int sheet) {
    const Workbook& b = m.book();
    // Same rule for columns, using the column ident sheet, with kFirstDataCol - 1 as the floor.
    return std::max(
        {b.sheet(sheet).lastCol(), b.sheet(m.colIdentSheet()).lastCol(), kFirstDataCol - 1});
}

} // namespace

// Both directions come from the same two loops; the rows flag only decides which vectors each loop
// fills. Levels always belong to the totalled direction: the level column of the row ident sheet
// for rows, the level row of the column ident sheet for columns.
LineTotals::Axis LineTotals::axisOf(int sheet, bool rows) const {
    Axis a;
    a.rows = rows;
    a.book = &m_model.book();
    a.sheet = sheet;
    const Sheet& rowSheet = a.book->sheet(m_model.rowIdentSheet());
    const Sheet& colSheet = a.book->sheet(m_model.colIdentSheet());
    const int levelCol = rowSlotColumn(Slot::Level);
    const int levelRow = m_model.colSlotRow(Slot::Level);
    const int lastRow = lastBodyRow(m_model, sheet);
    const int lastCol = lastDataCol(m_model, sheet);
    // A body row counts as special when the model gives it a nonzero header special kind.
    for (int r = m_model.firstBodyRow(); r <= lastRow; ++r) {
        (rows ? a.lines : a.cross).push_back(r);
        (rows ? a.lineSpecial : a.crossSpecial).push_back(m_model.headerRowSpecialKind(r) != 0);
        if (rows)
            a.levels.push_back(levelAt(rowSheet, r, levelCol));
    }
    // A column counts as special when the model does not treat it as a data column.
    for (int c = kFirstDataCol; c <= lastCol; ++c) {
        (rows ? a.cross : a.lines).push_back(c);
        (rows ? a.crossSpecial : a.lineSpecial).push_back(!m_model.isDataColumn(c));
        if (!rows)
            a.levels.push_back(levelAt(colSheet, levelRow, c));
    }
    return a;
}

void LineTotals::CalcItogUD(int sheet) {
    CalcItogLR(sheet);
    // RowTotals 1 puts the total above its components, so totalFirst is true; 2 puts it below. Any
    // other value skips row totals, but the column totals above have already run.
    const int placement = m_model.setting(Setting::RowTotals);
    if (placement != 1 && placement != 2)
        return;
    Axis a = axisOf(sheet, true);
    run(a, placement == 1);
}

void LineTotals::CalcItogLR(int sheet) {
    // ColTotals 1 puts the total right of its components, 2 left; 3 or any other value does
    // nothing.
    const int placement = m_model.setting(Setting::ColTotals);
    if (placement != 1 && placement != 2)
        return;
    Axis a = axisOf(sheet, false);
    // "Слева" puts the total before its components.
    run(a, placement == 2);
}

// Names each line whose level is more than one step deeper than its neighbour on the total side;
// lines with level 0 or less are skipped. With totalFirst, levels 1,3 name the second line;
// without it, levels 3,1 name the first. Returns false when any line is named.
bool LineTotals::checkLevels(const Axis& a, bool totalFirst) {
    QStringList wrong;
    const size_t n = a.lines.size();
    if (totalFirst) {
        for (size_t i = 0; i + 1 < n; ++i)
            if (a.levels[i] > 0 && a.levels[i + 1] > 0 && a.levels[i + 1] - a.levels[i] > 1)
                wrong << a.name(i + 1);
    } else {
        for (size_t i = n; i-- > 1;)
            if (a.levels[i] > 0 && a.levels[i - 1] > 0 && a.levels[i - 1] - a.levels[i] > 1)
                wrong << a.name(i - 1);
    }
    if (wrong.isEmpty())
        return true;
    const QString text = (a.rows ? QStringLiteral("Неправильный номер уровня в строке ")
                                 : QStringLiteral("Неправильный номер уровня в столбце ")) +
                         wrong.join(QLatin1Char(','));
    // The levels are the table's, the same on every sheet: one message per run is enough.
    if (!m_told.contains(text)) {
        // Nothing in this class clears m_told, so a given text is shown at most once for the
        // object's lifetime.
        m_told << text;
        m_prompter.info(text);
    }
    return false;
}

void LineTotals::run(Axis& a, bool totalFirst) {
    // A wrong level is reported; the totals are computed all the same.
    checkLevels(a, totalFirst);
    // When every level is 1 or less there is nothing to total, so nothing is loaded or written.
    int deepest = 1;
    for (int level : a.levels)
        deepest = std::max(deepest, level);
    if (deepest <= 1)
        return;

    const size_t n = a.lines.size();
    const size_t width = a.cross.size();
    // Formulas of the sheet are not recomputed while totals are written, so the values read
    // once serve the whole run.
    a.load();
    // One accumulator per cross line: add sums a line into it, and enter empties it into a total
    // line.
    std::vector<double> acc(width, 0.0);
    auto add = [&](size_t line) {
        for (size_t x = 0; x < width; ++x)
            acc[x] += a.read(line, x);
    };
    auto enter = [&](size_t line) {
        for (size_t x = 0; x < width; ++x) {
            // Cells on a special line or cross line, and positions whose sum is exactly 0, keep
            // their value. The accumulator is still reset, so the next group starts from 0.
            if (!a.lineSpecial[line] && !a.crossSpecial[x] && acc[x] != 0) {
                Sheet& sheet = a.book->sheet(a.sheet);
                const int row = a.rowOf(line, x), col = a.colOf(line, x);
                if (m_collect) {
                    // With collecting, the own part is the stored base when there is one, else the
                    // value now shown. The base then records that part and the new sum, so a later
                    // run adds to the same part: own 5 with components 3 and 4 gives 12 every
                    // time.
                    const double own = sheet.baseOf(row, col).value_or(a.read(line, x));
                    acc[x] += own;
                    a.write(line, x, acc[x]);
                    sheet.setBase(row, col, {own, acc[x]});
                } else {
                    a.write(line, x, acc[x]);
                    // Without collecting the sum replaces the cell, and any stored base is cleared
                    // so a later collecting run cannot add it.
                    sheet.clearBase(row, col);
                }
                // Counted for takeWritten, which Recalculation::settle uses to choose how to
                // recalculate formulas.
                ++m_written;
            }
            acc[x] = 0;
        }
    };

    Workbook& book = *a.book;
    book.beginUpdate();
    // Deepest level first, so a level-2 line that is itself a component already holds its own
    // total when level 2 is added up.
    for (int r = deepest; r >= 2; --r) {
        if (totalFirst) {
            for (size_t i = n; i-- > 0;) {
                if (a.levels[i] == r)
                    add(i);
                else if (a.levels[i] == r - 1 && i + 1 < n && a.levels[i + 1] == a.levels[i] + 1)
                    enter(i);
            }
        } else {
            for (size_t i = 0; i + 1 < n; ++i) {
                if (a.levels[i] == r)
                    add(i);
                // The next line receives the sum only when it is exactly one level shallower than
                // line i, so it closes a run of level-r lines.
                if (a.levels[i + 1] == r - 1 && a.levels[i] == a.levels[i + 1] + 1)
                    enter(i + 1);
            }
        }
    }
    book.endUpdate();
}

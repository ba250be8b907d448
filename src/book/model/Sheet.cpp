/*
 * Implements a sheet's reads of cell values and texts, and its setters for line properties, view
 * and print options, page breaks, merged ranges, drop-down objects, charts and figure bases. Most
 * setters follow one pattern. aboutToChange() notes the sheet with the workbook's undo log, then
 * the member is changed and clamped to its range. Finally changed(), cellsChanged() or a direct
 * notify reports the change with this sheet's 1-based index. Row and column properties are stored
 * densely from the first line up to the highest one set; lines beyond read a shared default.
 */
#include "book/model/Sheet.h"

#include "book/model/Formula.h"
#include "book/model/Workbook.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/formula/FormulaParser.h"

#include <algorithm>

namespace {
const LineProps kDefaultLine;
}

Sheet::Sheet(Workbook* book, uint32_t id, const QString& name)
    : m_book(book), m_id(id), m_name(name) {}

Sheet::~Sheet() = default;

// The sheet's position is found by scanning the workbook's sheets and is 1-based, with 0 when the
// sheet is not among them. Every notification pays this scan.
int Sheet::index() const {
    for (int i = 1; i <= m_book->sheetCount(); ++i)
        if (&m_book->sheet(i) == this)
            return i;
    return 0;
}

void Sheet::aboutToChange() {
    m_book->m_undo->noteSheet(*this);
}

void Sheet::changed() {
    m_book->setModified(true);
    m_book->notify({WorkbookChange::SheetSettings, index(), {}});
}

void Sheet::cellsChanged(const CellRange& range) {
    m_book->setModified(true);
    m_book->notify({WorkbookChange::Cells, index(), range});
}

CellValue Sheet::value(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    if (!c)
        return {};
    switch (c->kind) {
    case CellKind::Number:
        return CellValue::fromNumber(c->number);
    case CellKind::Text:
        return CellValue::fromText(*c->text);
    case CellKind::Formula: {
        // A formula's result drops its text member unless the result is text, as Formula::value
        // requires.
        const CellValue& v = c->formula->value;
        return v.type == CellValue::Text ? v : CellValue{v.type, v.error, v.number, {}};
    }
    default:
        return {};
    }
}

// The codes are 0 for empty or other cells, 1 for a number, 2 for text, -1 for a formula with a
// non-text result and -2 for a formula with a text result.
int Sheet::type(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    if (!c)
        return 0;
    switch (c->kind) {
    case CellKind::Number:
        return 1;
    case CellKind::Text:
        return 2;
    case CellKind::Formula:
        return c->formula->value.type == CellValue::Text ? -2 : -1;
    default:
        return 0;
    }
}

double Sheet::number(int row, int col) const {
    const CellValue v = value(row, col);
    if (v.type == CellValue::Number || v.type == CellValue::Boolean)
        return v.number;
    // A text that EntryParser reads as a number yields that number; errors, blanks and other texts
    // give 0.
    if (v.type == CellValue::Text) {
        double x;
        if (EntryParser::parseNumber(v.text, x))
            return x;
    }
    return 0;
}

QString Sheet::text(int row, int col) const {
    const CellValue v = value(row, col);
    switch (v.type) {
    case CellValue::Number:
        return NumberFormat::general(v.number);
    case CellValue::Text:
        return v.text;
    case CellValue::Boolean:
        // Here booleans print as TRUE or FALSE, while formattedText shows the localised words.
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Error:
        return errorText(v.error);
    default:
        return {};
    }
}

QString Sheet::formula(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    if (!c || c->kind != CellKind::Formula)
        return {};
    // The code is printed at this cell's position, so each copy of a shared formula shows
    // references adjusted to its own cell.
    return '=' + printFormula(*c->formula->code, *m_book, this, row, col);
}

QString Sheet::entry(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    if (!c)
        return {};
    switch (c->kind) {
    case CellKind::Formula:
        return formula(row, col);
    case CellKind::Text:
        return *c->text;
    case CellKind::Number: {
        const NumberFormat& nf = m_book->formats().numberFormat(c->format);
        // A number under a date format is given as a date entry, so editing it keeps it a date;
        // any other number uses the general form.
        if (nf.isDate())
            return EntryParser::dateEntry(c->number);
        return NumberFormat::general(c->number);
    }
    default:
        return {};
    }
}

QString Sheet::formattedText(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    if (!c || c->kind == CellKind::Empty)
        return {};
    // With showFormulas set, a formula cell shows its formula instead of its result.
    if (m_options.showFormulas && c->kind == CellKind::Formula)
        return formula(row, col);
    const CellValue v = value(row, col);
    const NumberFormat& nf = m_book->formats().numberFormat(c->format);
    switch (v.type) {
    case CellValue::Number:
        // A zero is blank when showZeros is off, whatever the number format.
        if (v.number == 0 && !m_options.showZeros)
            return {};
        return nf.formatNumber(v.number);
    case CellValue::Text:
        return nf.formatText(v.text);
    case CellValue::Boolean: // as the Russian spreadsheet programs show them
        return v.number != 0 ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    case CellValue::Error:
        return errorText(v.error);
    default:
        return {};
    }
}

// A cell that is not in the store gives 0, the same index a cell without a format holds.
uint32_t Sheet::formatIndex(int row, int col) const {
    const Cell* c = m_cells.find(row, col);
    return c ? c->format : 0;
}

const CellFormat& Sheet::format(int row, int col) const {
    return m_book->formats().at(formatIndex(row, col));
}

// The value is clamped to 1..kMaxRows. The change is reported but setModified is not called.
void Sheet::setMaxRow(int rows) {
    aboutToChange();
    m_maxRow = std::clamp(rows, 1, kMaxRows);
    m_book->notify({WorkbookChange::RowsColumns, index(), {}});
}

void Sheet::setMaxCol(int cols) {
    aboutToChange();
    m_maxCol = std::clamp(cols, 1, kMaxCols);
    m_book->notify({WorkbookChange::RowsColumns, index(), {}});
}

// Rows never set, and numbers out of range, read the shared default LineProps.
const LineProps& Sheet::rowProps(int row) const {
    return (row >= 1 && row <= int(m_rowProps.size())) ? m_rowProps[size_t(row - 1)] : kDefaultLine;
}

const LineProps& Sheet::colProps(int col) const {
    return (col >= 1 && col <= int(m_colProps.size())) ? m_colProps[size_t(col - 1)] : kDefaultLine;
}

// The vector grows up to row, so setting row 1000 alone allocates 1000 entries. row must be at
// least 1, as setRowProps ensures.
LineProps& Sheet::rowSlot(int row) {
    if (row > int(m_rowProps.size()))
        m_rowProps.resize(size_t(row));
    return m_rowProps[size_t(row - 1)];
}

LineProps& Sheet::colSlot(int col) {
    if (col > int(m_colProps.size()))
        m_colProps.resize(size_t(col));
    return m_colProps[size_t(col - 1)];
}

void Sheet::setRowProps(int row, const LineProps& props) {
    // Props equal to the current ones take no undo note and send no notification; otherwise the
    // notification covers the whole row.
    if (row < 1 || row > kMaxRows || rowProps(row) == props)
        return;
    aboutToChange();
    rowSlot(row) = props;
    m_book->setModified(true);
    m_book->notify({WorkbookChange::RowsColumns, index(), CellRange(row, 1, row, kMaxCols)});
}

void Sheet::setColProps(int col, const LineProps& props) {
    if (col < 1 || col > kMaxCols || colProps(col) == props)
        return;
    aboutToChange();
    colSlot(col) = props;
    m_book->setModified(true);
    m_book->notify({WorkbookChange::RowsColumns, index(), CellRange(1, col, kMaxRows, col)});
}

void Sheet::setRowHidden(int row, bool hidden) {
    LineProps p = rowProps(row);
    p.hidden = hidden;
    setRowProps(row, p);
}

void Sheet::setColHidden(int col, bool hidden) {
    LineProps p = colProps(col);
    p.hidden = hidden;
    setColProps(col, p);
}

// A negative size, -1 after clamping, means the sheet's default.
int Sheet::rowHeight(int row) const {
    const int s = rowProps(row).size;
    return s < 0 ? m_defaultRowHeight : s;
}

int Sheet::colWidth(int col) const {
    const int s = colProps(col).size;
    return s < 0 ? m_defaultColWidth : s;
}

void Sheet::setRowHeight(int row, int twips) {
    LineProps p = rowProps(row);
    // Heights are clamped to -1..8190 twips, so -1 restores the default height.
    p.size = std::clamp(twips, -1, 8190);
    setRowProps(row, p);
}

void Sheet::setColWidth(int col, int width) {
    LineProps p = colProps(col);
    // Widths are clamped to -1..255*256, so -1 restores the default width.
    p.size = std::clamp(width, -1, 255 * 256);
    setColProps(col, p);
}

void Sheet::setRowHeading(int row, const QString& text) {
    LineProps p = rowProps(row);
    p.heading = text;
    setRowProps(row, p);
}

void Sheet::setColHeading(int col, const QString& text) {
    LineProps p = colProps(col);
    p.heading = text;
    setColProps(col, p);
}

void Sheet::setDefaultRowHeight(int twips) {
    aboutToChange();
    // The default itself cannot be -1, so its floor is 0.
    m_defaultRowHeight = std::clamp(twips, 0, 8190);
    m_book->notify({WorkbookChange::RowsColumns, index(), {}});
}

void Sheet::setDefaultColWidth(int width) {
    aboutToChange();
    m_defaultColWidth = std::clamp(width, 0, 255 * 256);
    m_book->notify({WorkbookChange::RowsColumns, index(), {}});
}

void Sheet::setOptions(const SheetOptions& options) {
    // Equality is tested before clamping, so options that differ only in out-of-range values still
    // note undo and notify.
    if (m_options == options)
        return;
    aboutToChange();
    m_options = options;
    m_options.zoom = std::clamp(m_options.zoom, 10, 400);
    m_options.frozenRows = std::clamp(m_options.frozenRows, 0, kMaxRows);
    m_options.frozenCols = std::clamp(m_options.frozenCols, 0, kMaxCols);
    changed();
}

// The view position is stored without an undo note or notification, and the selection is not
// clamped.
void Sheet::setViewPosition(int topRow, int leftCol, int activeRow, int activeCol,
                            const CellRange& selection) {
    m_options.topRow = std::clamp(topRow, 1, kMaxRows);
    m_options.leftCol = std::clamp(leftCol, 1, kMaxCols);
    m_options.activeRow = std::clamp(activeRow, 1, kMaxRows);
    m_options.activeCol = std::clamp(activeCol, 1, kMaxCols);
    m_options.selection = selection;
}

void Sheet::setDefaultFont(const CellFont& font) {
    aboutToChange();
    m_defaultFont = font;
    changed();
}

void Sheet::setPrintSettings(const PrintSettings& print) {
    aboutToChange();
    m_print = print;
    m_print.scale = std::clamp(m_print.scale, 10, 400);
    changed();
}

// The list stays sorted and free of duplicates, because a value is only added when absent and only
// removed when present.
static void toggle(QList<int>& list, int value, bool on) {
    const bool has = list.contains(value);
    if (on && !has) {
        list.append(value);
        std::sort(list.begin(), list.end());
    } else if (!on && has) {
        list.removeAll(value);
    }
}

// The undo note and the notification happen even when the break is already in the wanted state.
void Sheet::setRowBreak(int row, bool on) {
    aboutToChange();
    toggle(m_rowBreaks, row, on);
    changed();
}

void Sheet::setColBreak(int col, bool on) {
    aboutToChange();
    toggle(m_colBreaks, col, on);
    changed();
}

void Sheet::clearPageBreaks() {
    aboutToChange();
    m_rowBreaks.clear();
    m_colBreaks.clear();
    changed();
}

// Merged ranges overlapping the new one are removed first, so ranges added here never overlap.
// That call notes and notifies as well.
void Sheet::addMergedRange(const CellRange& range) {
    aboutToChange();
    removeMergedRanges(range);
    m_merged.append(range.normalized());
    changed();
}

void Sheet::removeMergedRanges(const CellRange& overlapping) {
    aboutToChange();
    m_merged.removeIf([&](const CellRange& r) { return r.intersects(overlapping); });
    changed();
}

int Sheet::addDropDown(const QString& name, const CellRange& position, const QString& items) {
    aboutToChange();
    DropDownObject o;
    // Drop-downs and charts draw ids from the same m_nextObjectId counter.
    o.id = m_nextObjectId++;
    o.name = name;
    o.position = position;
    o.items = items;
    m_objects.push_back(o);
    changed();
    return o.id;
}

// Names match case-insensitively, and the first match wins; 0 means none was found.
int Sheet::findObject(const QString& name) const {
    for (const auto& o : m_objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return o.id;
    return 0;
}

const DropDownObject* Sheet::object(int id) const {
    for (const auto& o : m_objects)
        if (o.id == id)
            return &o;
    return nullptr;
}

bool Sheet::setObjectItems(int id, const QString& items) {
    // object() is const, so its pointer into m_objects is cast back to mutable.
    auto* o = const_cast<DropDownObject*>(object(id));
    if (!o)
        return false;
    aboutToChange();
    o->items = items;
    // selected may range from 0 to the item count, so it falls back to 0 when the new list is
    // shorter. For example, selected 4 with 3 items becomes 0.
    if (o->selected > o->itemList().size())
        o->selected = 0;
    changed();
    return true;
}

bool Sheet::setObjectSelected(int id, int selected) {
    auto* o = const_cast<DropDownObject*>(object(id));
    if (!o || selected < 0 || selected > o->itemList().size())
        return false;
    aboutToChange();
    o->selected = selected;
    changed();
    return true;
}

bool Sheet::setObjectName(int id, const QString& name) {
    auto* o = const_cast<DropDownObject*>(object(id));
    if (!o)
        return false;
    aboutToChange();
    o->name = name;
    changed();
    return true;
}

bool Sheet::deleteObject(int id) {
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [id](const DropDownObject& o) { return o.id == id; });
    if (it == m_objects.end())
        return false;
    m_objects.erase(it);
    changed();
    return true;
}

int Sheet::addChart(const ChartObject& chart) {
    aboutToChange();
    ChartObject c = chart;
    c.id = m_nextObjectId++;
    c.frame = c.frame.normalized();
    m_charts.push_back(c);
    changed();
    return c.id;
}

const ChartObject* Sheet::chart(int id) const {
    for (const auto& c : m_charts)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The search starts from the chart added last, so among overlapping frames the latest chart wins.
int Sheet::chartAt(int row, int col) const {
    for (auto it = m_charts.rbegin(); it != m_charts.rend(); ++it)
        if (it->frame.contains(row, col))
            return it->id;
    return 0;
}

bool Sheet::deleteChart(int id) {
    const auto it = std::find_if(m_charts.begin(), m_charts.end(),
                                 [id](const ChartObject& c) { return c.id == id; });
    if (it == m_charts.end())
        return false;
    aboutToChange();
    m_charts.erase(it);
    changed();
    return true;
}

// The search starts from the rule added last, so a later rule overrides earlier ones on the cells
// they share.
const ValidationRule* Sheet::ruleAt(int row, int col) const {
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it)
        if (it->range.contains(row, col))
            return &*it;
    return nullptr;
}

void Sheet::setBase(int row, int col, const CellBase& base) {
    const auto key = std::make_pair(row, col);
    const auto it = m_bases.find(key);
    // Setting an identical base takes no undo note and does not mark the workbook modified.
    if (it != m_bases.end() && it->second == base)
        return;
    aboutToChange();
    m_bases[key] = base;
    // Nothing shown changes: the book is only marked as changed.
    m_book->setModified(true);
}

void Sheet::clearBase(int row, int col) {
    const auto it = m_bases.find(std::make_pair(row, col));
    if (it == m_bases.end())
        return;
    aboutToChange();
    m_bases.erase(std::make_pair(row, col));
    m_book->setModified(true);
}

void Sheet::replaceBases(CellBases bases) {
    aboutToChange();
    m_bases = std::move(bases);
    m_book->setModified(true);
}

std::optional<double> Sheet::baseOf(int row, int col) const {
    const auto it = m_bases.find(std::make_pair(row, col));
    if (it == m_bases.end())
        return std::nullopt;
    // A figure typed, filled or moved here since is the cell's own.
    const Cell* c = cell(row, col);
    // A base counts only while the cell still holds the number recorded as its result. For
    // example, a base recorded with result 120 gives nullopt once the cell holds 125.
    if (!c || c->kind != CellKind::Number || c->number != it->second.result)
        return std::nullopt;
    return it->second.base;
}

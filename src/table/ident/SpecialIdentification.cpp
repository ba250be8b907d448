/*
 * Marks a header row or a body column with a special kind and fills that line's cells on every
 * instance sheet. The cells get either a running number times a step, or values copied from the
 * matching slot of the row or column identification sheet. begin() takes the line under the cursor
 * with its stored kind, and choiceOf() and stepOf() turn that kind into the dialog's choice and
 * step. apply() then fills or clears the cells over the span firstCell() … lastCell(), writes the
 * new kind back and returns the cursor to the line.
 */
#include "table/ident/SpecialIdentification.h"

#include "table/ident/IdentEditorView.h"
#include "table/IdentModel.h"
#include "table/InstanceSheets.h"
#include "core/Prompter.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

namespace {

// The identification slot a code or the unit of a choice 1 … 9 is copied from.
Slot sourceSlot(int choice) {
    switch (choice) {
    case SpecialKind::Unit:
        return Slot::Unit;
    case SpecialKind::IndicatorCode:
        return Slot::IndicatorShown;
    case SpecialKind::Attr1Code:
        return Slot::Attr1Shown;
    case SpecialKind::Attr2Code:
        return Slot::Attr2Shown;
    case SpecialKind::ObjectCode:
        return Slot::Object;
    default:
        return cutSlot(choice - SpecialKind::Cut1Code);
    }
}

} // namespace

QStringList SpecialIdentification::kindCaptions() {
    return {QStringLiteral("Номер строки/графы"), QStringLiteral("Единица измерения"),
            QStringLiteral("Код показателя"),     QStringLiteral("Код признака 1"),
            QStringLiteral("Код признака 2"),     QStringLiteral("Код объекта"),
            QStringLiteral("Код разреза 1"),      QStringLiteral("Код разреза 2"),
            QStringLiteral("Код разреза 3"),      QStringLiteral("Код разреза 4"),
            QStringLiteral("Произвольный код")};
}

SpecialIdentification::SpecialIdentification(IdentContext& ctx, InstanceSheets& sheets)
    : m_ctx(ctx), m_sheets(sheets) {}

std::optional<SpecialLine> SpecialIdentification::begin() {
    const int row = m_ctx.view.cursorRow();
    const int col = m_ctx.view.cursorCol();
    const IdentModel& m = m_ctx.model;
    // Title rows and the service rows above them belong to no line of the table, and the
    // columns of the row identification sheet are its slots, not columns of the table.
    const bool slotColumns = m.book().activeSheetIndex() == m.rowIdentSheet();
    if (col <= kSideCol || row < kFirstHeaderRow || slotColumns) {
        m_ctx.prompter.info(QStringLiteral("Специальная идентификация возможна\r\nтолько для "
                                           "строк шапки таблицы и для колонок тела таблицы"));
        return std::nullopt;
    }
    SpecialLine line;
    // Rows up to the last header row are header rows, known by their row; any lower row stands for
    // the column under the cursor.
    line.headerRow = row <= m.lastHeaderRow();
    line.index = line.headerRow ? row : col;
    line.storedKind = line.headerRow ? m.headerRowSpecialKind(row) : m.columnSpecialKind(col);
    return line;
}

QString SpecialIdentification::dialogCaption(const SpecialLine& line) {
    return QStringLiteral("Специальная идентификация") +
           (line.headerRow ? QStringLiteral(" строки шапки") : QStringLiteral(" графы"));
}

int SpecialIdentification::choiceOf(int kind) {
    // A numbering is stored as NumberingBase plus its step, so anything above the base reads back
    // as numbering; kinds 1 … 10 map to themselves and anything else, None included, to -1.
    if (kind > SpecialKind::NumberingBase)
        return kNumbering;
    if (kind >= SpecialKind::Unit && kind <= SpecialKind::Arbitrary)
        return kind;
    return -1;
}

int SpecialIdentification::stepOf(int kind) {
    if (kind > SpecialKind::NumberingBase)
        return std::min(kind - SpecialKind::NumberingBase, kMaxStep);
    return 1;
}

int SpecialIdentification::firstCell(const SpecialLine& line) const {
    return line.headerRow ? kSideCol : m_ctx.model.firstBodyRow();
}

int SpecialIdentification::lastCell(const SpecialLine& line) const {
    const IdentModel& m = m_ctx.model;
    const Workbook& book = m.book();
    if (line.headerRow) {
        // The span reaches the farthest used column (or, for a body column, row) of the
        // identification sheet and of every instance sheet 1 … instanceCount, so no instance loses
        // cells beyond another's extent; header rows stop at kColumnCount.
        int last = book.sheet(m.colIdentSheet()).lastCol();
        for (int s = 1; s <= m.instanceCount(); ++s)
            last = std::max(last, book.sheet(s).lastCol());
        return std::min(last, kColumnCount);
    }
    int last = book.sheet(m.rowIdentSheet()).lastRow();
    for (int s = 1; s <= m.instanceCount(); ++s)
        last = std::max(last, book.sheet(s).lastRow());
    return last;
}

void SpecialIdentification::copySource(const SpecialLine& line, int choice, int at, int& sheet,
                                       int& row, int& col) const {
    const IdentModel& m = m_ctx.model;
    const Slot slot = sourceSlot(choice);
    // A header row copies column by column from the slot's row on the column identification sheet;
    // a body column copies row by row from the slot's column on the row identification sheet.
    if (line.headerRow) {
        sheet = m.colIdentSheet();
        row = m.colSlotRow(slot);
        col = at;
    } else {
        sheet = m.rowIdentSheet();
        row = at;
        col = m.rowSlotCol(slot);
    }
}

void SpecialIdentification::fill(const SpecialLine& line, int choice, int step) {
    if (choice == kArbitrary)
        return;
    Workbook& book = m_ctx.model.book();
    const int first = firstCell(line);
    const int last = lastCell(line);
    if (last < first)
        return;
    for (int s = 1; s <= m_ctx.model.instanceCount(); ++s) {
        for (int at = first; at <= last; ++at) {
            const int row = line.headerRow ? line.index : at;
            const int col = line.headerRow ? at : line.index;
            if (choice == kNumbering) {
                // Counting starts at 1 on the first cell, times the step: with step 5 the third
                // cell gets 15. The product is taken in 64 bits because the step reaches 1000.
                book.setText(s, row, col, QString::number(qint64(at - first + 1) * step));
                continue;
            }
            int srcSheet = 0, srcRow = 0, srcCol = 0;
            copySource(line, choice, at, srcSheet, srcRow, srcCol);
            const Sheet& src = book.sheet(srcSheet);
            // Source type 0 clears the target cell, 1 and -1 copy a number, and any other type
            // copies text.
            const int type = src.type(srcRow, srcCol);
            if (type == 0)
                book.clearCell(s, row, col);
            else if (type == 1 || type == -1)
                book.setNumber(s, row, col, src.number(srcRow, srcCol));
            else
                book.setText(s, row, col, src.text(srcRow, srcCol));
        }
        const CellRange range = line.headerRow ? CellRange(line.index, first, line.index, last)
                                               : CellRange(first, line.index, last, line.index);
        // Header rows are centred and body columns right-aligned, on each instance sheet.
        const HAlign align = line.headerRow ? HAlign::Center : HAlign::Right;
        book.setFormat(s, range, [align](CellFormat& f) { f.hAlign = align; });
    }
}

void SpecialIdentification::clearLine(const SpecialLine& line) {
    const int first = firstCell(line);
    const int last = lastCell(line);
    // Only values are cleared, over the same span fill() writes.
    if (last < first)
        return;
    const CellRange range = line.headerRow ? CellRange(line.index, first, line.index, last)
                                           : CellRange(first, line.index, last, line.index);
    for (int s = 1; s <= m_ctx.model.instanceCount(); ++s)
        m_ctx.model.book().clearRange(s, range, ClearWhat::Values);
}

void SpecialIdentification::storeKind(const SpecialLine& line, int kind) {
    const IdentModel& m = m_ctx.model;
    // A header row keeps its kind in kSettingsCol of its own row, and a body column keeps it in
    // row 1 of its column, both on the column identification sheet.
    if (line.headerRow)
        m.book().setNumber(m.colIdentSheet(), line.index, kSettingsCol, kind);
    else
        m.book().setNumber(m.colIdentSheet(), 1, line.index, kind);
}

void SpecialIdentification::apply(const SpecialLine& line, int choice, int step) {
    Workbook& book = m_ctx.model.book();
    book.beginUpdate();
    // Any choice outside 0 … 10, such as the -1 of "Убрать", unmarks the line.
    if (choice < kNumbering || choice > kArbitrary) {
        // Arbitrary codes were typed by the user: unmarking the line keeps them.
        if (line.storedKind != SpecialKind::None && line.storedKind != SpecialKind::Arbitrary)
            clearLine(line);
        storeKind(line, SpecialKind::None);
    } else {
        // The step is forced into 1 … kMaxStep, so 0 becomes 1 and 5000 becomes 1000; the stored
        // NumberingBase + step is then always above the base and reads back as numbering.
        step = std::clamp(step, 1, kMaxStep);
        fill(line, choice, step);
        storeKind(line, choice == kNumbering ? SpecialKind::NumberingBase + step : choice);
    }
    book.endUpdate();
    // Afterwards only the active instance sheet stays selected in the group, and the cursor goes
    // back to the line's first cell.
    m_sheets.keepOnlyActiveInGroup();
    if (line.headerRow)
        m_ctx.view.setCursor(line.index, kSideCol);
    else
        m_ctx.view.setCursor(m_ctx.model.firstBodyRow(), line.index);
}

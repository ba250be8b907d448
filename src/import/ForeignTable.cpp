/*
 * Builds a new table from the first sheet of another program's workbook and puts it in place of
 * the current table. The arguments are checked and the user is asked about losing several instance
 * sheets before anything changes. A fresh workbook is built from the initial layout, its header is
 * widened to h rows, and an IdentModel over it gives the identification sheets and first body row
 * for the new title and header counts. The title, header and body are filled inside one update,
 * and only the last step touches `table`.
 */
#include "import/ForeignTable.h"

#include "table/IdentModel.h"
#include "import/ImportedValue.h"
#include "table/InitialWorkbook.h"
#include "core/Prompter.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

namespace ForeignTable {

namespace {

// File column c goes to table column c + 1 (column 1 stays the service column).
void copyRow(Workbook& book, int sheet, int toRow, const Sheet& from, int fromRow) {
    // The bound keeps c + 1 within kColumnCount, so file columns past kColumnCount − 1 are
    // dropped. A file whose last column is 3 fills table columns 2 to 4.
    for (int c = 1; c <= std::min(from.lastCol(), kColumnCount - 1); ++c)
        ImportedValue::enter(book, sheet, toRow, c + 1, from, fromRow, c);
}

} // namespace

bool build(Workbook& table, const Workbook& file, int titleRows, int headerRows, Prompter& prompter,
           const QString& undoStep) {
    // headerRows has no upper bound here; the row check below limits it together with the body.
    if (titleRows < 0 || titleRows > kMaxTitleRows || headerRows < 0) {
        prompter.error(QStringLiteral("Число строк в заголовке должно быть от 0 до %1, "
                                      "число строк в шапке не меньше 0")
                           .arg(kMaxTitleRows));
        return false;
    }
    const Sheet& from = file.sheet(1);
    // A file of 10 rows with 2 title and 3 header rows gives 5 body rows. A file shorter than
    // title plus header gives 0.
    const int bodyRows = std::max(from.lastRow() - titleRows - headerRows, 0);
    // t and h decide the layout, so a count of 0 still leaves one empty line. The copy loops use
    // titleRows and headerRows, so only rows that exist in the file are copied.
    const int t = std::max(titleRows, 1);
    const int h = std::max(headerRows, 1);
    // The last row the new table uses is the last title row plus h header rows plus the body rows.
    if (kLastTitleRow + h + bodyRows > kMaxRows) {
        prompter.error(QStringLiteral("Ошибка при импорте: данные не помещаются в лист таблицы"));
        return false;
    }
    {
        // This model reads the current table only to count its instance sheets. With one sheet or
        // none, no question is asked.
        IdentModel current(table, prompter);
        current.readGeometry();
        if (current.instanceCount() > 1 &&
            !prompter.confirm(QStringLiteral("Все листы будут уничтожены. Продолжить ?"),
                              Answer::No))
            return false;
    }

    Workbook fresh;
    InitialWorkbook::build(fresh);
    // More header rows: rows inserted below the first one on every sheet, so that the
    // slots of the column identification move down with the header.
    if (h > 1)
        for (int s = 1; s <= fresh.sheetCount(); ++s)
            fresh.insertRows(s, kFirstHeaderRow + 1, h - 1);
    // Built after the row insertion so readGeometry sees the shifted layout. The counts are set
    // before firstBodyRow and the identification sheets are asked for.
    IdentModel model(fresh, prompter);
    model.readGeometry();
    model.setTitleRows(t);
    model.setHeaderRows(h);
    const int rowSheet = model.rowIdentSheet();
    const int colSheet = model.colIdentSheet();
    fresh.beginUpdate();
    // Title lines end at row 99: the layout and service rows above stay as they are.
    const int firstTitle = kFirstHeaderRow - t;
    for (int i = 0; i < titleRows; ++i)
        copyRow(fresh, 1, firstTitle + i, from, 1 + i);
    // The rows are unhidden even when titleRows is 0, so the one empty title line shows.
    for (int r = firstTitle; r <= kLastTitleRow; ++r)
        fresh.sheet(1).setRowHidden(r, false);
    for (int i = 0; i < h; ++i) {
        const int row = kFirstHeaderRow + i;
        // Each header row goes to the table sheet and both identification sheets. Rows beyond
        // headerRows stay empty but still get the "---" heading.
        for (int s : {1, rowSheet, colSheet}) {
            if (i < headerRows)
                copyRow(fresh, s, row, from, 1 + titleRows + i);
            fresh.sheet(s).setRowHeading(row, QStringLiteral("---"));
        }
    }
    const int firstBody = model.firstBodyRow();
    for (int i = 0; i < bodyRows; ++i) {
        const int fromRow = 1 + titleRows + headerRows + i;
        const int row = firstBody + i;
        copyRow(fresh, 1, row, from, fromRow);
        // The file's first column fills the side of the row identification sheet. A cell that is
        // neither number nor text leaves the side blank.
        const CellValue side = from.value(fromRow, 1);
        if (side.type == CellValue::Number)
            fresh.setNumber(rowSheet, row, kSideCol, side.number);
        else if (side.type == CellValue::Text)
            fresh.setText(rowSheet, row, kSideCol, side.text);
        // Written on every body row, whatever the side cell held.
        fresh.setText(rowSheet, row, rowSlotColumn(Slot::IndicatorShown), QStringLiteral(" "));
    }
    fresh.endUpdate();
    // The cursor starts at the first data column of the first body row on sheet 1.
    SheetOptions o = fresh.sheet(1).options();
    o.activeRow = firstBody;
    o.activeCol = kFirstDataCol;
    fresh.sheet(1).setOptions(o);
    fresh.setActiveSheet(1);
    // Only here is `table` touched. Every earlier refusal leaves it unchanged.
    table.replaceContents(fresh, undoStep);
    return true;
}

} // namespace ForeignTable

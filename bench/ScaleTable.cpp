/*
 * Lays out the shared 10-sheet table of the scale benchmarks and sets up the objects that fill,
 * store and collect it against a fact database.
 */
#include "ScaleTable.h"

#include "core/AppContext.h"
#include "table/InitialWorkbook.h"
#include "zemrak-createdb/ScaleDataSet.h"
#include "table/TableLayout.h"
#include "book/format/BookLocale.h"

using namespace TableLayout;

namespace ScaleTable {

int yearOf(int c) {
    // Columns 0 .. 11 are months 1 .. 12 of the first operational year, and 12 .. 19 are months 1
    // .. 8 of the next, so column 13 gives month 2 of the following year.
    return ScaleDataSet::kFirstOperationalYear + (c < 12 ? 0 : 1);
}

int monthOf(int c) {
    return c < 12 ? c + 1 : c - 11;
}

void build(Workbook& book, int firstCode, int type) {
    InitialWorkbook::build(book);
    // Inserting at position 2 puts the added instance sheets after the first, so sheets 1 ..
    // kSheets are instances and the row and column sheets follow.
    for (int i = 1; i < kSheets; ++i)
        book.insertSheet(2);
    const int rowSheet = kSheets + 1;
    const int colSheet = kSheets + 2;
    book.beginUpdate();
    for (int r = 0; r < kRows; ++r)
        book.setNumber(rowSheet, kFirstHeaderRow + 1 + r, rowSlotColumn(Slot::IndicatorCode),
                       kFirstIndicator + r);
    for (int c = 0; c < kCols; ++c)
        book.setEntry(colSheet, kFirstHeaderRow + int(Slot::PeriodStart), kFirstDataCol + c,
                      QStringLiteral("1.%1.%2").arg(monthOf(c)).arg(yearOf(c)));
    for (int s = 1; s <= kSheets; ++s) {
        book.setNumber(s, int(TitleRow::Object), kTitleValueCol, firstCode + s - 1);
        book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, type);
    }
    book.endUpdate();
    book.setActiveSheet(1);
}

} // namespace ScaleTable

namespace {

// Months are entered as d.m.yyyy, whatever the machine's own separators.
bool prepareSeparators() {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    return true;
}

} // namespace

ScaleExchange::ScaleExchange(const QString& factPath)
    : ctx{model,
          dm,
          prompter,
          view,
          lists,
          ScaleDataSet::kAggregationDirectories,
          QStringLiteral("BENCH")} {
    // A function-local static, so the separators are set once per process, before the first
    // exchange.
    static const bool separators = prepareSeparators();
    (void)separators;
    dm.dbMain.setParams(factPath, QStringLiteral("SYSDBA"), QStringLiteral("quillbark"));
    dm.dbMain.open();
    LoadStoragePeriods(dm, lists);
}

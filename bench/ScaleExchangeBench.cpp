// Filling and storing the 40 000-cell table (10 instance sheets, one object each, x 200
// indicators x 20 months) against the scale data set's funds at two sizes: 20 objects
// (about 50 000 operational fund rows) and 2 000 objects (5 million). The large case's
// ceiling is 1.5 x the small case's time in the same run: every look-up goes through
// an index, so the size of the funds must not show. The plans of the statements that
// ran are printed after the figures.
#include "AppContext.h"
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "DbConnection.h"
#include "DbStatement.h"
#include "DbTransaction.h"
#include "ExchangeView.h"
#include "FillController.h"
#include "IdentModel.h"
#include "InitialWorkbook.h"
#include "ScaleBenchData.h"
#include "StoreController.h"
#include "TableLayout.h"
#include "TdmMSSQL.h"
#include "format/BookLocale.h"
#include "model/Workbook.h"

#include <QCoreApplication>

#include <cstdio>

using namespace TableLayout;

namespace {

constexpr int kSheets = 10;
constexpr int kRows = 200;
constexpr int kCols = 20;
constexpr int kFirstIndicator = 301; // reported by objects 1 .. 10 alike

int yearOf(int c) {
    return ScaleDataSet::kFirstOperationalYear + (c < 12 ? 0 : 1);
}
int monthOf(int c) {
    return c < 12 ? c + 1 : c - 11;
}
double cellValue(int s, int r, int c) {
    return r * 0.25 + c + s;
}

void buildTable(Workbook& book) {
    InitialWorkbook::build(book);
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
        book.setNumber(s, int(TitleRow::Object), kTitleValueCol, s);
        book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                book.setNumber(s, kFirstHeaderRow + 1 + r, kFirstDataCol + c, cellValue(s, r, c));
    }
    book.endUpdate();
    book.setActiveSheet(1);
}

struct Timings {
    double store = 0;
    double fill = 0;
};

Timings measure(const ScaleDatabases& dbs, bool plans) {
    BenchPrompter prompter(Answer::Yes);
    TdmMSSQL dm(prompter);
    dm.dbMain.setParams(dbs.fact, QStringLiteral("SYSDBA"), QStringLiteral("quillbark"));
    dm.dbMain.open();
    DbConnection& f = dm.dbMain;
    StoragePeriods lists;
    LoadStoragePeriods(dm, lists);
    Workbook book;
    buildTable(book);
    IdentModel model(book, prompter);
    ExchangeView view;
    ExchangeContext ctx{model, dm, prompter, view, lists, ScaleDataSet::kAggregationDirectories,
                        QStringLiteral("BENCH")};

    // Storing inserts every fund row of the table: its keys go first, untimed.
    DbStatement& clear = f.statement(QStringLiteral("bench_clear"));
    clear.setSql(QStringLiteral("DELETE FROM FD_OPERELM WHERE KODFOLDER BETWEEN 1 AND %1 AND "
                                "KODPOK BETWEEN %2 AND %3")
                     .arg(kSheets)
                     .arg(kFirstIndicator)
                     .arg(kFirstIndicator + kRows - 1));
    Timings t;
    t.store = bestMs(
        3, [&] { RunInTransaction(f, [&] { clear.execute(); }); },
        [&] { StoreController(ctx).SBloadClick(); });
    for (int s = 1; s <= kSheets; ++s)
        for (int r = 0; r < kRows; ++r)
            book.setNumber(s, kFirstHeaderRow + 1 + r, kFirstDataCol, 0);
    t.fill = bestMs(3, [&] { FillController(ctx).SBunloadClick(); });
    const double got = book.sheet(kSheets).number(kFirstHeaderRow + kRows, kFirstDataCol);
    if (got != cellValue(kSheets, kRows - 1, 0) || prompter.shown != 0)
        std::fprintf(stderr, "the table did not come back from the funds (%g)\n", got);
    if (plans)
        printPlans(f, QStringLiteral("FD_"));
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    ScaleSize smallSize;
    smallSize.objects = 20;
    smallSize.tables = 30;
    smallSize.collections = 3;
    const ScaleDatabases small = scaleDatabases(QStringLiteral("small"), smallSize);
    const ScaleDatabases full = scaleDatabases(QStringLiteral("full"), ScaleSize{});
    std::printf("scale data set: %lld and %lld fund rows\n", small.size.fundRows(),
                full.size.fundRows());
    const Timings a = measure(small, false);
    const Timings b = measure(full, true);
    report("exchange_fill_fund_size_scaling", b.fill, "ms", 1.5 * a.fill);
    report("exchange_store_fund_size_scaling", b.store, "ms", 1.5 * a.store);
    return 0;
}

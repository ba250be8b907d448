// Collecting a table of 10 instance sheets x 200 body rows x 20 data columns (40 000
// cells) whose sheets name one aggregation node each, 50 objects to a node: beside its
// ceiling, twice the time of one aggregate SELECT (SUM ... GROUP BY over the objects
// joined to their memberships) of the same fund rows in the same run. Also, for
// comparison only, the object-by-object loop (one statement per cell and object) and the
// cell-by-cell loop (one statement per cell over a membership subquery), timed over a
// sample of cells and scaled to the whole table.
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "exchange/CollectController.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "support/DbTestHelpers.h"
#include "core/db/DbTransaction.h"
#include "table/ExchangeView.h"
#include "table/InitialWorkbook.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <QCoreApplication>

#include <cstdio>

using namespace TableLayout;

namespace {

constexpr int kSheets = 10;
constexpr int kRows = 200;
constexpr int kCols = 20;
constexpr int kObjectsPerNode = 50;

// Column c (0-based) of the table: months 1..12 of 2024, then 1..8 of 2025.
int yearOf(int c) {
    // Column 0 is January 2024, column 12 January 2025 and column 19 August 2025.
    return c < 12 ? 2024 : 2025;
}
int monthOf(int c) {
    return c < 12 ? c + 1 : c - 11;
}

void prepareFunds(DbConnection& f) {
    // Adds the KOD1 membership column and its index, an aggregation list and the operating years.
    // The years string is 2024 and 2025 written together.
    for (const char* sql : {
             "ALTER TABLE ELM ADD KOD1 DOUBLE PRECISION",
             "CREATE INDEX ELMKOD1 ON ELM (KOD1)",
             "INSERT INTO SPISAGR (NUMAGR, NAMEAGR) VALUES (1, 'Узлы')",
             "UPDATE NAST SET GODOPER = '20242025'",
         })
        dbtest::exec(f, QString::fromUtf8(sql));
    RunInTransaction(f, [&] {
        DbStatement& st = f.statement(QStringLiteral("bench_members"));
        st.setSql(QStringLiteral("INSERT INTO ELM (NPP, KODFOLDER, KOD1) VALUES (?, ?, ?)"));
        // Objects 1..500, each its own folder. KOD1 = (o - 1) / 50 + 1 puts objects 1..50 in node
        // 1 and 51..100 in node 2, up to node 10.
        for (int o = 1; o <= kSheets * kObjectsPerNode; ++o) {
            st.setPositionalParams({o, o, (o - 1) / kObjectsPerNode + 1});
            st.execute();
        }
        st.setSql(QStringLiteral("INSERT INTO POK (KODELMT) VALUES (?)"));
        // Indicators 1..200, one per body row of the table.
        for (int p = 1; p <= kRows; ++p) {
            st.setPositionalParams({p});
            st.execute();
        }
    });
    // One fund row per object, indicator and year gives 500 × 200 × 2 = 200 000 rows. D1 is the
    // folder, D2 the indicator, D3 their sum and D4..D12 constants, so the sums are positive and
    // differ between cells.
    dbtest::exec(
        f, QStringLiteral(
               "INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, GOD, D1, D2, D3, "
               "D4, D5, D6, D7, D8, D9, D10, D11, D12) SELECT E.KODFOLDER, P.KODELMT, 0, 0, "
               "Y.GOD, E.KODFOLDER, P.KODELMT, E.KODFOLDER + P.KODELMT, 4, 5, 6, 7, 8, 9, 10, "
               "11, 12 FROM ELM E CROSS JOIN POK P CROSS JOIN (SELECT 2024 AS GOD FROM "
               "RDB$DATABASE UNION ALL SELECT 2025 FROM RDB$DATABASE) Y"));
}

void buildTable(Workbook& book) {
    InitialWorkbook::build(book);
    // Nine inserts at position 2 give ten instance sheets. The code below addresses the row and
    // column ident sheets as 11 and 12.
    for (int i = 1; i < kSheets; ++i)
        book.insertSheet(2);
    const int rowSheet = kSheets + 1;
    const int colSheet = kSheets + 2;
    for (int r = 0; r < kRows; ++r)
        book.setNumber(rowSheet, 101 + r, rowSlotColumn(Slot::IndicatorCode), r + 1);
    for (int c = 0; c < kCols; ++c)
        book.setEntry(colSheet, 100 + int(Slot::PeriodStart), 3 + c,
                      QStringLiteral("1.%1.%2").arg(monthOf(c)).arg(yearOf(c)));
    for (int s = 1; s <= kSheets; ++s) {
        // Sheet s names s in its object title row, the same number as the KOD1 node built in
        // prepareFunds.
        book.setNumber(s, int(TitleRow::Object), kTitleValueCol, s);
        book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, 1);
    }
    book.setActiveSheet(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Every separator is fixed to '.', so period texts such as 1.3.2024 read the same on any
    // system locale.
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    TestDatabases dbs;
    BenchPrompter prompter(Answer::Yes);
    TdmMSSQL dm(prompter);
    dm.SetConnectionParams(dm.dbMain, dbs.factPath(), dbs.ownerPassword(), dbs.ownerUser());
    dm.dbMain.open();
    DbConnection& f = dm.dbMain;
    prepareFunds(f);
    StoragePeriods lists;
    LoadStoragePeriods(dm, lists);

    Workbook book;
    buildTable(book);
    IdentModel model(book, prompter);
    ExchangeView view;
    ExchangeContext ctx{model, dm, prompter, view, lists, 1, QStringLiteral("BENCH")};
    // Best of three collects, with a fresh controller each time.
    const double collect = bestMs(3, [&] { CollectController(ctx).collect(); });
    // The last body row, column 3, of sheet 10. This is a sanity check only: it prints to stderr
    // and does not stop the run.
    if (book.sheet(kSheets).number(101 + kRows - 1, 3) <= 0)
        std::fprintf(stderr, "collecting wrote no sums\n");

    // The same sums in one statement.
    QStringList sums;
    // D1..D12 are summed as double precision, one sum per month column.
    for (int k = 1; k <= 12; ++k)
        sums << QStringLiteral("SUM(CAST(F.D%1 AS DOUBLE PRECISION))").arg(k);
    DbStatement& agg = f.statement(QStringLiteral("bench_aggregate"));
    // Grouping by node and fund key returns, in one query, the sums collecting has to write. The
    // twelve sums are result columns 5..16.
    agg.setSql(
        QStringLiteral("SELECT E.KOD1,F.KODPOK,F.KODPOK1,F.KODPOK2,F.GOD,%1 FROM FD_OPERELM F "
                       "JOIN ELM E ON E.KODFOLDER=F.KODFOLDER WHERE E.KOD1 BETWEEN 1 AND %2 "
                       "GROUP BY E.KOD1,F.KODPOK,F.KODPOK1,F.KODPOK2,F.GOD")
            .arg(sums.join(QLatin1Char(',')))
            .arg(kSheets));
    double total = 0;
    const double aggregate = bestMs(3, [&] {
        RunInTransaction(f, [&] {
            agg.open();
            for (agg.first(); !agg.eof(); agg.next())
                for (int i = 5; i < 17; ++i)
                    total += agg.value(i).toDouble();
            agg.close();
        });
    });
    // total accumulates over all three runs and is only checked for being positive.
    if (total <= 0)
        std::fprintf(stderr, "the ceiling read nothing\n");
    // Collecting may take twice the single aggregate query.
    report("collect_ms", collect, "ms", 2 * aggregate);

    // For comparison: a sample of the cells of sheet 1, object by object and cell by cell.
    constexpr int kSampleRows = 5;
    // The table has 10 × 200 × 20 = 40 000 cells and the sample 5 × 20 = 100 cells of node 1.
    // Scaling multiplies the sample time by 400.
    const double cells = double(kSheets) * kRows * kCols;
    const double sampleCells = double(kSampleRows) * kCols;
    DbStatement& one = f.statement(QStringLiteral("bench_object"));
    DbStatement& members = f.statement(QStringLiteral("bench_members"));
    // The statement named bench_members gets new SQL here: the fifty objects of node 1.
    members.setSql(QStringLiteral("SELECT KODFOLDER FROM ELM WHERE KOD1 = 1"));
    const double perObject = bestMs(1, [&] {
        RunInTransaction(f, [&] {
            members.open();
            QList<int> objects;
            for (members.first(); !members.eof(); members.next())
                objects << members.value(0).toInt();
            members.close();
            for (int r = 0; r < kSampleRows; ++r)
                for (int c = 0; c < kCols; ++c) {
                    // The month chooses the D column, so the SQL changes per column. Each object
                    // then costs its own open and close, fifty per cell.
                    one.setSql(QStringLiteral("SELECT D%1 FROM FD_OPERELM WHERE KODFOLDER=:O and "
                                              "KODPOK=:P and KODPOK1=0 and KODPOK2=0 and GOD=:G")
                                   .arg(monthOf(c)));
                    double sum = 0;
                    for (int o : objects) {
                        one.setParam(QStringLiteral("O"), o);
                        one.setParam(QStringLiteral("P"), r + 1);
                        one.setParam(QStringLiteral("G"), yearOf(c));
                        one.open();
                        if (!one.eof())
                            sum += one.value(0).toDouble();
                        one.close();
                    }
                    total += sum;
                }
        });
    });
    DbStatement& cell = f.statement(QStringLiteral("bench_cell"));
    const double perCell = bestMs(1, [&] {
        RunInTransaction(f, [&] {
            for (int r = 0; r < kSampleRows; ++r)
                for (int c = 0; c < kCols; ++c) {
                    // One statement per cell, with the node's membership as a subquery. The
                    // database, not this loop, goes over the fifty objects.
                    cell.setSql(
                        QStringLiteral("SELECT D%1 FROM FD_OPERELM WHERE KODPOK=:P and "
                                       "KODPOK1=0 and KODPOK2=0 and GOD=:G and KODFOLDER IN "
                                       "(SELECT R.KODFOLDER FROM ELM R WHERE KOD1=:KOD1)")
                            .arg(monthOf(c)));
                    cell.setParam(QStringLiteral("P"), r + 1);
                    cell.setParam(QStringLiteral("G"), yearOf(c));
                    cell.setParam(QStringLiteral("KOD1"), 1);
                    cell.open();
                    for (cell.first(); !cell.eof(); cell.next())
                        total += cell.value(0).toDouble();
                    cell.close();
                }
        });
    });
    // Reported beside the collecting time: how many times slower the loops would be.
    report("collect_per_object_loop_ms", perObject * cells / sampleCells, "ms", collect);
    // The collecting time is the ceiling, so the ratio shows how many times slower the
    // cell-by-cell loop would be.
    report("collect_per_cell_loop_ms", perCell * cells / sampleCells, "ms", collect);
    return 0;
}

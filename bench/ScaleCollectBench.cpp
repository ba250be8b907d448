// Collecting a 40 000-cell table (10 instance sheets x 200 indicators x 20 months) over
// the 2 000 objects of the scale data set: each sheet names one district of the first
// aggregation directory, whose 200 objects are summed. The ceiling is twice one
// aggregate SELECT (SUM ... GROUP BY over the fund joined to the memberships) of the
// same fund rows in the same run.
#include "BenchSupport.h"
#include "exchange/CollectController.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "ScaleBenchData.h"
#include "ScaleTable.h"
#include "table/TableLayout.h"

#include <QCoreApplication>

#include <cstdio>

using namespace ScaleTable;
using namespace TableLayout;

namespace {

// The district total the generator's rule gives, for the check of the result.
double expectedSum(const ScaleSize& size, int district, int indicator, int year, int month) {
    double sum = 0;
    for (int o = 1; o <= size.objects; ++o) {
        if (ScaleDataSet::districtOf(size, o) != district)
            continue;
        for (int j = 0; j < size.operationalIndicators(); ++j)
            if (ScaleDataSet::objectIndicator(size, o, j) == indicator)
                sum += ScaleDataSet::fundValue(o, indicator, year, month);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ScaleDatabases dbs = scaleDatabases(QStringLiteral("full"), ScaleSize{});
    ScaleExchange x(dbs.fact);
    static_assert(kSheets == ScaleDataSet::kDistricts, "a sheet per district");
    ScaleTable::build(x.book, 2, 1); // districts 2 .. 11 of the first directory
    Workbook& book = x.book;
    ExchangeContext& ctx = x.ctx;
    DbConnection& f = x.dm.dbMain;
    // The same sums in one statement.
    QStringList sums;
    for (int k = 1; k <= 12; ++k)
        sums << QStringLiteral("SUM(CAST(F.D%1 AS DOUBLE PRECISION))").arg(k);
    DbStatement& agg = f.statement(QStringLiteral("bench_aggregate"));
    agg.setSql(QStringLiteral("SELECT E.KOD1,F.KODPOK,F.KODPOK1,F.KODPOK2,F.GOD,%1 FROM "
                              "FD_OPERELM F JOIN ELM E ON E.KODFOLDER=F.KODFOLDER WHERE E.KOD1 "
                              "BETWEEN 2 AND %2 AND F.KODPOK BETWEEN %3 AND %4 GROUP BY "
                              "E.KOD1,F.KODPOK,F.KODPOK1,F.KODPOK2,F.GOD")
                   .arg(sums.join(QLatin1Char(',')))
                   .arg(kSheets + 1)
                   .arg(kFirstIndicator)
                   .arg(kFirstIndicator + kRows - 1));
    double total = 0;
    const auto aggregateOnce = [&] {
        RunInTransaction(f, [&] {
            agg.open();
            for (agg.first(); !agg.eof(); agg.next())
                for (int i = 5; i < 17; ++i)
                    total += agg.value(i).toDouble();
            agg.close();
        });
    };
    // Taken in turns, so that both meet the same load of a shared machine.
    double collect = 1e300, aggregate = 1e300;
    for (int i = 0; i < 3; ++i) {
        collect = std::min(collect, bestMs(1, [&] { CollectController(ctx).collect(); }));
        aggregate = std::min(aggregate, bestMs(1, aggregateOnce));
    }
    // The last district: the exchange benchmark stores its values into objects of the first.
    const int row = kRows - 1;
    const double want =
        expectedSum(dbs.size, kSheets + 1, kFirstIndicator + row, yearOf(0), monthOf(0));
    const double got = book.sheet(kSheets).number(kFirstHeaderRow + 1 + row, kFirstDataCol);
    if (got != want)
        std::fprintf(stderr, "collected %g where the funds hold %g\n", got, want);

    if (total <= 0)
        std::fprintf(stderr, "the ceiling read nothing\n");
    report("collect_2000_objects", collect, "ms", 2 * aggregate);
    printPlans(f, QStringLiteral("FD_"));
    return 0;
}

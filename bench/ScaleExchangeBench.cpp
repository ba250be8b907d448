// Filling and storing the 40 000-cell table (10 instance sheets, one object each, x 200
// indicators x 20 months) against the scale data set's funds at two sizes: 20 objects
// (about 50 000 operational fund rows) and 2 000 objects (5 million). The large case's
// ceiling is 1.5 x the small case's time in the same run: every look-up goes through
// an index, so the size of the funds must not show. The plans of the statements that
// ran are printed after the figures.
#include "BenchSupport.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "exchange/FillController.h"
#include "ScaleBenchData.h"
#include "ScaleTable.h"
#include "exchange/StoreController.h"
#include "table/TableLayout.h"

#include <QCoreApplication>

#include <cstdio>

using namespace ScaleTable;
using namespace TableLayout;

namespace {

double cellValue(int s, int r, int c) {
    return r * 0.25 + c + s;
}

// The table on one of the two fund sizes, stored and filled a run at a time, so that
// the two sizes take turns and meet the same load of a shared machine.
class FundSizeCase {
public:
    explicit FundSizeCase(const ScaleDatabases& dbs) : m_x(dbs.fact) {
        Workbook& book = m_x.book;
        ScaleTable::build(book, 1, kObjectsDirectoryType);
        book.beginUpdate();
        for (int s = 1; s <= kSheets; ++s)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    book.setNumber(s, kFirstHeaderRow + 1 + r, kFirstDataCol + c,
                                   cellValue(s, r, c));
        book.endUpdate();
        // Storing inserts every fund row of the table: its keys go first, untimed.
        m_clear.setSql(QStringLiteral("DELETE FROM FD_OPERELM WHERE KODFOLDER BETWEEN 1 AND %1 "
                                      "AND KODPOK BETWEEN %2 AND %3")
                           .arg(kSheets)
                           .arg(kFirstIndicator)
                           .arg(kFirstIndicator + kRows - 1));
    }
    double store() {
        RunInTransaction(m_x.dm.dbMain, [&] { m_clear.execute(); });
        const double ms = bestMs(1, [&] { StoreController(m_x.ctx).store(); });
        // Filling must bring the first column back.
        for (int s = 1; s <= kSheets; ++s)
            for (int r = 0; r < kRows; ++r)
                m_x.book.setNumber(s, kFirstHeaderRow + 1 + r, kFirstDataCol, 0);
        return ms;
    }
    double fill() {
        const double ms = bestMs(1, [&] { FillController(m_x.ctx).fill(); });
        const double got = m_x.book.sheet(kSheets).number(kFirstHeaderRow + kRows, kFirstDataCol);
        if (got != cellValue(kSheets, kRows - 1, 0) || m_x.prompter.shown != 0)
            std::fprintf(stderr, "the table did not come back from the funds (%g)\n", got);
        return ms;
    }
    void printPlans() { ::printPlans(m_x.dm.dbMain, QStringLiteral("FD_")); }

private:
    ScaleExchange m_x;
    DbStatement& m_clear = m_x.dm.dbMain.statement(QStringLiteral("bench_clear"));
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScaleSize smallSize;
    smallSize.objects = 20;
    smallSize.tables = 30;
    smallSize.collections = 3;
    const ScaleDatabases small = scaleDatabases(QStringLiteral("small"), smallSize);
    const ScaleDatabases full = scaleDatabases(QStringLiteral("full"), ScaleSize{});
    std::printf("scale data set: %lld and %lld fund rows\n", small.size.fundRows(),
                full.size.fundRows());
    FundSizeCase a(small), b(full);
    double storeA = 1e300, storeB = 1e300, fillA = 1e300, fillB = 1e300;
    for (int i = 0; i < 3; ++i) {
        storeA = std::min(storeA, a.store());
        storeB = std::min(storeB, b.store());
        fillA = std::min(fillA, a.fill());
        fillB = std::min(fillB, b.fill());
    }
    b.printPlans();
    report("exchange_fill_fund_size_scaling", fillB, "ms", 1.5 * fillA);
    report("exchange_store_fund_size_scaling", storeB, "ms", 1.5 * storeA);
    return 0;
}

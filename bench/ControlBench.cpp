// The control run over 1 000 body rows x 50 columns with one condition per column,
// against the same conditions evaluated as plain formulas over the same cells; the
// identification test of a 2 000-row table, against the same directory look-ups in a
// tight loop.
#include "BenchSupport.h"
#include "calc/ControlConditions.h"
#include "calc/ControlRun.h"
#include "support/DbTestHelpers.h"
#include "table/ExchangeView.h"
#include "table/IdentModel.h"
#include "calc/IdentTest.h"
#include "table/InitialWorkbook.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QApplication>

using namespace TableLayout;

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 50;

void controlBench() {
    Workbook book;
    InitialWorkbook::build(book);
    IdentModel model(book, AppPrompter());
    model.readGeometry();
    const int first = model.firstBodyRow();
    ControlConditions conditions(model, AppPrompter());
    book.beginUpdate();
    // Each pass covers one data column. It writes a header into the last header row, fills kRows
    // body cells with numbers, and stores one Column condition keyed by the column index.
    for (int c = kFirstDataCol; c < kFirstDataCol + kCols; ++c) {
        book.setText(1, model.lastHeaderRow(), c, QStringLiteral("гр.%1").arg(c));
        for (int r = first; r < first + kRows; ++r)
            book.setNumber(1, r, c, (r * 7 + c) % 101 == 0 ? -1.0 : r * 0.1 + c);
        // The condition text is built from the first body cell of the column, e.g. that cell's
        // name followed by ">=0".
        conditions.store(ControlLine::Column, c, cellName(first, c) + QStringLiteral(">=0"),
                         QStringLiteral("Отрицательное значение"));
    }
    // Every edit to book sits between beginUpdate and endUpdate.
    book.endUpdate();
    // The same conditions as formulas over a copy of the same cells in a workbook of
    // their own (a sheet added here would shift the identification sheets).
    Workbook plainBook(2);
    plainBook.beginUpdate();
    for (int c = kFirstDataCol; c < kFirstDataCol + kCols; ++c)
        for (int r = first; r < first + kRows; ++r) {
            // The values are copied from book, so the formulas see exactly the numbers the control
            // run checks, -1 cells included.
            plainBook.setNumber(1, r, c, book.sheet(1).number(r, c));
            // Each formula sits at the same address on sheet 2 and refers to its twin on sheet 1
            // by sheet name. That gives kRows*kCols = 50 000 formulas against 50 conditions.
            plainBook.setEntry(
                2, r, c,
                QStringLiteral("=%1!%2>=0").arg(plainBook.sheet(1).name(), cellName(r, c)));
        }
    plainBook.endUpdate();

    ProtocolText protocol;
    int violations = 0;
    // Both start at 1e300, so the first std::min always takes the measured time.
    double run = 1e300, plain = 1e300;
    // The two sides alternate in each of the 7 rounds, and only the lowest time of each is kept.
    for (int i = 0; i < 7; ++i) {
        run = std::min(
            run, bestMs(1, [&] {
                // violations is overwritten every round, so the printed count comes from the last
                // control run.
                violations =
                    ControlRun(conditions, AppPrompter(), protocol).run(1, QStringLiteral("Т"));
            }));
        plain = std::min(plain, bestMs(1, [&] { plainBook.recalcAll(); }));
    }
    // The text of the first formula cell is printed as evidence that recalcAll produced results.
    std::fprintf(stderr, "control: %d violations, formulas %.3f ms (first %s)\n", violations, plain,
                 qPrintable(plainBook.sheet(2).text(first, kFirstDataCol)));
    // The fourth argument is three times the best plain formula time.
    report("control_run_ms", run, "ms", plain * 3);
}

void identBench() {
    TestDatabases dbs;
    TdmMSSQL dm(AppPrompter());
    dbs.openBoth(dm);
    constexpr int kTableRows = 2000;
    constexpr int kCodes = 200;
    // Each code i from 1 to 200 gets a POK row with KODELMT=NPP=i and an ELM row with
    // NPP=KODFOLDER=i. These are the keys the table rows and the look-ups below use.
    for (int i = 1; i <= kCodes; ++i) {
        dbtest::exec(dm.dbMain,
                     QStringLiteral("INSERT INTO POK (KODELMT, NPP, KODFOLDER, NAMEFOLDER) "
                                    "VALUES (%1, %1, 1, 'П')")
                         .arg(i));
        dbtest::exec(dm.dbMain, QStringLiteral("INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER) "
                                               "VALUES (%1, %1, 'О')")
                                    .arg(i));
    }
    // The years set here match the PeriodStart of 2024 written into every table row.
    dbtest::exec(dm.dbMain, QStringLiteral("UPDATE NAST SET GODDOLG = '2024', GODOPER = '2024'"));

    Workbook book;
    InitialWorkbook::build(book);
    IdentModel model(book, AppPrompter());
    model.readGeometry();
    const int rows = model.rowIdentSheet();
    const int first = model.firstBodyRow();
    book.beginUpdate();
    for (int r = first; r < first + kTableRows; ++r) {
        // code is always in 1..kCodes. For example, r=205 gives 1+205%200 = 6, so each row names a
        // code that was inserted above.
        const int code = 1 + r % kCodes;
        book.setNumber(rows, r, rowSlotColumn(Slot::IndicatorCode), code);
        book.setNumber(rows, r, rowSlotColumn(Slot::Object), code);
        book.setNumber(rows, r, rowSlotColumn(Slot::ObjectType), kObjectsDirectoryType);
        book.setNumber(rows, r, rowSlotColumn(Slot::PeriodStart), 2024);
    }
    book.endUpdate();

    ExchangeView view;
    ProtocolText protocol;
    double test = 1e300, lookups = 1e300;
    // Five rounds alternate the identification test and the look-up loop, and the lowest time of
    // each is kept.
    for (int i = 0; i < 5; ++i) {
        test = std::min(
            test, bestMs(1, [&] {
                IdentTest(model, dm, AppPrompter(), view, protocol).run(QStringLiteral("Т"));
            }));
        // The baseline runs quFindPok and quFindElm once per table row with that row's code,
        // opening and closing each without reading the rows.
        lookups = std::min(lookups, bestMs(1, [&] {
                               for (int r = first; r < first + kTableRows; ++r) {
                                   const int code = 1 + r % kCodes;
                                   DbStatement& pok = dm.query(QStringLiteral("quFindPok"));
                                   pok.setParam(QStringLiteral("KODELMT"), code);
                                   pok.open();
                                   pok.close();
                                   DbStatement& elm = dm.query(QStringLiteral("quFindElm"));
                                   // quFindElm is passed the code as a double, while quFindPok is
                                   // passed it as an int.
                                   elm.setParam(QStringLiteral("KODFOLDER"), double(code));
                                   elm.open();
                                   elm.close();
                               }
                           }));
    }
    // The fourth argument is twice the best look-up time.
    report("ident_test_ms", test, "ms", lookups * 2);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controlBench();
    identBench();
    return 0;
}

// Recalculation of a table of 10 instance sheets x 1000 body rows x 30 data columns with
// row totals (groups of ten rows), column totals (column C over D..AF), a formula over every
// other component row and a live SUM formula per row, against a plain loop doing the same
// arithmetic on arrays; and one edited cell recalculated on that table.
#include "BenchSupport.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "core/Prompter.h"
#include "calc/Recalculation.h"
#include "book/model/Workbook.h"

#include <QCoreApplication>

#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

using namespace TableLayout;

namespace {

constexpr int kSheets = 10;
constexpr int kRows = 1000;
constexpr int kFirst = 101;
constexpr int kLastDataCol = 32; // C .. AF
constexpr int kSumCol = 33;      // AG: =SUM(C:AF) of its row

double input(int s, int r, int c) {
    return (r * 7 + c * 3 + s) % 97 + 1;
}

// Offset in a group of ten: 0 the total, odd offsets typed values, even ones a formula.
bool formulaRow(int r) {
    const int k = (r - kFirst) % 10;
    return k != 0 && k % 2 == 0;
}

void build(Workbook& book, IdentModel& model) {
    InitialWorkbook::build(book);
    for (int i = 1; i < kSheets; ++i)
        book.insertSheet(1);
    model.readGeometry();
    const int rowSheet = model.rowIdentSheet();
    const int colSheet = model.colIdentSheet();
    book.beginUpdate();
    for (int r = kFirst; r < kFirst + kRows; ++r) {
        book.setNumber(rowSheet, r, rowSlotColumn(Slot::Level), (r - kFirst) % 10 == 0 ? 1 : 2);
        if (formulaRow(r))
            book.setEntry(rowSheet, r, rowSlotColumn(Slot::Formula),
                          QStringLiteral("=W%1*1.1").arg(r - 1));
    }
    const int levelRow = model.colSlotRow(Slot::Level);
    for (int c = kFirstDataCol; c <= kLastDataCol; ++c)
        book.setNumber(colSheet, levelRow, c, c == kFirstDataCol ? 1 : 2);
    book.setNumber(colSheet, 1, kSumCol, SpecialKind::Arbitrary); // never written by totals
    model.setSetting(Setting::RowTotals, 1);
    model.setSetting(Setting::ColTotals, 2);
    for (int s = 1; s <= kSheets; ++s)
        for (int r = kFirst; r < kFirst + kRows; ++r) {
            for (int c = kFirstDataCol; c <= kLastDataCol; ++c)
                book.setNumber(s, r, c, input(s, r, c));
            book.setEntry(s, r, kSumCol, QStringLiteral("=SUM(C%1:AF%1)").arg(r));
        }
    book.endUpdate();
}

// The same steps on arrays: formulas over rows, column totals, row totals, the row sums.
double plainLoop(std::vector<double>& v, std::vector<double>& sums) {
    const int width = kSumCol + 1;
    auto at = [&](int s, int r, int c) -> double& {
        return v[size_t(((s - 1) * kRows + (r - kFirst)) * width + c)];
    };
    for (int s = 1; s <= kSheets; ++s) {
        for (int r = kFirst; r < kFirst + kRows; ++r)
            if (formulaRow(r))
                for (int c = kFirstDataCol; c <= kLastDataCol; ++c)
                    at(s, r, c) = at(s, r - 1, c) * 1.1;
        for (int r = kFirst; r < kFirst + kRows; ++r) {
            double sum = 0;
            for (int c = kFirstDataCol + 1; c <= kLastDataCol; ++c)
                sum += at(s, r, c);
            if (sum != 0)
                at(s, r, kFirstDataCol) = sum;
        }
        for (int g = kFirst; g < kFirst + kRows; g += 10)
            for (int c = kFirstDataCol; c <= kLastDataCol; ++c) {
                double acc = 0;
                for (int r = g + 1; r < g + 10; ++r)
                    acc += at(s, r, c);
                if (acc != 0)
                    at(s, g, c) = acc;
            }
        for (int r = kFirst; r < kFirst + kRows; ++r) {
            double sum = 0;
            for (int c = kFirstDataCol; c <= kLastDataCol; ++c)
                sum += at(s, r, c);
            sums[size_t((s - 1) * kRows + (r - kFirst))] = sum;
        }
    }
    return sums[0];
}

// Best of `runs` timings in thread CPU time: the machine is shared, and time spent waiting
// for a core would fall on whichever figure it happened to meet.
double bestCpuMs(int runs, const std::function<void()>& work) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t0 = now();
        work();
        best = std::min(best, now() - t0);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Workbook book;
    IdentModel model(book, AppPrompter());
    build(book, model);

    std::vector<double> v(size_t(kSheets * kRows * (kSumCol + 1)));
    std::vector<double> sums(size_t(kSheets * kRows));
    for (int s = 1; s <= kSheets; ++s)
        for (int r = kFirst; r < kFirst + kRows; ++r)
            for (int c = kFirstDataCol; c <= kLastDataCol; ++c)
                v[size_t(((s - 1) * kRows + (r - kFirst)) * (kSumCol + 1) + c)] = input(s, r, c);
    volatile double sink = 0;
    const double plain = bestCpuMs(40, [&] { sink = sink + plainLoop(v, sums); });

    const double full =
        bestCpuMs(10, [&] { Recalculation(model, AppPrompter(), false).AllPages(); });
    // The engine's result agrees with the loop's.
    const double engineSum = book.sheet(1).number(kFirst, kSumCol);
    if (std::abs(engineSum - sums[0]) > 1e-6 * std::abs(sums[0])) {
        std::fprintf(stderr, "calc_bench: results differ (%g against %g)\n", engineSum, sums[0]);
        return 1;
    }
    report("table_recalc_10x1000x30", full, "ms", 40 * plain);

    int k = 0;
    const double edit =
        bestCpuMs(50, [&] { book.setNumber(5, kFirst + 501, 7, 1000 + (k++ % 7)); });
    report("table_edit_one_cell", edit, "ms", 1.0);
    report("table_edit_one_cell_to_full", edit / full, "ratio", 0.01);
    return 0;
}

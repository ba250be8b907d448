/*
 * Benchmarks of the workbook's formula engine and native file format, each against a plain C++
 * baseline measured in the same run. The recalculation cases build sheets of grouped SUM and chain
 * formulas and recalculate once to order them. They then time further full passes and single
 * edits; a 200 000-cell chain and a native save and load round trip follow. Full recalculation,
 * the chain and the round trip are checked against the baseline's result, and a mismatch exits
 * with status 1. The profile arguments run recalculation loops only, without checking or
 * reporting.
 */
#include "BenchSupport.h"

#include "book/formula/Recalculator.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kGroupWidth = 12; // ten inputs, a SUM, a chain link

// Deterministic inputs from 0 to 96, shared by the workbook and the array baseline. For example,
// group 0, row 1, k 2 gives (7 + 26) % 97 = 33.
double input(int group, int row, int k) {
    return double((group * 31 + row * 7 + k * 13) % 97);
}

// `groups` blocks of 10 000 rows: A..J numbers, K = SUM(A:J) of the row, L = L above * 0.5 + K.
// Two formulas per row and group.
std::unique_ptr<Workbook> buildRecalcBook(int groups) {
    auto book = std::make_unique<Workbook>();
    // With auto-recalculation off, filling the sheet does not recalculate. prepare then times the
    // first recalcAll on its own.
    book->setAutoRecalc(false);
    for (int g = 0; g < groups; ++g) {
        // Group g takes columns g*12+1 .. g*12+12. For g = 1 that is 13..24, with the SUM in
        // column 23 and the chain in column 24.
        const int c0 = g * kGroupWidth + 1;
        for (int r = 1; r <= kRows; ++r) {
            for (int k = 0; k < 10; ++k)
                book->setNumber(1, r, c0 + k, input(g, r, k));
            const QString a = cellName(r, c0), j = cellName(r, c0 + 9), kk = cellName(r, c0 + 10);
            book->setFormula(1, r, c0 + 10, "=SUM(" + a + ":" + j + ")");
            // Row 1 starts the chain with its own SUM, as plainLoop's r == 0 case does. Below it,
            // each link halves the one above and adds its row's SUM.
            book->setFormula(1, r, c0 + 11,
                             r == 1 ? "=" + kk : "=" + cellName(r - 1, c0 + 11) + "*0.5+" + kk);
        }
    }
    return book;
}

// The same numbers from a dense array in a plain loop.
double plainLoop(const std::vector<double>& inputs, int groups, std::vector<double>& out) {
    double last = 0;
    for (int g = 0; g < groups; ++g) {
        double chain = 0;
        for (int r = 0; r < kRows; ++r) {
            // inputs holds ten values per row, group by group and row by row, as prepare fills it.
            // out holds each row's SUM and chain as a pair.
            const double* in = &inputs[(size_t(g) * kRows + size_t(r)) * 10];
            double sum = 0;
            for (int k = 0; k < 10; ++k)
                sum += in[k];
            chain = r == 0 ? sum : chain * 0.5 + sum;
            out[(size_t(g) * kRows + size_t(r)) * 2] = sum;
            out[(size_t(g) * kRows + size_t(r)) * 2 + 1] = chain;
            last = chain;
        }
    }
    // The last chain value of the last group, which check compares with the workbook's matching
    // cell.
    return last;
}

struct RecalcCase {
    int groups;
    std::unique_ptr<Workbook> book;
    std::vector<double> inputs;
    std::vector<double> out;
    double firstMs = 0;
    // The minima start huge, so the first call to measure takes its own timings.
    double engineMs = 1e300;
    double plainMs = 1e300;
    double expected = 0;
};

void prepare(RecalcCase& c) {
    c.book = buildRecalcBook(c.groups);
    const auto t0 = std::chrono::steady_clock::now();
    c.book->recalcAll(); // orders the formulas once
    c.firstMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The array uses 0-based rows while the workbook's rows start at 1, hence input(g, r + 1, k).
    c.inputs.resize(size_t(c.groups) * kRows * 10);
    for (int g = 0; g < c.groups; ++g)
        for (int r = 0; r < kRows; ++r)
            for (int k = 0; k < 10; ++k)
                c.inputs[(size_t(g) * kRows + size_t(r)) * 10 + size_t(k)] = input(g, r + 1, k);
    c.out.resize(size_t(c.groups) * kRows * 2);
}

// One round of both measurements; cases are measured in turns so that the load of a
// shared machine falls on all of them alike.
void measure(RecalcCase& c) {
    // One engine run per round. The fifteen rounds in main make this the best of fifteen,
    // interleaved with the other case.
    c.engineMs = std::min(c.engineMs, bestMs(1, [&] { c.book->recalcAll(); }));
    c.plainMs =
        std::min(c.plainMs, bestMs(20, [&] { c.expected = plainLoop(c.inputs, c.groups, c.out); }));
}

void check(const RecalcCase& c) {
    // Column (groups - 1) * 12 + 12, row kRows, is the last group's last chain link. That is the
    // value plainLoop returns. The comparison tolerates a relative difference of one part in a
    // million.
    const double got = c.book->sheet(1).number(kRows, (c.groups - 1) * kGroupWidth + 12);
    if (std::fabs(got - c.expected) > 1e-6 * std::fabs(c.expected)) {
        std::fprintf(stderr, "full recalculation gives %g, the plain loop %g\n", got, c.expected);
        std::exit(1);
    }
    std::printf("# %d formulas: first recalculation with ordering %.2f ms, again %.2f ms, "
                "plain loop %.3f ms\n",
                c.groups * kRows * 2, c.firstMs, c.engineMs, c.plainMs);
}

double oneEdit(int groups) {
    auto book = buildRecalcBook(groups);
    // Auto-recalculation is turned on for edits after one full pass has settled every value. Each
    // timed setNumber then recalculates only what depends on the edited cell.
    book->setAutoRecalc(true);
    book->recalcAll();
    // An input near the end of the first group: its SUM and the chain below it change.
    const int row = kRows - 100;
    // The evaluation counter is read before the edits; its growth divided by the 15 runs gives
    // evaluations per edit.
    const uint64_t before = book->recalculator().evaluationCount();
    double value = 1000;
    // Each run writes a new value (1001, 1002, ...), so every edit really changes the input.
    const double ms = bestMs(15, [&] { book->setNumber(1, row, 1, value += 1); });
    std::printf("# edit in %d formulas: %.3f ms, %llu evaluations per edit\n", groups * kRows * 2,
                ms, (unsigned long long)((book->recalculator().evaluationCount() - before) / 15));
    return ms;
}

void chain(int n, int profileRuns = 0) {
    Workbook book;
    book.setAutoRecalc(false);
    book.setNumber(1, 1, 1, 1);
    for (int i = 2; i <= n; ++i) {
        // Cells fill column by column, 16 000 rows each. i = 16000 is row 16000 of column 1, and i
        // = 16001 is row 1 of column 2, referring back to the former.
        const int row = (i - 1) % 16000 + 1, col = (i - 1) / 16000 + 1;
        const int prow = (i - 2) % 16000 + 1, pcol = (i - 2) / 16000 + 1;
        book.setFormula(1, row, col, "=" + cellName(prow, pcol) + "+1");
    }
    // The first pass orders the chain (no recursion, so no stack to overflow); later
    // passes reuse the order.
    const double firstMs = bestMs(1, [&] { book.recalcAll(); });
    // In profile mode the first pass has already ordered the chain. The loop only repeats
    // recalculations, with no check and no report.
    if (profileRuns > 0) {
        for (int i = 0; i < profileRuns; ++i)
            book.recalcAll();
        return;
    }
    const double ms = bestMs(5, [&] { book.recalcAll(); });
    const int lastRow = (n - 1) % 16000 + 1, lastCol = (n - 1) / 16000 + 1;
    // A1 is 1 and each link adds 1, so cell i holds i and the last cell must equal n.
    if (book.sheet(1).number(lastRow, lastCol) != n) {
        std::fprintf(stderr, "chain gives %g\n", book.sheet(1).number(lastRow, lastCol));
        std::exit(1);
    }
    std::vector<double> v(static_cast<size_t>(n));
    const double plain = bestMs(20, [&] {
        v[0] = 1;
        for (int i = 1; i < n; ++i)
            v[size_t(i)] = v[size_t(i - 1)] + 1;
    });
    std::printf("# chain of %d: first recalculation with ordering %.2f ms\n", n, firstMs);
    // The engine may take up to 40 times the plain array loop.
    report("chain_200k_recalc", ms, "ms", 40 * plain);
}

double numberAt(int sheet, int r, int c) {
    // Reproducible values from 0 to 999.99, so the round-trip check and the CSV writer can
    // recompute any cell from sheet, row and column.
    return double((sheet * 7919 + r * 131 + c * 17) % 100000) / 100;
}

void saveLoad() {
    const int sheets = 10, rows = 10000, cols = 10;
    const double cells = double(sheets) * rows * cols;
    QTemporaryDir dir;
    const QString vts = dir.filePath("bench.vts");
    const std::string csv = dir.filePath("bench.csv").toStdString();
    double nativeMs = 0;
    {
        Workbook book(sheets);
        for (int s = 1; s <= sheets; ++s)
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c)
                    book.setNumber(s, r, c, numberAt(s, r, c));
        nativeMs = bestMs(3, [&] {
            Workbook loaded;
            // Each timed run saves and reloads the whole book and compares the last cell of the
            // last sheet. Any failure exits.
            if (!NativeFormat::saveFile(book, vts) || !NativeFormat::loadFile(loaded, vts) ||
                loaded.sheet(10).number(rows, cols) != numberAt(10, rows, cols)) {
                std::fprintf(stderr, "native round trip failed\n");
                std::exit(1);
            }
        });
    }
    // Baseline: the same million numbers written as semicolon-separated text with stdio, then
    // parsed back. The run exits unless exactly that many values come back.
    const double csvMs = bestMs(3, [&] {
        FILE* f = std::fopen(csv.c_str(), "w");
        for (int s = 1; s <= sheets; ++s)
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= cols; ++c)
                    std::fprintf(f, c == cols ? "%.15g\n" : "%.15g;", numberAt(s, r, c));
        std::fclose(f);
        f = std::fopen(csv.c_str(), "r");
        std::vector<double> values;
        values.reserve(size_t(cells));
        char line[4096];
        while (std::fgets(line, sizeof line, f)) {
            char* p = line;
            while (*p && *p != '\n') {
                char* end;
                values.push_back(std::strtod(p, &end));
                // strtod stops at the semicolon, and skipping it reaches the next value. At the
                // end of a line *p is the newline, which ends the inner loop.
                p = *end == ';' ? end + 1 : end;
            }
        }
        std::fclose(f);
        if (values.size() != size_t(cells))
            std::exit(1);
    });
    // The native round trip may take twice the CSV baseline.
    report("native_save_load_1M", nativeMs, "ms", 2 * csvMs);

    // Peak memory of loading: file bytes, unpacked body and the workbook together.
    releaseFreeMemory();
    const long before = residentBytes();
    // When the peak cannot be reset it would include earlier work, so the memory figure is not
    // reported.
    if (resetPeak()) {
        Workbook loaded;
        NativeFormat::loadFile(loaded, vts);
        const long peak = peakResidentBytes();
        // Growth of the peak over the resident size before loading, per cell of the million,
        // against a ceiling of 48 bytes.
        report("native_load_peak_bytes_per_cell", double(peak - before) / cells, "bytes", 48);
    }
}

} // namespace

int main(int argc, char** argv) {
    // "profile chain [runs]" repeats recalculations of the 200 000-cell chain; runs defaults to
    // 200.
    if (argc > 2 && std::string(argv[1]) == "profile" && std::string(argv[2]) == "chain") {
        // Repeated recalculations of the 200 000-cell chain alone.
        chain(200000, argc > 3 ? std::atoi(argv[3]) : 200);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "profile") {
        // A long run of full recalculations alone, for a profiler.
        const int groups = argc > 2 ? std::atoi(argv[2]) : 5;
        auto book = buildRecalcBook(groups);
        // 1200 / groups passes keep the total work roughly constant, for example 240 passes for 5
        // groups.
        for (int i = 0; i < 1200 / groups; ++i)
            book->recalcAll();
        return 0;
    }
    {
        // small holds 5 × 10 000 × 2 = 100 000 formulas, large 400 000.
        RecalcCase small{5, {}, {}, {}};
        RecalcCase large{20, {}, {}, {}};
        prepare(small);
        prepare(large);
        for (int i = 0; i < 15; ++i) {
            measure(small);
            measure(large);
        }
        check(small);
        check(large);
        report("full_recalc_100k", small.engineMs, "ms", 40 * small.plainMs);
        // Four times the formulas may cost at most 4.6 times the full recalculation time.
        report("full_recalc_400k_vs_100k", large.engineMs / small.engineMs, "x", 4.6);
    }
    const double e40 = oneEdit(2);
    const double e400 = oneEdit(20);
    // An edit changes a bounded set of cells, so 400 000 formulas may cost at most 1.5 times what
    // 40 000 do.
    report("incremental_edit_400k_vs_40k", e400 / e40, "x", 1.5);
    chain(200000);
    saveLoad();
    return 0;
}

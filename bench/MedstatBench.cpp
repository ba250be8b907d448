// Generating the report file from 50 tables of 200 rows against writing the same
// records with the dBase layer alone, and evaluating 5 000 compiled conditions over
// 2 000 records against a hand-written loop computing the same expressions.
#include "BenchPrompter.h"
#include "BenchSupport.h"

#include "medstat/ConditionCompiler.h"
#include "medstat/ConditionEvaluator.h"
#include "support/DbTestHelpers.h"
#include "dbf/DbfTable.h"
#include "table/InitialWorkbook.h"
#include "medstat/MedstatGenerator.h"
#include "medstat/MedstatTemplates.h"
#include "core/Prompter.h"
#include "medstat/ReportTree.h"
#include "table/TableDocument.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/model/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

using namespace TableLayout;

namespace {

// With kRows this fixes the expected output: each table's 200 data rows become one record apiece,
// so a full generation should write 50 × 200 = 10 000 records, the count checked after the timed
// runs.
constexpr int kTables = 50;
constexpr int kRows = 200;

// A table in per-row mode: row numbers in column 3, column numbers 1 … 50 in the header.
QByteArray tableBytes(int seed) {
    // The title cells get "25" and 99, the same object and object type that generationBench passes
    // in its params.
    Workbook book;
    InitialWorkbook::build(book);
    book.setText(1, int(TitleRow::Object), kTitleValueCol, QStringLiteral("25"));
    book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, 99);
    book.setNumber(book.sheetCount(), 1, 3, 11);
    // Row 100 holds the column numbers 1 … 50 in sheet columns 4 … 53, so value column n sits at 3
    // + n.
    for (int n = 1; n <= 50; ++n)
        book.setNumber(1, 100, 3 + n, n);
    for (int r = 1; r <= kRows; ++r) {
        book.setNumber(1, 100 + r, 3, r);
        // Data rows are sheet rows 101 … 300. Each value is (seed·7 + r·3 + n) mod 1000, the
        // formula the dBase-only loop repeats with table in place of seed. For example, seed 2,
        // row 1, column 1 gives 14 + 3 + 1 = 18.
        for (int n = 1; n <= 50; ++n)
            book.setNumber(1, 100 + r, 3 + n, (seed * 7 + r * 3 + n) % 1000);
    }
    return TableDocument::workbookBytes(book);
}

void generationBench() {
    TestDatabases dbs;
    BenchPrompter prompter(Answer::Yes);
    SetAppPrompter(&prompter);
    TdmMSSQL dm(prompter);
    dbs.openBoth(dm);
    // The folder's NAMEID "12" is the same id later handed to gen.run, and the returned KOD_FOLDER
    // becomes the parent of every table.
    const int folder = dbtest::call(dm.dbTab, "INSERT_SBR",
                                    {{"NPP", 100},
                                     {"NAMEFOLDER", QStringLiteral("Отчет")},
                                     {"NLEVEL", 1},
                                     {"NAMEID", QStringLiteral("12")},
                                     {"KODSPIS", 0},
                                     {"NGOD", 0},
                                     {"NMES", 0}})
                           .output(QStringLiteral("KOD_FOLDER"))
                           .toInt();
    for (int t = 0; t < kTables; ++t) {
        // Each table is a CAT element under the folder with KODALT 1000 + t. The dBase-only loop
        // writes the matching "00" + code, so t = 7 gives "001007".
        const int k = dbtest::call(dm.dbTab, "INSERT_CAT",
                                   {{"NPP", 100 * (t + 1)},
                                    {"KODFOLDER", folder},
                                    {"NAMEFOLDER", QStringLiteral("Таблица %1").arg(t)},
                                    {"KODALT", QString::number(1000 + t)},
                                    {"KODSPIS", 0}})
                          .output(QStringLiteral("KOD_ELMT"))
                          .toInt();
        dbtest::exec(dm.dbTab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"),
                     {{"B", tableBytes(t)}, {"K", k}});
    }
    QTemporaryDir dir;
    MedstatTemplates::create(dir.path(), {}, {});
    MedstatParams params;
    params.object = QStringLiteral("25");
    params.objectType = 99;
    int records = 0;
    // Every timed run builds a fresh generator over the same template directory. The callback
    // fills form "012", cut "0000" and year "04", and the hand-written loop writes literal values
    // alongside them.
    const double generation = bestMs(3, [&] {
        MedstatGenerator gen(dm, prompter, dir.path());
        gen.run(folder, QStringLiteral("12"), params, [](MedstatParams& p) {
            p.form = QStringLiteral("012");
            p.cut = QStringLiteral("0000");
            p.year = QStringLiteral("04");
            return true;
        });
        records = gen.records();
    });
    // A wrong record count is only printed; the benchmark still reports its time.
    if (records != kTables * kRows)
        std::fprintf(stderr, "generation wrote %d records\n", records);
    const QString alone = QDir(dir.path()).filePath(QStringLiteral("alone.dbf"));
    // The baseline writes the same 10 000 records through DbfTable with the template's field list
    // alone: no database reads and no workbook parsing. It recreates the file at the same path on
    // each run.
    const double dbfAlone = bestMs(3, [&] {
        DbfTable t = DbfTable::create(alone, ParseFieldList(MedstatTemplates::reportFields()));
        for (int table = 0; table < kTables; ++table)
            for (int r = 1; r <= kRows; ++r) {
                t.append();
                t.setText(0, QStringLiteral("04"));
                t.setText(1, QStringLiteral("25"));
                t.setText(2, QStringLiteral("0120000"));
                t.setText(3, QStringLiteral("00%1").arg(1000 + table));
                t.setText(4, QString::number(r));
                for (int n = 1; n <= 50; ++n)
                    t.setNumber(4 + n, (table * 7 + r * 3 + n) % 1000);
                t.post();
            }
        t.save();
    });
    // Generation may take at most twice the bare dBase writing.
    report("medstat_generation_50x200", generation, "ms", 2 * dbfAlone);
}

// One condition: table a rows r1+r2 columns c1:c2 >= table b row r3 column c1:c2.
struct Shape {
    // a and b are table codes 1000 … 1019, r1, r2 and r3 are row numbers 1 … 100, and c1 … c2 is
    // an inclusive column range.
    int a, r1, r2, b, r3, c1, c2;
};

void controlBench() {
    // The tree holds 20 tables of 100 rows, 2 000 records, under the keys 4, 25, 1 that the
    // evaluator and find use. Row numbers are zero-padded to three digits, e.g. "007".
    ReportTree tree;
    for (int t = 0; t < 20; ++t)
        for (int r = 1; r <= 100; ++r) {
            std::array<double, kReportColumns> v{};
            for (int c = 0; c < kReportColumns; ++c)
                v[size_t(c)] = (t * 31 + r * 17 + c * 5) % 500;
            tree.add(4, 25, 1, 1000 + t, QStringLiteral("%1").arg(r, 3, 10, QChar(u'0')), v);
        }
    // The fixed seed 7 makes the 5 000 shapes the same on every run.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Shape> shapes;
    std::vector<Condition> compiled;
    for (int i = 0; i < 5000; ++i) {
        // c2 is at most c1 + 4, so with c1 ≤ 45 the range never goes past column 49.
        const int c1 = pick(1, 45);
        Shape s{1000 + pick(0, 19), pick(1, 100), pick(1, 100),   1000 + pick(0, 19),
                pick(1, 100),       c1,           c1 + pick(0, 4)};
        shapes.push_back(s);
        // Example: a = 1003, r1 = 5, r2 = 9, c1 = 10, c2 = 12, b = 1017, r3 = 40 produces "
        // 001,1003,5+9,10:12>=001,1017,40,10:12*".
        compiled.push_back(CompileCondition(QStringLiteral("  001,%1,%2+%3,%4:%5>=001,%6,%7,%4:%5*")
                                                .arg(s.a)
                                                .arg(s.r1)
                                                .arg(s.r2)
                                                .arg(s.c1)
                                                .arg(s.c2)
                                                .arg(s.b)
                                                .arg(s.r3)));
    }
    const ConditionEvaluator eval(tree, 25, 4);
    int failed = 0;
    const double evaluated = bestMs(5, [&] {
        failed = 0;
        for (const Condition& c : compiled)
            failed += eval.failures(c).isEmpty() ? 0 : 1;
    });
    // The same sums and comparisons written out by hand over the same tree.
    int failedByHand = 0;
    // Sums column c, which is 1-based (so values[c − 1]), over the rows numbered ra or rb. When ra
    // equals rb that row is counted once.
    auto rowsSum = [&](const ReportTable* t, int ra, int rb, int c) {
        double sum = 0;
        for (const ReportRow& row : t->rows)
            if (row.number == ra || row.number == rb)
                sum += row.values[size_t(c - 1)];
        return sum;
    };
    const double byHand = bestMs(5, [&] {
        failedByHand = 0;
        for (const Shape& s : shapes) {
            const ReportTable* ta = tree.find(4, 25, 1, s.a);
            const ReportTable* tb = tree.find(4, 25, 1, s.b);
            bool bad = false;
            // The shape fails if any column of its range has a left sum below the right one.
            for (int c = s.c1; c <= s.c2; ++c)
                if (rowsSum(ta, s.r1, s.r2, c) < rowsSum(tb, s.r3, s.r3, c))
                    bad = true;
            failedByHand += bad ? 1 : 0;
        }
    });
    // Differing counts are printed but do not change the exit status.
    if (failed != failedByHand)
        std::fprintf(stderr, "control: %d failures, by hand %d\n", failed, failedByHand);
    report("medstat_control_5000x2000", evaluated, "ms", 5 * byHand);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The condition benchmark needs no database, so it runs before the one that opens both test
    // databases.
    controlBench();
    generationBench();
    return 0;
}

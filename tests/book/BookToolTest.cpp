/*
 * Drives the book command-line tool as a separate process. runTool starts the program named by the
 * ZEMRAK_BOOK_TOOL build definition, writes a script to its standard input and collects its exit
 * code and both output streams. The tests check several things: a run script edits, shows and
 * saves a sheet; show and convert read the saved file back through several formats; a failing line
 * is reported by its number; counts past the sheet's limits are refused; and files from other
 * programs convert.
 */
#include "book/XlsFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Everything one run of the tool leaves behind: the exit code, plus standard output and error
// decoded as UTF-8.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

// The input is written whole and the write channel is closed before waiting, so a tool that reads
// commands until end of input can finish. An empty input closes the channel at once. The wait is
// capped at 30 seconds, and the exit code and output are read whatever state the process is in by
// then.
Result runTool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(ZEMRAK_BOOK_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(BookToolTest, RunShowsAndSavesThenShowAndConvertReadBack) {
    QTemporaryDir dir;
    const QString vts = dir.filePath("t.vts");
    const QByteArray script = "set A1 1234.5\n"
                              "format A1 0.00\n"
                              "set A2 =A1*2\n"
                              "insert rows 1 1\n"
                              "show\n"
                              "save " +
                              vts.toUtf8() + "\n";
    // insert rows 1 1 pushes A1 and A2 down a row, so show lists A2 and A3 and the formula is
    // rewritten as =A2*2. Each line holds address, entry and shown text, tab-separated. The 0.00
    // format shows 1234,50, and the formula shows 2469 (1234.5 × 2).
    const Result run = runTool({"run"}, script);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Figures as the editor shows them, whatever the system's locale (the tests run in C).
    EXPECT_EQ(run.out, "A2\t1234,5\t1234,50\nA3\t=A2*2\t2469\n");

    // With a range, show prints only the cells inside it, here A3 alone.
    const Result show = runTool({"show", vts, "A3:A3"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_EQ(show.out, "A3\t=A2*2\t2469\n");

    // Only shown values survive .txt. Read back, A3 holds 2469 as its entry, and A2 has lost its
    // 0.00 format, so it shows 1234,5.
    const QString txt = dir.filePath("t.txt");
    EXPECT_EQ(runTool({"convert", vts, txt}).exitCode, 0);
    const Result fromText = runTool({"show", txt});
    EXPECT_EQ(fromText.out, "A2\t1234,5\t1234,5\nA3\t2469\t2469\n");

    // The .xlsx output is checked only by its first two bytes. The .doc target is a kind of file
    // the tool refuses, so that convert must fail.
    const QString xlsx = dir.filePath("t.xlsx");
    const Result toExcel = runTool({"convert", vts, xlsx});
    EXPECT_EQ(toExcel.exitCode, 0) << toExcel.err.toStdString();
    QFile excel(xlsx);
    ASSERT_TRUE(excel.open(QIODevice::ReadOnly));
    EXPECT_TRUE(excel.read(2) == "PK") << "an .xlsx file is a zip archive";
    EXPECT_NE(runTool({"convert", vts, dir.filePath("t.doc")}).exitCode, 0);
}

TEST(BookToolTest, BadCommandReportsItsLineAndFails) {
    const Result r = runTool({"run"}, "set A1 1\n\nsort A1:B2 A sideways\nset A2 2\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("строка 3")) << r.err.toStdString();
    const Result unknown = runTool({"run"}, "frobnicate\n");
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.contains("строка 1: неизвестная команда \"frobnicate\""));
    // A missing input file fails, and so does a convert given only a source.
    EXPECT_NE(runTool({"show", "/no/such/file.vts"}).exitCode, 0);
    EXPECT_NE(runTool({"convert", "a.vts"}).exitCode, 0);
}

// Counts past the sheet are refused by the line that gives them; counts up to the sheet's
// end run even on a sheet formatted whole.
TEST(BookToolTest, RunRefusesCountsAndMovesPastTheSheet) {
    const QString full = "format A1:IV16384 dd.mm.yyyy\n";
    const struct {
        QString line, message;
    } refused[] = {
        {"insert rows 16384 2147483647",
         "строка 2: 2147483647 строк с 16384 — больше, чем есть на листе (1)"},
        {"insert cols IV 16384", "строка 2: 16384 столбцов с IV — больше, чем есть на листе (1)"},
        {"hide rows 5 2147483647",
         "строка 2: 2147483647 строк с 5 — больше, чем есть на листе (16380)"},
        {"move A1:B2 0 2147483647", "строка 2: перемещение выходит за пределы листа"},
        {"move A1:B2 -1 0", "строка 2: перемещение выходит за пределы листа"},
        // What an insertion would push past the sheet's end is named, not dropped.
        {"set A16384 42\ninsert rows 1 1",
         "строка 3: вставка сдвинула бы ячейку A16384 за край листа; сначала очистите или "
         "переместите ее"},
        {"set IV7 42\ninsert cols B 300", "строка 3: 300 столбцов с B — больше"},
        {"set IT7 42\ninsert cols B 3", "строка 3: вставка сдвинула бы ячейку IT7 за край листа"}};
    // Messages are matched by substring, so a case such as insert cols B 300 need give only the
    // message's opening words.
    for (const auto& [line, message] : refused) {
        const Result r = runTool({"run"}, (full + line + "\nset A1 1\n").toUtf8());
        EXPECT_NE(r.exitCode, 0) << line.toStdString();
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
    }
    // These edits go right up to the sheet's edges. 256 columns from A are exactly the sheet's
    // width. A cell at IU16383 is not pushed when one column is inserted at IV or one row at
    // 16384. Hiding rows 2 to 16383 is 16382 rows, which fits.
    const Result fits = runTool(
        {"run"}, (full + "insert cols A 256\nset IU16383 5\ninsert cols IV 1\ninsert rows 16384 1\n"
                         "hide rows 2 16383\nset A1 7\nshow A1:A1\n")
                     .toUtf8());
    EXPECT_EQ(fits.exitCode, 0) << fits.err.toStdString();
    // Only the address and entry of A1 are checked, not its shown text.
    EXPECT_TRUE(fits.out.startsWith("A1\t7\t")) << fits.out.toStdString();
}

TEST(BookToolTest, ConvertReadsOtherProgramsFiles) {
    QTemporaryDir dir;
    // A Windows-1251 CSV with a quoted separator: to .xlsx, back to .csv, then shown.
    const QString csv = dir.filePath("in.csv");
    // The line uses ';' as separator, has a ';' inside the quoted field, and has a decimal comma.
    // After the round trip, the quoted field comes back as the text 1;2 in B1.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xD0\xE0\xE9\xEE\xED;\"1;2\";12,5\r\n"); // "Район" in Windows-1251
    f.close();
    const QString xlsx = dir.filePath("mid.xlsx");
    const Result toExcel = runTool({"convert", csv, xlsx});
    ASSERT_EQ(toExcel.exitCode, 0) << toExcel.err.toStdString();
    const QString back = dir.filePath("back.csv");
    const Result fromExcel = runTool({"convert", xlsx, back});
    ASSERT_EQ(fromExcel.exitCode, 0) << fromExcel.err.toStdString();
    EXPECT_EQ(runTool({"show", back}).out, "A1\tРайон\tРайон\nB1\t1;2\t1;2\nC1\t12,5\t12,5\n");

    // A legacy .xls comes through the same reader.
    const QString xls = dir.filePath("old.xls");
    QFile x(xls);
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    // The cells are given as row, column and value counted from zero: {0, 0} ends up in A1 and {0,
    // 1} in B1.
    x.write(
        XlsFile::make(QStringLiteral("Лист1"), {{0, 0, QStringLiteral("Койки")}, {0, 1, 240.0}}));
    x.close();
    const QString fromXls = dir.filePath("xls.csv");
    const Result convertedXls = runTool({"convert", xls, fromXls});
    ASSERT_EQ(convertedXls.exitCode, 0) << convertedXls.err.toStdString();
    EXPECT_EQ(runTool({"show", fromXls}).out, "A1\tКойки\tКойки\nB1\t240\t240\n");

    // A damaged .xlsx fails with the reader's words and writes nothing.
    const QString bad = dir.filePath("bad.xlsx");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("PK\x03\x04 not really a zip");
    b.close();
    // The source is a damaged .xlsx. Its read must fail with the file named in the error.
    const Result damaged = runTool({"convert", bad, dir.filePath("out.csv")});
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_TRUE(damaged.err.contains("Файл \"bad.xlsx\" повреждён")) << damaged.err.toStdString();
    // A failed read must leave no partial output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.csv")));
}

/*
 * Measures what writing a workbook through the safe file writers costs against writing the same
 * bytes straight over the existing file. Two books are built once: 10 000 × 100 cells saved in the
 * native format, and 5 000 × 20 cells written as xlsx. Each is written once first, so every timed
 * run replaces a file that already exists. The direct and the safe write then alternate kRuns
 * times, and the best of each is kept. Any failed write ends the program with status 1, and each
 * safe time is reported against a ceiling of 1.2 times the direct one.
 */
#include "BenchSupport.h"

#include "book/io/NativeFormat.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace {

// `rows` × `cols` cells on one sheet: numbers, every fifth a text.
std::unique_ptr<Workbook> buildBook(int rows, int cols) {
    auto book = std::make_unique<Workbook>();
    // With recalculation off, filling a million cells does not recalculate as it goes.
    book->setAutoRecalc(false);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            // Columns 5, 10, … hold text, with r mod 997 keeping the strings short and repeated.
            if (c % 5 == 0)
                book->setText(1, r, c, QStringLiteral("Строка %1").arg(r % 997));
            else
                book->setNumber(1, r, c, double((r * 31 + c * 7) % 1009) / 4);
        }
    return book;
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

// The same bytes written straight over the old file, as before the safe writer.
bool writeDirect(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Succeeds only when the whole buffer was written and flushed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

// Best of each, the two taken in turns so that a busy moment of the machine falls on both.
std::pair<double, double> bestOfTurns(int runs, const std::function<void()>& direct,
                                      const std::function<void()>& safe) {
    double bestDirect = 1e300, bestSafe = 1e300;
    for (int i = 0; i < runs; ++i) {
        bestDirect = std::min(bestDirect, bestMs(1, direct));
        bestSafe = std::min(bestSafe, bestMs(1, safe));
    }
    return {bestDirect, bestSafe};
}

} // namespace

int main() {
    QTemporaryDir dir;
    constexpr int kRuns = 5;
    {
        const auto book = buildBook(10000, 100);
        const QString path = dir.filePath(QStringLiteral("book.vts"));
        require(NativeFormat::saveFile(*book, path), "native write");
        const auto [direct, safe] = bestOfTurns(
            kRuns,
            [&] { require(writeDirect(path, NativeFormat::save(*book)), "direct native write"); },
            [&] { require(NativeFormat::saveFile(*book, path), "native write"); });
        report("safe_write_native_1m_cells", safe, "ms", 1.2 * direct);
    }
    {
        const auto book = buildBook(5000, 20);
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        require(XlsxWriter::writeFile(*book, path), "xlsx write");
        const auto [direct, safe] = bestOfTurns(
            kRuns,
            [&] {
                // writeUnprotected signals success with an empty returned string.
                require(XlsxWriter::writeUnprotected(*book, path).isEmpty(), "direct xlsx write");
            },
            [&] { require(XlsxWriter::writeFile(*book, path), "xlsx write"); });
        report("safe_write_xlsx_100k_cells", safe, "ms", 1.2 * direct);
    }
    return 0;
}

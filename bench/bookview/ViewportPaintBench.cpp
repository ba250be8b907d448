// Paint time of one TBook viewport on a 16384 x 256 sheet with 10 000 and with 200 000
// filled cells. The visible block is the same in both; the rest is spread over the sheet.
// Painting touches only the visible area, so the two times should be about equal.
#include "book/view/TBook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fill(Workbook& book, int cells) {
    book.reset(1);
    book.beginUpdate();
    // The block the viewport shows: numbers, texts and a formula column, formatted.
    for (int r = 8000; r < 8040; ++r) {
        for (int c = 1; c <= 10; ++c)
            book.setNumber(1, r, c, r * 0.5 + c);
        book.setEntry(1, r, 11, QStringLiteral("строка %1").arg(r));
        book.setFormula(1, r, 12, QStringLiteral("=SUM(A%1:J%1)").arg(r));
    }
    book.setNumberFormat(1, CellRange(8000, 1, 8040, 12), QStringLiteral("#,##0.00"));
    book.setFormat(1, CellRange(8000, 1, 8000, 12), [](CellFormat& f) {
        f.pattern = 1;
        f.patternFg = 0xDDEEFF;
        f.bottom = {BorderStyle::Thin, 0};
    });
    QRandomGenerator rng(42);
    int placed = 40 * 12;
    while (placed < cells) {
        const int r = 1 + int(rng.bounded(kMaxRows));
        const int c = 1 + int(rng.bounded(kMaxCols));
        if (r >= 7990 && r <= 8050)
            continue;
        if (book.sheet(1).cell(r, c) && book.sheet(1).cell(r, c)->hasContent())
            continue;
        book.setNumber(1, r, c, r + c);
        ++placed;
    }
    book.endUpdate();
}

double paintMillis(TBook& view) {
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        view.viewport()->render(&image);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    // The machine is shared: the fastest run is the one least disturbed by others.
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBook view;
    view.resize(1200, 800);
    view.show();
    app.processEvents();

    double ms[2] = {0, 0};
    const int sizes[2] = {10000, 200000};
    for (int i = 0; i < 2; ++i) {
        fill(view.workbook(), sizes[i]);
        view.setActiveCell(8001, 2);
        view.setTopRow(8000);
        app.processEvents();
        ms[i] = paintMillis(view);
        std::printf("viewport paint with %d filled cells: %.3f ms\n", sizes[i], ms[i]);
    }
    const double ratio = ms[1] / std::max(ms[0], 1e-6);
    const double ceiling = 1.3;
    std::printf("BENCH bookview_viewport_paint_200k_vs_10k value=%.3f ratio ceiling=%.1f "
                "ratio=%.3f\n",
                ratio, ceiling, ratio / ceiling);
    std::printf("BENCH bookview_viewport_paint_200k value=%.3f ms ceiling=40 ratio=%.3f\n", ms[1],
                ms[1] / 40);
    return 0;
}

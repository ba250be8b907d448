/*
 * Checks the workbook's recalculation: which cells an edit re-evaluates, long dependency chains,
 * cycles, manual mode, area references that gain cells later, and results that change kind. The
 * tests drive everything through Workbook setters. They read evaluationCount from its
 * Recalculator, and bulk edits are bracketed by beginUpdate and endUpdate.
 */
#include "book/formula/Recalculator.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

TEST(RecalcTest, AnEditRecomputesOnlyItsDependents) {
    Workbook b;
    b.beginUpdate();
    for (int r = 1; r <= 200; ++r) {
        b.setNumber(1, r, 1, r);
        b.setFormula(1, r, 2, QStringLiteral("=A%1*2").arg(r));
        b.setFormula(1, r, 3, QStringLiteral("=SUM(A%1:B%1)").arg(r));
    }
    b.setFormula(1, 1, 4, "=SUM(C1:C200)");
    b.endUpdate();
    // Each C is A + B = 3r, so D1 = 3 × (1 + … + 200) = 60300.
    EXPECT_EQ(b.number(1, 4), 3 * 200 * 201 / 2);
    const uint64_t before = b.recalculator().evaluationCount();
    b.setNumber(1, 50, 1, 1000);
    // B50, C50 and D1 — nothing else.
    EXPECT_EQ(b.recalculator().evaluationCount() - before, 3u);
    EXPECT_EQ(b.number(50, 3), 3000);
    // C50 rises from 150 to 3000, so D1 grows by 3 × (1000 − 50) = 2850.
    EXPECT_EQ(b.number(1, 4), 3 * 200 * 201 / 2 + 3 * (1000 - 50));
}

TEST(RecalcTest, LongChainNeedsNoRecursion) {
    Workbook b;
    // 200000 cells at 16000 per column fill 13 columns. The last, i = 200000, sits at row 8000 of
    // column 13.
    const int n = 200000;
    b.beginUpdate();
    b.setNumber(1, 1, 1, 1);
    for (int i = 2; i <= n; ++i) {
        // Rows wrap into further columns to stay inside the sheet.
        const int row = (i - 1) % 16000 + 1, col = (i - 1) / 16000 + 1;
        const int prow = (i - 2) % 16000 + 1, pcol = (i - 2) / 16000 + 1;
        b.setFormula(1, row, col, "=" + cellName(prow, pcol) + "+1");
    }
    b.endUpdate();
    const int lastRow = (n - 1) % 16000 + 1, lastCol = (n - 1) / 16000 + 1;
    EXPECT_EQ(b.number(lastRow, lastCol), n);
    b.setNumber(1, 1, 1, 10);
    // Raising A1 by 9 has to carry through every formula in the chain.
    EXPECT_EQ(b.number(lastRow, lastCol), n + 9);
    b.recalcAll();
    EXPECT_EQ(b.number(lastRow, lastCol), n + 9);
}

TEST(RecalcTest, CycleIsReportedAndBrokenByAnEdit) {
    Workbook b;
    // The three-argument setEntry addresses row and column on the active sheet.
    b.setEntry(1, 1, "=B1+1");
    b.setEntry(1, 2, "=A1+1");
    // Both cells of the loop are reported, and each shows #VALUE!.
    EXPECT_EQ(b.circularCells().size(), 2);
    EXPECT_EQ(b.text(1, 1), "#VALUE!");
    b.setEntry(1, 2, "5");
    EXPECT_TRUE(b.circularCells().isEmpty());
    // B1 = 5 breaks the loop, so A1 = 5 + 1.
    EXPECT_EQ(b.number(1, 1), 6);
}

TEST(RecalcTest, AutoRecalcOffWaitsAndStructureChangesRecompute) {
    Workbook b;
    b.setEntry(1, 1, "2");
    b.setEntry(1, 2, "=A1*A1");
    b.setAutoRecalc(false);
    b.setEntry(1, 1, "3");
    // With auto recalculation off, B1 keeps 2 × 2 until recalc() gives 3 × 3.
    EXPECT_EQ(b.number(1, 2), 4);
    b.recalc();
    EXPECT_EQ(b.number(1, 2), 9);
    b.setAutoRecalc(true);
    // One row inserted at row 1 moves A1 and B1 down to row 2. B2's formula now reads A2, so
    // entering 4 there gives 16.
    b.insertRows(1, 1, 1);
    b.setEntry(2, 1, "4");
    EXPECT_EQ(b.number(2, 2), 16);
}

TEST(RecalcTest, RangeDependentsSeeNewCellsInsideTheRange) {
    Workbook b;
    // The area covers B500 and B999 before either of them has content.
    b.setEntry(1, 1, "=SUM(B1:B1000)");
    b.setEntry(999, 2, "5");
    EXPECT_EQ(b.number(1, 1), 5);
    b.setEntry(500, 2, "=B999*2");
    // B500 = B999 × 2 = 10 joins the sum, giving 5 + 10 = 15. Clearing B999 then makes both cells
    // 0.
    EXPECT_EQ(b.number(1, 1), 15);
    b.clearCell(1, 999, 2);
    EXPECT_EQ(b.number(1, 1), 0);
}

TEST(RecalcTest, ResultTurningFromTextToNumberReadsAsAPlainNumber) {
    Workbook b;
    b.setEntry(1, 1, "abc");
    b.setEntry(1, 2, "=A1");
    EXPECT_EQ(b.value(1, 2), CellValue::fromText("abc"));
    b.setEntry(1, 1, "5");
    EXPECT_EQ(b.value(1, 2), CellValue::fromNumber(5));
    EXPECT_EQ(b.type(1, 2), -1);
    b.recalcAll();
    EXPECT_EQ(b.value(1, 2), CellValue::fromNumber(5));
}

// Formulas of one operator over a formula cell and a constant read their source straight
// from the full plan; errors, texts and replaced or moved sources must still come out right.
TEST(RecalcTest, FullPlanOverFormulaSourcesFollowsEveryChange) {
    Workbook b;
    // Auto recalculation is off, so the recalcAll inside column() does all of the work.
    b.setAutoRecalc(false);
    b.setEntry(1, 1, "=B1+0");
    b.setEntry(2, 1, "=A1*3");
    b.setEntry(3, 1, "=12/A2");
    b.setEntry(4, 1, "=A3*5");
    b.setEntry(5, 1, "=A4*1E308");
    auto column = [&](int last) {
        b.recalcAll();
        QStringList shown;
        for (int r = 1; r <= last; ++r)
            shown << b.text(r, 1);
        return shown.join(' ').toStdString();
    };
    b.setEntry(1, 2, "2");
    // B1 = 2 gives A2 = 6, A3 = 12 / 6 = 2 and A4 = 10, while 10 × 1E308 overflows to #NUM!.
    EXPECT_EQ(column(5), "2 6 2 10 #NUM!");
    b.setEntry(1, 2, "abc");
    EXPECT_EQ(column(5), "#VALUE! #VALUE! #VALUE! #VALUE! #VALUE!");
    b.setEntry(1, 2, "0");
    // A3 divides 12 by 0, and the error carries down the column.
    EXPECT_EQ(column(5), "0 0 #DIV/0! #DIV/0! #DIV/0!");
    b.setEntry(1, 2, "4");
    b.setEntry(2, 1, "1"); // the source of A3 is no formula any more
    // A2 is now the constant 1, so A3 = 12 and A4 = 60, and 60 × 1E308 still overflows.
    EXPECT_EQ(column(5), "4 1 12 60 #NUM!");
    b.insertRows(1, 2, 1); // every formula below moves down a row
    b.setEntry(3, 1, "=A1*2");
    // The column reads A1, then an empty A2 (hence the double space), then the moved constant
    // replaced by 4 × 2 = 8. After that come 12 / 8 = 1.5, 7.5, and 7.5E308 overflowing.
    EXPECT_EQ(column(6), "4  8 1.5 7.5 #NUM!");
}

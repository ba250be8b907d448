/*
 * Exercises CellStore through one-based row and column numbers: put and find on a sparse grid,
 * whole-row shifts, shifts limited to a band of rows or columns, and the ownership of text held by
 * a Cell.
 */
#include "book/model/CellStore.h"
#include "book/model/Formula.h"

#include <gtest/gtest.h>

namespace {

Cell numberCell(double x) {
    Cell c;
    c.kind = CellKind::Number;
    c.number = x;
    return c;
}

// -1 means "no number here", both for a missing cell and for a cell of another kind. The tests
// store only positive numbers, so -1 cannot clash with a real value.
double at(const CellStore& s, int r, int c) {
    const Cell* cell = s.find(r, c);
    return cell && cell->kind == CellKind::Number ? cell->number : -1;
}

} // namespace

TEST(CellStoreTest, SparseRowsGrowOnlyWhereWritten) {
    CellStore s;
    s.put(16000, 200, numberCell(5));
    EXPECT_EQ(at(s, 16000, 200), 5);
    EXPECT_EQ(s.find(16000, 1), nullptr);
    EXPECT_EQ(s.find(1, 1), nullptr);
    EXPECT_EQ(s.cellCount(), 1u);
    s.put(16000, 3, numberCell(7));
    EXPECT_EQ(at(s, 16000, 3), 7);
    EXPECT_EQ(at(s, 16000, 200), 5);
    EXPECT_EQ(s.lastRow(), 16000);
    EXPECT_EQ(s.lastColInRow(16000), 200);
}

TEST(CellStoreTest, InsertAndRemoveRowsMoveCellsAndDropOverflow) {
    CellStore s;
    s.put(1, 1, numberCell(1));
    s.put(5, 1, numberCell(5));
    s.put(kMaxRows, 1, numberCell(99));
    // Inserting 2 rows at 3 moves row 5 to row 7 and pushes the cell at kMaxRows off the sheet.
    // Removing 5 rows from row 2 (rows 2 to 6) then brings row 7 up to row 2.
    s.insertRows(3, 2);
    EXPECT_EQ(at(s, 1, 1), 1);
    EXPECT_EQ(at(s, 7, 1), 5);
    EXPECT_EQ(s.find(kMaxRows, 1), nullptr); // pushed past the end
    s.removeRows(2, 5);
    EXPECT_EQ(at(s, 2, 1), 5);
}

TEST(CellStoreTest, ColumnShiftsWithinBandLeaveOtherRowsAlone) {
    CellStore s;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            s.put(r, c, numberCell(r * 10 + c));
    s.insertCols(2, 1, 2, 2); // only row 2 shifts right
    EXPECT_EQ(at(s, 2, 1), 21);
    // The opened gap holds a Cell of kind Empty rather than nothing, so find returns a non-null
    // pointer there.
    EXPECT_EQ(s.find(2, 2)->kind, CellKind::Empty);
    EXPECT_EQ(at(s, 2, 5), 24);
    EXPECT_EQ(at(s, 1, 4), 14);
    // Traced through these calls, the first two numbers act as start and count, and the last two
    // as the band the shift applies to. Removing columns 1 and 2 in rows 1 to 3 brings 13 to A1,
    // 22 to A2 (row 2 had the gap at B) and 34 to B3.
    s.removeCols(1, 2, 1, 3);
    EXPECT_EQ(at(s, 1, 1), 13);
    EXPECT_EQ(at(s, 2, 1), 22);
    EXPECT_EQ(at(s, 3, 2), 34);
}

TEST(CellStoreTest, RowBandShiftsMoveOnlyTheBand) {
    CellStore s;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c)
            s.put(r, c, numberCell(r * 10 + c));
    // Only column 2 shifts: 22 goes to row 3 and 42 to row 5, while A2 keeps 21.
    s.insertRowsInBand(2, 1, 2, 2);
    EXPECT_EQ(at(s, 2, 1), 21);
    EXPECT_EQ(at(s, 3, 2), 22);
    EXPECT_EQ(at(s, 5, 2), 42);
    s.removeRowsInBand(1, 2, 2, 2);
    EXPECT_EQ(at(s, 1, 2), 22);
    EXPECT_EQ(at(s, 1, 1), 11);
}

// Once put, the text pointer belongs to the store, and replacing the cell frees it. The copy from
// cloneCell must therefore hold its own string. releaseCellContent frees that string and resets
// the kind to Empty.
TEST(CellStoreTest, TextAndFormulaContentIsOwnedAndCloned) {
    CellStore s;
    Cell t;
    t.kind = CellKind::Text;
    t.text = new QString("abc");
    s.put(1, 1, t);
    Cell copy = cloneCell(*s.find(1, 1));
    s.put(1, 1, numberCell(1)); // frees the original text
    ASSERT_EQ(copy.kind, CellKind::Text);
    EXPECT_EQ(*copy.text, "abc");
    releaseCellContent(copy);
    EXPECT_EQ(copy.kind, CellKind::Empty);
}

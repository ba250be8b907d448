/*
 * Checks the undo history against the workbook's edits: undo and redo must bring back exactly the
 * state seen before and after each step, as captured in a text dump of everything visible. The
 * main test drives random edits, undos and redos, and compares each state with a recorded list. It
 * then replays the edits that are still done on a fresh workbook. Smaller tests cover steps made
 * outside commands, recalculation after undo, the memory used per step, and the dropping of old
 * steps once the history passes its byte limit.
 */
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <random>

namespace {

// Everything a user could see of the workbook, as text: entries, values, formats, line
// properties, merged ranges and the sheet list.
QString dump(const Workbook& b) {
    QStringList out;
    for (int i = 1; i <= b.sheetCount(); ++i) {
        const Sheet& s = b.sheet(i);
        out << QStringLiteral("sheet %1").arg(s.name());
        s.cells().forEach([&](int r, int c, const Cell& cell) {
            // A cell is listed if it has content or a format index other than 0, so a step that
            // leaves only a format behind still changes the dump.
            if (!cell.hasContent() && cell.format == 0)
                return;
            out << QStringLiteral("%1,%2 [%3] {%4} %5")
                       .arg(r)
                       .arg(c)
                       .arg(s.entry(r, c), s.formattedText(r, c),
                            b.formats().at(cell.format).numberFormat);
        });
        // Only rows and columns whose properties differ from the default produce a line, so
        // default entries in those tables do not affect the comparison.
        for (int r = 1; r <= s.lastRowProps(); ++r)
            if (!s.rowProps(r).isDefault())
                out << QStringLiteral("row %1 %2 %3")
                           .arg(r)
                           .arg(s.rowProps(r).size)
                           .arg(s.rowProps(r).hidden);
        for (int c = 1; c <= s.lastColProps(); ++c)
            if (!s.colProps(c).isDefault())
                out << QStringLiteral("col %1 %2").arg(c).arg(s.colProps(c).size);
        for (const CellRange& m : s.mergedRanges())
            out << QStringLiteral("merged %1").arg(rangeName(m));
        // Frozen rows are the only sheet option the dump captures.
        out << QStringLiteral("frozen %1").arg(s.options().frozenRows);
    }
    return out.join('\n');
}

using Edit = std::function<void(Workbook&)>;

// A random edit, fixed by its parameters so that it can be replayed on another workbook.
Edit randomEdit(std::mt19937& rng) {
    // pick draws uniformly from lo to hi, both included, from the shared generator, so the order
    // of calls fixes which edit each seed yields.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Every parameter is drawn before the lambda is built and is captured by value, so replaying
    // the lambda on another workbook repeats exactly the same edit.
    const int sheet = pick(1, 3), row = pick(1, 8), col = pick(1, 5), n = pick(1, 2);
    const int value = pick(-50, 50);
    switch (pick(0, 13)) {
    case 0:
    case 1:
        return [=](Workbook& b) {
            // Sheet numbers are clamped with std::min because the deletions of case 12 can leave
            // fewer than three sheets by the time the edit runs.
            b.setEntry(std::min(sheet, b.sheetCount()), row, col, QString::number(value));
        };
    case 2:
        return [=](Workbook& b) {
            b.setEntry(std::min(sheet, b.sheetCount()), row, col,
                       QStringLiteral("=SUM(A1:E8)+R%1C%2").arg(n).arg(n));
        };
    case 3:
        return [=](Workbook& b) { b.setEntry(std::min(sheet, b.sheetCount()), row, col, "текст"); };
    case 4:
        return [=](Workbook& b) {
            // Clears columns 1 to 3 from row to row plus n, which is two or three rows.
            b.clearRange(std::min(sheet, b.sheetCount()), CellRange(row, 1, row + n, 3),
                         ClearWhat::All);
        };
    case 5:
        return [=](Workbook& b) {
            b.setNumberFormat(std::min(sheet, b.sheetCount()), CellRange(row, col, row + 2, col),
                              value > 0 ? "0.00" : "#,##0");
        };
    case 6:
        return [=](Workbook& b) {
            // A command over every sheet: one step.
            for (int i = 1; i <= b.sheetCount(); ++i)
                b.insertRows(i, row, n);
        };
    case 7:
        return [=](Workbook& b) { b.deleteRows(std::min(sheet, b.sheetCount()), row, n); };
    case 8:
        return [=](Workbook& b) { b.insertCols(std::min(sheet, b.sheetCount()), col, n); };
    case 9:
        return [=](Workbook& b) { b.deleteCols(std::min(sheet, b.sheetCount()), col, 1); };
    case 10:
        return [=](Workbook& b) {
            b.sortRange(std::min(sheet, b.sheetCount()), CellRange(1, 1, 8, 5),
                        {value > 0 ? col : -col});
        };
    case 11:
        return [=](Workbook& b) {
            b.sheet(std::min(sheet, b.sheetCount())).setRowHeight(row, 300 + value);
            b.sheet(std::min(sheet, b.sheetCount())).addMergedRange(CellRange(row, 1, row, 2));
        };
    case 12:
        return [=](Workbook& b) {
            // A sheet is added when value is positive, and also whenever fewer than two sheets
            // remain, so a deletion never targets the only sheet left.
            if (value > 0 || b.sheetCount() < 2)
                b.insertSheet(sheet);
            else
                b.deleteSheet(std::min(sheet, b.sheetCount()));
        };
    default:
        return [=](Workbook& b) {
            // Copies A1:C3 of sheet 1 into a place that may overlap it, then inserts two cells on
            // sheet 1 in the direction chosen by the sign of value; both calls run inside one
            // command.
            b.copyRange(b, 1, CellRange(1, 1, 3, 3), std::min(sheet, b.sheetCount()), row, col);
            b.insertCells(1, CellRange(row, col, row, col + 1), value > 0);
        };
    }
}

void seed(Workbook& b) {
    // Fills each of the three sheets, with a formula on sheet 1 and one on sheet 2 that reaches
    // into sheet 1, so structural edits have references to rewrite.
    b.setEntry(1, 1, 1, "1");
    b.setEntry(1, 2, 1, "=A1*2");
    b.setEntry(2, 3, 2, "=Лист1!A2+5");
    b.setEntry(3, 4, 3, "слово");
}

} // namespace

TEST(UndoTest, RandomEditsUndoAndRedoMatchReplayingTheEdits) {
    // A fixed seed lets a failing run and step, which the assertions print, be reproduced.
    std::mt19937 rng(20261209);
    for (int run = 0; run < 200; ++run) {
        Workbook book(3);
        seed(book);
        // Recording starts only after seeding, so the seed is never an undoable step and a replay
        // can start from the same seeded book.
        book.undoStack().setEnabled(true);
        std::vector<Edit> done, undone;
        std::vector<QString> states{dump(book)}; // states[k]: after k edits done
        std::vector<QString> redoStates;
        for (int step = 0; step < 25; ++step) {
            // Values 0 to 5 make an edit, 6 and 7 try to undo, and 8 and 9 try to redo. A 6 or 7
            // with nothing to undo falls through to the redo branch, and a roll with nothing to do
            // in either branch leaves the step empty.
            const int what = std::uniform_int_distribution<int>(0, 9)(rng);
            if (what < 6) {
                Edit e = randomEdit(rng);
                // Comparing the step count before and after shows whether the edit was recorded.
                // begin and end wrap all of the edit's calls, including the loop over every sheet,
                // into one step.
                const int steps = book.undoStack().count();
                book.undoStack().begin("правка");
                e(book);
                book.undoStack().end();
                if (book.undoStack().count() == steps) {
                    // An edit that changed nothing is no step.
                    ASSERT_EQ(dump(book).toStdString(), states.back().toStdString());
                    continue;
                }
                // A new edit discards everything that could have been redone, both here and in the
                // stack itself.
                done.push_back(e);
                undone.clear();
                redoStates.clear();
                states.push_back(dump(book));
            } else if (what < 8 && !done.empty()) {
                // Undo moves the last done edit and its recorded state to the redo side, after
                // which the book must match the state from before that edit.
                ASSERT_TRUE(book.undoStack().undo());
                undone.push_back(done.back());
                done.pop_back();
                redoStates.push_back(states.back());
                states.pop_back();
                ASSERT_EQ(dump(book).toStdString(), states.back().toStdString())
                    << "run " << run << " step " << step;
            } else if (!undone.empty()) {
                // Redo must bring back exactly the dump that the matching undo set aside.
                ASSERT_TRUE(book.undoStack().redo());
                done.push_back(undone.back());
                undone.pop_back();
                states.push_back(redoStates.back());
                redoStates.pop_back();
                ASSERT_EQ(dump(book).toStdString(), states.back().toStdString())
                    << "run " << run << " step " << step;
            }
        }
        // Replaying only the edits that are still done onto a fresh seeded book must give the same
        // dump, so undo and redo leave nothing behind that the plain edits would not produce.
        Workbook replay(3);
        seed(replay);
        for (const Edit& e : done)
            e(replay);
        ASSERT_EQ(dump(book).toStdString(), dump(replay).toStdString()) << "run " << run;
        EXPECT_EQ(book.undoStack().canUndo(), !done.empty());
        EXPECT_EQ(book.undoStack().canRedo(), !undone.empty());
    }
}

TEST(UndoTest, EditsOutsideACommandAreStepsOfTheirOwn) {
    Workbook b;
    b.undoStack().setEnabled(true);
    b.setEntry(1, 1, 1, "5");
    b.setEntry(1, 1, 2, "=A1+1");
    b.sheet(1).setColWidth(3, 2000);
    // Without begin and end, each setEntry and even a column width change is a step of its own.
    EXPECT_EQ(b.undoStack().count(), 3);
    b.undoStack().undo();
    // After undo, the width reads -1 again, as it did before setColWidth ran.
    EXPECT_EQ(b.sheet(1).colProps(3).size, -1);
    b.undoStack().undo();
    EXPECT_EQ(b.sheet(1).entry(1, 2), "");
    b.setEntry(1, 1, 1, "7"); // a new edit drops what could be redone
    EXPECT_FALSE(b.undoStack().canRedo());
    // This undo reverts the 7 to 5 rather than touching anything older.
    b.undoStack().undo();
    EXPECT_EQ(b.sheet(1).number(1, 1), 5);
}

TEST(UndoTest, FormulasDependingOnRestoredCellsAreRecalculated) {
    Workbook b;
    b.setEntry(1, 1, 1, "2");
    b.setEntry(1, 1, 2, "=A1*10");
    b.undoStack().setEnabled(true);
    // Recording starts after the first two entries, so only the change of A1 from 2 to 3 is
    // undoable, and B1 must drop from 30 back to 20.
    b.setEntry(1, 1, 1, "3");
    EXPECT_EQ(b.sheet(1).number(1, 2), 30);
    b.undoStack().undo();
    EXPECT_EQ(b.sheet(1).number(1, 2), 20);
    b.undoStack().redo();
    EXPECT_EQ(b.sheet(1).number(1, 2), 30);
}

TEST(UndoTest, SingleCellStepsStayWithinTwoHundredBytes) {
    Workbook b;
    b.undoStack().setEnabled(true);
    // The 1000 writes cycle over 50 rows by 7 columns, so each of the 350 cells is written two or
    // three times, each write its own step; the average step must stay within 200 bytes.
    for (int i = 0; i < 1000; ++i)
        b.setEntry(1, 100 + i % 50, 3 + i % 7, QString::number(i));
    EXPECT_EQ(b.undoStack().count(), 1000);
    EXPECT_LE(b.undoStack().bytes() / 1000, 200u);
}

// A step of thousands of cells, each written several times on several sheets: undo
// must give back what each cell held before its first write, redo what its last.
TEST(UndoTest, LargeStepWritingCellsAgainRestoresFirstAndLastStates) {
    Workbook b;
    // Two inserted sheets bring the book to three, each filled with 60 rows by 40 columns of
    // distinct numbers.
    b.insertSheet(1);
    b.insertSheet(1);
    for (int s = 1; s <= 3; ++s)
        for (int r = 1; r <= 60; ++r)
            for (int c = 1; c <= 40; ++c)
                b.setNumber(s, r, c, s * 10000 + r * 100 + c);
    const QString before = dump(b);
    b.undoStack().setEnabled(true);
    b.undoStack().begin(QStringLiteral("Много"));
    // Pass p writes every p-th row from row p+1 to row 70, up to column 45. Rows 61 to 70 and
    // columns 41 to 45 are new cells, and a row such as 7 is written by all three passes within
    // the one step.
    for (int pass = 1; pass <= 3; ++pass)
        for (int s = 1; s <= 3; ++s)
            for (int r = 1 + pass; r <= 70; r += pass)
                for (int c = 1; c <= 45; ++c)
                    b.setNumber(s, r, c, -pass * 100000 - s * 1000 - r * 50 - c);
    b.undoStack().end();
    const QString after = dump(b);
    ASSERT_NE(before, after);
    b.undoStack().undo();
    // For the dumps to match, undo must also remove the cells the step created beyond the original
    // area.
    EXPECT_EQ(dump(b), before);
    b.undoStack().redo();
    EXPECT_EQ(dump(b), after);
}

// Deleting rows keeps what the deletion changed, not the workbook: a large sheet with a
// column of formulas over it gives small steps that undo and redo exactly.
TEST(UndoTest, DeletedRowsAreKeptAsWhatTheyChanged) {
    Workbook b;
    for (int r = 1; r <= 5000; ++r)
        for (int c = 1; c <= 9; ++c)
            b.setNumber(1, r, c, r * 10 + c);
    // J1 sums column A and J2 reads A30 and B31; both cells lie inside the rows deleted below, as
    // does the height set on row 40.
    b.setEntry(1, 1, 10, QStringLiteral("=SUM(A1:A5000)"));
    b.setEntry(1, 2, 10, QStringLiteral("=A30+B31"));
    b.sheet(1).setRowHeight(40, 600);
    b.renameSheet(1, QStringLiteral("Data"));
    b.insertSheet(2);
    // Sheet 2 refers to row 25 of Data, which the deletions remove, so a step also has to carry a
    // formula change on another sheet.
    b.setEntry(2, 1, 1, QStringLiteral("=Data!A25"));
    const QString before = dump(b);
    b.undoStack().setEnabled(true);
    // Deleting row 20 seventy times removes the original rows 20 to 89.
    for (int i = 0; i < 70; ++i)
        b.deleteRows(1, 20, 1);
    EXPECT_EQ(b.undoStack().count(), 70);
    // Steps average under 64 KiB, while the sheet holds 5000 by 9 numbers.
    EXPECT_LT(b.undoStack().bytes() / 70, size_t(64) << 10);
    EXPECT_TRUE(b.sheet(2).entry(1, 1).contains(QStringLiteral("#REF!")))
        << b.sheet(2).entry(1, 1).toStdString();
    const QString after = dump(b);
    // Undoing all 70 steps, newest first, must give back the dump taken before them, including the
    // row height, the SUM and the cross-sheet formula.
    while (b.undoStack().canUndo())
        b.undoStack().undo();
    EXPECT_EQ(dump(b), before);
    while (b.undoStack().canRedo())
        b.undoStack().redo();
    EXPECT_EQ(dump(b), after);
}

// The history keeps within its memory: the oldest steps go, the last one stays.
TEST(UndoTest, HistoryDropsItsOldestStepsBeyondItsMemory) {
    Workbook b;
    b.undoStack().setEnabled(true);
    // The limit is 1 MiB. Each write replaces a 100000-character text, and the forty steps
    // together exceed the limit.
    b.undoStack().setByteLimit(1 << 20);
    for (int i = 0; i < 40; ++i)
        b.setText(1, 1, 1, QString(100000, QLatin1Char('a' + i % 26)));
    EXPECT_LE(b.undoStack().bytes(), size_t(1) << 20);
    EXPECT_LT(b.undoStack().count(), 40);
    EXPECT_GT(b.undoStack().count(), 1);
    b.undoStack().undo();
    // The newest kept step is the write with i = 39; undoing it restores the text of the write
    // with i = 38.
    EXPECT_EQ(b.sheet(1).text(1, 1), QString(100000, QLatin1Char('a' + 38 % 26)));
    // One step larger than the whole memory is still kept.
    b.setText(1, 1, 1, QString(2000000, QLatin1Char('z')));
    // This oversized step pushes out every older step but stays itself, so undo still succeeds.
    EXPECT_EQ(b.undoStack().count(), 1);
    EXPECT_TRUE(b.undoStack().undo());
}

#include "support/DbTestHelpers.h"
#include "exchange/DemoTables.h"
#include "exchange/ExchangeQuestions.h"
#include "support/ScriptedPrompter.h"
#include "book/view/TBook.h"
#include "calc/ui/TFmPrior.h"
#include "table/TableLayout.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "editor/TfmKisTabl.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QAction>
#include <QCheckBox>

#include <gtest/gtest.h>

using namespace TableLayout;

// The demo tables in the editor, walked as a user walks them: editing between fills and
// stores must never put one row's figures under another row's name, in the sheet or in
// the funds; totals, collecting and recalculation give the same figures however often
// they run.
namespace {

class DemoSequences : public ::testing::Test {
protected:
    void SetUp() override {
        dbs.openBoth(dm);
        ASSERT_EQ(DemoTables::write(dm), 4);
        w = std::make_unique<TfmKisTabl>(dm, prompter);
    }
    void TearDown() override { TFmPrior::FmPrior().SborUr->setChecked(false); }

    void open(int kod) { w->openTable(TableRef::read(dm, kod).value_or(TableRef{})); }
    Workbook& book() { return w->Book->workbook(); }
    const Sheet& sheet(int s) { return book().sheet(s); }
    int rowSheet() { return w->document().model().rowIdentSheet(); }
    int code(int row) {
        return int(sheet(rowSheet()).number(row, rowSlotColumn(Slot::IndicatorCode)));
    }
    void trigger(const char* name) { w->action(QString::fromLatin1(name))->trigger(); }
    void select(int row, int col) { w->Book->setSelection(row, col, row, col); }
    // The long-term figures of the region (KOD1 = 1) in the funds, indicator by indicator.
    QList<QList<double>> regionFunds() {
        QList<QList<double>> rows;
        for (int kodpok = 1; kodpok <= 4; ++kodpok) {
            QList<double> figures;
            for (int d = 1; d <= 4; ++d)
                figures << dbtest::scalar(
                               dm.dbMain,
                               QStringLiteral("SELECT CAST(D%1 AS DOUBLE PRECISION) "
                                              "FROM FD_DOLGAGR WHERE KOD1 = 1 AND "
                                              "KOD2 = 0 AND KODPOK = :P AND KODPOK1 = 0 AND "
                                              "KODPOK2 = 0")
                                   .arg(d),
                               {{"P", kodpok}})
                               .toDouble();
            rows << figures;
        }
        return rows;
    }

    TestDatabases dbs{true};
    ScriptedPrompter prompter;
    TdmMSSQL dm{prompter};
    std::unique_ptr<TfmKisTabl> w;
};

} // namespace

// "Коечный фонд учреждений": a new row named on the first sheet only, a fill, a sort on
// that sheet, a store of it: every sheet and the row identification move together, so the
// next fill and the store put each indicator's figures in its own row.
TEST_F(DemoSequences, SortingAfterANewRowKeepsEverySheetWithItsIdentification) {
    open(1);
    ASSERT_EQ(w->document().model().instanceCount(), 4);
    prompter.answer(Answer::Yes);
    trigger("imLoadTabl");
    // Per sheet and indicator: the side name and the long-term figures (columns C … F).
    std::map<std::pair<int, int>, QStringList> expected;
    auto rowText = [&](int s, int row) {
        QStringList t{sheet(s).text(row, kSideCol)};
        for (int c = kFirstDataCol; c < kFirstDataCol + 4; ++c)
            t << sheet(s).formattedText(row, c);
        return t;
    };
    for (int s = 1; s <= 4; ++s)
        for (int row = 101; row <= 104; ++row)
            expected[{s, code(row)}] = rowText(s, row);
    ASSERT_FALSE(sheet(1).formattedText(101, kFirstDataCol + 1).isEmpty());
    const QList<QList<double>> funds = regionFunds();
    ASSERT_GT(funds[0][1], 0) << "beds of the region in 2023";

    select(102, kSideCol);
    trigger("Mins");
    book().setText(1, 102, kSideCol, QStringLiteral("Новая строка"));
    prompter.answer(Answer::Yes);
    trigger("imLoadTabl");
    select(101, kFirstDataCol + 1);
    trigger("SBSortDn");
    auto expectAligned = [&](const char* when) {
        SCOPED_TRACE(when);
        int named = 0;
        for (int row = 101; row <= 105; ++row) {
            const int k = code(row);
            if (k == 0) {
                EXPECT_EQ(sheet(1).text(row, kSideCol), QStringLiteral("Новая строка"));
                continue;
            }
            ++named;
            for (int s = 1; s <= 4; ++s)
                EXPECT_EQ(rowText(s, row), (expected[{s, k}])) << s << ":" << row;
        }
        EXPECT_EQ(named, 4);
    };
    expectAligned("sorted");
    EXPECT_NE(code(101), 1) << "the bed-days lead in 2023";

    prompter.answer(Answer::Yes);
    trigger("imLoadTabl");
    expectAligned("filled again");
    prompter.answer(Answer::No).answer(Answer::No); // the active sheet, no empty cells
    trigger("imUnLoadTabl");
    EXPECT_TRUE(prompter.texts().contains(ExchangeQuestions::storeAllSheets()));
    EXPECT_EQ(regionFunds(), funds);
}

// "Коечный фонд районов: итог и доли" with "Собрать уровни": the region's total is the
// sum of its districts plus its own figure, after any number of fills, collects and
// recalculations.
TEST_F(DemoSequences, TotalsOverLevelsGiveTheSameFiguresHoweverOftenTheyRun) {
    open(6);
    TFmPrior::FmPrior().SborUr->setChecked(true);
    auto districts = [&](int col) {
        return sheet(1).number(102, col) + sheet(1).number(103, col) + sheet(1).number(104, col);
    };
    for (int run = 1; run <= 2; ++run) {
        trigger("imLoadTabl");
        SCOPED_TRACE(run);
        ASSERT_GT(districts(kFirstDataCol), 0);
        for (int col = kFirstDataCol; col < kFirstDataCol + 4; ++col)
            EXPECT_DOUBLE_EQ(sheet(1).number(101, col), districts(col)) << col;
    }
    for (int run = 1; run <= 2; ++run) {
        trigger("imCalcAgr");
        SCOPED_TRACE(run);
        ASSERT_GT(districts(kFirstDataCol), 0);
        for (int col = kFirstDataCol; col < kFirstDataCol + 4; ++col)
            EXPECT_DOUBLE_EQ(sheet(1).number(101, col), districts(col)) << col;
    }
    // A figure of the region's own joins its districts' once.
    book().setNumber(1, 101, kFirstDataCol, 10);
    trigger("ThisPage");
    trigger("ThisPage");
    EXPECT_DOUBLE_EQ(sheet(1).number(101, kFirstDataCol), 10 + districts(kFirstDataCol));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// Collecting the active sheet alone ("Нет" to all sheets) recalculates that sheet alone.
TEST_F(DemoSequences, CollectingOneSheetRecalculatesThatSheet) {
    open(1);
    // Row 105 is row 101 plus one on every sheet that is recalculated.
    const QString w101 = columnName(rowSlotColumn(Slot::Formula)) + QStringLiteral("101");
    book().setEntry(rowSheet(), 105, rowSlotColumn(Slot::Formula),
                    QStringLiteral("=") + w101 + QStringLiteral("+1"));
    prompter.answer(Answer::No);
    trigger("imCalcAgr");
    EXPECT_EQ(prompter.texts().value(0), ExchangeQuestions::fillAllSheets());
    EXPECT_DOUBLE_EQ(sheet(1).number(105, kFirstDataCol), sheet(1).number(101, kFirstDataCol) + 1);
    for (int s = 2; s <= 4; ++s)
        EXPECT_EQ(sheet(s).type(105, kFirstDataCol), 0) << s;
}

/*
 * Checks that a program keeps working with a fact database whose storage periods change under it.
 * The first test runs two connections on one database. One fills and stores a table through
 * ExchangeContext while the other adds long-term years with PeriodController, and the new years'
 * columns must still be filled and stored. The second test compares LoadPeriodsAndAggregationCount
 * with and without the structure request, for the owner and for a user granted only SELECT. It
 * also checks that FundRows built from the returned structure answers as one that reads the
 * structure itself.
 */
#include "support/DbTestHelpers.h"
#include "table/ExchangeView.h"
#include "exchange/FactFunds.h"
#include "exchange/FillController.h"
#include "exchange/FundRows.h"
#include "exchange/ExchangeContext.h"
#include "table/InitialWorkbook.h"
#include "directories/PeriodController.h"
#include "support/ScriptedPrompter.h"
#include "exchange/StoreController.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

using namespace TableLayout;

namespace {

// Opens the main database of the test set and registers the instance; both programs in the first
// test connect this way to the same file.
void connect(TdmMSSQL& dm, const TestDatabases& dbs) {
    dm.SetConnectionParams(dm.dbMain, dbs.factPath(), TestDatabases::password(),
                           TestDatabases::user());
    dm.dbMain.open();
    dm.registerInstance();
}

} // namespace

// Two programs on one fact database: the other one adds long-term years while this one
// keeps the lists it read at its first fill.
TEST(StoragePeriodsChange, YearsAddedByAnotherProgramAreFilledAndStored) {
    TestDatabases dbs;
    ScriptedPrompter prompter;
    TdmMSSQL ours(prompter);
    TdmMSSQL theirs(prompter);
    connect(ours, dbs);
    connect(theirs, dbs);
    PrepareFunds(ours.dbMain);

    // Row 101 = indicator 7 over object 501; columns C, D, E = 2003, 2005, 2006.
    Workbook book;
    IdentModel model(book, prompter);
    InitialWorkbook::build(book);
    model.readGeometry();
    book.setNumber(2, 101, rowSlotColumn(Slot::IndicatorCode), 7);
    const int periodRow = model.colSlotRow(Slot::PeriodStart);
    book.setNumber(3, periodRow, 3, 2003);
    book.setNumber(3, periodRow, 4, 2005);
    book.setNumber(3, periodRow, 5, 2006);
    book.setNumber(1, int(TitleRow::Object), kTitleValueCol, 501);
    book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);

    StoragePeriods lists;
    ExchangeView view;
    ExchangeContext ctx{model,
                        ours,
                        prompter,
                        view,
                        lists,
                        AggregationDirectoryCount(ours.dbMain),
                        QStringLiteral("SYSDBA")};
    // The first fill reads the storage periods into lists, which then hold three long-term years.
    ASSERT_TRUE(FillController(ctx).fill()) << prompter.lastText().toStdString();
    ASSERT_EQ(lists.dolg.count(), 3);

    StoragePeriods theirLists;
    PeriodController periods(theirs, prompter, theirLists);
    auto addYear = [&](const QString& year) {
        const int node = periods.add(PeriodController::Fund::Dolg);
        ASSERT_GE(node, 0);
        periods.endEdit(PeriodController::Fund::Dolg, node, year);
        // The other program's list must end with the new year; otherwise the add was refused, and
        // the prompter's last text says why.
        ASSERT_EQ(theirLists.dolg.years.last(), year.toInt()) << prompter.lastText().toStdString();
    };
    addYear(QStringLiteral("2005")); // column D4
    // The value goes in as text, into D4, the column of the fourth long-term year.
    dbtest::exec(theirs.dbMain,
                 QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, D4) "
                                "VALUES (501, 7, 0, 0, '42')"));

    // The second fill runs with the same lists object, which was read before 2005 existed. Sheet
    // column 4 must still show 42, with no message shown.
    ASSERT_TRUE(FillController(ctx).fill()) << prompter.lastText().toStdString();
    EXPECT_DOUBLE_EQ(book.sheet(1).number(101, 4), 42);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.lastText().toStdString();

    addYear(QStringLiteral("2006")); // column D5
    book.setNumber(1, 101, 5, 6);
    // Scripts No as the prompter's next answer.
    prompter.answer(Answer::No);
    ASSERT_TRUE(StoreController(ctx).store()) << prompter.lastText().toStdString();
    // D5 is the column of 2006, and it reads back as the text 6.
    EXPECT_EQ(dbtest::scalar(ours.dbMain, QStringLiteral("SELECT D5 FROM FD_DOLGELM WHERE "
                                                         "KODFOLDER = 501 AND KODPOK = 7"))
                  .toString(),
              QStringLiteral("6"));
}

// A batch fill reads the storage periods and the funds' structure in one statement: what
// it learns is what each statement alone tells, and a user who may not read the
// directories' sizes gets the periods alone (the fill then reads the structure itself).
TEST(StoragePeriodsChange, PeriodsReadWithTheStructureAreThoseReadAlone) {
    TestDatabases dbs;
    {
        // The owner's program object sets the years and the grants, and it is gone before the
        // users below connect.
        TdmMSSQL owner(AppPrompter());
        connect(owner, dbs);
        PrepareFunds(owner.dbMain);
        // The check of alone.dolg below expects '20032004' to give long-term years 2003 and 2004;
        // GODOPER gives operational 2005.
        dbtest::exec(owner.dbMain,
                     QStringLiteral("UPDATE NAST SET GODDOLG = '20032004', GODOPER = '2005'"));
        // CLERK is granted SELECT on exactly these six tables.
        for (const char* t : {"NAST", "SPISAGR", "FD_OPERAGR", "FD_DOLGAGR", "FD_OPERELM",
                              "FD_DOLGELM"})
            dbtest::exec(owner.dbMain, QStringLiteral("GRANT SELECT ON %1 TO CLERK").arg(t));
    }
    for (const QString& user : {TestDatabases::user(), QStringLiteral("CLERK")}) {
        SCOPED_TRACE(user.toStdString());
        ScriptedPrompter prompter;
        TdmMSSQL dm(prompter);
        dm.SetConnectionParams(dm.dbMain, dbs.factPath(), TestDatabases::password(), user);
        dm.dbMain.open();
        StoragePeriods alone, together;
        std::optional<FundStructure> structure;
        // The count comes back either way; only whether the structure comes back depends on the
        // user.
        const int count = LoadPeriodsAndAggregationCount(dm.dbMain, alone);
        EXPECT_EQ(LoadPeriodsAndAggregationCount(dm.dbMain, together, &structure), count);
        EXPECT_EQ(together.dolg, alone.dolg);
        EXPECT_EQ(together.oper, alone.oper);
        EXPECT_EQ(alone.dolg.years, (QList<int>{2003, 2004}));
        const bool owner = user != QLatin1String("CLERK");
        // Only the owner gets the structure; CLERK gets the periods alone.
        ASSERT_EQ(structure.has_value(), owner);
        if (!owner)
            continue;
        FundRows read(dm.dbMain, count), taken(dm.dbMain, count);
        read.readStructure();
        taken.useStructure(*structure);
        // The keys learnt from the given structure must match those read directly, for all four
        // fund tables.
        for (FundTable t : {FundTable::OperAgr, FundTable::DolgAgr, FundTable::OperElm,
                            FundTable::DolgElm})
            EXPECT_EQ(taken.uniqueKeys(t), read.uniqueKeys(t)) << int(t);
        // hasColumns must agree for each object kind, for a long-term (god 0) and an operational
        // year, over columns D1..D16.
        for (int objectType : {1, kObjectsDirectoryType})
            for (int god : {0, 2005})
                for (int k = 1; k <= 16; ++k) {
                    CellRequest request;
                    request.object.type = objectType;
                    request.god = god;
                    request.valueCols = {k};
                    EXPECT_EQ(taken.hasColumns(request), read.hasColumns(request))
                        << objectType << ' ' << god << " D" << k;
                }
    }
}

#include "core/AppContext.h"
#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "core/db/DbTransaction.h"
#include "table/ExchangeView.h"
#include "exchange/FactFunds.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "exchange/StoreController.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>
#include <tuple>

using namespace TableLayout;

namespace {

// One running program: its own data module on the fact database and its own table,
// whose cell C101 names indicator 7 of aggregation node 31 in 2003.
struct Program {
    explicit Program(const TestDatabases& dbs, const QString& user = TestDatabases::user())
        : dm(prompter) {
        dm.SetConnectionParams(dm.dbMain, dbs.factPath(), TestDatabases::password(), user);
        dm.dbMain.open();
        InitialWorkbook::build(book);
        model.readGeometry();
        book.setNumber(model.rowIdentSheet(), 101, rowSlotColumn(Slot::IndicatorCode), 7);
        book.setNumber(model.colIdentSheet(), model.colSlotRow(Slot::PeriodStart), 3, 2003);
        book.setNumber(1, int(TitleRow::Object), kTitleValueCol, 31);
        book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, 1);
        LoadStoragePeriods(dm, lists);
    }
    bool store(double value) { return store({{101, 3, value}}); }
    // Values by row and column of the one instance sheet.
    bool store(std::initializer_list<std::tuple<int, int, double>> values) {
        for (const auto& [row, col, value] : values)
            book.setNumber(1, row, col, value);
        prompter.answer(Answer::No);
        ExchangeContext ctx{model, dm, prompter, view, lists, 2, QStringLiteral("TESTER")};
        return StoreController(ctx).store();
    }

    // Object 501 instead of the aggregation node, indicator 8 in row 102 and March 2004 in
    // column D: a table whose cells go to FD_DOLGELM and FD_OPERELM, each with a unique
    // index on its key.
    void nameObjectCells() {
        book.setNumber(model.rowIdentSheet(), 102, rowSlotColumn(Slot::IndicatorCode), 8);
        book.setEntry(model.colIdentSheet(), model.colSlotRow(Slot::PeriodStart), 4,
                      QStringLiteral("1.3.2004"));
        book.setNumber(1, int(TitleRow::Object), kTitleValueCol, 501);
        book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
    }

    ScriptedPrompter prompter;
    TdmMSSQL dm;
    Workbook book;
    IdentModel model{book, prompter};
    ExchangeView view;
    StoragePeriods lists;
};

} // namespace

// The aggregation tables have no unique index before the first aggregation directory
// is made through the program (here the KOD columns were added by hand): nothing but
// taking turns keeps two programs from each inserting the same new fund row.
TEST(ConcurrentStore, TwoProgramsStoringOneNewCellAtOnceLeaveOneFundRow) {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    TestDatabases dbs;
    Program first(dbs), second(dbs);
    PrepareFunds(first.dm.dbMain);
    LoadStoragePeriods(first.dm, first.lists);
    LoadStoragePeriods(second.dm, second.lists);

    // The first program's store is still open when the second one starts its own.
    first.dm.dbMain.startTransaction();
    ASSERT_TRUE(first.store(1)) << first.prompter.lastText().toStdString();
    bool secondStored = false;
    std::thread other([&] { secondStored = second.store(2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    first.dm.dbMain.commit();
    other.join();

    EXPECT_TRUE(secondStored) << second.prompter.lastText().toStdString();
    const QVariantList rows =
        dbtest::column(first.dm.dbMain,
                       QStringLiteral("SELECT D1 FROM FD_DOLGAGR WHERE KOD1 = 31 AND KODPOK = 7"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toString(), QStringLiteral("2"));
}

// Taking a turn changes NAST; a user who may store into the funds but not change NAST
// stores as before.
TEST(ConcurrentStore, AUserWhoMayNotChangeNastStillStores) {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    TestDatabases dbs;
    {
        Program owner(dbs);
        PrepareFunds(owner.dm.dbMain);
        dbtest::exec(owner.dm.dbMain, QStringLiteral("GRANT SELECT ON NAST TO CLERK"));
        dbtest::exec(owner.dm.dbMain, QStringLiteral("GRANT ALL ON FD_DOLGAGR TO CLERK"));
    }
    Program clerk(dbs, QStringLiteral("CLERK"));
    EXPECT_THROW(dbtest::exec(clerk.dm.dbMain, QStringLiteral("UPDATE NAST SET NAMEELM = 'x'")),
                 DbError);
    ASSERT_TRUE(clerk.store(5)) << clerk.prompter.lastText().toStdString();
    EXPECT_EQ(
        dbtest::scalar(clerk.dm.dbMain,
                       QStringLiteral("SELECT D1 FROM FD_DOLGAGR WHERE KOD1 = 31 AND KODPOK = 7"))
            .toString(),
        QStringLiteral("5"));
}

// Two programs store the same cells of object tables at once, the second looking the keys
// up while the first's store is not yet committed. With new cells the second one's INSERT
// meets the unique index once the first commits, and it stores the sheet again over the
// rows the first one made; with cells stored before, its UPDATE waits for the first and
// then works on the new version. Each time the second store's values are the ones kept.
TEST(ConcurrentStore, TheSecondOfTwoStoresOfTheSameCellsAtOnceEndsWellAndWins) {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    TestDatabases dbs;
    Program first(dbs), second(dbs);
    PrepareFunds(first.dm.dbMain);
    for (Program* p : {&first, &second}) {
        LoadStoragePeriods(p->dm, p->lists);
        p->nameObjectCells();
    }
    const QVariant secondAttachment =
        dbtest::scalar(second.dm.dbMain, QStringLiteral("SELECT CURRENT_CONNECTION FROM "
                                                        "RDB$DATABASE"));
    auto watcher = dbs.connect(0);
    const auto rows = [&](const char* sql) {
        QStringList texts;
        for (const QVariant& v : dbtest::column(*watcher, QString::fromUtf8(sql)))
            texts << v.toString();
        return texts.join(QLatin1Char(' ')).toStdString();
    };

    const auto race = [&](double base, const char* secondWaitsIn) {
        SCOPED_TRACE(secondWaitsIn);
        first.dm.dbMain.startTransaction();
        ASSERT_TRUE(first.store(
            {{101, 3, base}, {101, 4, base + 1}, {102, 3, base + 2}, {102, 4, base + 3}}))
            << first.prompter.lastText().toStdString();
        second.prompter.clear();
        std::atomic<bool> secondDone = false;
        bool secondStored = false;
        std::thread other([&] {
            secondStored = second.store({{101, 3, base + 10},
                                         {101, 4, base + 11},
                                         {102, 3, base + 12},
                                         {102, 4, base + 13}});
            secondDone = true;
        });
        // The first program commits once the second one's statement waits for its rows.
        bool waiting = false;
        for (int look = 0; look < 3000 && !waiting && !secondDone; ++look) {
            waiting = RunInTransaction(*watcher, [&] {
                return dbtest::scalar(
                           *watcher,
                           // One row at a time here; through a server, several to a block.
                           QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE "
                                          "MON$ATTACHMENT_ID = :A AND MON$STATE = 1 "
                                          "AND MON$SQL_TEXT CONTAINING :S"),
                           {{"A", secondAttachment}, {"S", QString::fromLatin1(secondWaitsIn)}})
                           .toInt() > 0;
            });
            if (!waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        first.dm.dbMain.commit();
        other.join();
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(secondStored) << second.prompter.lastText().toStdString();
        // The one question asked of every store; no message after it.
        EXPECT_EQ(second.prompter.shown().size(), 1);
    };

    race(1, "INSERT");
    EXPECT_EQ(rows("SELECT KODPOK || ':' || D1 FROM FD_DOLGELM WHERE KODFOLDER = 501 "
                   "ORDER BY KODPOK"),
              "7:11 8:13");
    EXPECT_EQ(rows("SELECT KODPOK || ':' || D3 FROM FD_OPERELM WHERE KODFOLDER = 501 AND "
                   "GOD = 2004 ORDER BY KODPOK"),
              "7:12 8:14");
    race(100, "UPDATE");
    EXPECT_EQ(rows("SELECT KODPOK || ':' || D1 FROM FD_DOLGELM WHERE KODFOLDER = 501 "
                   "ORDER BY KODPOK"),
              "7:110 8:112");
    EXPECT_EQ(rows("SELECT KODPOK || ':' || D3 FROM FD_OPERELM WHERE KODFOLDER = 501 AND "
                   "GOD = 2004 ORDER BY KODPOK"),
              "7:111 8:113");
}

#include "exchange/DemoTables.h"
#include "support/DbTestHelpers.h"
#include "calc/IdentTest.h"
#include "table/CodeResolver.h"
#include "table/ExchangeView.h"
#include "exchange/FillController.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "calc/Recalculation.h"
#include "support/ScriptedPrompter.h"
#include "table/TableDocument.h"
#include "table/TableLayout.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/model/Workbook.h"

#include <cmath>

#include <gtest/gtest.h>

// The demo collection's tables, filled from the demo funds as a first start does.
TEST(DemoTables, FillShowsTheDemoFunds) {
    TestDatabases dbs(true);
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dbs.openBoth(dm);
    ASSERT_EQ(DemoTables::write(dm), 4);
    EXPECT_EQ(DemoTables::write(dm), 0); // never over a workbook already there

    auto fillTable = [&](int kod, Workbook& book, bool recalc = false) {
        TableDocument doc(dm, book, prompter);
        doc.open(*TableRef::read(dm, kod));
        StoragePeriods lists;
        LoadStoragePeriods(dm, lists);
        ExchangeView view;
        ExchangeContext ctx{doc.model(),
                            dm,
                            prompter,
                            view,
                            lists,
                            AggregationDirectoryCount(dm.dbMain),
                            QStringLiteral("SYSDBA")};
        prompter.answer(Answer::Yes);
        EXPECT_TRUE(FillController(ctx).fill()) << prompter.lastText().toStdString();
        if (recalc)
            Recalculation(doc.model(), prompter, false).AllPages();
    };

    // Each row's indicator reads as side identification would have left it: the code the
    // directory shows, and the directory's name beside it on the identification sheet.
    for (auto* builder : {&DemoTables::buildTerritoryTable, &DemoTables::buildObjectTable,
                          &DemoTables::buildTenderTable}) {
        using namespace TableLayout;
        Workbook book;
        builder(book);
        IdentModel model(book, AppPrompter());
        model.readGeometry();
        const Sheet& ident = book.sheet(model.rowIdentSheet());
        CodeResolver resolver(dm, prompter);
        int rows = 0;
        for (int r = model.firstBodyRow(); ident.number(r, rowSlotColumn(Slot::IndicatorCode)) > 0;
             ++r, ++rows) {
            const int code = int(ident.number(r, rowSlotColumn(Slot::IndicatorCode)));
            EXPECT_EQ(ident.text(r, rowSlotColumn(Slot::IndicatorShown)),
                      resolver.displayedCode(code))
                << code;
            if (builder == &DemoTables::buildTenderTable)
                continue; // its side is the list of items the suppliers were asked for
            const QString name =
                dbtest::scalar(dm.dbMain, QStringLiteral("SELECT NAMEFOLDER FROM POK "
                                                         "WHERE KODELMT = %1")
                                              .arg(code))
                    .toString();
            EXPECT_EQ(ident.text(r, kSideCol), name) << code;
            EXPECT_EQ(book.sheet(1).text(r, kSideCol), name) << code;
        }
        EXPECT_GE(rows, 4);
    }
    // And "Тестирование" finds nothing to say of them (the tender's sheets are suppliers,
    // whom no directory names).
    for (auto* builder : {&DemoTables::buildTerritoryTable, &DemoTables::buildObjectTable,
                          &DemoTables::buildTotalsTable}) {
        Workbook book;
        builder(book);
        IdentModel model(book, AppPrompter());
        model.readGeometry();
        ExchangeView view;
        ProtocolText protocol;
        EXPECT_EQ(IdentTest(model, dm, prompter, view, protocol).run(QStringLiteral("demo")), 0)
            << protocol.text.toStdString();
    }

    Workbook territories;
    fillTable(1, territories);
    // Southern district (sheet 3), beds (row 101) in 2023 (D2, column D).
    const QString beds =
        dbtest::scalar(dm.dbMain, QStringLiteral("SELECT D2 FROM FD_DOLGAGR WHERE KOD1 = 3 AND "
                                                 "KOD2 = 0 AND KODPOK = 1 AND KODPOK1 = 0 AND "
                                                 "KODPOK2 = 0"))
            .toString();
    ASSERT_FALSE(beds.isEmpty());
    EXPECT_DOUBLE_EQ(territories.sheet(3).number(101, 4), beds.toDouble());
    // Discharges (row 104) in March 2025 (column H).
    const QString march =
        dbtest::scalar(dm.dbMain, QStringLiteral("SELECT D3 FROM FD_OPERAGR WHERE KOD1 = 3 AND "
                                                 "KOD2 = 0 AND KODPOK = 4 AND GOD = 2025 AND "
                                                 "KODPOK1 = 0 AND KODPOK2 = 0"))
            .toString();
    ASSERT_FALSE(march.isEmpty());
    EXPECT_DOUBLE_EQ(territories.sheet(3).number(104, 9), march.toDouble());

    Workbook objects;
    fillTable(4, objects);
    const QString visits =
        dbtest::scalar(dm.dbMain, QStringLiteral("SELECT D5 FROM FD_OPERELM WHERE KODFOLDER = 2 "
                                                 "AND KODPOK = 15 AND GOD = 2025"))
            .toString();
    ASSERT_FALSE(visits.isEmpty());
    // May 2025 is column 5 + 4 = I on the first institution's sheet.
    EXPECT_DOUBLE_EQ(objects.sheet(1).number(101, 9), visits.toDouble());

    // The region's row is the sum of its districts only after "Пересчет"; the shares are
    // computed from that total in the same run (totals come first in the table's order).
    Workbook totals;
    fillTable(6, totals);
    const Sheet& filled = totals.sheet(1);
    const double north2023 = filled.number(102, 4);
    ASSERT_GT(north2023, 0);
    EXPECT_EQ(filled.number(101, 4), 0); // no fund value names the sum of the districts
    prompter.clear();
    Workbook recalculated;
    fillTable(6, recalculated, true);
    EXPECT_TRUE(prompter.texts().size() <= 1) << prompter.texts().join('|').toStdString();
    const Sheet& s = recalculated.sheet(1);
    for (int col = 3; col <= 6; ++col) {
        const double sum = s.number(102, col) + s.number(103, col) + s.number(104, col);
        ASSERT_GT(sum, 0);
        EXPECT_DOUBLE_EQ(s.number(101, col), sum);
        EXPECT_EQ(s.type(105, col), 1); // a constant
        EXPECT_DOUBLE_EQ(s.number(105, col), std::round(s.number(102, col) / sum * 1000) / 10);
    }
}

// Each demo table as the editor would have made it: every instance sheet laid out like
// the first (service rows and column A hidden, widths, header marks), the captions of the
// column identification beside their slots, the tender's period under "Начало периода".
TEST(DemoTables, EveryTableIsLaidOutAsTheEditorLaysItOut) {
    using namespace TableLayout;
    for (auto* builder : {&DemoTables::buildTerritoryTable, &DemoTables::buildObjectTable,
                          &DemoTables::buildTotalsTable, &DemoTables::buildTenderTable}) {
        Workbook book;
        builder(book);
        IdentModel model(book, AppPrompter());
        model.readGeometry();
        const Sheet& first = book.sheet(1);
        for (int s = 1; s <= model.instanceCount(); ++s) {
            const Sheet& sheet = book.sheet(s);
            SCOPED_TRACE(sheet.name().toStdString());
            EXPECT_TRUE(sheet.colHidden(kSettingsCol));
            for (int r = 1; r < model.firstShownTitleRow(); ++r)
                ASSERT_TRUE(sheet.rowHidden(r)) << r;
            for (int c = 1; c <= first.lastCol(); ++c)
                EXPECT_EQ(sheet.colWidth(c), first.colWidth(c)) << c;
            for (int r = kFirstHeaderRow; r <= model.lastHeaderRow(); ++r)
                EXPECT_EQ(sheet.rowHeading(r), QStringLiteral("---")) << r;
            EXPECT_FALSE(sheet.text(kLastTitleRow, kSideCol).isEmpty() &&
                         sheet.text(kLastTitleRow, kFirstDataCol).isEmpty())
                << "the sheet's title line";
        }
        const int colSheet = model.colIdentSheet();
        for (int i = 1; i <= kCaptionedSlots; ++i)
            EXPECT_EQ(book.sheet(colSheet).text(model.colSlotRow(Slot(i)), kSideCol),
                      IdentModel::colSlotCaption(Slot(i)))
                << i;
    }
    Workbook tender;
    DemoTables::buildTenderTable(tender);
    IdentModel model(tender, AppPrompter());
    model.readGeometry();
    EXPECT_EQ(model.headerRows(), 2);
    EXPECT_EQ(tender.sheet(model.colIdentSheet()).number(model.colSlotRow(Slot::PeriodStart), 5),
              2025);
    EXPECT_EQ(tender.sheet(3).text(model.firstBodyRow(), 3), QStringLiteral("уп."))
        << "the units reach every supplier's sheet";
}

#include "support/DbTestHelpers.h"
#include "exchange/DemoTables.h"
#include "table/ExchangeView.h"
#include "exchange/FillController.h"
#include "table/InstanceSheets.h"
#include "support/ScriptedPrompter.h"
#include "table/TableDocument.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "tender/TenderController.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace TableLayout;

// The demo's tender, as a user tries it after the first start: the consolidated order
// of the suppliers' offers, an order table per chosen supplier, and the allocation of an
// order table over the institutions that ordered.
TEST(TenderDemo, FromOffersToAllocation) {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    TestDatabases dbs(true);
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dbs.openBoth(dm);
    ASSERT_EQ(DemoTables::write(dm), 4);

    struct Open {
        Workbook book;
        TableRef table;
        std::unique_ptr<TableDocument> doc;
        std::unique_ptr<InstanceSheets> sheets;
        ExchangeView view;
        StoragePeriods lists;
    };
    auto open = [&](Open& o, int kod) {
        o.doc = std::make_unique<TableDocument>(dm, o.book, prompter);
        o.doc->open(*TableRef::read(dm, kod));
        o.sheets = std::make_unique<InstanceSheets>(dm, o.doc->model(), prompter, o.doc->table());
        LoadStoragePeriods(dm, o.lists);
        return TenderController(dm, o.doc->model(), *o.sheets, prompter, o.doc->table(), [&] {
            ExchangeContext ctx{o.doc->model(),          dm, prompter, o.view, o.lists, 2,
                                QStringLiteral("SYSDBA")};
            FillController fill(ctx);
            fill.setTenderMode(true);
            return fill.fill();
        });
    };

    Open offers;
    TenderController t = open(offers, 7);
    ASSERT_TRUE(t.consolidateOrder());
    ASSERT_TRUE(t.makeSpecifications()) << prompter.texts().join(u'|').toStdString();
    // Every command of the tender deletes and inserts its result sheets: a sheet is looked
    // up again after each.
    const Sheet* svod = &offers.book.sheet(1);
    // Equal prices of 52.30: the smaller offer comes first.
    EXPECT_EQ(svod->text(104, 8), QStringLiteral("АО \"Медснаб\""));
    EXPECT_DOUBLE_EQ(svod->number(102, 5), 150) << "the cheapest offers less than asked";
    const QVariantList made = dbtest::column(
        dm.dbTab, QStringLiteral("SELECT KODELMT FROM CAT WHERE KODALT = 'Спец.' AND "
                                 "NAMEFOLDER = 'Спецификация - ООО \"Здоровье\"'"));
    ASSERT_EQ(made.size(), 1);

    // The user excludes М03 on the row identification sheet and orders again: the item's
    // row stays empty, the order's cost leaves it out; the analysis follows.
    const int rowSheet = offers.doc->model().rowIdentSheet();
    offers.book.setText(rowSheet, 104, rowSlotColumn(Slot::IndicatorShown), QStringLiteral("0"));
    ASSERT_TRUE(t.consolidateOrder());
    svod = &offers.book.sheet(1);
    for (int col = 5; col <= 8; ++col)
        EXPECT_EQ(svod->type(104, col), 0) << col;
    EXPECT_EQ(svod->type(100, 9), 0) << "no caption of the sorted offers";
    EXPECT_EQ(svod->text(107, 2), QStringLiteral("Стоимость заказа"));
    EXPECT_DOUBLE_EQ(svod->number(107, 7), 85788);
    const Sheet& sorted = offers.book.sheet(2);
    EXPECT_EQ(sorted.text(100, 6), QStringLiteral("Цена"));
    EXPECT_EQ(sorted.type(101, 6), 0) << "no second caption row copied from an offer sheet";
    ASSERT_TRUE(t.analyseAllocation());
    EXPECT_EQ(offers.book.sheet(1).name(), QStringLiteral("Анализ цен"));
    EXPECT_EQ(offers.book.sheet(3).name(), QStringLiteral("Сводный заказ"));
    EXPECT_EQ(offers.book.sheet(4).name(), QStringLiteral("Сортировка"));
    EXPECT_EQ(offers.book.sheet(1).type(101, 6), 0);
    // Averages and percentages read with two decimals, whatever the division left.
    int computed = 0;
    for (int row = 102; row <= 110; ++row)
        for (int col : {8, 9, 11})
            if (offers.book.sheet(1).type(row, col) != 0) {
                ++computed;
                EXPECT_TRUE(offers.book.sheet(1).formattedText(row, col).contains(
                    QRegularExpression(QStringLiteral("^-?\\d+[,.]\\d\\d$"))))
                    << row << ":" << col << " "
                    << offers.book.sheet(1).formattedText(row, col).toStdString();
            }
    EXPECT_GT(computed, 3);
    const Sheet& power = offers.book.sheet(2);
    EXPECT_EQ(power.name(), QStringLiteral("Мощность поставщиков"));
    EXPECT_EQ(power.text(102, 2), QStringLiteral("ООО \"Здоровье\""));
    EXPECT_EQ(power.text(104, 2), QStringLiteral("ООО \"Фармация\""));
    for (int row = 105; row <= 107; ++row)
        for (int col = 1; col <= 8; ++col)
            EXPECT_EQ(power.type(row, col), 0) << "only a row per supplier: " << row << ":" << col;
    for (int col = 4; col <= 8; ++col)
        EXPECT_EQ(power.type(100, col), 0) << "no captions of the consolidated order: " << col;

    Open supplierOrder;
    TenderController s = open(supplierOrder, made[0].toInt());
    prompter.choice(1); // "ЛПУ тендера"
    ASSERT_TRUE(s.makeAllotment()) << prompter.texts().join(u'|').toStdString();
    ASSERT_EQ(supplierOrder.book.sheetCount(), 3 + 3);
    // The last institution of the list stands first; items: 24, 26, 27.
    const Sheet& south = supplierOrder.book.sheet(1);
    EXPECT_TRUE(south.text(99, 3).endsWith(QStringLiteral("Южная центральная районная больница")));
    EXPECT_EQ(south.name(), QStringLiteral("Южная центральная районная боль"));
    EXPECT_DOUBLE_EQ(south.number(102, 5), 100);
    EXPECT_DOUBLE_EQ(south.number(102, 7), 100 * 115.75);
    // The sheet behind hides the items its institution did not order; this one shows its own.
    for (int row = 102; row <= 104; ++row)
        EXPECT_FALSE(south.rowHidden(row)) << row;
    EXPECT_TRUE(south.format(102, 2).wordWrap);
    EXPECT_FALSE(south.format(99, 3).wordWrap) << "the title line is read whole";
    const Sheet& north = supplierOrder.book.sheet(2);
    EXPECT_TRUE(north.rowHidden(102)) << "the northern hospital ordered no ceftriaxone";
    EXPECT_DOUBLE_EQ(north.number(103, 7), 90 * 19.8);
}

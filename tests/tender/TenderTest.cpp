/*
 * Tests TenderController and SupplierReplacement on workbooks built in memory, with the fact and
 * table databases shared across the suite. The suite opens the databases once, prepares funds in
 * the main one and makes a test collection in the table one. Each test gets a fresh workbook with
 * its model, instance sheets and storage periods. suppliers lays out an offer table with one
 * instance sheet per supplier, and offer fills one supplier's row. tender() builds a controller
 * whose fill step runs a FillController in tender mode over the fixture's own model and view. Most
 * tests first run consolidateOrder, since the other commands fail without its sheets.
 */
#include "support/DbTestHelpers.h"
#include "table/ExchangeView.h"
#include "exchange/FactFunds.h"
#include "exchange/FillController.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/InstanceSheets.h"
#include "support/ScriptedPrompter.h"
#include "tender/SupplierReplacement.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "tender/TenderController.h"
#include "support/TestCollection.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

using namespace TableLayout;

namespace {

class TenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The databases are opened before the connection is used, and PrepareFunds runs on the
        // main database before any test fills from funds.
        s_dbs = std::make_unique<TestDatabases>();
        s_dm = std::make_unique<TdmMSSQL>(AppPrompter());
        s_dbs->openBoth(*s_dm);
        PrepareFunds(s_dm->dbMain);
        s_collection = std::make_unique<TestCollection>(s_dm->dbTab, QStringLiteral("Тендер"));
    }
    static void TearDownTestSuite() {
        // Members are reset in the reverse order of creation: the collection works through dbTab,
        // so it goes before the connection, and the connection before the databases.
        s_collection.reset();
        s_dm.reset();
        s_dbs.reset();
    }
    static DbConnection& fact() { return s_dm->dbMain; }
    static DbConnection& tab() { return s_dm->dbTab; }
    static int newTable(const QString& kodAlt) {
        return s_collection->addTable(QStringLiteral("Предложения"), kodAlt);
    }

    void SetUp() override {
        BookLocale::setDecimalSeparator(QLatin1Char('.'));
        BookLocale::setDateSeparator(QLatin1Char('.'));
        AppContext::setSystemDateSeparator(QLatin1Char('.'));
        // The separators are set before the storage periods are loaded; TenderDemoTest reads
        // periods and dates written with '.'.
        LoadStoragePeriods(*s_dm, m_lists);
    }

    // A table of supplier offers: one instance sheet per supplier, two header rows,
    // items from row 102.
    void suppliers(const QStringList& names) {
        InitialWorkbook::build(m_book);
        m_model.readGeometry();
        // The instance count comes from the geometry, which is read again after each insertion;
        // with three names, sheets are added until three instances exist.
        while (m_model.instanceCount() < names.size()) {
            m_book.insertSheet(1);
            m_model.readGeometry();
        }
        m_model.setHeaderRows(2);
        for (int s = 1; s <= names.size(); ++s)
            m_book.setText(s, 99, 3, names[s - 1]);
        m_table.kodAlt = QStringLiteral("Пост.");
    }
    // Requested volume on every sheet; offered volume and price on the supplier's.
    void offer(int row, int sheet, double requested, double volume, double price) {
        // Columns 5, 6 and 7 hold the requested volume, the offered volume and the price.
        m_book.setNumber(sheet, row, 5, requested);
        m_book.setNumber(sheet, row, 6, volume);
        m_book.setNumber(sheet, row, 7, price);
    }
    TenderController tender() {
        // The fill callback captures this, so the controller must not outlive the fixture.
        return TenderController(*s_dm, m_model, m_sheets, m_prompter, m_table, [this] {
            ExchangeContext ctx{
                m_model, *s_dm, m_prompter, m_view, m_lists, 2, QStringLiteral("TESTER")};
            FillController fill(ctx);
            fill.setTenderMode(true);
            return fill.fill();
        });
    }
    QString mark(int s) const { return TenderController::markOf(m_book, s); }
    const Sheet& sheet(int s) const { return m_book.sheet(s); }

    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline std::unique_ptr<TdmMSSQL> s_dm;
    static inline std::unique_ptr<TestCollection> s_collection;
    Workbook m_book;
    ScriptedPrompter m_prompter;
    // Declaration order matters: m_model refers to m_book, and m_sheets refers to m_model and
    // m_table, so each must be built after the members it refers to.
    IdentModel m_model{m_book, m_prompter};
    TableRef m_table;
    // Needs s_dm, which SetUpTestSuite creates before any fixture object is constructed.
    InstanceSheets m_sheets{*s_dm, m_model, m_prompter, m_table};
    ExchangeView m_view;
    StoragePeriods m_lists;
};

} // namespace

TEST_F(TenderTest, ConsolidatedOrderSortsOffersAsNumbers) {
    suppliers({QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")});
    // Price x 1000 compared as text would put 10 before 9.5005, -1 before -2 and 1e16
    // before 10.
    offer(102, 1, 10, 20, 10);
    // Row 102 sorts to Бета (9.5), Гамма (9.5005), Альфа (10); row 103 to Бета (-2), Альфа (-1),
    // Гамма (1e16).
    offer(102, 2, 10, 20, 9.5);
    offer(102, 3, 10, 20, 9.5005);
    offer(103, 1, 5, 5, -1);
    offer(103, 2, 5, 5, -2);
    offer(103, 3, 5, 5, 1e16);
    // Equal prices: the smaller volume first; it covers a part of the request only.
    offer(104, 1, 10, 3, 7);
    // Both offers cost 7, so Бета with volume 1 sorts before Альфа with 3.
    offer(104, 2, 10, 1, 7);
    m_book.setNumber(1, 105, 5, 4); // asked for, offered by nobody
    offer(106, 1, 1, 1, 1);
    // "0" in the shown slot excludes row 106 from the order.
    m_book.setText(m_model.rowIdentSheet(), 106, rowSlotColumn(Slot::IndicatorShown),
                   QStringLiteral("0"));

    TenderController t = tender();
    // A second run must give the same seven sheets and marks: consolidation replaces its Svod and
    // Sort sheets rather than adding more.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(t.consolidateOrder());
        ASSERT_EQ(m_book.sheetCount(), 7) << "run " << run;
        EXPECT_EQ(mark(1), QStringLiteral("Svod"));
        EXPECT_EQ(mark(2), QStringLiteral("Sort"));
        for (int s = 3; s <= 5; ++s)
            EXPECT_EQ(mark(s), QString()) << s;
    }
    EXPECT_EQ(sheet(1).text(99, 3), QStringLiteral("Сводный заказ поставщикам"));
    EXPECT_EQ(sheet(2).text(99, 3), QStringLiteral("Сортировка поставщиков по ценам"));
    const Sheet& so = sheet(2);
    auto order = [&](int r) {
        QStringList out;
        // Column 1 holds the number of offers in the row, and the supplier names sit at columns 8,
        // 11, 14 and so on.
        for (int i = 0; i < int(so.number(r, 1)); ++i)
            out << so.text(r, 8 + 3 * i);
        return out.join(u',');
    };
    EXPECT_EQ(order(102), QStringLiteral("Бета,Гамма,Альфа"));
    EXPECT_EQ(order(103), QStringLiteral("Бета,Альфа,Гамма"));
    EXPECT_EQ(order(104), QStringLiteral("Бета,Альфа"));
    EXPECT_DOUBLE_EQ(so.number(102, 6), 9.5);
    // Three offers put the average at 6 + 3 × 3 = 15.
    EXPECT_DOUBLE_EQ(so.number(102, 15), (10 + 9.5 + 9.5005) / 3) << "average at 6 + 3n";
    EXPECT_EQ(so.type(105, 1), 0);

    const Sheet& sv = sheet(1);
    EXPECT_DOUBLE_EQ(sv.number(102, 5), 10);
    // Cost is the requested 10 times Бета's price 9.5, which is 95.
    EXPECT_DOUBLE_EQ(sv.number(102, 7), 95);
    EXPECT_EQ(sv.text(102, 8), QStringLiteral("Бета"));
    // Бета is cheapest at row 104 but offers 1 of the 10 asked, so the order takes 1.
    EXPECT_DOUBLE_EQ(sv.number(104, 5), 1) << "only what the cheapest offers";
    // The row identification sheet is looked up again, since the inserted sheets may have moved
    // it.
    const int rowsNow = m_model.rowIdentSheet();
    // Row 105 was asked for but has no offer, so it is marked "Прятать"; row 102 had offers and
    // gets no mark.
    EXPECT_EQ(sheet(rowsNow).text(105, 3), QStringLiteral("Прятать"));
    EXPECT_EQ(sheet(rowsNow).text(102, 3), QString());
    EXPECT_EQ(sv.type(106, 5), 0) << "an excluded item";
    EXPECT_EQ(sv.text(107, 2), QStringLiteral("Стоимость заказа"));
    // The total row sums the cost column over every item row, including the empty 105 and 106.
    EXPECT_EQ(sv.formula(107, 7), QStringLiteral("=SUM(G102:G106)"));
    EXPECT_EQ(sheet(1).text(100, 5), QStringLiteral("Объем"));
    EXPECT_EQ(sheet(1).text(101, 5), QStringLiteral("поставки"));
}

TEST_F(TenderTest, AnalysisWithAZeroMinimumPriceShowsNoPercentage) {
    suppliers({QStringLiteral("Альфа"), QStringLiteral("Бета")});
    TenderController t = tender();
    // Analysis before consolidation fails and tells the user which command is missing.
    EXPECT_FALSE(t.analyseAllocation());
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Не выполнена операция \"Сводный заказ\""));

    // Альфа's price is 0 at row 102, the case where a percentage would divide by zero.
    offer(102, 1, 10, 5, 0);
    offer(102, 2, 10, 20, 4);
    offer(103, 1, 2, 2, 3);
    offer(103, 2, 2, 2, 5);
    ASSERT_TRUE(t.consolidateOrder());
    // Like consolidation, a repeated analysis replaces its own sheets: eight both times, with Anal
    // and Power placed before Svod and Sort.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(t.analyseAllocation());
        ASSERT_EQ(m_book.sheetCount(), 8) << "run " << run;
    }
    EXPECT_EQ(mark(1), QStringLiteral("Anal"));
    EXPECT_EQ(mark(2), QStringLiteral("Power"));
    EXPECT_EQ(mark(3), QStringLiteral("Svod"));
    EXPECT_EQ(mark(4), QStringLiteral("Sort"));
    const Sheet& an = sheet(1);
    // Альфа, the cheapest, offers 5 of the 10 asked: 5 − 10 = −5.
    EXPECT_DOUBLE_EQ(an.number(102, 6), -5) << "deficit";
    EXPECT_DOUBLE_EQ(an.number(102, 7), 0);
    EXPECT_EQ(an.type(102, 9), 0) << "no percentage over a zero price";
    EXPECT_EQ(an.type(102, 11), 0);
    EXPECT_DOUBLE_EQ(an.number(102, 10), 4);
    // Row 103 prices 3 and 5 average 4; over the minimum 3 that gives (4 − 3) / 3 × 100 ≈ 33.33.
    EXPECT_DOUBLE_EQ(an.number(103, 9), (4.0 - 3) / 3 * 100);
    EXPECT_DOUBLE_EQ(an.number(104, 7), 6) << "10 x 0 + 2 x 3";
    EXPECT_DOUBLE_EQ(an.number(104, 10), 50);
    EXPECT_DOUBLE_EQ(an.number(104, 11), (50.0 - 6) / 6 * 100);
    const Sheet& pw = sheet(2);
    EXPECT_EQ(pw.text(102, 2), QStringLiteral("Бета")) << "from the last supplier";
    // Бета is above the row's average at both rows: 4 over an average of 2, and 5 over 4.
    EXPECT_DOUBLE_EQ(pw.number(102, 6), 2) << "above the average twice";
    EXPECT_EQ(pw.text(103, 2), QStringLiteral("Альфа"));
    EXPECT_DOUBLE_EQ(pw.number(103, 4), 2) << "cheapest twice";
    EXPECT_DOUBLE_EQ(pw.number(103, 7), 6);
    EXPECT_EQ(pw.text(100, 3), QStringLiteral("   Количество позиций:        всего: 2"));
    // No cell of the analysis may show an infinity text from the zero price.
    for (int c = 5; c <= 11; ++c)
        for (int r = 102; r <= 104; ++r)
            EXPECT_FALSE(an.text(r, c).contains(QLatin1String("inf"))) << r << "," << c;
}

TEST_F(TenderTest, AllocationMakesASheetPerInstitutionFilledAlone) {
    // A supplier order table: items 7 and 8, volume from the funds in column E (2003), price in
    // F, cost in G; columns H and I show the unit and the row numbers.
    InitialWorkbook::build(m_book);
    m_model.readGeometry();
    m_book.insertSheet(1);
    m_model.readGeometry();
    m_table.kodAlt = QStringLiteral("Спец. 1");
    const int rows = m_model.rowIdentSheet();
    const int cols = m_model.colIdentSheet();
    m_book.setNumber(rows, 101, rowSlotColumn(Slot::IndicatorCode), 7);
    m_book.setNumber(rows, 102, rowSlotColumn(Slot::IndicatorCode), 8);
    m_book.setNumber(cols, m_model.colSlotRow(Slot::PeriodStart), 5, 2003);
    m_book.setNumber(cols, 1, 4, SpecialKind::Unit);
    m_book.setNumber(cols, 1, 8, SpecialKind::Unit);
    m_book.setNumber(cols, 1, 9, SpecialKind::NumberingBase + 1);
    m_book.setNumber(cols, 1, 5, SpecialKind::Arbitrary);
    m_book.setNumber(cols, 1, 6, SpecialKind::Arbitrary);
    m_book.setNumber(cols, 1, 7, SpecialKind::Arbitrary);
    for (int s = 1; s <= 2; ++s) {
        m_book.setText(s, 99, 3, QStringLiteral("Спецификация"));
        m_book.setNumber(s, 101, 5, 100 + s);
        m_book.setNumber(s, 101, 6, 2.5);
        m_book.setNumber(s, 102, 5, 200 + s);
        m_book.setNumber(s, 102, 6, 4);
    }
    // Fund rows give folder 501 a volume of 10 for indicator 7, and folder 502 a volume of 3 for
    // indicator 8.
    dbtest::exec(fact(), QStringLiteral("DELETE FROM FD_DOLGELM"));
    dbtest::exec(fact(), QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, "
                                        "KODPOK2, D1) VALUES (501, 7, 0, 0, '10')"));
    dbtest::exec(fact(), QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, "
                                        "KODPOK2, D1) VALUES (502, 8, 0, 0, '3')"));
    TenderController t = tender();
    EXPECT_FALSE(t.makeAllotment());
    // Without any list, the command stops with a message and adds no sheet.
    EXPECT_EQ(m_prompter.texts().last(), QStringLiteral("Список ЛПУ не создан"))
        << m_prompter.texts().join(u'|').toStdString();

    dbtest::exec(fact(), QStringLiteral("INSERT INTO SPIS (NAME) VALUES ('ЛПУ')"));
    const int spis =
        dbtest::scalar(fact(), QStringLiteral("SELECT MAX(KODSPIS) FROM SPIS")).toInt();
    // A level-1 member with code 1 and two level-2 members, 501 and 502, which match the fund
    // folders above.
    for (const auto& [npp, kod, tip, ur, name] :
         {std::tuple{1, 1, 1, 1, "Район"}, std::tuple{2, 501, 99, 2, "Один"},
          std::tuple{3, 502, 99, 2, "Два"}})
        dbtest::exec(fact(),
                     QStringLiteral("INSERT INTO SPISELMT (KODSPIS, NPP, KOD, TIP, UR, NAMEOBJ) "
                                    "VALUES (:S, :N, :K, :T, :U, :M)"),
                     {{"S", spis},
                      {"N", npp},
                      {"K", kod},
                      {"T", tip},
                      {"U", ur},
                      {"M", QString::fromUtf8(name)}});
    m_book.setActiveSheet(2);
    // A choice of -1 stands for Escape in the list dialog.
    m_prompter.choice(-1);
    EXPECT_FALSE(t.makeAllotment());
    EXPECT_EQ(m_book.sheetCount(), 4) << "Escape changes nothing";
    // The column kinds are still the original ones, so the cancelled run touched nothing.
    EXPECT_DOUBLE_EQ(sheet(cols).number(1, 5), SpecialKind::Arbitrary);

    m_prompter.choice(0);
    ASSERT_TRUE(t.makeAllotment());
    // Two new sheets for the two level-2 members make six.
    ASSERT_EQ(m_book.sheetCount(), 6) << "the level-1 member gets no sheet";
    for (const auto& shown : m_prompter.shown())
        EXPECT_NE(shown.kind, ScriptedPrompter::Kind::Question) << shown.text.toStdString();
    // Sheets go in front of the active one: the last member ends up first.
    EXPECT_EQ(sheet(3).text(99, 3), QStringLiteral("Спецификация - Один"));
    // Each new sheet goes in at position 2, so Один, inserted first, is pushed to 3 by Два.
    EXPECT_EQ(sheet(2).text(99, 3), QStringLiteral("Спецификация - Два"));
    EXPECT_EQ(sheet(3).name(), QStringLiteral("Один")) << "the tab names the institution";
    EXPECT_EQ(sheet(2).name(), QStringLiteral("Два"));
    EXPECT_DOUBLE_EQ(sheet(3).number(9, 3), 501);
    EXPECT_EQ(sheet(3).text(4, 3), QStringLiteral("Объект"));
    EXPECT_DOUBLE_EQ(sheet(3).number(101, 5), 10);
    // Volume 10 from the funds times price 2.5 gives a cost of 25.
    EXPECT_DOUBLE_EQ(sheet(3).number(101, 7), 25);
    EXPECT_TRUE(sheet(3).rowHidden(102)) << "nothing for this institution";
    EXPECT_FALSE(sheet(3).rowHidden(101));
    EXPECT_TRUE(sheet(2).rowHidden(101));
    // Folder 502 gets 3 of indicator 8 at price 4, so 3 × 4 = 12.
    EXPECT_DOUBLE_EQ(sheet(2).number(102, 7), 12);
    // Filled alone: both sheets of the order table keep their volumes.
    EXPECT_DOUBLE_EQ(sheet(4).number(101, 5), 102);
    // The original sheets, now at 1 and 4, keep their own volumes 101 and 102.
    EXPECT_DOUBLE_EQ(sheet(1).number(101, 5), 101);
    const int colsNow = m_model.colIdentSheet();
    // Only arbitrary columns became data columns; the unit column stays one.
    EXPECT_DOUBLE_EQ(sheet(colsNow).number(1, 8), SpecialKind::Unit);
    EXPECT_DOUBLE_EQ(sheet(colsNow).number(1, 9), SpecialKind::NumberingBase + 1);
    // The arbitrary volume column 5 now has kind 0, while the unit and numbering columns keep
    // their kinds.
    EXPECT_DOUBLE_EQ(sheet(colsNow).number(1, 5), 0);
}

// Each supplier of the consolidated order gets a table of its items; a table whose
// workbook cannot be written is not made at all, and the command stops there.
TEST_F(TenderTest, SupplierOrderTablesPerSupplierAndNoneWithoutItsWorkbook) {
    suppliers({QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")});
    m_table.kodElmt = newTable(QStringLiteral("Пост."));
    for (int s = 1; s <= 3; ++s)
        for (int r = 102; r <= 104; ++r)
            m_book.setText(s, r, 2, QStringLiteral("Позиция %1").arg(r));
    // The cheapest per row: Альфа at 102, Бета at 103, Гамма at 104, so each supplier gets one
    // item.
    offer(102, 1, 10, 20, 1); // Альфа
    offer(102, 2, 10, 20, 2);
    offer(103, 2, 4, 20, 3); // Бета
    offer(103, 3, 4, 20, 5);
    offer(104, 3, 6, 20, 7); // Гамма
    offer(104, 1, 6, 20, 8);
    TenderController t = tender();
    // Without a consolidated sheet the command refuses with this message.
    EXPECT_FALSE(t.makeSpecifications());
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("        Отсутствует сводный лист!\r\nНеобходимо выполнить операцию "
                             "\"Сводный заказ\""));
    ASSERT_TRUE(t.consolidateOrder());

    const auto tables = [&] {
        return dbtest::column(tab(),
                              QStringLiteral("SELECT NAMEFOLDER FROM CAT WHERE KODFOLDER = "
                                             ":F AND KODALT = 'Спец.' ORDER BY NPP"),
                              {{"F", s_collection->folder()}});
    };
    dbtest::exec(tab(), QStringLiteral("CREATE EXCEPTION NO_BOOK 'no book'"));
    // The trigger makes writing Бета's workbook into TABF1 raise NO_BOOK; the other tables pass.
    dbtest::exec(tab(), QStringLiteral(
                            "CREATE TRIGGER CAT_NO_BOOK FOR CAT BEFORE UPDATE AS BEGIN "
                            "IF (NEW.NAMEFOLDER = 'Спецификация - Бета' AND NEW.TABF1 IS NOT NULL) "
                            "THEN EXCEPTION NO_BOOK; END"));
    EXPECT_FALSE(t.makeSpecifications());
    EXPECT_TRUE(m_prompter.texts().last().startsWith(
        QStringLiteral("Ошибка при создании таблицы со спецификациями\r\n\r\n")))
        << m_prompter.texts().last().toStdString();
    const QVariantList made = tables();
    // Альфа's table is kept. Бета's failed one leaves no CAT row, and Гамма is never tried.
    ASSERT_EQ(made.size(), 1) << "Бета is not made, Гамма not tried";
    EXPECT_EQ(made[0].toString(), QStringLiteral("Спецификация - Альфа"));
    dbtest::exec(tab(), QStringLiteral("DROP TRIGGER CAT_NO_BOOK"));
    // Remove the trigger and the tables made so far, so the next run starts from none.
    dbtest::exec(tab(), QStringLiteral("DELETE FROM CAT WHERE KODALT = 'Спец.'"));

    ASSERT_TRUE(t.makeSpecifications());
    ASSERT_EQ(tables().size(), 3);
    const QByteArray bytes =
        dbtest::scalar(tab(), QStringLiteral("SELECT TABF1 FROM CAT WHERE NAMEFOLDER = "
                                             "'Спецификация - Бета'"))
            .toByteArray();
    Workbook order;
    ASSERT_TRUE(NativeFormat::load(order, bytes));
    ASSERT_EQ(order.sheetCount(), 3);
    const Sheet& items = order.sheet(1);
    EXPECT_EQ(items.text(99, 3), QStringLiteral("Бета"));
    EXPECT_EQ(items.text(102, 2), QStringLiteral("Позиция 103"));
    // Бета's one item, row 103, moves to row 102 with volume 4, price 3 and cost 4 × 3 = 12.
    EXPECT_DOUBLE_EQ(items.number(102, 5), 4);
    EXPECT_DOUBLE_EQ(items.number(102, 6), 3);
    EXPECT_DOUBLE_EQ(items.number(102, 7), 12);
    EXPECT_EQ(items.text(103, 2), QString()) << "one item, no total row";
    EXPECT_TRUE(items.colHidden(1));
}

TEST_F(TenderTest, SupplierReplacementShowsOffersAndReplacesAsOneUndoStep) {
    suppliers({QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")});
    m_book.setText(1, 102, kSideCol, QStringLiteral("Бинт"));
    m_book.setText(1, 102, 3, QStringLiteral("стерильный"));
    m_book.setText(1, 102, 4, QStringLiteral("10 см"));
    offer(102, 1, 10, 20, 5);
    offer(102, 2, 10, 8, 6);
    offer(102, 3, 10, 20, 7.5);
    offer(103, 1, 4, 4, 2);
    offer(103, 2, 4, 4, 3);
    // Row 104 has a single offer, so there is nothing to choose.
    offer(104, 1, 3, 3, 1); // a single offer: nothing to choose
    offer(105, 2, 2, 2, 1); // supplied by another
    offer(105, 3, 2, 2, 4);
    offer(106, 1, 1, 1, 0); // the chosen supplier offers nothing here; a zero price
    offer(106, 3, 1, 1, 2);
    ASSERT_TRUE(tender().consolidateOrder());
    // Only an item row of the consolidated sheet opens the dialog.
    EXPECT_TRUE(SupplierReplacement::opensAt(m_model, 1, 102));
    EXPECT_FALSE(SupplierReplacement::opensAt(m_model, 1, 107)) << "the total row";
    EXPECT_FALSE(SupplierReplacement::opensAt(m_model, 1, 101)) << "a header row";
    EXPECT_FALSE(SupplierReplacement::opensAt(m_model, 2, 102)) << "the sorted offers";
    EXPECT_FALSE(SupplierReplacement::opensAt(m_model, 3, 102)) << "a supplier's sheet";

    SupplierReplacement r(m_model, 1, 102);
    // Side text, then the texts of columns 3 and 4, with a line break after the first and two
    // spaces between the others.
    EXPECT_EQ(r.item(), QStringLiteral("Бинт\nстерильный  10 см"));
    EXPECT_EQ(r.currentSupplier(), QStringLiteral("Альфа"));
    EXPECT_DOUBLE_EQ(r.currentPrice(), 5);
    // Current cost is the requested 10 times Альфа's price 5, which is 50.
    EXPECT_DOUBLE_EQ(r.currentCost(), 50);
    EXPECT_DOUBLE_EQ(r.currentDeficit(), 0);
    ASSERT_EQ(r.offers().size(), 3u);
    EXPECT_EQ(r.offers()[2].supplier, QStringLiteral("Гамма"));
    // Index 1 points to Бета, the offer listed after the current supplier.
    EXPECT_EQ(r.preselected(), 1);
    SupplierReplacement::Figures f = r.figures(1);
    EXPECT_DOUBLE_EQ(f.price, 6);
    // Бета offers only 8, so 8 × 6 = 48, with a deficit of 10 − 8 = 2.
    EXPECT_DOUBLE_EQ(f.cost, 48);
    EXPECT_DOUBLE_EQ(f.deficit, 2);
    // The percentage is (6 − 5) / 5 = 20%, and the deviation is 48 − 50 = −2.
    EXPECT_EQ(f.percent, QStringLiteral("20.00%"));
    EXPECT_EQ(f.deviation, QStringLiteral("-2.00"));
    f = r.figures(2);
    EXPECT_EQ(f.percent, QStringLiteral("50.00%"));
    // Гамма's cost is 20 × 7.5 = 150, so the deviation is +100 and the percentage (7.5 − 5) / 5 =
    // 50%; it offers 10 more than asked.
    EXPECT_EQ(f.deviation, QStringLiteral("+100.00"));
    EXPECT_DOUBLE_EQ(f.deficit, -10);
    EXPECT_TRUE(SupplierReplacement(m_model, 1, 104).offers().empty());
    const SupplierReplacement::Figures zero = SupplierReplacement(m_model, 1, 106).figures(1);
    EXPECT_EQ(zero.percent, QString()) << "no percentage over a zero price";
    // At row 106 the current price is 0, so there is no percentage; the other offer costs 1 × 2, a
    // deviation of +2.
    EXPECT_EQ(zero.deviation, QStringLiteral("+2.00"));

    m_book.undoStack().setEnabled(true);
    // The call returns 2 and changes rows 102 and 103, where Альфа was chosen and Бета has an
    // offer.
    EXPECT_EQ(r.apply(1, true), 2);
    const Sheet& sv = sheet(1);
    EXPECT_EQ(sv.text(102, 8), QStringLiteral("Бета"));
    EXPECT_DOUBLE_EQ(sv.number(102, 5), 8) << "the offered volume";
    EXPECT_DOUBLE_EQ(sv.number(102, 7), 48);
    EXPECT_EQ(sv.text(103, 8), QStringLiteral("Бета"));
    // Row 103 takes Бета's own price there, 3, for a cost of 4 × 3 = 12.
    EXPECT_DOUBLE_EQ(sv.number(103, 6), 3) << "that row's own offer";
    EXPECT_DOUBLE_EQ(sv.number(103, 7), 12);
    EXPECT_EQ(sv.text(104, 8), QStringLiteral("Альфа"));
    // Rows 104 to 106 keep their suppliers: Бета had no offer at 104 or 106, and 105 already was
    // Бета's.
    EXPECT_EQ(sv.text(105, 8), QStringLiteral("Бета"));
    EXPECT_DOUBLE_EQ(sv.number(105, 6), 1);
    EXPECT_EQ(sv.text(106, 8), QStringLiteral("Альфа"));
    // Both changed rows form a single undo step, so one undo restores both.
    ASSERT_EQ(m_book.undoStack().count(), 1);
    EXPECT_EQ(m_book.undoStack().undoText(), QStringLiteral("Замена поставщика"));
    ASSERT_TRUE(m_book.undoStack().undo());
    EXPECT_EQ(sheet(1).text(102, 8), QStringLiteral("Альфа"));
    EXPECT_EQ(sheet(1).text(103, 8), QStringLiteral("Альфа"));
    EXPECT_DOUBLE_EQ(sheet(1).number(102, 7), 50);
}

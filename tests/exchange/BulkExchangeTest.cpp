/*
 * Compares the bulk exchange path, StoreController and FillController, with the cell-by-cell
 * reference, CellByCellStore and CellByCellFill, on random data. For each seed it builds the same
 * random fund rows and the same random identified workbook twice. Each path stores from identical
 * fund contents, and the fund dumps, results and prompter messages must match. Both paths then
 * fill their workbooks from the funds as stored, and the sheet dumps must match. The databases and
 * data module are static and opened once per suite. A server variant reopens them through a
 * Firebird server named in the environment, skips when none is given, and also checks FundRows on
 * values longer than the columns were made.
 */
#include "exchange/CellByCellFill.h"
#include "exchange/CellByCellStore.h"
#include "support/DbTestHelpers.h"
#include "core/db/DbTransaction.h"
#include "table/ExchangeView.h"
#include "exchange/FactFunds.h"
#include "exchange/FillController.h"
#include "exchange/FundRows.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "exchange/StoreController.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

#include <random>

using namespace TableLayout;

namespace {

// Reset and dumped in this order. Names ending in AGR are keyed by KOD1 and KOD2 instead of
// KODFOLDER. The FD_OPER tables add GOD and have twelve value columns, the others three.
constexpr const char* kFunds[] = {"FD_DOLGELM", "FD_OPERELM", "FD_DOLGAGR", "FD_OPERAGR"};

// Random identified tables filled and stored by the program give the workbooks, the
// fund contents and the messages the cell-by-cell references work out.
class BulkExchangeTest : public ::testing::Test {
protected:
    // The default suite uses local database files. BulkExchangeServerTest replaces this with a
    // server connection.
    static void SetUpTestSuite() { open(std::make_unique<TestDatabases>()); }
    static void open(std::unique_ptr<TestDatabases> dbs) {
        s_dbs = std::move(dbs);
        s_dm = std::make_unique<TdmMSSQL>(AppPrompter());
        s_dm->SetConnectionParams(s_dm->dbMain, s_dbs->factPath(), s_dbs->ownerPassword(),
                                  s_dbs->ownerUser());
        s_dm->dbMain.open();
        // Indicator 6 and object 900 are added after the funds are prepared. Object 900 is one of
        // the objects that object() picks, and 6 is one of the indicators.
        PrepareFunds(fact());
        dbtest::exec(fact(), QStringLiteral("INSERT INTO POK (KODELMT, NAMEFOLDER) VALUES (6, "
                                            "'Шесть')"));
        // Far from the others: read in a run of its own.
        dbtest::exec(fact(), QStringLiteral("INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER) VALUES "
                                            "(4, 900, 'Далеко')"));
    }
    // Released in reverse order of opening, so the module's connection goes before the databases
    // it was opened on.
    static void TearDownTestSuite() {
        s_dm.reset();
        s_dbs.reset();
    }
    static DbConnection& fact() { return s_dm->dbMain; }

    // The random period slots write dates as "1.M.2004", so dots are set as the date separator
    // everywhere the book and the exchange read them.
    void SetUp() override {
        BookLocale::setDecimalSeparator(QLatin1Char('.'));
        BookLocale::setDateSeparator(QLatin1Char('.'));
        AppContext::setSystemDateSeparator(QLatin1Char('.'));
    }

    // One way of running the commands, with a workbook of its own.
    struct Side {
        Workbook book;
        ScriptedPrompter prompter;
        IdentModel model{book, prompter};
        ExchangeView view;
        StoragePeriods lists;
        ExchangeContext context() {
            return {model,
                    *s_dm,
                    prompter,
                    view,
                    lists,
                    AggregationDirectoryCount(fact()),
                    QStringLiteral("TESTER")};
        }
    };

    // Default-seeded here. compare and buildTable reseed it, so the results depend only on the
    // seed number.
    std::mt19937 m_random;
    bool m_missingIndicator = false;
    // Both bounds are inclusive, so chance(25) is true for 25 of the 100 values.
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    // A quarter of the picks is the far object 900. The rest spread evenly over 501 to 503.
    int object() { return chance(25) ? 900 : pick(501, 503); }

    // Ten equally likely outcomes: a word, a single space, a comma decimal, "inf", or, six times
    // in ten, a quarter step such as pick 7 giving "1.75".
    QString fundText() {
        switch (pick(0, 9)) {
        case 0:
            return QStringLiteral("текст");
        case 1:
            return QStringLiteral(" ");
        case 2:
            return QStringLiteral("2,5");
        case 3:
            return QStringLiteral("inf");
        default:
            return QString::number(pick(-50, 500) / 4.0);
        }
    }

    // The fund rows a table starts from: some keys of every fund table, with numbers,
    // texts, blanks and NULLs; the aggregation tables, lacking a unique index, also
    // hold some keys twice.
    QStringList fundRows() {
        QStringList sql;
        // Each of D1 to Dcols is skipped one time in five, so an omitted column stays NULL. Both
        // strings start with ", " to follow the fixed columns: keeping D1 and D3 gives ", D1, D3"
        // and ", 'a', 'b'".
        auto values = [&](int cols, QString& names, QString& list) {
            for (int k = 1; k <= cols; ++k) {
                if (chance(20))
                    continue;
                names += QStringLiteral(", D%1").arg(k);
                list += QStringLiteral(", '%1'").arg(fundText());
            }
        };
        // 4 objects × 3 indicators × 2 attribute codes give 24 keys. Each is dropped with 40%
        // chance, and each kept key gets one long-term row and one operative row for 2004.
        for (int object : {501, 502, 503, 900})
            for (int pok : {6, 7, 8})
                for (int attr : {0, 1}) {
                    if (chance(40))
                        continue;
                    QString names, list;
                    values(3, names, list);
                    sql << QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, "
                                          "KODPOK2%1) VALUES (%2, %3, %4, 0%5)")
                               .arg(names)
                               .arg(object)
                               .arg(pok)
                               .arg(attr)
                               .arg(list);
                    // Cleared because values appends to the strings.
                    names.clear();
                    list.clear();
                    values(12, names, list);
                    sql << QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, "
                                          "KODPOK2, GOD%1) VALUES (%2, %3, %4, 0, 2004%5)")
                               .arg(names)
                               .arg(object)
                               .arg(pok)
                               .arg(attr)
                               .arg(list);
                }
        // 3 × 2 × 2 gives 12 aggregation keys, including the 0 codes.
        for (int kod1 : {0, 31, 32})
            for (int kod2 : {0, 41})
                for (int pok : {7, 8}) {
                    // Thirty percent of keys get no row. Of the rest, 15% get two, about 10.5%
                    // overall, and the others get one.
                    const int copies = chance(30) ? 0 : chance(15) ? 2 : 1;
                    for (int i = 0; i < copies; ++i) {
                        QString names, list;
                        values(3, names, list);
                        sql << QStringLiteral("INSERT INTO FD_DOLGAGR (KOD1, KOD2, KODPOK, "
                                              "KODPOK1, KODPOK2%1) VALUES (%2, %3, %4, 0, 0%5)")
                                   .arg(names)
                                   .arg(kod1)
                                   .arg(kod2)
                                   .arg(pok)
                                   .arg(list);
                        names.clear();
                        list.clear();
                        values(12, names, list);
                        sql << QStringLiteral("INSERT INTO FD_OPERAGR (KOD1, KOD2, KODPOK, "
                                              "KODPOK1, KODPOK2, GOD%1) VALUES (%2, %3, %4, 0, "
                                              "0, 2004%5)")
                                   .arg(names)
                                   .arg(kod1)
                                   .arg(kod2)
                                   .arg(pok)
                                   .arg(list);
                    }
                }
        return sql;
    }

    // All four tables are emptied and refilled in one transaction, so each path starts from the
    // same rows.
    static void resetFunds(const QStringList& rows) {
        RunInTransaction(fact(), [&] {
            for (const char* t : kFunds)
                dbtest::exec(fact(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            for (const QString& sql : rows)
                dbtest::exec(fact(), sql);
        });
    }

    // Writes one line per row: key fields, then each value as [text], or "-" for NULL. An empty
    // string "[]", a space "[ ]" and NULL therefore all differ. For example
    // "FD_DOLGELM:501/7/0/0/[2,5]/-/[ ]". ORDER BY 1 makes the text comparable between runs.
    static QString fundDump() {
        QStringList out;
        for (const char* t : kFunds) {
            const bool agr = QLatin1String(t).endsWith(QLatin1String("AGR"));
            const bool oper = QLatin1String(t).startsWith(QLatin1String("FD_OPER"));
            QString cols = agr ? QStringLiteral("COALESCE(KOD1,-1)||'/'||COALESCE(KOD2,-1)")
                               : QStringLiteral("KODFOLDER");
            cols += QStringLiteral("||'/'||KODPOK||'/'||KODPOK1||'/'||KODPOK2");
            if (oper)
                cols += QStringLiteral("||'/'||GOD");
            for (int k = 1; k <= (oper ? 12 : 3); ++k)
                cols += QStringLiteral("||'/'||COALESCE('['||D%1||']','-')").arg(k);
            for (const QVariant& v : dbtest::column(
                     fact(),
                     QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(cols, QLatin1String(t))))
                out << QLatin1String(t) + QLatin1Char(':') + v.toString();
        }
        return out.join(QLatin1Char('\n'));
    }

    // The identification of a random table, built the same on both sides: the
    // generator is reseeded for each.
    void buildTable(Workbook& book, IdentModel& model, unsigned seed) {
        // Reseeding with the bare seed makes both sides' tables identical, whatever was drawn
        // before.
        m_random.seed(seed);
        InitialWorkbook::build(book);
        // The sheets are inserted from position 2, so the instance sheets come first.
        // instanceSheets assumes two further sheets follow them.
        const int instances = pick(1, 3);
        for (int s = 2; s <= instances; ++s)
            book.insertSheet(s, QString::number(s));
        // Read after the sheets are inserted so the identification sheet numbers match the final
        // workbook.
        model.readGeometry();
        const int rowSheet = model.rowIdentSheet();
        const int colSheet = model.colIdentSheet();
        const int rows = pick(2, 8);
        const int cols = pick(2, 7);
        // Six outcomes, four of which put something: an object from the objects directory,
        // territory 31 or 32 of directory type 1, cut 41 of type 2, or object 502 as a cut. It
        // takes a writer so the same draw serves row and column slots.
        auto putElement = [&](auto put) {
            switch (pick(0, 5)) {
            case 0:
                put(Slot::Object, Slot::ObjectType, object(), kObjectsDirectoryType);
                break;
            case 1:
                put(Slot::Object, Slot::ObjectType, pick(31, 32), 1);
                break;
            case 2:
                put(Slot::Cut1, Slot::Cut1Type, 41, 2);
                break;
            case 3:
                put(Slot::Cut1, Slot::Cut1Type, 502, kObjectsDirectoryType);
                break;
            default:
                break;
            }
        };
        // Seven outcomes: one year, a year range that may run backwards, a 2004 month with or
        // without an end month, one 2004 month, 2005, which the lists lack, or nothing in two
        // cases out of seven.
        auto putPeriod = [&](auto put) {
            switch (pick(0, 6)) {
            case 0:
                put(QString::number(pick(2001, 2003)), QString());
                break;
            case 1: // a long-term range, maybe backwards
                put(QString::number(pick(2001, 2003)), QString::number(pick(2001, 2003)));
                break;
            case 2: {
                const int month = pick(1, 12);
                put(QStringLiteral("1.%1.2004").arg(month),
                    chance(50) ? QStringLiteral("1.%1.2004").arg(pick(1, 12)) : QString());
                break;
            }
            case 3:
                put(QStringLiteral("1.%1.2004").arg(pick(1, 12)), QString());
                break;
            case 4:
                put(QStringLiteral("2005"), QString()); // not in the lists
                break;
            default:
                break;
            }
        };
        for (int r = 101; r < 101 + rows; ++r) {
            // Indicator 9 is missing from the directory: storing it into an object
            // table fails.
            const int pok = chance(10) ? 0 : m_missingIndicator && chance(20) ? 9 : pick(6, 8);
            if (pok != 0)
                book.setNumber(rowSheet, r, rowSlotColumn(Slot::IndicatorCode), pok);
            if (chance(20))
                book.setNumber(rowSheet, r, rowSlotColumn(Slot::Attr1Code), 1);
            if (chance(30))
                putElement([&](Slot code, Slot type, int c, int t) {
                    book.setNumber(rowSheet, r, rowSlotColumn(code), c);
                    book.setNumber(rowSheet, r, rowSlotColumn(type), t);
                });
            if (chance(30))
                putPeriod([&](const QString& begin, const QString& end) {
                    book.setEntry(rowSheet, r, rowSlotColumn(Slot::PeriodStart), begin);
                    book.setEntry(rowSheet, r, rowSlotColumn(Slot::PeriodEnd), end);
                });
        }
        // Value columns start at C. Every column draws a period, though putPeriod may put none.
        for (int c = 3; c < 3 + cols; ++c) {
            if (chance(20))
                book.setNumber(colSheet, model.colSlotRow(Slot::IndicatorCode), c, pick(7, 8));
            if (chance(30))
                putElement([&](Slot code, Slot type, int v, int t) {
                    book.setNumber(colSheet, model.colSlotRow(code), c, v);
                    book.setNumber(colSheet, model.colSlotRow(type), c, t);
                });
            putPeriod([&](const QString& begin, const QString& end) {
                book.setEntry(colSheet, model.colSlotRow(Slot::PeriodStart), c, begin);
                book.setEntry(colSheet, model.colSlotRow(Slot::PeriodEnd), c, end);
            });
        }
        // Eighty percent of instance sheets get a title object: 70% of those an object, the rest a
        // territory of type 1.
        for (int s = 1; s <= instances; ++s) {
            if (chance(80)) {
                const bool object = chance(70);
                book.setNumber(s, int(TitleRow::Object), kTitleValueCol,
                               object ? this->object() : pick(31, 32));
                book.setNumber(s, int(TitleRow::Object), kTitleExtraCol,
                               object ? kObjectsDirectoryType : 1);
            }
            if (chance(20))
                book.setNumber(s, int(TitleRow::Indicator), kTitleValueCol, 8);
            for (int r = 101; r < 101 + rows; ++r)
                for (int c = 3; c < 3 + cols; ++c) {
                    // Ten outcomes per cell: empty, two texts, a formula "=2+N", zero, or five
                    // times in ten an eighth step such as pick 100 giving 12.5.
                    switch (pick(0, 9)) {
                    case 0:
                        break;
                    case 1:
                        book.setText(s, r, c, QStringLiteral("X"));
                        break;
                    case 2:
                        book.setText(s, r, c, QStringLiteral(" слово "));
                        break;
                    case 3:
                        book.setFormula(s, r, c, QStringLiteral("=2+%1").arg(pick(0, 9)));
                        break;
                    case 4:
                        book.setNumber(s, r, c, 0);
                        break;
                    default:
                        book.setNumber(s, r, c, pick(-100, 100000) / 8.0);
                    }
                }
            if (chance(30))
                book.sheet(s).setRowHidden(pick(101, 100 + rows), true);
            if (chance(20))
                book.sheet(s).setColHidden(pick(3, 2 + cols), true);
        }
        book.setActiveSheet(pick(1, instances));
    }

    static int instanceSheets(const Workbook& book) { return book.sheetCount() - 2; }

    // Lists each non-empty cell of the instance sheets with its type, text, formula and number.
    // The number is written to 17 significant digits so any difference in a double shows.
    static QString sheetDump(const Workbook& book) {
        QStringList out;
        for (int s = 1; s <= instanceSheets(book); ++s) {
            const Sheet& sh = book.sheet(s);
            for (int r = 1; r <= sh.lastRow(); ++r)
                for (int c = 1; c <= sh.lastCol(); ++c)
                    if (sh.type(r, c) != 0)
                        out << QStringLiteral("%1!%2,%3 %4 [%5] %6 %7")
                                   .arg(s)
                                   .arg(r)
                                   .arg(c)
                                   .arg(sh.type(r, c))
                                   .arg(sh.text(r, c), sh.formula(r, c))
                                   .arg(sh.number(r, c), 0, 'g', 17);
        }
        return out.join(QLatin1Char('\n'));
    }

    // Random tables stored, then filled, by both paths.
    void compare(unsigned seeds);

    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline std::unique_ptr<TdmMSSQL> s_dm;
};

} // namespace

void BulkExchangeTest::compare(unsigned seeds) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        // Multiplied so the fund and flag draws follow another sequence than the table's own seed:
        // seed 2 gives 15838. buildTable reseeds afterwards, so these draws leave the tables
        // alone.
        m_random.seed(seed * 7919);
        const QStringList funds = fundRows();
        const bool storeEmpty = chance(50);
        m_missingIndicator = chance(30);
        const bool unknownYear = chance(25);
        Side ref, bulk;
        buildTable(ref.book, ref.model, seed);
        buildTable(bulk.book, bulk.model, seed);
        for (Side* side : {&ref, &bulk}) {
            // Each side loads the storage periods itself. With unknownYear both lists also get
            // 2005, which has no value column yet.
            LoadStoragePeriods(*s_dm, side->lists);
            // A year another program added to the lists, its value column not yet there.
            if (unknownYear)
                side->lists.dolg.append(2005);
        }

        resetFunds(funds);
        ExchangeContext refCtx = ref.context();
        CellByCellStore refStore(refCtx, storeEmpty);
        const bool refStored = refStore.run();
        const QString refFunds = fundDump();
        // The reference result is dumped before this reset, so the bulk store starts from the same
        // rows.
        resetFunds(funds);
        ExchangeContext bulkCtx = bulk.context();
        // storeEmpty sits in the choices' second place, matching the flag given to the reference
        // store.
        bulkCtx.choices = {true, storeEmpty, std::nullopt};
        const bool bulkStored = StoreController(bulkCtx).store();
        EXPECT_EQ(bulkStored, refStored);
        EXPECT_EQ(fundDump(), refFunds);
        EXPECT_EQ(bulk.prompter.texts(), refStore.messages());

        if (unknownYear)
            for (Side* side : {&ref, &bulk})
                side->lists.dolg.append(2005);
        // The funds are not reset here. Both fills read the contents the bulk store left, which
        // the dump comparison above required to equal the reference's.
        CellByCellFill refFill(refCtx);
        const bool refFilled = refFill.run();
        EXPECT_EQ(FillController(bulkCtx).fill(), refFilled);
        EXPECT_EQ(sheetDump(bulk.book), sheetDump(ref.book));
        // The bulk prompter has kept the store's messages, so it is compared with both reference
        // lists joined.
        EXPECT_EQ(bulk.prompter.texts(), refStore.messages() + refFill.messages());
        // Stops after the first seed with a failure, and the SCOPED_TRACE above reports which seed
        // it was.
        if (HasFailure())
            break;
    }
}

TEST_F(BulkExchangeTest, RandomTablesGiveWhatTheCellByCellPathGives) {
    compare(50);
}

namespace {

// The same through a Firebird server, where ZEMRAK_FB_SERVER names one (CI starts one
// on 127.0.0.1; ZEMRAK_FB_SERVER_PASSWORD is SYSDBA's password there).
class BulkExchangeServerTest : public BulkExchangeTest {
protected:
    // Without a given server the suite stays unopened and s_dm stays null, which each test checks
    // in order to skip.
    static void SetUpTestSuite() {
        if (const auto server = TestDatabases::givenServer())
            open(std::make_unique<TestDatabases>(*server));
    }
};

} // namespace

TEST_F(BulkExchangeServerTest, FillAndStoreThroughTheServerGiveWhatTheCellByCellPathGives) {
    if (!s_dm)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    // A server connection's database name carries a ':' between host and path, unlike a local file
    // path.
    ASSERT_TRUE(fact().database().contains(QLatin1Char(':')));
    compare(8);
}

// Through a server the values come as bytes of the code page, at most as long as the
// funds' columns are made: a site whose column was made longer and holds a longer value
// is read table by table instead, and both ways give the texts as stored.
TEST_F(BulkExchangeServerTest, ValuesLongerThanTheColumnsAreMadeAreReadTableByTable) {
    if (!s_dm)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    const int aggregations = AggregationDirectoryCount(fact());
    // Both requests are for object 501 and indicator 6: the operative one for 2005 columns D1 and
    // D2, the long-term one for D1.
    CellRequest oper, dolg;
    for (CellRequest* q : {&oper, &dolg}) {
        q->object = {501, kObjectsDirectoryType};
        q->kodpok = 6;
    }
    oper.god = 2005;
    oper.valueCols = {1, 2};
    dolg.valueCols = {1};
    const std::vector<CellRequest> requests{oper, dolg};
    const QString longText(300, QChar(u'я'));
    for (const bool longer : {false, true}) {
        SCOPED_TRACE(longer);
        // The second pass widens D1 to 400 characters so it can hold the 300-character text. The
        // widening is not undone here.
        if (longer)
            dbtest::exec(fact(), QStringLiteral("ALTER TABLE FD_DOLGELM ALTER D1 TYPE VARCHAR(400)"));
        resetFunds({QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                   "GOD, D1, D2) VALUES (501, 6, 0, 0, 2005, 'Коечный', '12,5')"),
                    QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                   "D1) VALUES (501, 6, 0, 0, '%1')")
                        .arg(longer ? longText : QStringLiteral("ёлка"))});
        FundRows funds(fact(), aggregations);
        funds.readStructure();
        funds.read(requests, true);
        // find gives null for a request whose row was not read, hence the ASSERT before
        // dereferencing.
        const FundRows::Row* operRow = funds.find(oper);
        const FundRows::Row* dolgRow = funds.find(dolg);
        ASSERT_TRUE(operRow && dolgRow);
        EXPECT_EQ(funds.value(FundTable::OperElm, *operRow, 1), QStringLiteral("Коечный"));
        EXPECT_EQ(funds.value(FundTable::OperElm, *operRow, 2), QStringLiteral("12,5"));
        // In the widened pass all 300 characters must come back, not a value cut to the column's
        // first length.
        EXPECT_EQ(funds.value(FundTable::DolgElm, *dolgRow, 1),
                  longer ? longText : QStringLiteral("ёлка"));
    }
    resetFunds({});
}

/*
 * Tests how an identification row and column become a cell request. CellIdentification merges the
 * two vectors into a request, and ResolvePeriodForRead or ResolvePeriodForStore maps its period
 * onto value columns through the storage periods' year lists. ExchangeStatements and BuildKoVector
 * then turn the request into statement text and key values. Every period test resolves against the
 * same lists, so each column number follows from where a year sits in them. The last test checks
 * that CellValues' two number readers agree with the C locale.
 */
#include "exchange/CellRequest.h"
#include "exchange/CellValues.h"
#include "exchange/ExchangeStatements.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "exchange/TableIdentification.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <random>

using namespace TableLayout;

namespace {

// Long-term years are out of order. A year's column is its position in dolg plus one, so 2003 is
// D1, 2001 is D2 and 2002 is D3; 2004 is the only operational year.
StoragePeriods lists() {
    StoragePeriods p;
    p.dolg.append(2003);
    p.dolg.append(2001);
    p.dolg.append(2002);
    p.oper.append(2004);
    return p;
}

IdentVector withObject(int indicator, ElementRef object) {
    IdentVector v;
    v.indicator = indicator;
    v.object = object;
    return v;
}

// Builds the request, then resolves its period as a read does. A request whose period doesn't
// resolve counts as no request, and a failed identification is passed on unchanged.
std::optional<CellRequest> readRequest(const IdentVector& row, const IdentVector& col) {
    auto q = CellIdentification(row, col);
    if (q && !ResolvePeriodForRead(CellPeriod(row, col), lists(), *q))
        return std::nullopt;
    return q;
}

} // namespace

TEST(CellIdentification, TitleIndicatorFillsWhatRowAndColumnLeaveOpen) {
    Workbook book;
    InitialWorkbook::build(book);
    ScriptedPrompter prompter;
    IdentModel model(book, prompter);
    model.readGeometry();
    // The title's 7 is the only indicator set anywhere, so the request's kodpok can only come from
    // it.
    book.setNumber(1, int(TitleRow::Indicator), kTitleValueCol, 7);
    book.setNumber(model.rowIdentSheet(), 101, rowSlotColumn(Slot::Object), 500);
    book.setNumber(model.rowIdentSheet(), 101, rowSlotColumn(Slot::ObjectType), 99);
    // Year 2003 in header column 3 is the first long-term year in the lists, hence valueCols {1}
    // below.
    book.setNumber(model.colIdentSheet(), model.colSlotRow(Slot::PeriodStart), 3, 2003);

    const TableIdentification ident = ReadIdentification(model);
    ASSERT_EQ(ident.rows.size(), 1u);
    const auto cols = EffectiveColumns(model, ident, 1);
    auto q = readRequest(ident.row(101), cols[0]);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->kodpok, 7);
    EXPECT_EQ(q->table(), FundTable::DolgElm);
    EXPECT_EQ(q->valueCols, QList<int>{1});

    IdentVector none = ident.row(101);
    none.indicator = 0;
    IdentVector colNone = cols[0];
    colNone.indicator = 0;
    // With the indicator cleared in both vectors nothing supplies one, and CellIdentification
    // gives no request.
    EXPECT_FALSE(CellIdentification(none, colNone));
}

TEST(CellIdentification, RowPeriodWinsAndRangesResolve) {
    IdentVector row = withObject(5, {500, 99});
    IdentVector col;
    col.period = {0, 2003, 0, 0};
    // The row holds operational columns 3..5 of 2004 and the column holds long-term 2003. The
    // row's period is used, so god becomes 2004 and three columns are read.
    row.period = {3, 2004, 5, 2004};
    auto q = readRequest(row, col);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->god, 2004);
    EXPECT_EQ(q->valueCols, (QList<int>{3, 4, 5}));
    EXPECT_TRUE(q->range);
    EXPECT_EQ(ExchangeStatements::selectLine(*q), QStringLiteral("SELECT D3,D4,D5"));

    row.period = {3, 2004, 3, 2004};
    q = readRequest(row, col);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->valueCols, QList<int>{3});
    EXPECT_FALSE(q->range);
    EXPECT_EQ(ExchangeStatements::selectLine(*q), QStringLiteral("SELECT D3"));

    // Refused: the start and the end lie in different years.
    row.period = {3, 2004, 2, 2005};
    EXPECT_FALSE(readRequest(row, col));
    // Refused: end column 3 comes before start column 5.
    row.period = {5, 2004, 3, 2004};
    EXPECT_FALSE(readRequest(row, col));
    row.period = {3, 2005, 0, 0}; // not an operational year
    EXPECT_FALSE(readRequest(row, col));

    // Row without a period: the column's long-term year.
    row.period = {};
    q = readRequest(row, col);
    ASSERT_TRUE(q);
    // god stays 0 for a long-term year, and 2003 is first in dolg, giving D1.
    EXPECT_EQ(q->god, 0);
    EXPECT_EQ(q->valueCols, QList<int>{1});
}

TEST(CellIdentification, LongTermRangeFollowsTheYearsNotTheColumns) {
    IdentVector row = withObject(5, {500, 99});
    // 2001..2003 walks the years in order, so the columns come out as 2, 3, 1 rather than sorted.
    row.period = {0, 2001, 0, 2003};
    auto q = readRequest(row, {});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->valueCols, (QList<int>{2, 3, 1}));
    EXPECT_EQ(ExchangeStatements::selectLine(*q), QStringLiteral("SELECT D2,D3,D1"));
    // Reversed years are refused.
    row.period = {0, 2003, 0, 2001};
    EXPECT_FALSE(readRequest(row, {}));
    // A range whose two ends are the same year reads one column, D3, and is not marked as a range.
    row.period = {0, 2002, 0, 2002};
    q = readRequest(row, {});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->valueCols, QList<int>{3});
    EXPECT_FALSE(q->range);
}

TEST(CellIdentification, ObjectsDirectoryDropsCutsAndCutOfObjectsSkips) {
    IdentVector row = withObject(5, {500, 99});
    row.cuts[0] = {3, 2};
    row.period = {0, 2003, 0, 0};
    // With object {500, 99} and cut {3, 2}, the request goes to DolgElm and the cut is not kept in
    // it.
    auto q = readRequest(row, {});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->table(), FundTable::DolgElm);
    EXPECT_EQ(q->cuts[0], ElementRef{});

    // Moving {500, 99} into a cut under object {4, 1} yields no request at all.
    row.object = {4, 1};
    row.cuts[0] = {500, 99};
    EXPECT_FALSE(readRequest(row, {}));

    // No object and no cut anywhere: nothing to ask for.
    IdentVector bare;
    bare.indicator = 5;
    bare.period = {0, 2003, 0, 0};
    EXPECT_FALSE(readRequest(bare, {}));
}

TEST(CellIdentification, LaterElementOfTheSameDirectoryWinsInTheKoVector) {
    IdentVector row = withObject(5, {10, 2});
    row.attr1 = 6;
    row.cuts[0] = {20, 2};
    row.cuts[1] = {30, 1};
    row.period = {4, 2004, 0, 0};
    auto q = readRequest(row, {});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->table(), FundTable::OperAgr);
    // Key for three aggregation directories. Type 1 is filled from cut {30, 1}, and type 2 from
    // cut {20, 2}, which replaces object {10, 2} as the later element. Slot 3 stays 0, then come
    // kodpok 5, attr1 6, attr2 0 and god 2004.
    EXPECT_EQ(BuildKoVector(*q, 3), (QList<double>{30, 20, 0, 5, 6, 0, 2004}));
    // With god 0 the year is left off the key, and two directories give two KO slots.
    q->god = 0;
    EXPECT_EQ(BuildKoVector(*q, 2), (QList<double>{30, 20, 5, 6, 0}));
}

TEST(ResolvePeriodForStore, OnlySinglePeriodsOfTheListsAreStored) {
    CellRequest q;
    // Storing takes only a single period. A long-term year maps to its column with god 0, and an
    // operational one keeps its column and year. Any end part is refused, even one equal to the
    // start, as is a year missing from the lists.
    EXPECT_TRUE(ResolvePeriodForStore({0, 2002, 0, 0}, lists(), q));
    EXPECT_EQ(q.valueCols, QList<int>{3});
    EXPECT_EQ(q.god, 0);
    EXPECT_TRUE(ResolvePeriodForStore({7, 2004, 0, 0}, lists(), q));
    EXPECT_EQ(q.valueCols, QList<int>{7});
    EXPECT_EQ(q.god, 2004);
    EXPECT_FALSE(ResolvePeriodForStore({0, 2002, 0, 2002}, lists(), q));
    EXPECT_FALSE(ResolvePeriodForStore({3, 2004, 3, 2004}, lists(), q));
    EXPECT_FALSE(ResolvePeriodForStore({0, 1999, 0, 0}, lists(), q));
    EXPECT_FALSE(ResolvePeriodForStore({3, 2005, 0, 0}, lists(), q));
}

TEST(ExchangeStatements, TextsLineByLine) {
    // Statement texts for two aggregation directories, kept as lists of lines; the KOD columns are
    // bound from :KO parameters.
    const auto texts = ExchangeStatements::PrepareQueries(2);
    const auto& agr = texts[size_t(FundTable::OperAgr)];
    EXPECT_EQ(agr.update,
              (QStringList{"UPDATE FD_OPERAGR SET", "D1=:D1",
                           "WHERE KODPOK=:KODPOK and KODPOK1=:KODPOK1 and KODPOK2=:KODPOK2 and "
                           "GOD=:GOD",
                           " and KOD1=:KO1 and KOD2=:KO2"}));
    EXPECT_EQ(agr.insert,
              (QStringList{"INSERT INTO FD_OPERAGR (", "KOD1,KOD2,KODPOK,KODPOK1,KODPOK2,GOD",
                           ",D1)", "VALUES (:KO1,:KO2,:KODPOK,:KODPOK1,:KODPOK2,:GOD", ",:D1)"}));
    const auto& elm = texts[size_t(FundTable::DolgElm)];
    EXPECT_EQ(elm.check, (QStringList{"SELECT KODPOK FROM FD_DOLGELM WHERE "
                                      "KODFOLDER=:KODFOLDER and KODPOK=:KODPOK and "
                                      "KODPOK1=:KODPOK1 and KODPOK2=:KODPOK2"}));
    EXPECT_EQ(elm.insert,
              (QStringList{"INSERT INTO FD_DOLGELM (", "KODFOLDER,KODPOK,KODPOK1,KODPOK2", ",D1)",
                           "VALUES (:KODFOLDER,:KODPOK,:KODPOK1,:KODPOK2", ",:D1)"}));
    // The DolgAgr read with one directory has no GOD condition and a single KOD.
    EXPECT_EQ(ExchangeStatements::readLines(FundTable::DolgAgr, 1),
              (QStringList{"SELECT D1",
                           "FROM FD_DOLGAGR WHERE KODPOK=:KODPOK and KODPOK1=:KODPOK1 and "
                           "KODPOK2=:KODPOK2",
                           " and KOD1=:KO1"}));
    // Without aggregation directories the aggregation key has no KOD columns at all.
    EXPECT_EQ(ExchangeStatements::PrepareQueries(0)[size_t(FundTable::DolgAgr)].insert[1],
              QStringLiteral("KODPOK,KODPOK1,KODPOK2"));
}

TEST(CellIdentification, FundKeyIsTheKoVectorOrTheObjectKey) {
    IdentVector row = withObject(5, {10, 2});
    row.cuts[0] = {20, 2};
    row.cuts[1] = {30, 1};
    row.period = {4, 2004, 0, 0};
    auto q = readRequest(row, {});
    ASSERT_TRUE(q);
    // For this request the fund key must equal the KO vector for 0, 2 and 3 directories.
    for (int n : {0, 2, 3}) {
        QList<double> key;
        for (int v : FundKeyValues(*q, n))
            key << v;
        EXPECT_EQ(key, BuildKoVector(*q, n)) << n;
    }
    row.object = {501, kObjectsDirectoryType};
    row.attr2 = 4;
    q = readRequest(row, {});
    ASSERT_TRUE(q);
    // An object of the objects directory is keyed by the object instead: code 501, kodpok 5, attr1
    // 0, attr2 4, god 2004.
    EXPECT_EQ(FundKeyValues(*q, 2), (FundKey{501, 5, 0, 4, 2004}));
}

// Plain numbers are read without the locale; everything else by it. Both must agree.
TEST(CellValues, PlainNumbersReadAsTheLocaleReadsThem) {
    // The fixed seed makes every run check the same 4000 generated texts after the hand-picked
    // ones.
    std::mt19937 random(11);
    QStringList texts{"0",  "-0",   "007",   "1.",  ".5",   "-.5", "1e3", " 12 ",
                      "+4", "1,5",  "1.5.",  "--1", "-",    "12a", "0.0", "9007199254740993",
                      "1,", "0,25", "1 000", "inf", "-nan", "0.1"};
    for (int i = 0; i < 2000; ++i) {
        // Values span up to ±1e6, scaled down by up to 10^12. They are printed with 'g' at 1 to 17
        // significant digits and with 'f' at 0 to 20 decimals.
        const double v = std::uniform_real_distribution(-1e6, 1e6)(random) /
                         std::pow(10, std::uniform_int_distribution(0, 12)(random));
        texts << QString::number(v, 'g', std::uniform_int_distribution(1, 17)(random));
        texts << QString::number(v, 'f', std::uniform_int_distribution(0, 20)(random));
    }
    for (const QString& text : texts) {
        // The expected value comes from trimming, taking a comma as the decimal point and parsing
        // with the C locale; " 12 " gives 12 and "1,5" gives 1.5.
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double expected = QLocale::c().toDouble(t, &ok);
        double value = 0;
        const bool read = CellValues::toNumber(text, value);
        // A text that parses to an infinity or NaN must be refused by toNumber.
        EXPECT_EQ(read, ok && std::isfinite(expected)) << text.toStdString();
        if (read) {
            EXPECT_EQ(value, expected) << text.toStdString();
        }
        // The fill's shortcut over the server's bytes reads nothing toNumber would not,
        // and the same number.
        double plain = 0;
        if (CellValues::plainNumber(text.toUtf8(), plain)) {
            EXPECT_TRUE(read) << text.toStdString();
            EXPECT_EQ(plain, value) << text.toStdString();
        }
    }
}

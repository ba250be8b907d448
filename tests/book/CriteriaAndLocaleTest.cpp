/*
 * Unit checks of small parsing and formatting pieces: Criteria matching against numbers, text and
 * blanks; cell and range names; NumberFormat output; how EntryParser reads typed text; and the
 * header and footer codes of PrintSettings.
 */
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/formula/Criteria.h"
#include "book/model/CellAddress.h"
#include "book/model/PrintSettings.h"

#include <gtest/gtest.h>

TEST(CriteriaTest, OperatorsNumbersAndWildcards) {
    // An operator with a number rejects text even when the text reads as that number.
    const Criteria gt(">=5", 0, false);
    EXPECT_TRUE(gt.matchesNumber(5));
    EXPECT_FALSE(gt.matchesNumber(4.9));
    EXPECT_FALSE(gt.matchesText("9"));
    // With the flag set and empty text, the criterion matches the number given (3), not blanks.
    const Criteria eq("", 3, true);
    EXPECT_TRUE(eq.matchesNumber(3));
    EXPECT_FALSE(eq.matchesEmpty());
    // Text and wildcard criteria ignore case, and '.' is a literal character.
    const Criteria wild("ит*о", 0, false);
    EXPECT_TRUE(wild.matchesText("Итого"));
    EXPECT_FALSE(wild.matchesText("Итог"));
    const Criteria notA("<>a", 0, false);
    EXPECT_TRUE(notA.matchesText("b"));
    EXPECT_FALSE(notA.matchesText("A"));
    EXPECT_TRUE(notA.matchesEmpty());
    const Criteria blank("", 0, false);
    EXPECT_TRUE(blank.matchesEmpty());
    const Criteria dot("a.b", 0, false);
    EXPECT_TRUE(dot.matchesText("A.B"));
}

// Columns run A to IV (1 to 256) and rows 1 to 16384. Lowercase letters and $ signs are accepted.
TEST(CellAddressTest, NamesAndParsing) {
    EXPECT_EQ(columnName(1), "A");
    EXPECT_EQ(columnName(26), "Z");
    EXPECT_EQ(columnName(27), "AA");
    EXPECT_EQ(columnName(256), "IV");
    int r = 0, c = 0;
    EXPECT_TRUE(parseCellName(u"$iv$16384", r, c));
    EXPECT_EQ(r, 16384);
    EXPECT_EQ(c, 256);
    EXPECT_FALSE(parseCellName(u"IW1", r, c));
    EXPECT_FALSE(parseCellName(u"A16385", r, c));
    EXPECT_FALSE(parseCellName(u"A0", r, c));
    EXPECT_FALSE(parseCellName(u"1A", r, c));
    EXPECT_FALSE(parseCellName(u"A1B", r, c));
    CellRange range;
    // parseRangeName orders the corners, so C5:A1 becomes A1:C5.
    EXPECT_TRUE(parseRangeName(u"C5:A1", range));
    EXPECT_EQ(range, CellRange(1, 1, 5, 3));
    EXPECT_EQ(rangeName(range), "A1:C5");
    EXPECT_FALSE(parseRangeName(u"A1:", range));
}

TEST(NumberFormatTest, EdgeCases) {
    EXPECT_EQ(NumberFormat("0.00").formatNumber(-0.001), "0.00");
    EXPECT_EQ(NumberFormat("0.00").formatNumber(2.675), "2.68");
    EXPECT_EQ(NumberFormat("#,##0.00").formatNumber(12500000), "12,500,000.00");
    EXPECT_EQ(NumberFormat("0.00").formatNumber(1234567890.125), "1234567890.13");
    EXPECT_EQ(NumberFormat("#,##0").formatNumber(999.5), "1,000");
    EXPECT_EQ(NumberFormat("#,##0").formatNumber(0), "0");
    EXPECT_EQ(NumberFormat("#.##").formatNumber(0.5), ".5");
    EXPECT_EQ(NumberFormat("0.0####").formatNumber(1.25), "1.25");
    EXPECT_EQ(NumberFormat("0.00E+00").formatNumber(12345), "1.23E+04");
    EXPECT_EQ(NumberFormat("0.00E+00").formatNumber(0.00012), "1.20E-04");
    EXPECT_EQ(NumberFormat("\"Итого: \"0").formatNumber(5), "Итого: 5");
    EXPECT_EQ(NumberFormat("0 \"р.\"").formatNumber(12), "12 р.");
    // decimals() counts the places of the first section only, so the two-section format gives 2.
    EXPECT_EQ(NumberFormat("0.000").decimals(), 3);
    EXPECT_EQ(NumberFormat("#,##0.00_);($#,##0.00)").decimals(), 2);
    EXPECT_EQ(NumberFormat("General").formatNumber(-0.5), "-0.5");
    EXPECT_EQ(NumberFormat("dd.mm.yyyy").formatNumber(-1), "########");
    EXPECT_EQ(NumberFormat("0.00").formatNumber(std::numeric_limits<double>::infinity()), "#NUM!");
    EXPECT_TRUE(NumberFormat("@").isText());
    EXPECT_TRUE(NumberFormat("").isGeneral());
}

// 12,5% becomes 0.125 with format 0.00%, and 50% gets 0%. Out-of-range numbers, doubled signs,
// comma grouping (the comma is the decimal mark), impossible dates such as 29.2.2003 and years
// before 1900 all stay text.
TEST(EntryParserTest, PercentsAndOddInput) {
    ParsedEntry p = EntryParser::parse("12,5%");
    ASSERT_EQ(p.kind, ParsedEntry::Number);
    EXPECT_DOUBLE_EQ(p.number, 0.125);
    EXPECT_EQ(p.numberFormat, "0.00%");
    EXPECT_EQ(EntryParser::parse("50%").numberFormat, "0%");
    EXPECT_EQ(EntryParser::parse(" 42 ").kind, ParsedEntry::Number);
    EXPECT_EQ(EntryParser::parse("1e999").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("--1").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("1,000,000").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("1.3.04").isDate, true);
    EXPECT_EQ(EntryParser::parse("29.2.2003").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("1.1.1899").kind, ParsedEntry::Text);
}

// &A is the sheet name, &P and &N the page and page count, &D and &T the date as dd.mm.yyyy and
// the time as hh:mm, and && a single &. An unknown code and a lone trailing & stay as written.
TEST(PrintSettingsTest, HeaderFooterCodes) {
    const QDateTime now(QDate(2004, 3, 1), QTime(9, 5));
    EXPECT_EQ(PrintSettings::expandCodes("&A: стр. &P из &N, &D &T &&", 2, 7, "Лист1", now),
              "Лист1: стр. 2 из 7, 01.03.2004 09:05 &");
    EXPECT_EQ(PrintSettings::expandCodes("&x&", 1, 1, "", now), "&x&");
}

/*
 * Pins down how typed entries are classified and how numbers, dates, durations, fractions and
 * texts are shown, through EntryParser, DateSerial, NumberFormat and the process-wide BookLocale
 * settings. EntryParser turns a typed string into a kind and a number, DateSerial maps dates to
 * serials of the 1900 system, and NumberFormat renders values under format codes. Tests that
 * change BookLocale's separators or locale set them back at their end, because the other tests
 * expect the defaults.
 */
#include "book/format/BookLocale.h"
#include "book/format/DateSerial.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/io/DelimitedText.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

TEST(EntryParserTest, NumbersAcceptEitherDecimalSeparator) {
    // Point and comma are both taken as the decimal separator here.
    auto a = EntryParser::parse("1234.5");
    auto b = EntryParser::parse("1234,5");
    ASSERT_EQ(a.kind, ParsedEntry::Number);
    ASSERT_EQ(b.kind, ParsedEntry::Number);
    EXPECT_DOUBLE_EQ(a.number, 1234.5);
    EXPECT_DOUBLE_EQ(b.number, 1234.5);
    EXPECT_DOUBLE_EQ(EntryParser::parse("-1e3").number, -1000);
    // Several dots, trailing letters and a lone "=" make text, because "=" needs something after
    // it to be a formula.
    EXPECT_EQ(EntryParser::parse("1.2.3.4").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("12abc").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("").kind, ParsedEntry::Empty);
    EXPECT_EQ(EntryParser::parse("=A1+1").kind, ParsedEntry::Formula);
    EXPECT_EQ(EntryParser::parse("=").kind, ParsedEntry::Text);
}

TEST(EntryParserTest, DatesWithDotAndSlashAndMonthYear) {
    // Day comes first: "1.3.2004" and "1/3/2004" are both 1 March, and "3/2004", which has no day,
    // is read as 1 March too.
    const auto d1 = EntryParser::parse("1.3.2004");
    const auto d2 = EntryParser::parse("1/3/2004");
    const auto m = EntryParser::parse("3/2004");
    ASSERT_TRUE(d1.isDate);
    ASSERT_TRUE(d2.isDate);
    ASSERT_TRUE(m.isDate);
    const double march1 = DateSerial::fromDate(QDate(2004, 3, 1));
    EXPECT_EQ(d1.number, march1);
    EXPECT_EQ(d2.number, march1);
    EXPECT_EQ(m.number, march1);
    // 31 February and month 13 are refused and fall back to text rather than rolling over.
    EXPECT_EQ(EntryParser::parse("31.2.2004").kind, ParsedEntry::Text);
    EXPECT_EQ(EntryParser::parse("13/2004").kind, ParsedEntry::Text);
    // One dot is a decimal number, not a month.
    EXPECT_EQ(EntryParser::parse("3.2004").kind, ParsedEntry::Number);
}

TEST(EntryParserTest, DateEntryUsesTheDateSeparator) {
    const double serial = DateSerial::fromDate(QDate(2004, 3, 1));
    // dateEntry writes day, month and year without leading zeros, joined by BookLocale's
    // separator. That separator is global, so it is put back to '.' at the end.
    BookLocale::setDateSeparator('.');
    EXPECT_EQ(EntryParser::dateEntry(serial), "1.3.2004");
    BookLocale::setDateSeparator('/');
    EXPECT_EQ(EntryParser::dateEntry(serial), "1/3/2004");
    BookLocale::setDateSeparator('.');
}

TEST(DateSerialTest, SerialsOfThe1900System) {
    // 1 January 1900 is serial 1. With 31 days in January and 28 in February, 1 March would be
    // serial 60, but it is 61 because the 1900 system counts a 29 February 1900 as serial 60.
    // Serial 59 is still 28 February, and a negative serial gives an invalid QDate.
    EXPECT_EQ(DateSerial::fromDate(QDate(1900, 1, 1)), 1);
    EXPECT_EQ(DateSerial::fromDate(QDate(1900, 3, 1)), 61);
    EXPECT_EQ(DateSerial::fromDate(QDate(2004, 3, 1)), 38047);
    EXPECT_EQ(DateSerial::toDate(38047), QDate(2004, 3, 1));
    EXPECT_EQ(DateSerial::toDate(59), QDate(1900, 2, 28));
    EXPECT_FALSE(DateSerial::toDate(-5).isValid());
}

// Two-digit years: up to ten years ahead of this one are of this century, the rest of the
// last; typed dates and the health-ministry year read them alike.
TEST(DateSerialTest, TwoDigitYearsWithinTenYearsAheadAreOfThisCentury) {
    struct Case {
        int yy, thisYear, full;
    };
    // The cutoff is (thisYear + 10) % 100. For 2026 it is 36, so 36 gives 2036 and 37 gives 1937.
    // For 2095 it wraps to 5, so 5 gives 2005, 6 gives 1906 and even 98 gives 1998.
    for (const Case& c :
         {Case{0, 2026, 2000}, Case{25, 2026, 2025}, Case{36, 2026, 2036}, Case{37, 2026, 1937},
          Case{99, 2026, 1999}, Case{5, 2095, 2005}, Case{6, 2095, 1906}, Case{98, 2095, 1998}})
        EXPECT_EQ(DateSerial::fullYear(c.yy, c.thisYear), c.full) << c.yy << " in " << c.thisYear;
    const int thisYear = QDate::currentDate().year();
    // near is the last two-digit year still placed in this century and far the first one placed in
    // the last. Typing each checks that the parser applies fullYear's rule to the current year.
    const int near = (thisYear + 10) % 100, far = (thisYear + 11) % 100;
    // Types 1 March with the year as two zero-padded digits and returns the year of the serial it
    // parses to.
    const auto typed = [](int yy) {
        return DateSerial::toDate(
                   EntryParser::parse(QStringLiteral("1.3.%1").arg(yy, 2, 10, QLatin1Char('0')))
                       .number)
            .year();
    };
    EXPECT_EQ(typed(near), DateSerial::fullYear(near));
    EXPECT_EQ(typed(far), DateSerial::fullYear(far));
}

TEST(NumberFormatTest, FixedAndThousands) {
    // A value that rounds to zero shows no minus sign, so -0.01 under "0.0" is 0.0. A percent sign
    // multiplies by 100 first, so 0.256 shows as 26% or 25.60%.
    EXPECT_EQ(NumberFormat("0.00").formatNumber(1234.5), "1234.50");
    EXPECT_EQ(NumberFormat("0").formatNumber(1234.5), "1235");
    EXPECT_EQ(NumberFormat("#,##0").formatNumber(1234567.4), "1,234,567");
    EXPECT_EQ(NumberFormat("#,##0.00").formatNumber(-1234.567), "-1,234.57");
    EXPECT_EQ(NumberFormat("0.000").formatNumber(0.0005), "0.001");
    EXPECT_EQ(NumberFormat("0.0").formatNumber(-0.01), "0.0");
    EXPECT_EQ(NumberFormat("0%").formatNumber(0.256), "26%");
    EXPECT_EQ(NumberFormat("0.00%").formatNumber(0.256), "25.60%");
}

TEST(NumberFormatTest, SectionsAndCurrency) {
    // "_)" leaves a blank as wide as ")", so positive values line up with bracketed negatives. The
    // second section supplies its own brackets and no minus sign.
    const NumberFormat money("$#,##0.00_);($#,##0.00)");
    EXPECT_EQ(money.formatNumber(1234.5), "$1,234.50 ");
    EXPECT_EQ(money.formatNumber(-1234.5), "($1,234.50)");
    // With three sections, zero takes the third. The colour tag of the second section adds nothing
    // to the text, and -2 shows a minus only because that section writes one.
    const NumberFormat three("0.0;[Red]-0.0;\"zero\"");
    EXPECT_EQ(three.formatNumber(0), "zero");
    EXPECT_EQ(three.formatNumber(-2), "-2.0");
    EXPECT_EQ(NumberFormat("@").formatText("abc"), "abc");
    // The fourth section formats text, with @ standing for the text itself.
    EXPECT_EQ(NumberFormat("0;0;0;\"<\"@\">\"").formatText("x"), "<x>");
}

TEST(NumberFormatTest, DatesWithRussianMonths) {
    const double march = DateSerial::fromDate(QDate(2004, 3, 1));
    // "mmm" gives a lowercase three-letter Russian abbreviation and "mmmm" the full name with a
    // capital. The "m" in "m/d/yy" is the month, while "mm" after "hh" is minutes, so 0.75 of a
    // day is 18:00.
    EXPECT_EQ(NumberFormat("mmm/yy").formatNumber(march), "мар/04");
    EXPECT_EQ(NumberFormat("dd.mm.yyyy").formatNumber(march), "01.03.2004");
    EXPECT_EQ(NumberFormat("m/d/yy").formatNumber(march), "3/1/04");
    EXPECT_EQ(NumberFormat("mmmm yyyy").formatNumber(DateSerial::fromDate(QDate(2004, 5, 9))),
              "Май 2004");
    EXPECT_EQ(NumberFormat("hh:mm").formatNumber(0.75), "18:00");
    EXPECT_TRUE(NumberFormat("mmm/yy").isDate());
    EXPECT_FALSE(NumberFormat("0.00").isDate());
}

// Durations count on past a day in their first unit; TRUE and FALSE show in Russian; a
// section's colour is the colour of the values it shows.
TEST(NumberFormatTest, ElapsedTimesBooleansAndColours) {
    // 255 hours, 10 minutes and 10 seconds, expressed as a fraction of days.
    const double t255 = 255.0 / 24 + 10.0 / 1440 + 10.0 / 86400;
    const struct {
        const char* format;
        double value;
        const char* shown;
    } kCases[] = {
        {"[h]:mm:ss", t255, "255:10:10"},
        {"[hh]:mm", 1.5, "36:00"},
        {"[h]:mm:ss", -0.5, "-12:00:00"},
        {"[mm]:ss", 1.0 / 24 + 30.0 / 86400, "60:30"},
        {"[ss]", 100.0 / 86400, "100"},
        {"[Red][h]:mm", 0.25, "6:00"},
        {"hh:mm:ss", t255, "15:10:10"},
        {"\"ИСТИНА\";\"ИСТИНА\";\"ЛОЖЬ\"", 1, "ИСТИНА"},
        {"\"ИСТИНА\";\"ИСТИНА\";\"ЛОЖЬ\"", 0, "ЛОЖЬ"},
    };
    // 255 hours stay 255 and 1.5 days is 36 hours, whereas "hh:mm:ss" takes 255 mod 24 = 15. A
    // negative duration keeps its minus, and the colour tag prints nothing.
    for (const auto& c : kCases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.format)).formatNumber(c.value),
                  QString::fromUtf8(c.shown))
            << c.format;
    // booleanPattern is the very format used by the two boolean cases above.
    EXPECT_EQ(NumberFormat::booleanPattern(), QString::fromUtf8(kCases[7].format));
    const NumberFormat red("0.00;[RED]-0.00");
    quint32 rgb = 0;
    // 1 falls in the untagged first section and gets no colour. -1 falls under [RED], written in
    // capitals, and gives 0xFF0000. 0 takes the third section's [Green], 0x00FF00.
    EXPECT_FALSE(red.colorFor(1, &rgb));
    EXPECT_TRUE(red.colorFor(-1, &rgb));
    EXPECT_EQ(rgb, 0xFF0000u);
    EXPECT_TRUE(NumberFormat("[Blue]0;0;[Green]0").colorFor(0, &rgb));
    EXPECT_EQ(rgb, 0x00FF00u);
}

TEST(NumberFormatTest, Fractions) {
    const NumberFormat f(QStringLiteral("# ?\?/?\?"));
    EXPECT_EQ(f.formatNumber(1.5), "1  1/2 ");
    EXPECT_EQ(f.formatNumber(0.75), "  3/4 ");
    EXPECT_EQ(f.formatNumber(2), "2      ");
    EXPECT_EQ(f.formatNumber(3.14159), "3 14/99");
}

TEST(NumberFormatTest, GeneralNotation) {
    // 0.1 + 0.2 is not exactly 0.3 in binary. The default precision shows 0.3, while 18
    // significant digits expose the difference. A large value such as 1e20 switches to exponent
    // form.
    EXPECT_EQ(NumberFormat::general(1234.5), "1234.5");
    EXPECT_EQ(NumberFormat::general(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberFormat::general(-7), "-7");
    EXPECT_EQ(NumberFormat::general(1e20), "1E+20");
    EXPECT_EQ(NumberFormat::general(1.0 / 3, 18).left(20), "0.333333333333333315");
    EXPECT_EQ(NumberFormat("General").formatNumber(2.5), "2.5");
    // The decimal separator set in BookLocale reaches both General and fixed formats. It is reset
    // to '.' for the tests that follow.
    BookLocale::setDecimalSeparator(',');
    EXPECT_EQ(NumberFormat::general(2.5), "2,5");
    EXPECT_EQ(NumberFormat("0.00").formatNumber(2.5), "2,50");
    BookLocale::setDecimalSeparator('.');
}

TEST(NumberFormatTest, TextFormatAndBlankGroupingShowEveryDigit) {
    // Under "@" a number is shown as General would show it. A blank between digit placeholders
    // groups thousands with a blank, and rounding can carry into a new group, so 999.5 becomes "1
    // 000".
    EXPECT_EQ(NumberFormat("@").formatNumber(12.5), "12.5");
    EXPECT_EQ(NumberFormat("@").formatNumber(-5), "-5");
    EXPECT_EQ(NumberFormat("# ##0").formatNumber(1234567), "1 234 567");
    EXPECT_EQ(NumberFormat("# ##0").formatNumber(999.5), "1 000");
    EXPECT_EQ(NumberFormat("# ##0").formatNumber(12), "12");
    EXPECT_EQ(NumberFormat("# ##0.00").formatNumber(-1234567.891), "-1 234 567.89");
    // The blank of a fraction is no grouping.
    EXPECT_EQ(NumberFormat("# ?\?/?\?").formatNumber(1.5), "1  1/2 ");
    // A blank next to a quoted text is not grouping, so 1234 stays ungrouped.
    EXPECT_EQ(NumberFormat("0 \"шт.\"").formatNumber(1234), "1234 шт.");
}

TEST(NumberFormatTest, GeneralShortensToFitBeforeGivingUp) {
    // within builds a fit test that accepts strings of at most the given length.
    auto within = [](int chars) { return [chars](const QString& s) { return s.size() <= chars; }; };
    // Fewer decimals, rounded, make a value fit, and a large value falls back to exponent form.
    // 1234.5678 fits 6 characters as 1234.6, 123456789012 fits 8 as 1.23E+11, and an empty string
    // means no form fits.
    EXPECT_EQ(NumberFormat::generalToFit(1234.5678, within(20)), "1234.5678");
    EXPECT_EQ(NumberFormat::generalToFit(1234.5678, within(6)), "1234.6");
    EXPECT_EQ(NumberFormat::generalToFit(-0.123456, within(5)), "-0.12");
    EXPECT_EQ(NumberFormat::generalToFit(123456789012.0, within(8)), "1.23E+11");
    EXPECT_EQ(NumberFormat::generalToFit(123456789012.0, within(3)), "");
    BookLocale::setDecimalSeparator(',');
    // 2.75 in 3 characters rounds to 2,8 with the comma separator.
    EXPECT_EQ(NumberFormat::generalToFit(2.75, within(3)), "2,8");
    BookLocale::setDecimalSeparator('.');
}

TEST(BookLocaleTest, RussianLocaleShowsCommaAndSortsYoWithYe) {
    // adopt switches the display to Russian conventions. The decimal comma shows in formatted text
    // and in the entry, and a typed "7,25" is read as 7.25.
    BookLocale::adopt(QLocale(QLocale::Russian, QLocale::Russia));
    Workbook b;
    b.setEntry(1, 1, "12.5");
    b.setEntry(2, 1, "7,25");
    b.setNumberFormat(1, CellRange(3, 1, 3, 1), "#,##0.00");
    b.setNumber(3, 1, 1234.5);
    EXPECT_EQ(b.formattedText(1, 1), "12,5");
    EXPECT_EQ(b.entry(1, 1), "12,5");
    EXPECT_EQ(b.number(2, 1), 7.25);
    // The group separator is taken from QLocale, so the check follows whatever character Qt uses
    // for Russian.
    EXPECT_EQ(b.formattedText(3, 1),
              QString("1") + QLocale(QLocale::Russian).groupSeparator() + "234,50");
    // Files keep the point whatever the display shows.
    EXPECT_EQ(DelimitedText::write(b, 1, false), "12.5\r\n7.25\r\n1234.5\r\n");

    const QStringList words{"я", "Ёж", "Ж", "а", "ёлка", "дом"};
    for (int i = 0; i < words.size(); ++i)
        b.setEntry(i + 1, 2, words[i]);
    // Sorts rows 1 to 6 of column 2 by that column. Ё and ё sort as Е, so Ёж lands after дом and
    // ahead of ёлка, and Ж follows both.
    b.sortRange(1, CellRange(1, 2, int(words.size()), 2), {2});
    QStringList sorted;
    for (int i = 0; i < words.size(); ++i)
        sorted << b.text(i + 1, 2);
    EXPECT_EQ(sorted, (QStringList{"а", "дом", "Ёж", "ёлка", "Ж", "я"}));
    // Going back to the C locale restores the point in the display.
    BookLocale::adopt(QLocale::c());
    EXPECT_EQ(b.formattedText(1, 1), "12.5");
}

/*
 * Checks how FormatKinds turns a number format string into a Choice (kind, digits, red negatives,
 * date sample) and back, how it changes decimal places to match what a cell displays, and how it
 * validates font sizes, column widths and row heights. It also checks how border commands are
 * written into a Workbook. The build and apply cases use the brace order kind, digits, red
 * negatives, date sample, where a date sample of -1 means none. The digit-button test changes the
 * global decimal separator and puts it back at the end, so tests that run later see the old
 * separator.
 */
#include "table/FormatKinds.h"

#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FormatKindsTest, FormatsReadBackFaithfully) {
    // Zeros without "#" are a fixed width of the whole format's length ("0.0": three), and
    // applying the window unchanged keeps the format as it was.
    for (const char* zeros : {"0", "0.0", "0.00", "000"}) {
        const FormatKinds::Choice c = FormatKinds::read(zeros);
        EXPECT_EQ(c.kind, FormatKinds::Fixed) << zeros;
        EXPECT_EQ(c.digits, int(strlen(zeros))) << zeros;
        EXPECT_EQ(FormatKinds::apply(zeros, c), zeros);
    }
    // The "#" before the point makes this Number rather than Fixed, and its digits count only the
    // decimals, so "#.0" gives 1.
    EXPECT_EQ(FormatKinds::read("#.0").kind, FormatKinds::Number);
    EXPECT_EQ(FormatKinds::read("#.0").digits, 1);
    EXPECT_EQ(FormatKinds::read("General").kind, FormatKinds::General);
    EXPECT_EQ(FormatKinds::read("@").kind, FormatKinds::Text);
    EXPECT_EQ(FormatKinds::read("0%").kind, FormatKinds::Percent);
    EXPECT_EQ(FormatKinds::read("# ??"
                                "/??")
                  .kind,
              FormatKinds::Fraction);
    EXPECT_EQ(FormatKinds::read("$#,##0.00_);($#,##0.00)").kind, FormatKinds::Currency);
    const FormatKinds::Choice d = FormatKinds::read("mmm/yy");
    EXPECT_EQ(d.kind, FormatKinds::Date);
    // The date sample index that read finds is looked up in dateSamples, the same list the build
    // test's sample 3 comes from.
    EXPECT_EQ(FormatKinds::dateSamples().at(d.dateSample), QStringLiteral("янв.98"));
    // Red negatives are read from the second section, while the digits come from the first
    // section: "#.00" gives 2.
    const FormatKinds::Choice red = FormatKinds::read("#.00;[Red]-#.00");
    EXPECT_TRUE(red.redNegatives);
    EXPECT_EQ(red.digits, 2);
}

TEST(FormatKindsTest, EachKindBuildsItsFormat) {
    using K = FormatKinds;
    // Nine digits are asked for but only six decimals are written, so Number decimals top out at
    // six here.
    EXPECT_EQ(K::build({K::Number, 9, false, -1}), "#.000000");
    EXPECT_EQ(K::build({K::Number, 9, true, -1}), "#.000000;[Red]-#.000000");
    EXPECT_EQ(K::build({K::Number, 0, false, -1}), "#");
    EXPECT_EQ(K::build({K::Fixed, 1, false, -1}), "0");
    EXPECT_EQ(K::build({K::Fixed, 4, false, -1}), "0000");
    EXPECT_EQ(K::build({K::Percent, 0, false, -1}), "0%");
    // A Date choice takes its format from the sample index; with no sample (-1) the result falls
    // back to "General".
    EXPECT_EQ(K::build({K::Date, 0, false, 3}), "mmm/yyyy");
    EXPECT_EQ(K::build({K::Date, 0, false, -1}), "General");
    EXPECT_EQ(K::build({K::Text, 0, false, -1}), "@");
    // A changed choice is built anew.
    EXPECT_EQ(K::apply("0.00", {K::Number, 3, false, -1}), "#.000");
}

TEST(FormatKindsTest, DigitButtonsFollowTheDisplayedText) {
    const QChar was = BookLocale::decimalSeparator();
    // With a comma separator, "1,5" counts as one decimal shown; the previous separator is
    // restored at the end of the test.
    BookLocale::setDecimalSeparator(QLatin1Char(','));
    // The new digit count comes from the displayed text (one decimal, plus one), and the red
    // negative section is rebuilt alongside the first section.
    EXPECT_EQ(FormatKinds::moreDigits("1,5", "#.0;[Red]-#.0"), "#.00;[Red]-#.00");
    EXPECT_EQ(FormatKinds::moreDigits("15", "General"), "#.0");
    EXPECT_EQ(FormatKinds::fewerDigits("1,5", "#.0;[Red]-#.0"), "#;[Red]-#");
    // Two decimals are shown, so one fewer gives "#.0" even though the format was General; "15"
    // shows none, so it stays at "#".
    EXPECT_EQ(FormatKinds::fewerDigits("1,55", "General"), "#.0");
    EXPECT_EQ(FormatKinds::fewerDigits("15", "General"), "#");
    BookLocale::setDecimalSeparator(was);
}

TEST(FormatKindsTest, OneFontSizeRule) {
    int size = 0;
    // Surrounding spaces are trimmed before parsing, and the bounds 5 and 40 are inclusive: 4 and
    // 41 fail, as does text that is not a number.
    EXPECT_TRUE(FormatKinds::fontSizeValid(" 5 ", &size));
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(FormatKinds::fontSizeValid("40", &size));
    EXPECT_FALSE(FormatKinds::fontSizeValid("4", &size));
    EXPECT_FALSE(FormatKinds::fontSizeValid("41", &size));
    EXPECT_FALSE(FormatKinds::fontSizeValid("десять", &size));
    // The message names the same bounds as the check.
    EXPECT_TRUE(FormatKinds::fontSizeMessage().contains("от 5 до 40"));
}

TEST(FormatKindsTest, SizesBeyondSixteenBitsAreRefused) {
    int units = 0;
    QString message;
    // Column widths are stored as 256 units per character: 127.9 × 256 = 32742.4 is stored as
    // 32742, while 128 × 256 = 32768 goes past the 16-bit signed limit of 32767.
    EXPECT_TRUE(FormatKinds::sizeUnits("127.9", false, &units, &message));
    EXPECT_EQ(units, 32742);
    EXPECT_FALSE(FormatKinds::sizeUnits("128", false, &units, &message));
    EXPECT_EQ(message, QStringLiteral("Ширина колонки не может быть больше 127,99 символа"));
    // Row heights are entered in millimetres; 10 mm gives 567 units, and sizeShown maps 567 back
    // to "10.0".
    EXPECT_TRUE(FormatKinds::sizeUnits("10", true, &units, &message));
    EXPECT_EQ(units, 567);
    EXPECT_FALSE(FormatKinds::sizeUnits("600", true, &units, &message));
    EXPECT_EQ(message, QStringLiteral("Высота строки не может быть больше 578 мм"));
    EXPECT_FALSE(FormatKinds::sizeUnits("широко", true, &units, &message));
    EXPECT_EQ(message, QStringLiteral("Ширина строки должна быть числом"));
    EXPECT_EQ(FormatKinds::sizeShown(567, true), "10.0");
}

TEST(FormatKindsTest, InnerBordersDrawTheLinesBetweenCellsOnly) {
    Workbook b;
    // The range is a 2×2 block; "SBin" draws only the sides that two cells of the block share, so
    // the outer edges stay None.
    FormatKinds::applyBorder(b, 1, CellRange(2, 2, 3, 3), "SBin");
    const Sheet& s = b.sheet(1);
    EXPECT_EQ(s.format(2, 2).right.style, BorderStyle::Thin);
    EXPECT_EQ(s.format(2, 2).bottom.style, BorderStyle::Thin);
    EXPECT_EQ(s.format(2, 2).top.style, BorderStyle::None);
    EXPECT_EQ(s.format(2, 2).left.style, BorderStyle::None);
    EXPECT_EQ(s.format(3, 3).right.style, BorderStyle::None);
    EXPECT_EQ(s.format(3, 3).left.style, BorderStyle::Thin);
    // "SBno" removes the inner lines again, including the left side of (3,3).
    FormatKinds::applyBorder(b, 1, CellRange(2, 2, 3, 3), "SBno");
    EXPECT_EQ(s.format(3, 3).left.style, BorderStyle::None);
    // "SBout" draws the outer frame and leaves the inner sides empty, so (2,2) gains a top line
    // and loses its right one.
    FormatKinds::applyBorder(b, 1, CellRange(2, 2, 3, 3), "SBout");
    EXPECT_EQ(s.format(2, 2).top.style, BorderStyle::Thin);
    EXPECT_EQ(s.format(2, 2).right.style, BorderStyle::None);
}

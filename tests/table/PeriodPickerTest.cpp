/*
 * Exercises PeriodPicker on its own, without any window. It is activated with a StoragePeriods of
 * oper and dolg years, and a ScriptedPrompter records every message it shows. Month clicks need a
 * chosen oper year. Choices from the two lists replace each other, and the picker turns the
 * selection into PickedEntry values. A second test writes a MonthEntry into a Workbook cell under
 * three date separators and reads it back through ParsePeriodBounds.
 */
#include "table/pick/PeriodPicker.h"
#include "support/ScriptedPrompter.h"
#include "directories/StoragePeriods.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <gtest/gtest.h>

namespace {

// Years are appended out of order, so the sorted lists expected below show that the picker sorts
// each list ascending.
StoragePeriods periods() {
    StoragePeriods p;
    for (int y : {2005, 2004})
        p.oper.append(y);
    for (int y : {2004, 2002, 2003})
        p.dolg.append(y);
    return p;
}

TEST(PeriodPickerTest, MonthsNeedAYearAndTheTwoFundsDoNotMix) {
    ScriptedPrompter prompter;
    PeriodPicker picker(prompter);
    picker.activate(periods());
    EXPECT_EQ(picker.operYears(), (QList<int>{2004, 2005}));
    EXPECT_EQ(picker.dolgYears(), (QList<int>{2002, 2003, 2004}));
    EXPECT_FALSE(picker.applyEnabled());

    // No oper year is chosen yet, so the click is refused with an error prompt and no months are
    // kept.
    EXPECT_FALSE(picker.monthsClicked({3}));
    EXPECT_EQ(prompter.texts(), QStringList{PeriodPicker::noYearMessage()});
    EXPECT_EQ(prompter.shown().first().icon, PromptIcon::Error);
    EXPECT_TRUE(picker.months().isEmpty());

    picker.chooseOperYear(0);
    // Months clicked as {5, 3} are kept sorted as {3, 5}, which the check after the repeated year
    // choice relies on.
    EXPECT_TRUE(picker.monthsClicked({5, 3}));
    EXPECT_TRUE(picker.applyEnabled());
    // The same year again keeps the months but asks for a new click to apply.
    picker.chooseOperYear(0);
    EXPECT_EQ(picker.months(), (QList<int>{3, 5}));
    EXPECT_FALSE(picker.applyEnabled());
    EXPECT_TRUE(picker.monthsClicked({3, 5}));
    const QList<PickedEntry> months = picker.entries();
    ASSERT_EQ(months.size(), 2);
    // The value is the MonthEntry text month/year, and the name is the month's own name rather
    // than the number.
    EXPECT_EQ(months[0].value, QStringLiteral("3/2004"));
    EXPECT_EQ(months[0].name, QStringLiteral("Март"));
    EXPECT_EQ(months[1].name, QStringLiteral("Май"));
    EXPECT_TRUE(months[1].monthly);

    // Another year drops the months.
    picker.chooseOperYear(1);
    EXPECT_TRUE(picker.months().isEmpty());

    // Indices 2 and 0 of the sorted dolg list pick 2004 and 2002. The entries come out 2002 first,
    // as whole years that are not monthly. A dolg choice clears the oper year index to -1.
    picker.dolgClicked({2, 0});
    EXPECT_EQ(picker.operYearIndex(), -1);
    EXPECT_TRUE(picker.applyEnabled());
    const QList<PickedEntry> years = picker.entries();
    ASSERT_EQ(years.size(), 2);
    EXPECT_EQ(years[0].value, QStringLiteral("2002"));
    EXPECT_EQ(years[1].name, QStringLiteral("2004"));
    EXPECT_FALSE(years[0].monthly);

    // Choosing an oper year again empties the dolg selection, so the two lists do not contribute
    // entries together.
    picker.chooseOperYear(0);
    EXPECT_TRUE(picker.dolgSelected().isEmpty());
    // An empty dolg click leaves nothing to apply, so Apply is disabled again.
    picker.dolgClicked({});
    EXPECT_FALSE(picker.applyEnabled());
}

// The month entry the picker writes, entered into a cell, reads back through the period
// parser whatever the system's date separator.
TEST(PeriodPickerTest, MonthEntryIsTheFormThePeriodParserReads) {
    EXPECT_EQ(MonthEntry(12, 2004), QStringLiteral("12/2004"));
    // The separator is process-wide state, so it is saved here and restored after the loop for the
    // tests that follow.
    const QChar saved = AppContext::systemDateSeparator();
    for (QChar sep : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-')}) {
        AppContext::setSystemDateSeparator(sep);
        // The application and the book locale are given the same separator in each pass, so the
        // cell is stored and parsed under one setting.
        BookLocale::setDateSeparator(sep);
        Workbook book;
        book.setEntry(1, 1, 1, MonthEntry(12, 2004));
        const PeriodBounds b = ParsePeriodBounds(book.sheet(1).entry(1, 1), {});
        EXPECT_EQ(b.beginMonth, 12) << book.sheet(1).entry(1, 1).toStdString();
        EXPECT_EQ(b.beginYear, 2004);
    }
    AppContext::setSystemDateSeparator(saved);
    BookLocale::setDateSeparator(saved);
}

} // namespace

#include "core/AppContext.h"
#include "calc/CalcWindowFixture.h"
#include "exchange/ExchangeQuestions.h"
#include "book/format/BookLocale.h"

// Formulas over columns are constants until "Пересчет": storing after an input of one was
// edited asks whether to recalculate first, so the funds do not get the old result.
class StoreRecalcWindowTest : public CalcWindowFixture {
protected:
    static void SetUpTestSuite() {
        CalcWindowFixture::SetUpTestSuite();
        seedSmallDirectory();
        dbtest::exec(fact(), QStringLiteral("UPDATE NAST SET GODOPER = '2024'"));
    }
    // January … March 2024 of indicator 25 for object 77, as the funds hold them.
    QStringList stored() {
        return dbtest::scalar(fact(), QStringLiteral("SELECT D1 || ':' || D2 || ':' || D3 FROM "
                                                     "FD_OPERELM WHERE KODFOLDER = 77 AND "
                                                     "KODPOK = 25 AND GOD = 2024"))
            .toString()
            .split(QLatin1Char(':'));
    }
    // "Загрузить в БД", answering the recalculation question when it is expected.
    void store(std::optional<Answer> recalc = std::nullopt) {
        m_prompter.clear();
        if (recalc)
            m_prompter.answer(*recalc);
        m_prompter.answer(Answer::No); // no empty cells
        trigger("SBload");
    }
};

TEST_F(StoreRecalcWindowTest, AnEditedInputOfAColumnFormulaAsksToRecalculateBeforeStoring) {
    // Months typed as dates with the desktop's separator.
    AppContext::setSystemDateSeparator(QLatin1Char('.'));
    BookLocale::setDateSeparator(QLatin1Char('.'));
    open();
    // Row 101: indicator 25 of object 77; columns C, D, E: January, February, March.
    book().setNumber(rowSheet(), 101, rowSlotColumn(Slot::IndicatorCode), 25);
    book().setNumber(1, int(TitleRow::Object), kTitleValueCol, 77);
    book().setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
    for (int month = 1; month <= 3; ++month)
        book().setEntry(colSheet(), lastHeader() + int(Slot::PeriodStart), 2 + month,
                        QStringLiteral("1.%1.2024").arg(month));
    values(101, {5, 7});
    storeFormula("MformCol", 101, 5, QStringLiteral("=C101+D101"));
    trigger("ThisPage");
    ASSERT_EQ(num(101, 5), 12);

    // Recalculated: nothing to ask.
    store();
    EXPECT_FALSE(m_prompter.texts().contains(ExchangeQuestions::recalculateBeforeStoring()));
    EXPECT_EQ(stored(), (QStringList{"5", "7", "12"}));

    // February typed anew: the March formula reads it.
    book().setEntry(1, 101, 4, QStringLiteral("8"));
    store(Answer::Yes);
    ASSERT_FALSE(m_prompter.shown().isEmpty());
    EXPECT_EQ(m_prompter.shown()[0].text, ExchangeQuestions::recalculateBeforeStoring());
    EXPECT_EQ(m_prompter.shown()[0].defaultButton, Answer::Yes);
    EXPECT_EQ(num(101, 5), 13);
    EXPECT_EQ(stored(), (QStringList{"5", "8", "13"}));

    // Declined, the old result is stored as it stands; cancelled, nothing is stored.
    book().setEntry(1, 101, 3, QStringLiteral("6"));
    store(Answer::No);
    EXPECT_EQ(stored(), (QStringList{"6", "8", "13"}));
    book().setEntry(1, 101, 3, QStringLiteral("9"));
    m_prompter.clear();
    m_prompter.answer(Answer::Cancel);
    trigger("SBload");
    EXPECT_EQ(m_prompter.texts(), QStringList{ExchangeQuestions::recalculateBeforeStoring()});
    EXPECT_EQ(stored(), (QStringList{"6", "8", "13"}));

    // A cell no formula reads asks nothing; after "Пересчет" nothing is asked either.
    trigger("ThisPage");
    book().setEntry(1, 102, 6, QStringLiteral("1"));
    store();
    EXPECT_FALSE(m_prompter.texts().contains(ExchangeQuestions::recalculateBeforeStoring()));
    EXPECT_EQ(stored(), (QStringList{"9", "8", "17"}));
}

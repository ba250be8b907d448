/*
 * Checks how CodeResolver turns typed codes into indicator and object entries against a small
 * seeded directory, and which messages it shows on refusal through the fixture's ScriptedPrompter.
 * Choices are answered from the prompter's queue. The database is shared by every test in the
 * suite, so a test that changes rows puts them back.
 */
#include "table/TableDbFixture.h"

#include "table/CodeResolver.h"

using dbtest::exec;

namespace {

class CodeResolverTest : public TableDbFixture {
protected:
    // Seeding runs once per suite, after the base databases exist, so every test reads the same
    // directory rows.
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        seedSmallDirectory();
    }
    // The resolver is built per test over the fixture's prompter, so its refusals and menus land
    // in m_prompter.
    CodeResolver resolver{dm(), m_prompter};
};

} // namespace

TEST_F(CodeResolverTest, IndicatorByMinusInternalCodeKeepsItsDisplayedForm) {
    const IndicatorEntry e = resolver.ResolveIndicatorEntry(QStringLiteral("-25"));
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.code, 25);
    EXPECT_EQ(e.name, QStringLiteral("Коек всего"));
    // Code 26 is shown by its alternative code, while 25 keeps the minus form the entry used.
    EXPECT_EQ(resolver.displayedCode(25), QStringLiteral("-25"));
    EXPECT_EQ(resolver.displayedCode(26), QStringLiteral("В-1"));
    EXPECT_TRUE(m_prompter.shown().isEmpty());
}

TEST_F(CodeResolverTest, IndicatorByAlternativeCodeAndTheRefusals) {
    const IndicatorEntry byAlt = resolver.ResolveIndicatorEntry(QStringLiteral("В-1"));
    EXPECT_TRUE(byAlt.ok);
    EXPECT_EQ(byAlt.code, 26);
    // Surrounding spaces are accepted, and 0 clears the entry without a refusal.
    const IndicatorEntry cleared = resolver.ResolveIndicatorEntry(QStringLiteral(" 0 "));
    EXPECT_TRUE(cleared.ok);
    EXPECT_EQ(cleared.code, 0);

    EXPECT_FALSE(resolver.ResolveIndicatorEntry(QStringLiteral("-2x")).ok);
    EXPECT_FALSE(resolver.ResolveIndicatorEntry(QStringLiteral("-99999999999")).ok);
    EXPECT_FALSE(resolver.ResolveIndicatorEntry(QStringLiteral("-27")).ok);
    EXPECT_FALSE(resolver.ResolveIndicatorEntry(QStringLiteral("Нет-такого")).ok);
    // One message per refused entry, in order. The malformed number and the overflowing one share
    // the number message; the unknown internal code and the unknown alternative code share the
    // not-found one.
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Введено не число или слишком большое число"),
                           QStringLiteral("Введено не число или слишком большое число"),
                           QStringLiteral("Код не найден в справочнике"),
                           QStringLiteral("Код не найден в справочнике")}));
}

TEST_F(CodeResolverTest, ObjectCodesFoundOnceNeedNoChoice) {
    const ObjectEntry agr = resolver.ResolveObjectEntry(QStringLiteral("41"));
    EXPECT_TRUE(agr.ok);
    EXPECT_EQ(agr.type, 1);
    const ObjectEntry elm = resolver.ResolveObjectEntry(QStringLiteral("-77"));
    EXPECT_TRUE(elm.ok);
    EXPECT_EQ(elm.code, 77);
    EXPECT_EQ(elm.type, 99);
    // An empty entry is accepted with type 0.
    const ObjectEntry none = resolver.ResolveObjectEntry(QString());
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.type, 0);
    EXPECT_FALSE(resolver.ResolveObjectEntry(QStringLiteral("сорок")).ok);
    EXPECT_FALSE(resolver.ResolveObjectEntry(QStringLiteral("5")).ok);
    EXPECT_FALSE(resolver.ResolveObjectEntry(QStringLiteral("40.5")).ok);
    // Only the non-numeric text gets the numeric message; 5 and 40.5 are refused as not found.
    EXPECT_EQ(m_prompter.texts(), (QStringList{QStringLiteral("Код объекта должен быть числовым"),
                                               QStringLiteral("Код не найден в справочнике"),
                                               QStringLiteral("Код не найден в справочнике")}));
}

TEST_F(CodeResolverTest, AnAmbiguousObjectCodeOffersEveryDirectoryObjectsLast) {
    // Escape shows the menu again; the entry cannot be left without a choice.
    m_prompter.choice(-1).choice(2);
    // The -1 answer reopens the menu and the queued 2 picks the third item, so two menus are
    // recorded.
    const ObjectEntry objects = resolver.ResolveObjectEntry(QStringLiteral("40"));
    ASSERT_EQ(m_prompter.shown().size(), 2);
    // choose joins the offered items with newlines, so splitting the second record recovers the
    // menu.
    const QStringList items = m_prompter.shown()[1].text.split('\n');
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2], QStringLiteral("Объекты"));
    EXPECT_TRUE(items.contains(QStringLiteral("Районы"))) << "names are trimmed";
    EXPECT_TRUE(items.contains(QStringLiteral("Ведомства")));
    EXPECT_TRUE(objects.ok);
    EXPECT_EQ(objects.type, 99);

    // The indexes are looked up because the test does not fix the order of the two directories
    // ahead of the objects item.
    m_prompter.choice(int(items.indexOf(QStringLiteral("Районы"))));
    EXPECT_EQ(resolver.ResolveObjectEntry(QStringLiteral("40")).type, 1);
    m_prompter.choice(int(items.indexOf(QStringLiteral("Ведомства"))));
    EXPECT_EQ(resolver.ResolveObjectEntry(QStringLiteral("40")).type, 2);

    // With every name blank, the objects item falls back to the text checked below.
    exec(fact(), QStringLiteral("UPDATE NAST SET NAMEELM = '  '"));
    m_prompter.clear();
    m_prompter.choice(2);
    resolver.ResolveObjectEntry(QStringLiteral("40"));
    EXPECT_TRUE(m_prompter.lastText().endsWith(QStringLiteral("Подчиненные объекты")));
    // The name is restored because the database outlives this test.
    exec(fact(), QStringLiteral("UPDATE NAST SET NAMEELM = 'Объекты'"));
}

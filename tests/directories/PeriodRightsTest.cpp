/*
 * Checks how PeriodController behaves when the data module is connected as a user with fewer
 * rights than the owner of the fact tables. The fixture grants ANALYST read and write on NAST and
 * the four fund tables, and grants GUEST only read on NAST; each test then connects as one of them
 * and builds its own controller. Adding a Dolg year needs a new column, which is refused to anyone
 * but SYSDBA. Renames and Oper years need only the grants. The static mayOpen gate is checked
 * apart from any database.
 */
#include "core/db/DbError.h"
#include "directories/PeriodController.h"
#include "directories/PeriodTestFixture.h"
#include "core/ServerErrors.h"

using namespace dbtest;
using Fund = PeriodController::Fund;

namespace {

// ANALYST may read and write NAST and the funds but owns none of them; GUEST may
// only read NAST.
class PeriodRights : public PeriodTest {
protected:
    void SetUp() override {
        PeriodTest::SetUp();
        exec(*m_check, QStringLiteral("GRANT SELECT, UPDATE ON NAST TO ANALYST"));
        for (const char* table : {"FD_DOLGAGR", "FD_DOLGELM", "FD_OPERAGR", "FD_OPERELM"})
            exec(*m_check, QStringLiteral("GRANT ALL ON %1 TO ANALYST").arg(QLatin1String(table)));
        exec(*m_check, QStringLiteral("GRANT SELECT ON NAST TO GUEST"));
        // As user rights grant every user: the other programs are told of a change.
        exec(*m_check, QStringLiteral("GRANT ALL ON USERS TO ANALYST"));
        exec(*m_check, QStringLiteral("GRANT EXECUTE ON PROCEDURE ONE_UNAST TO ANALYST"));
        // Both lists hold 2003, and D1 exists for it, created on the check connection.
        setNast(QStringLiteral("2003"), QStringLiteral("2003"));
        exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGAGR ADD D1 VARCHAR (250)"));
        exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGELM ADD D1 VARCHAR (250)"));
    }
    void add(PeriodController& c, Fund fund, const char* year) {
        const int node = c.add(fund);
        ASSERT_GE(node, 0);
        c.endEdit(fund, node, QString::fromLatin1(year));
    }
};

// Shown when anyone but SYSDBA adds a Dolg year.
const QString kOnlyAdmin = QStringLiteral("Только пользователь SYSDBA\r\nимеет права на "
                                          "добавление периода");

} // namespace

TEST_F(PeriodRights, TheServerRefusesColumnsToANonOwner) {
    auto analyst = m_dbs->connect(0, QStringLiteral("ANALYST"), QStringLiteral("any"));
    try {
        // Checks the server alone, without the controller: ANALYST has ALL on the table but does
        // not own it.
        exec(*analyst, QStringLiteral("ALTER TABLE FD_DOLGAGR ADD D9 VARCHAR (250)"));
        FAIL() << "a user who owns nothing altered FD_DOLGAGR";
    } catch (const DbError& e) {
        // Firebird's own wording, recorded for whoever reads the log.
        std::cout << "server: " << e.message().toStdString() << '\n';
        EXPECT_TRUE(IsOwnerOnlyError(e.message())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("FD_DOLGAGR")));
    }
    // The failed statement leaves no transaction open.
    EXPECT_FALSE(analyst->inTransaction());
    EXPECT_FALSE(columns("FD_DOLGAGR").contains(QStringLiteral("D9")));
}

TEST_F(PeriodRights, ANonAdministratorAddsNoLongTermYear) {
    connectAs(QStringLiteral("ANALYST"));
    PeriodController c(*m_dm, m_prompter, m_lists);
    ASSERT_TRUE(c.load());
    // Refused before any change: no column, no NAST update, no node and no open transaction.
    add(c, Fund::Dolg, "2004");
    EXPECT_EQ(m_prompter.texts(), QStringList{kOnlyAdmin});
    EXPECT_EQ(m_prompter.shown().last().icon, PromptIcon::Error);
    EXPECT_EQ(c.nodes(Fund::Dolg), QStringList{"2003"});
    EXPECT_EQ(m_lists.dolg.count(), 1);
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("2003"));
    EXPECT_EQ(columns("FD_DOLGAGR").mid(3), QStringList{"D1"});
    EXPECT_EQ(columns("FD_DOLGELM").mid(4), QStringList{"D1"});
    EXPECT_FALSE(m_dm->dbMain.inTransaction());

    // Renaming needs no definition change and stays within the grants.
    m_prompter.clear();
    // Yes erases the data of 2003 as it becomes 2002. Only NAST and rows change, and the grants
    // cover both.
    m_prompter.answer(Answer::Yes);
    c.endEdit(Fund::Dolg, 0, QStringLiteral("2002"));
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("2002"));
    // An Oper year is only appended to GODOPER, which the UPDATE grant allows.
    add(c, Fund::Oper, "2004");
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("20032004"));
}

TEST_F(PeriodRights, AUserWithoutRightsChangesNoOperationalYear) {
    connectAs(QStringLiteral("GUEST"));
    PeriodController c(*m_dm, m_prompter, m_lists);
    ASSERT_TRUE(c.load());
    // GUEST may not update NAST, so the new node is refused and removed.
    add(c, Fund::Oper, "2004");
    m_prompter.answer(Answer::No);
    // The erase question is asked before the write is tried, and then the same refusal follows.
    c.endEdit(Fund::Oper, 0, QStringLiteral("2005"));
    const QString refused =
        QStringLiteral("Пользователь GUEST\r\nне имеет прав на добавление/корректировку периода");
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{refused, QStringLiteral("Стереть данные скорректированного периода ?"),
                           refused}));
    EXPECT_EQ(c.nodes(Fund::Oper), QStringList{"2003"});
    EXPECT_EQ(m_lists.oper.years, QList<int>{2003});
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("2003"));

    // The SYSDBA check comes first, so GUEST sees the same text as ANALYST.
    add(c, Fund::Dolg, "2004");
    EXPECT_EQ(m_prompter.lastText(), kOnlyAdmin);
    EXPECT_EQ(columns("FD_DOLGAGR").mid(3), QStringList{"D1"});
}

TEST(PeriodWindowAccess, OnlyTheAdministratorOpensTheWindow) {
    ScriptedPrompter prompter;
    // The user name matches whatever its case. Only the refusal shows a message, and it carries an
    // information icon.
    EXPECT_TRUE(PeriodController::mayOpen(QStringLiteral("sysdba"), prompter));
    EXPECT_FALSE(PeriodController::mayOpen(QStringLiteral("ANALYST"), prompter));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Изменить периоды хранения\r\nимеет право "
                                                  "только администратор БД (SYSDBA)"));
    EXPECT_EQ(prompter.shown().last().icon, PromptIcon::Information);
}

/*
 * Drives PeriodController through the edits an administrator makes to the storage years of the
 * Dolg and Oper funds, and checks each outcome on the second connection: the NAST year fields, the
 * D columns of the FD_DOLG tables, the year rows of the FD_OPER tables, the controller's nodes and
 * the shared StoragePeriods lists. Each test connects the data module first, then prepares NAST
 * and the table layout on the check connection, and only then builds the controller, because
 * load() reads the lists once. ScriptedPrompter records every message and hands out queued
 * answers, so a test can assert both what was asked and what was refused.
 */
#include "directories/PeriodController.h"
#include "directories/PeriodTestFixture.h"

using namespace dbtest;
using Fund = PeriodController::Fund;

namespace {

// The question asked before an existing year is renamed or cleared. For Dolg, a queued No keeps
// the values of that year's column and Yes empties it. For Oper, No moves the year's rows to the
// new year and Yes deletes them.
const QString kErase = QStringLiteral("Стереть данные скорректированного периода ?");

// Connected as the default user from the start. The refusal texts below name this user SYSDBA.
class PeriodEdits : public PeriodTest {
protected:
    void SetUp() override {
        PeriodTest::SetUp();
        connectAs();
    }
    // Long-term years with their value columns, as earlier additions left them.
    void longTermYears(const QString& field, int columnCount) {
        // Adds D1..Dk to both tables, and the k-th column holds the k-th year of field. With
        // columnCount 2 and field "20032004", D1 belongs to 2003 and D2 to 2004.
        for (int k = 1; k <= columnCount; ++k)
            for (const char* table : {"FD_DOLGAGR", "FD_DOLGELM"})
                exec(*m_check, QStringLiteral("ALTER TABLE %1 ADD D%2 VARCHAR (250)")
                                   .arg(QLatin1String(table))
                                   .arg(k));
        // Sets GODDOLG only. GODOPER becomes empty, so the Oper list starts with no year.
        setNast(field, QString());
    }
    PeriodController& controller() {
        // Built on first use, so a test can set NAST and the columns before load() reads them. A
        // failed load is recorded, but the test goes on.
        if (!m_controller) {
            m_controller = std::make_unique<PeriodController>(*m_dm, m_prompter, m_lists);
            EXPECT_TRUE(m_controller->load());
        }
        return *m_controller;
    }
    void addYear(Fund fund, const QString& typed) {
        const int node = controller().add(fund);
        // add() gives -1 when no node can be added. ASSERT here returns from this helper only, and
        // the calling test still runs its own checks.
        ASSERT_GE(node, 0);
        controller().endEdit(fund, node, typed);
    }
    QString elmValue(const char* sql) {
        return scalar(*m_check, QString::fromLatin1(sql)).toString();
    }

    // Stays empty until controller() is first called.
    std::unique_ptr<PeriodController> m_controller;
};

} // namespace

TEST_F(PeriodEdits, AddingLongTermYearsAddsTheirValueColumns) {
    // Blanks around the year are trimmed, and the second entry keeps only its first four
    // characters, so the field grows to "20032004".
    addYear(Fund::Dolg, QStringLiteral(" 2003 "));
    addYear(Fund::Dolg, QStringLiteral("20045")); // cut to four characters
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("20032004"));
    // FD_DOLGAGR has three key columns before the year columns and FD_DOLGELM has four, hence
    // mid(3) and mid(4) elsewhere. Each added year appends the next Dn to both tables.
    EXPECT_EQ(columns("FD_DOLGAGR"), (QStringList{"KODPOK", "KODPOK1", "KODPOK2", "D1", "D2"}));
    EXPECT_EQ(columns("FD_DOLGELM").mid(4), (QStringList{"D1", "D2"}));
    EXPECT_EQ(controller().nodes(Fund::Dolg), (QStringList{"2003", "2004"}));
    EXPECT_EQ(m_lists.dolg.years, (QList<int>{2003, 2004}));
    // The add leaves no transaction open on the data module's connection.
    EXPECT_FALSE(m_dm->dbMain.inTransaction());

    // The new columns take values at once.
    addObjectAndIndicator();
    // Written on the check connection right after the ALTERs. The value is text and is stored as
    // typed.
    exec(*m_check, QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                  "D2) VALUES (1, 7, 0, 0, '12,5')"));
    EXPECT_EQ(elmValue("SELECT D2 FROM FD_DOLGELM"), QStringLiteral("12,5"));
}

TEST_F(PeriodEdits, NoYearForANewNodeTouchesNothing) {
    longTermYears(QStringLiteral("2003"), 1);
    // Each entry counts as no year: all zeros, empty, blanks, zero and minus zero. The blank node
    // is dropped, so the next add() gets index 1 again and the selection falls back to node 0.
    for (const char* typed : {"0000", "", "  ", "0", "-0"}) {
        const int node = controller().add(Fund::Dolg);
        ASSERT_EQ(node, 1);
        controller().endEdit(Fund::Dolg, node, QString::fromLatin1(typed));
        EXPECT_EQ(controller().nodes(Fund::Dolg), (QStringList{"2003"})) << typed;
        EXPECT_EQ(controller().selected(Fund::Dolg), 0);
    }
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("2003"));
    // Three key columns plus D1, so no column was added.
    EXPECT_EQ(columns("FD_DOLGAGR").size(), 4);
    EXPECT_TRUE(m_prompter.texts().isEmpty());

    // The only node dropped leaves an empty, disabled page.
    ASSERT_EQ(controller().add(Fund::Oper), 0);
    controller().endEdit(Fund::Oper, 0, QStringLiteral("0000"));
    EXPECT_FALSE(controller().treeEnabled(Fund::Oper));
    EXPECT_EQ(controller().selected(Fund::Oper), -1);
}

TEST_F(PeriodEdits, RefusedEntriesKeepListsAndDatabase) {
    longTermYears(QStringLiteral("20032004"), 2);
    // 2004 is already in the list and "20x4" is no number, so both new nodes are refused and
    // removed. Editing the existing nodes 0 and 1 to these kinds of values is refused the same
    // way, giving four messages in that order.
    addYear(Fund::Dolg, QStringLiteral("2004"));
    addYear(Fund::Dolg, QStringLiteral("20x4"));
    controller().endEdit(Fund::Dolg, 0, QStringLiteral("2004"));
    controller().endEdit(Fund::Dolg, 1, QStringLiteral("год"));
    EXPECT_EQ(m_prompter.texts(), (QStringList{"Данный год уже задан", "Год должен быть числом",
                                               "Данный год уже задан", "Год должен быть числом"}));
    EXPECT_EQ(m_prompter.shown().first().icon, PromptIcon::Error);
    EXPECT_EQ(controller().nodes(Fund::Dolg), (QStringList{"2003", "2004"}));
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("20032004"));
    // Four key columns plus D1 and D2.
    EXPECT_EQ(columns("FD_DOLGELM").size(), 6);

    // The same year typed again over itself is no change and asks nothing.
    m_prompter.clear();
    // Node 1 already holds 2004, so the entry equals its own value.
    controller().endEdit(Fund::Dolg, 1, QStringLiteral("2004"));
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_F(PeriodEdits, ClearingALongTermYearKeepsTheColumnsOfLaterYears) {
    // Three years held in D1..D3, with one row of values in each table.
    longTermYears(QStringLiteral("200120022003"), 3);
    addObjectAndIndicator();
    exec(*m_check, QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                  "D1, D2, D3) VALUES (1, 7, 0, 0, 'a', 'b', 'c')"));
    exec(*m_check, QStringLiteral("INSERT INTO FD_DOLGAGR (KODPOK, KODPOK1, KODPOK2, D1, D2, D3) "
                                  "VALUES (7, 0, 0, 'x', 'y', 'z')"));

    // Clearing node 1 asks the erase question, and No keeps the values.
    m_prompter.answer(Answer::No);
    controller().endEdit(Fund::Dolg, 1, QString());
    EXPECT_EQ(m_prompter.texts(), QStringList{kErase});
    // The cleared year becomes 9999 in its slot instead of leaving the list. That keeps 2003
    // third, still tied to D3, as YearPosition confirms below.
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("200199992003"));
    EXPECT_EQ(elmValue("SELECT D2 FROM FD_DOLGELM"), QStringLiteral("b"));
    EXPECT_EQ(YearPosition(2003, m_lists.dolg), 3);

    // Renaming the placeholder and erasing its data empties only that column.
    m_prompter.answer(Answer::Yes);
    // Renaming the placeholder asks again, and Yes empties D2 in both tables.
    controller().endEdit(Fund::Dolg, 1, QStringLiteral("2005"));
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("200120052003"));
    // 'a||c' shows that D2 holds an empty string, because concatenating a NULL would make the
    // whole result NULL.
    EXPECT_EQ(elmValue("SELECT D1 || '|' || D2 || '|' || D3 FROM FD_DOLGELM"),
              QStringLiteral("a||c"));
    EXPECT_EQ(elmValue("SELECT D1 || '|' || D2 || '|' || D3 FROM FD_DOLGAGR"),
              QStringLiteral("x||z"));
    // No column is dropped for the cleared year.
    EXPECT_EQ(columns("FD_DOLGELM").mid(4), (QStringList{"D1", "D2", "D3"}));
    // Both queued answers were consumed, one by each edit.
    EXPECT_TRUE(m_prompter.allAnswersUsed());
}

TEST_F(PeriodEdits, RenamingAnOperationalYearMovesOrDeletesItsRows) {
    // Oper years need no columns: their rows carry the year in GOD. D1 holds the original year as
    // text, so each row shows where it came from.
    setNast(QString(), QStringLiteral("20032004"));
    addObjectAndIndicator();
    for (int year : {2003, 2004}) {
        exec(*m_check,
             QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, "
                            "KODPOK2, GOD, D1) VALUES (1, 7, 0, 0, :G, :V)"),
             {{"G", year}, {"V", QString::number(year)}});
        exec(*m_check,
             QStringLiteral("INSERT INTO FD_OPERAGR (KODPOK, KODPOK1, KODPOK2, GOD, D1) "
                            "VALUES (7, 0, 0, :G, :V)"),
             {{"G", year}, {"V", QString::number(year)}});
    }
    // LIST joins GOD=D1 pairs in year order, for example "2003=2003 2004=2004" before any edit.
    const QString years = QStringLiteral("SELECT LIST(GOD || '=' || D1, ' ') FROM (SELECT GOD, D1 "
                                         "FROM %1 ORDER BY GOD)");

    // No moves the rows of 2003 to 2005: GOD changes, while D1 still reads 2003.
    m_prompter.answer(Answer::No);
    controller().endEdit(Fund::Oper, 0, QStringLiteral("2005"));
    EXPECT_EQ(m_prompter.texts(), QStringList{kErase});
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("20052004"));
    EXPECT_EQ(scalar(*m_check, years.arg("FD_OPERELM")).toString(),
              QStringLiteral("2004=2004 2005=2003"));
    EXPECT_EQ(scalar(*m_check, years.arg("FD_OPERAGR")).toString(),
              QStringLiteral("2004=2004 2005=2003"));

    // Yes deletes the rows of the renamed year 2005 instead of moving them, which leaves only
    // 2004.
    m_prompter.answer(Answer::Yes);
    controller().endEdit(Fund::Oper, 0, QStringLiteral("2006"));
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("20062004"));
    EXPECT_EQ(scalar(*m_check, years.arg("FD_OPERELM")).toString(), QStringLiteral("2004=2004"));
    EXPECT_EQ(scalar(*m_check, years.arg("FD_OPERAGR")).toString(), QStringLiteral("2004=2004"));

    // A new operational year changes the list only.
    addYear(Fund::Oper, QStringLiteral("2007"));
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("200620042007"));
    EXPECT_EQ(columns("FD_OPERELM").size(), 17);
}

TEST_F(PeriodEdits, AFailedOperationalRenameUndoesEveryStep) {
    setNast(QString(), QStringLiteral("2003"));
    addObjectAndIndicator();
    // Rows of 2005 left outside the list collide with the moved rows of 2003.
    for (int year : {2003, 2005}) {
        exec(*m_check,
             QStringLiteral("INSERT INTO FD_OPERAGR (KODPOK, KODPOK1, KODPOK2, GOD) "
                            "VALUES (7, 0, 0, :G)"),
             {{"G", year}});
        exec(*m_check,
             QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, "
                            "KODPOK2, GOD) VALUES (1, 7, 0, 0, :G)"),
             {{"G", year}});
    }
    // No asks to move the rows of 2003 to 2005, where they collide with the rows already there.
    m_prompter.answer(Answer::No);
    controller().endEdit(Fund::Oper, 0, QStringLiteral("2005"));
    // The failure is reported with the rights message naming the connected user.
    EXPECT_EQ(m_prompter.lastText(),
              QStringLiteral("Пользователь SYSDBA\r\nне имеет прав на добавление/корректировку "
                             "периода"));
    // NAST, the nodes and the shared list are all back at 2003.
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("2003"));
    EXPECT_EQ(controller().nodes(Fund::Oper), QStringList{"2003"});
    EXPECT_EQ(m_lists.oper.years, QList<int>{2003});
    // FD_OPERAGR had no unique index and was updated first: rolled back as well.
    EXPECT_EQ(column(*m_check, QStringLiteral("SELECT GOD FROM FD_OPERAGR ORDER BY GOD")),
              (QVariantList{2003, 2005}));
    // The transaction was rolled back, not left open.
    EXPECT_FALSE(m_dm->dbMain.inTransaction());
}

TEST_F(PeriodEdits, AFailedColumnAdditionLeavesNoColumnBehind) {
    // D1 exists in both tables. FD_DOLGAGR therefore takes the new D2 first, and then the ALTER of
    // FD_DOLGELM fails on its existing D2.
    longTermYears(QStringLiteral("2003"), 1);
    // A stray column of the next position in one table only makes the second ALTER fail.
    exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGELM ADD D2 VARCHAR (250)"));
    addYear(Fund::Dolg, QStringLiteral("2004"));
    ASSERT_EQ(m_prompter.texts().size(), 1);
    // The one message carries the server's error, which names D2.
    EXPECT_TRUE(m_prompter.lastText().contains(QStringLiteral("D2")))
        << m_prompter.lastText().toStdString();
    // The D2 that FD_DOLGAGR did get is gone again, leaving only D1 after the keys.
    EXPECT_EQ(columns("FD_DOLGAGR").mid(3), QStringList{"D1"});
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("2003"));
    EXPECT_EQ(controller().nodes(Fund::Dolg), QStringList{"2003"});
    EXPECT_EQ(m_lists.dolg.count(), 1);
}

TEST_F(PeriodEdits, AFullListTakesNoFurtherYear) {
    QString field;
    // Fifty years, 1951 to 2000, fill the 200-character field.
    for (int year = 1951; year <= 2000; ++year)
        field += QString::number(year);
    setNast(QString(), field);
    // add() refuses with -1 and a message naming the limit of 50.
    EXPECT_EQ(controller().add(Fund::Oper), -1);
    EXPECT_EQ(m_prompter.texts(), QStringList{"Задано наибольшее возможное число периодов (50)"});
    EXPECT_EQ(controller().nodes(Fund::Oper).size(), 50);
    // Renaming inside a full list still works.
    m_prompter.answer(Answer::No);
    // Node 49 is the last year, 2000. Renaming it with No moves its data, so the field ends with
    // 19992001.
    controller().endEdit(Fund::Oper, 49, QStringLiteral("2001"));
    EXPECT_EQ(nast("GODOPER").right(8), QStringLiteral("19992001"));
}

TEST_F(PeriodEdits, AYearIsAddedWhileAnotherUserReadsTheFund) {
    longTermYears(QStringLiteral("2003"), 1);
    addObjectAndIndicator();
    exec(*m_check, QStringLiteral("INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                  "D1) VALUES (1, 7, 0, 0, '5')"));
    // The other workstation keeps its transaction and a prepared reader open.
    auto other = m_dbs->connect(0);
    other->startTransaction();
    // A named, parameterised reader of D1 for the row inserted above, opened inside that
    // connection's transaction.
    DbStatement& reader = other->statement(QStringLiteral("quFFDDolGElm"));
    reader.setSql(QStringList{QStringLiteral("SELECT D1"),
                              QStringLiteral("FROM FD_DOLGELM WHERE KODFOLDER=:KODFOLDER and "
                                             "KODPOK=:KODPOK and KODPOK1=:KODPOK1 and "
                                             "KODPOK2=:KODPOK2")});
    reader.setParam(QStringLiteral("KODFOLDER"), 1);
    reader.setParam(QStringLiteral("KODPOK"), 7);
    reader.setParam(QStringLiteral("KODPOK1"), 0);
    reader.setParam(QStringLiteral("KODPOK2"), 0);
    reader.open();
    EXPECT_EQ(reader.value(0).toString(), QStringLiteral("5"));

    // The ALTER for D2 succeeds while the other transaction still has FD_DOLGELM open.
    addYear(Fund::Dolg, QStringLiteral("2004"));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
    EXPECT_EQ(columns("FD_DOLGELM").mid(4), (QStringList{"D1", "D2"}));

    // Its next transaction reads the new column.
    other->commit();
    // Keeps the WHERE line and reads D2 as well.
    reader.setSql(QStringList{QStringLiteral("SELECT D1,D2"), reader.sql().at(1)});
    reader.open();
    EXPECT_EQ(reader.value(0).toString(), QStringLiteral("5"));
    // The added column has no value in existing rows, so it reads NULL.
    EXPECT_TRUE(reader.value(1).isNull());
}

TEST_F(PeriodEdits, AListChangedByAnotherUserIsNotOverwritten) {
    // The row of 2005 stands for the data the other administrator moved.
    setNast(QStringLiteral("2003"), QStringLiteral("20032004"));
    addObjectAndIndicator();
    exec(*m_check, QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                  "GOD) VALUES (1, 7, 0, 0, 2005)"));
    // This first call builds the controller, which loads the Oper years 2003 and 2004.
    ASSERT_EQ(controller().nodes(Fund::Oper), (QStringList{"2003", "2004"}));
    // Meanwhile another administrator renamed 2003 to 2005 and moved its rows.
    setNast(QStringLiteral("2003"), QStringLiteral("20052004"));

    m_prompter.answer(Answer::No);
    // The controller's node 0 is still 2003 while NAST now says 2005. The edit is refused, nothing
    // is written, and the nodes are reloaded from NAST.
    controller().endEdit(Fund::Oper, 0, QStringLiteral("2006"));
    EXPECT_EQ(m_prompter.texts().last(),
              QStringLiteral("Периоды хранения изменены другим пользователем.\r\n"
                             "Список обновлён, повторите ввод"));
    EXPECT_EQ(nast("GODOPER"), QStringLiteral("20052004"));
    EXPECT_EQ(scalar(*m_check, QStringLiteral("SELECT GOD FROM FD_OPERELM")).toInt(), 2005);
    EXPECT_EQ(controller().nodes(Fund::Oper), (QStringList{"2005", "2004"}));

    // A long-term year added elsewhere: the next one goes to the next column.
    exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGAGR ADD D1 VARCHAR (250)"));
    exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGELM ADD D1 VARCHAR (250)"));
    exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGAGR ADD D2 VARCHAR (250)"));
    exec(*m_check, QStringLiteral("ALTER TABLE FD_DOLGELM ADD D2 VARCHAR (250)"));
    setNast(QStringLiteral("20032004"), QStringLiteral("20052004"));
    m_prompter.clear();
    // The controller never loaded 2004 for Dolg, yet the year is appended after the stored
    // "20032004" and gets D3, the column after the two that exist. Unlike the rename above, a list
    // changed elsewhere does not stop an add.
    addYear(Fund::Dolg, QStringLiteral("2005"));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
    EXPECT_EQ(nast("GODDOLG"), QStringLiteral("200320042005"));
    EXPECT_EQ(columns("FD_DOLGAGR").mid(3), (QStringList{"D1", "D2", "D3"}));
}

/*
 * Runs against a real Firebird server named in the environment, and each test skips when none is
 * given. It covers two data modules sharing the same databases and instance rows, concurrent
 * stores to one sheet, recovery from a dropped attachment, and the unprepared first runs of
 * statements, procedures and single-row reads, each checked against what a prepared run gives.
 * TestDatabases supplies the databases and connections. Statements are looked up by name on a
 * connection and reused with new SQL and parameters, and preparedTexts() shows which texts the
 * connection has kept prepared.
 */
#include "core/AppContext.h"
#include "core/ConcurrentStores.h"
#include "core/db/DbError.h"
#include "core/db/FbImmediate.h"
#include "core/db/InstanceRows.h"
#include "core/db/MainWindowConnections.h"
#include "core/db/TdmMSSQL.h"
#include "support/DbTestHelpers.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabases.h"

#include <QElapsedTimer>

#include <optional>

#include <gtest/gtest.h>

namespace {} // namespace

// The multi-user setup: two running instances on the same two databases of a
// Firebird server. Runs where ZEMRAK_FB_SERVER names the server (CI starts one
// on 127.0.0.1); ZEMRAK_FB_SERVER_PASSWORD is SYSDBA's password there.
TEST(FirebirdServer, TwoDataModulesShareTheDatabases) {
    const auto server = TestDatabases::givenServer();
    // givenServer() yields nothing when no server is configured, and the test then skips instead
    // of failing.
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    // The config is written into the test databases' folder, made the program folder, so create()
    // finds its connection settings without asking; it is cleared again at the end.
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();

    ScriptedPrompter prompter;
    ScriptedLoginLauncher login;
    TdmMSSQL first(prompter), second(prompter);
    // Both modules go through the same create path. The empty login and prompter records
    // afterwards show that neither asked for a password nor showed a message.
    for (TdmMSSQL* dm : {&first, &second}) {
        dm->setLoginLauncher(&login);
        dm->create();
        ASSERT_TRUE(dm->dbMain.connected());
        ASSERT_TRUE(dm->dbTab.connected());
        ASSERT_TRUE(MainWindowConnections(*dm).connectAtCreation());
    }
    EXPECT_TRUE(login.requests().isEmpty());
    EXPECT_TRUE(prompter.shown().isEmpty());

    // One instance adds a collection and flags it; the other sees both.
    DbProcedure& insert = first.storedProc(QStringLiteral("spInsertSBR"));
    insert.setParam(QStringLiteral("NPP"), 100);
    insert.setParam(QStringLiteral("NAMEFOLDER"), QStringLiteral("Общий сборник"));
    insert.setParam(QStringLiteral("NLEVEL"), 1);
    // The collection goes into the tab database and the flag into the main database, each in a
    // transaction of its own.
    RunInTransaction(first.dbTab, [&] { insert.execute(); });
    DbProcedure& flag = first.storedProc(QStringLiteral("spOneUSBR"));
    // The flag is raised with the first instance's key, yet the checks below find it raised for
    // the second instance and not the first.
    flag.setParam(QStringLiteral("KOD_USER"), *first.instanceKey());
    RunInTransaction(first.dbMain, [&] { flag.execute(); });

    DbStatement& sbr = second.query(QStringLiteral("quSBR"));
    sbr.open();
    ASSERT_EQ(sbr.rowCount(), 1);
    EXPECT_EQ(sbr.value(QStringLiteral("NAMEFOLDER")).toString(), QStringLiteral("Общий сборник"));
    DbStatement& mine = second.query(QStringLiteral("quUser"));
    mine.setParam(QStringLiteral("KOD_USER"), *second.instanceKey());
    mine.open();
    EXPECT_EQ(mine.value(QStringLiteral("PSBR")).toInt(), 1);
    // Run twice so that both the unprepared first run and the prepared second run of each check
    // are covered.
    for (int run = 0; run < 2; ++run) { // unprepared, then prepared
        EXPECT_TRUE(InstanceRows::flagRaised(second.dbMain, *second.instanceKey(), "PSBR"));
        EXPECT_FALSE(InstanceRows::flagRaised(first.dbMain, *first.instanceKey(), "PSBR"));
        EXPECT_FALSE(InstanceRows::flagRaised(second.dbMain, *second.instanceKey(), "PCAT"));
    }
    // Who else holds a table comes with the hold as it is read alone.
    for (TdmMSSQL* dm : {&first, &second}) {
        // recordHeld records this instance's hold on record 77 and returns who else holds it; this
        // must match a separate holders() read. The first module sees nobody, the second sees the
        // first.
        const auto others = InstanceRows::recordHeld(dm->dbMain, *dm->instanceKey(), 77);
        ASSERT_TRUE(others);
        const auto read = InstanceRows::holders(dm->dbMain, 77, *dm->instanceKey(), false);
        ASSERT_EQ(others->size(), read.size());
        EXPECT_EQ(read.size(), dm == &first ? 0u : 1u);
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ((*others)[i].user, read[i].user);
            EXPECT_EQ((*others)[i].host, read[i].host);
            EXPECT_EQ((*others)[i].since, read[i].since);
            EXPECT_TRUE(read[i].since.isValid());
        }
    }
    DbProcedure& count = second.storedProc(QStringLiteral("spGetNumUsers"));
    RunInTransaction(second.dbMain, [&] { count.execute(); });
    // One instance row per running module gives 2.
    EXPECT_EQ(count.output(QStringLiteral("KOL_USERS")).toInt(), 2);

    // Shutdown removes each module's instance row, so the USERS count drops to 0.
    first.shutdown();
    second.shutdown();
    auto check = dbs.connect(0);
    EXPECT_EQ(dbtest::scalar(*check, QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 0);
    check.reset();
    AppContext::setProgramFolder({});
}

TEST(FirebirdServer, TwoStoresOfTheSameSheetAtOnceBothSucceed) {
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    // The factory gives each concurrent store a connection of its own; any error text returned
    // counts as a failure.
    const QStringList errors = StoreTwiceAtOnce([&] { return dbs.connect(0); }, 40);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    auto c = dbs.connect(0);
    // Both stores succeeding must still leave exactly one distinct D1 for that year.
    EXPECT_EQ(dbtest::column(*c, QStringLiteral("SELECT DISTINCT D1 FROM FD_OPERAGR "
                                                "WHERE GOD = 1999"))
                  .size(),
              1);
}

// The server drops the connection (as when it is stopped): a call inside a
// transaction says so at once; the next command reconnects by itself.
TEST(FirebirdServer, ABrokenConnectionSaysSoAndComesBack) {
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    auto victim = dbs.connect(0);
    auto admin = dbs.connect(0);
    // The victim's own attachment id; deleting its MON$ATTACHMENTS row from another connection
    // makes the server drop it.
    const int id = dbtest::scalar(*victim, QStringLiteral("SELECT CURRENT_CONNECTION FROM "
                                                          "RDB$DATABASE"))
                       .toInt();
    // Starting a transaction first puts the failing call inside it, where the error has to be
    // reported instead of hidden by a reconnect.
    victim->startTransaction();
    dbtest::exec(*admin,
                 QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"),
                 {{"ID", id}});
    QElapsedTimer timer;
    timer.start();
    try {
        dbtest::exec(*victim, QStringLiteral("UPDATE USERS SET PCAT = 1"));
        FAIL() << "a dropped connection answered";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Соединение с БД %1 потеряно").arg(dbs.factPath())))
            << e.message().toStdString();
    }
    // The drop must be reported within five seconds rather than after a long wait.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(victim->connected());
    // Rolling back clears the broken transaction, and the next call reconnects by itself.
    victim->rollback();
    EXPECT_NO_THROW(dbtest::call(*victim, "GET_KOL_USERS"));
    EXPECT_TRUE(victim->connected());
}

// Through a server a statement's first run goes unprepared, its values described as they
// are: every kind of value arrives as a prepared statement would write it, the second
// run of the text is prepared and kept, a failure is told as one, and no count is
// claimed for a run that asked for none.
TEST(FirebirdServer, AStatementRunUnpreparedWritesWhatAPreparedOneWrites) {
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    auto db = dbs.connect(0);
    // One column per value kind; S VARCHAR(3) is kept for the too-long write below.
    dbtest::exec(*db, QStringLiteral("CREATE TABLE UNPREPARED (K INTEGER, I INTEGER, B BIGINT, "
                                     "D DOUBLE PRECISION, N NUMERIC(15,2), T VARCHAR(20), "
                                     "W BLOB SUB_TYPE 0, S VARCHAR(3))"));
    const QString insert = QStringLiteral(
        "INSERT INTO UNPREPARED (K, I, B, D, N, T, W, S) VALUES (:K, :I, :B, :D, :N, :T, :W, "
        ":S)");
    struct Case {
        QVariant i, b, d, n, t, w;
    };
    // Case 0 has ordinary values (a 2^40 bigint, non-ASCII text, a short binary value), case 1 has
    // negatives, a numeric given as a string and empty text and bytes, and case 2 has nulls and a
    // 20000-byte blob.
    const std::vector<Case> cases{
        {7, qlonglong(1) << 40, 0.1, 12.5, QStringLiteral("Коечный фонд"),
         QByteArray("\x00\xff\x10", 3)},
        {-1, qlonglong(-3), -1e300, QStringLiteral("7.25"), QString(), QByteArray()},
        {QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("x"),
         QByteArray(20000, 'z')},
    };
    // Each case a text of its own, so that each goes unprepared at its first run.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The comment suffix makes each case a distinct text, so none is already prepared when its
        // first run comes.
        const QString text = insert + QStringLiteral(" /* case %1 */").arg(i);
        for (int run = 0; run < 3; ++run) {
            DbStatement& st = db->statement(QStringLiteral("quUnprepared"));
            st.setSql(text);
            st.clearParams();
            // Keys are i*3+run; for example, case 2 writes rows 6, 7 and 8.
            st.setParam(QStringLiteral("K"), int(i) * 3 + run);
            for (const auto& [name, value] :
                 {std::pair{"I", c.i}, {"B", c.b}, {"D", c.d}, {"N", c.n}, {"T", c.t}, {"W", c.w}})
                st.setParam(QString::fromLatin1(name), value);
            st.setParam(QStringLiteral("S"), QStringLiteral("ok"));
            // The first two runs are uncounted and the third counted, so both execute paths write
            // rows to compare.
            RunInTransaction(*db, [&] { run < 2 ? st.executeUncounted() : st.execute(); });
            // Kept from its second run on.
            EXPECT_EQ(db->preparedTexts().contains(text), run > 0) << i << ' ' << run;
        }
    }
    const auto row = [&](int k) {
        DbStatement& st = db->statement(QStringLiteral("quUnpreparedRow"));
        st.setSql(QStringLiteral("SELECT I, B, D, N, T, W FROM UNPREPARED WHERE K = :K"));
        st.setParam(QStringLiteral("K"), k);
        st.open();
        QVariantList values;
        for (int column = 0; column < 6; ++column)
            values << st.value(column);
        st.close();
        return values;
    };
    // Rows from runs 1 and 2 (prepared) must equal run 0 (unprepared) for every case.
    for (int i = 0; i < int(cases.size()); ++i)
        for (int run = 1; run < 3; ++run)
            EXPECT_EQ(row(i * 3), row(i * 3 + run)) << "case " << i << " run " << run;
    EXPECT_EQ(row(0).value(4), QVariant(QStringLiteral("Коечный фонд")));
    EXPECT_EQ(row(0).value(5), QVariant(QByteArray("\x00\xff\x10", 3)));
    // Row 6 is case 2's first run, so the 20000-byte blob must arrive whole from the unprepared
    // path.
    EXPECT_EQ(row(6).value(5).toByteArray().size(), 20000);

    DbStatement& tooLong = db->statement(QStringLiteral("quUnpreparedTooLong"));
    tooLong.setSql(QStringLiteral("UPDATE UNPREPARED SET S = :S WHERE K = 0"));
    tooLong.setParam(QStringLiteral("S"), QStringLiteral("longer"));
    // "longer" does not fit VARCHAR(3): the unprepared run must throw, and the row keeps "ok".
    EXPECT_THROW(RunInTransaction(*db, [&] { tooLong.executeUncounted(); }), DbError);
    EXPECT_EQ(dbtest::scalar(*db, QStringLiteral("SELECT S FROM UNPREPARED WHERE K = 0")),
              QVariant(QStringLiteral("ok")));
    // A row's numbers come back, unprepared and then prepared; nulls where no row changed.
    DbStatement& returning = db->statement(QStringLiteral("quUnpreparedReturning"));
    returning.setSql(QStringLiteral("UPDATE UNPREPARED SET I = COALESCE(I, 0) + 1 WHERE K = :K "
                                    "RETURNING I, B, D"));
    const std::vector<QMetaType::Type> types{QMetaType::Int, QMetaType::LongLong,
                                             QMetaType::Double};
    for (const auto& [k, expected] : {std::pair{0, QVariantList{8, qlonglong(1) << 40, 0.1}},
                                      {0, QVariantList{9, qlonglong(1) << 40, 0.1}},
                                      {99, QVariantList{QVariant(), QVariant(), QVariant()}}}) {
        returning.setParam(QStringLiteral("K"), k);
        std::vector<QVariant> got;
        RunInTransaction(*db, [&] { got = returning.executeReturning(types); });
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[size_t(i)].isNull(), expected[i].isNull()) << k << ' ' << i;
            EXPECT_EQ(got[size_t(i)].toDouble(), expected[i].toDouble()) << k << ' ' << i;
        }
    }
    DbStatement& counted = db->statement(QStringLiteral("quUnpreparedCount"));
    counted.setSql(QStringLiteral("UPDATE UNPREPARED SET S = 'no' WHERE K > 100"));
    RunInTransaction(*db, [&] { counted.executeUncounted(); });
    // After an uncounted run, asking for a count throws instead of returning a made-up number.
    EXPECT_THROW(counted.rowsAffected(), DbError);
}

// A procedure's first call goes unprepared where its outputs' types can be described,
// and gives what its prepared calls give; one of another type runs prepared at once.
TEST(FirebirdServer, AProcedureCalledUnpreparedGivesWhatAPreparedCallGives) {
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    auto db = dbs.connect(0);
    // With X = 7 this gives A = 7, B = 1.75, C = "Щы", E = 0.7 and F = 7 × 2^40, which covers
    // smallint, numeric, text, double and bigint outputs.
    dbtest::exec(
        *db, QStringLiteral("CREATE PROCEDURE ZEMRAK_MIX (X INTEGER, T VARCHAR(10)) RETURNS (A "
                            "SMALLINT, B NUMERIC(15,2), C VARCHAR(10), E DOUBLE PRECISION, F "
                            "BIGINT) AS BEGIN A = X; B = X * 0.25; C = T || 'ы'; E = X * 0.1; F = "
                            "X * 1099511627776; END"));
    // A DATE output is of a type the unprepared path does not take, so this procedure runs
    // prepared from its first call.
    dbtest::exec(*db,
                 QStringLiteral("CREATE PROCEDURE ZEMRAK_WHEN (X INTEGER) RETURNS (A "
                                "INTEGER, D DATE) AS BEGIN A = X; D = DATE '2026-12-14'; END"));
    struct Case {
        QString procedure;
        std::vector<std::pair<QString, QVariant>> params;
        bool unprepared;
    };
    const std::vector<Case> cases{
        {QStringLiteral("ZEMRAK_MIX"),
         {{QStringLiteral("X"), 7}, {QStringLiteral("T"), QStringLiteral("Щ")}},
         true},
        {QStringLiteral("ZEMRAK_WHEN"), {{QStringLiteral("X"), 7}}, false}};
    for (const Case& c : cases) {
        QVariantMap first;
        for (int run = 0; run < 2; ++run) {
            DbProcedure& sp = db->procedure(c.procedure);
            sp.clearParams();
            for (const auto& [name, value] : c.params)
                sp.setParam(name, value);
            RunInTransaction(*db, [&] { sp.execute(); });
            const QString text = QStringLiteral("EXECUTE PROCEDURE ") + c.procedure;
            // ZEMRAK_MIX's text is kept only after its second call, while ZEMRAK_WHEN's is kept
            // from its first.
            EXPECT_EQ(db->preparedTexts().filter(text).size(), run > 0 || !c.unprepared ? 1 : 0)
                << c.procedure.toStdString() << ' ' << run;
            QVariantMap outputs;
            for (const QString& name : sp.outputNames())
                outputs.insert(name, sp.output(name));
            if (run == 0)
                first = outputs;
            else
                EXPECT_EQ(first, outputs) << c.procedure.toStdString();
        }
    }
    // A third call, through the helper, checks concrete output values on top of the equality
    // checks above.
    DbProcedure& mix = dbtest::call(*db, "ZEMRAK_MIX", {{"X", 7}, {"T", QStringLiteral("Щ")}});
    EXPECT_EQ(mix.output("C").toString(), QStringLiteral("Щы"));
    EXPECT_DOUBLE_EQ(mix.output("B").toDouble(), 1.75);
    EXPECT_EQ(mix.output("F").toLongLong(), 7 * (qlonglong(1) << 40));
}

// A row read unprepared by the layout its caller gives is the row open() reads; where the
// layout does not hold it, or more rows come, the statement runs prepared instead.
TEST(FirebirdServer, ARowReadUnpreparedIsTheRowAPreparedReadGives) {
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    TestDatabases dbs(*server);
    auto db = dbs.connect(0);
    dbtest::exec(*db, QStringLiteral("CREATE TABLE ONEROW (K INTEGER, I INTEGER, B BIGINT, "
                                     "D DOUBLE PRECISION, T VARCHAR(20), W BLOB SUB_TYPE 0)"));
    dbtest::exec(*db, QStringLiteral("INSERT INTO ONEROW VALUES (1, 7, 1099511627776, 0.1, "
                                     "'Коечный фонд', x'00FF10')"));
    dbtest::exec(*db, QStringLiteral("INSERT INTO ONEROW VALUES (2, NULL, NULL, NULL, NULL, "
                                     "NULL)"));
    dbtest::exec(*db, QStringLiteral("INSERT INTO ONEROW VALUES (3, NULL, NULL, NULL, NULL, "
                                     "NULL)"));
    // A second row with K = 2, so a read of K = 2 returns two rows where one was promised.
    dbtest::exec(*db, QStringLiteral("INSERT INTO ONEROW VALUES (2, 1, 1, 1, '', x'')"));
    const QString select = QStringLiteral(
        "SELECT I, B, D, T, CAST(W AS VARCHAR(100) CHARACTER SET OCTETS) AS W FROM ONEROW "
        "WHERE K = :K");
    // Describes each output's type, maximum length and name. The text length lets a case describe
    // T as shorter than its data.
    const auto layout = [](unsigned textLength) {
        return std::vector<fb::Output>{{QMetaType::Int, 0, QStringLiteral("I")},
                                       {QMetaType::LongLong, 0, QStringLiteral("B")},
                                       {QMetaType::Double, 0, QStringLiteral("D")},
                                       {QMetaType::QString, textLength, QStringLiteral("T")},
                                       {QMetaType::QByteArray, 100, QStringLiteral("W")}};
    };
    const auto rows = [](DbStatement& st) {
        QList<QVariantList> all;
        for (st.first(); !st.eof(); st.next()) {
            QVariantList values;
            for (const char* name : {"I", "B", "D", "T", "W"})
                values << st.value(QString::fromLatin1(name));
            all << values;
        }
        st.close();
        return all;
    };
    struct Case {
        int k;
        unsigned textLength;
        // Whether the first openRow may go without a prepare, which decides when the text must
        // show up in preparedTexts().
        bool unprepared; // the first run went without a prepare
    };
    // One row; one of nulls; none; a text longer than described; two rows where one was
    // promised.
    const std::vector<Case> cases{
        {1, 20, true}, {3, 20, true}, {9, 20, true}, {1, 4, false}, {2, 20, false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString text = select + QStringLiteral(" /* case %1 */").arg(i);
        DbStatement& st = db->statement(QStringLiteral("quOneRow"));
        st.setSql(text);
        st.setParam(QStringLiteral("K"), c.k);
        for (int run = 0; run < 2; ++run) {
            // openRow reads one row unprepared with the layout, and falls back to a prepared run
            // when the layout cannot hold the value or more rows arrive. For example, "Коечный
            // фонд" has 12 characters and does not fit a length of 4.
            st.openRow(layout(c.textLength));
            ASSERT_TRUE(st.isOpen());
            // Kept once it ran prepared: at once where the layout failed.
            EXPECT_EQ(db->preparedTexts().contains(text), run > 0 || !c.unprepared) << i;
            const QList<QVariantList> got = rows(st);
            // The same statement reopened prepared must give the same rows as openRow did.
            st.open();
            EXPECT_EQ(got, rows(st)) << "case " << i << " run " << run;
        }
    }
    DbStatement& st = db->statement(QStringLiteral("quOneRow"));
    st.setSql(select + QStringLiteral(" /* read */"));
    st.setParam(QStringLiteral("K"), 1);
    st.openRow(layout(20));
    EXPECT_EQ(st.value(QStringLiteral("T")), QVariant(QStringLiteral("Коечный фонд")));
    EXPECT_EQ(st.value(QStringLiteral("W")), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(st.value(QStringLiteral("B")).toLongLong(), qlonglong(1) << 40);

    // Prepared ahead, a text is kept before it runs; a wrong one is told only by its open.
    st.setSql(select + QStringLiteral(" /* ahead */"));
    // prepareAhead keeps the text prepared before any run. A text the server rejects is simply not
    // kept, and no error comes until open().
    st.prepareAhead();
    EXPECT_TRUE(db->preparedTexts().contains(st.text()));
    st.open();
    EXPECT_EQ(st.rowCount(), 1);
    st.setSql(QStringLiteral("SELECT NO_SUCH_COLUMN FROM ONEROW"));
    st.prepareAhead();
    EXPECT_FALSE(db->preparedTexts().contains(st.text()));
    try {
        st.open();
        ADD_FAILURE() << "a wrong text opened";
    } catch (const DbError& e) {
        // The error raised at open names the unknown column.
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_COLUMN")))
            << qPrintable(e.message());
    }
}

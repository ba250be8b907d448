/*
 * Tests the database layer: script splitting and placeholder parsing, file creation safety, script
 * error messages, Windows-1251 text on both test databases, the transaction helper, statement and
 * procedure binding, positional values and filtered rows, changed-row counts, rights errors and
 * termination signals. The TEST cases stand alone, while the DbLayer fixture builds one
 * TestDatabases per suite and shares its connections to database 0 (s_fact) and 1 (s_tab) across
 * its tests. Rows and procedures made in one fixture test stay visible to later ones, so several
 * tests delete or drop what they add.
 */
#include "core/ServerErrors.h"
#include "core/db/DbCreator.h"
#include "core/db/DbError.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/db/SqlScript.h"
#include "support/DbTestHelpers.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

using namespace dbtest;

// The expected four statements show the splitter's rules: a semicolon inside a line comment, a
// string literal, a double-quoted identifier or a block comment does not end a statement, and
// comments are stripped. SET TERM switches the terminator to ^ and back, and neither SET TERM line
// nor the COMMIT appears in the output. A last statement with no terminator is still kept.
TEST(SqlScript, SplitsAtTheTerminatorSetTermChooses) {
    const QStringList statements = SplitSqlScript(
        QStringLiteral("-- a comment; with a semicolon\n"
                       "CREATE TABLE T (A VARCHAR(10) DEFAULT 'a;b', \"X;\" INTEGER);\n"
                       "/* block; comment */ INSERT INTO T (A) VALUES ('it''s; fine');\n"
                       "SET TERM ^ ;\n"
                       "CREATE PROCEDURE P AS BEGIN EXIT; END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"
                       "SELECT 1 FROM RDB$DATABASE"));
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0],
              QStringLiteral("CREATE TABLE T (A VARCHAR(10) DEFAULT 'a;b', \"X;\" INTEGER)"));
    EXPECT_EQ(statements[1], QStringLiteral("INSERT INTO T (A) VALUES ('it''s; fine')"));
    EXPECT_EQ(statements[2], QStringLiteral("CREATE PROCEDURE P AS BEGIN EXIT; END"));
    EXPECT_EQ(statements[3], QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
}

// Names come back with their colon, in first-seen order, once each (:A appears twice), with case
// kept (:b_2); ':NOT' inside quotes and :NOR after -- are ignored.
TEST(SqlScript, PlaceholdersOutsideQuotesAndComments) {
    EXPECT_EQ(PlaceholderNames(QStringLiteral(
                  "SELECT ':NOT' FROM X -- :NOR\n WHERE A = :A AND B = :b_2 OR C = :A")),
              (QStringList{QStringLiteral(":A"), QStringLiteral(":b_2")}));
}

TEST(DbCreator, NeverOverwritesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.fdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    // createFact must throw DbError when the path already exists, and the check below proves the
    // file's bytes were left untouched.
    EXPECT_THROW(DbCreator({}).createFact(path, false), DbError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
}

TEST(DbCreator, AFailingScriptNamesTheStatement) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.fdb"));
    DbCreator::Options options;
    options.forcedWrites = false;
    const DbCreator creator(options);
    // The database file has to exist before runScript can run statements against it.
    creator.createDatabase(path);
    try {
        creator.runScript(
            path, QStringLiteral("CREATE TABLE A (X INTEGER);\nCREATE TABLE A (Y INTEGER);"));
        FAIL() << "a duplicate table was accepted";
    } catch (const DbError& e) {
        // The error must quote the failing second statement as split, without its terminating
        // semicolon.
        EXPECT_TRUE(e.message().contains(QLatin1String("CREATE TABLE A (Y INTEGER)")))
            << e.message().toStdString();
    }
}

class DbLayer : public ::testing::Test {
protected:
    // Runs once per suite, so every DbLayer test shares these two connections and the databases
    // behind them.
    static void SetUpTestSuite() {
        s_dbs = std::make_unique<TestDatabases>();
        s_fact = s_dbs->connect(0);
        s_tab = s_dbs->connect(1);
    }
    static void TearDownTestSuite() {
        // Connections are released before the TestDatabases object that created them.
        s_fact.reset();
        s_tab.reset();
        s_dbs.reset();
    }
    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline std::unique_ptr<DbConnection> s_fact;
    static inline std::unique_ptr<DbConnection> s_tab;
};

TEST_F(DbLayer, CyrillicRoundTripsThroughBothDatabases) {
    const QString name = QStringLiteral("Число коек — «всего», №1; ёЁ");
    // INSERT_SBR hands back the new key in its KOD_FOLDER output, which the reads below use to
    // find the row.
    const int key = call(*s_tab, "INSERT_SBR", {{"NPP", 1}, {"NAMEFOLDER", name}, {"NLEVEL", 1}})
                        .output("KOD_FOLDER")
                        .toInt();
    EXPECT_EQ(scalar(*s_tab, QStringLiteral("SELECT NAMEFOLDER FROM SBR WHERE KODFOLDER = :K"),
                     {{"K", key}})
                  .toString(),
              name);
    // Stored as Windows-1251: one byte per character.
    EXPECT_EQ(scalar(*s_tab,
                     QStringLiteral("SELECT OCTET_LENGTH(NAMEFOLDER) FROM SBR "
                                    "WHERE KODFOLDER = :K"),
                     {{"K", key}})
                  .toInt(),
              name.size());
    // The same text goes through database 0's INSERT_SPIS, whose new key comes back as KODSP.
    const int list = call(*s_fact, "INSERT_SPIS", {{"NAME", name}}).output("KODSP").toInt();
    EXPECT_EQ(
        scalar(*s_fact, QStringLiteral("SELECT NAME FROM SPIS WHERE KODSPIS = :K"), {{"K", list}})
            .toString(),
        name);
}

TEST_F(DbLayer, TextOutsideWindows1251IsRefusedClearly) {
    // The row count is taken first so the end of the test can show neither refused insert left a
    // row.
    const int before = scalar(*s_fact, QStringLiteral("SELECT COUNT(*) FROM SPIS")).toInt();
    try {
        call(*s_fact, "INSERT_SPIS", {{"NAME", QStringLiteral("Больница 中 😀")}});
        FAIL() << "the text was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Windows-1251")))
            << e.message().toStdString();
        // Only the characters outside the code page appear together in the message: the Cyrillic
        // part and the space between them are left out.
        EXPECT_TRUE(e.message().contains(QStringLiteral("中😀"))) << e.message().toStdString();
    }
    // A literal in the statement text reaches the server, which refuses it too.
    EXPECT_THROW(exec(*s_fact, QStringLiteral("INSERT INTO SPIS (NAME) VALUES ('中')")), DbError);
    EXPECT_EQ(scalar(*s_fact, QStringLiteral("SELECT COUNT(*) FROM SPIS")).toInt(), before);
}

TEST_F(DbLayer, TransactionHelperCommitsOrRollsBack) {
    DbConnection& c = *s_fact;
    const QString count = QStringLiteral("SELECT COUNT(*) FROM RUB WHERE NAMEFOLDER = 'tx'");
    DbStatement& insert = c.statement(QStringLiteral("ins"));
    insert.setSql(QStringLiteral("INSERT INTO RUB (KODFOLDER, NPP, NAMEFOLDER, NLEVEL) "
                                 "VALUES (:K, 1, 'tx', 1)"));
    // The second execute hits a duplicate key; RunInTransaction must rethrow it and roll back, so
    // the first insert of 90001 is gone as well and no transaction is left open.
    EXPECT_THROW(RunInTransaction(c,
                                  [&] {
                                      insert.setParam(QStringLiteral("K"), 90001);
                                      insert.execute();
                                      insert.execute(); // duplicate key
                                  }),
                 DbError);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(scalar(c, count).toInt(), 0);

    // An inner scope inside a running transaction leaves the commit to the outer one,
    // and an error it reports can be handled there without losing earlier work.
    RunInTransaction(c, [&] {
        insert.setParam(QStringLiteral("K"), 90002);
        insert.execute();
        try {
            // This inner call fails on the duplicate 90002; the outer scope catches it and carries
            // on.
            RunInTransaction(c, [&] { insert.execute(); });
        } catch (const DbError&) {
        }
        EXPECT_TRUE(c.inTransaction());
        insert.setParam(QStringLiteral("K"), 90003);
        insert.execute();
    });
    // 90002 and 90003 are committed by the outer scope, giving a count of 2.
    EXPECT_EQ(scalar(c, count).toInt(), 2);
}

TEST_F(DbLayer, StatementsKeepTheirLinesAndParameters) {
    // The statement text may be given as a list of lines.
    DbStatement& st = s_fact->statement(QStringLiteral("quCommonMAIN"));
    st.setSql(
        QStringList{QStringLiteral("SELECT NAMEELM, ISELMENABLED"), QStringLiteral("FROM NAST")});
    st.open();
    ASSERT_EQ(st.rowCount(), 1);
    // Column lookup by name ignores case, while fieldNames reports the names in upper case.
    EXPECT_EQ(st.value(QStringLiteral("nameelm")).toString(), QStringLiteral("Объекты"));
    EXPECT_EQ(st.fieldNames(),
              (QStringList{QStringLiteral("NAMEELM"), QStringLiteral("ISELMENABLED")}));
    st.close();
    // A procedure binds by name whatever order the caller gives.
    DbProcedure& sp = s_fact->procedure(QStringLiteral("INSERT_RUB"));
    // Starts from no values, so only the three set below are bound on this shared procedure
    // object.
    sp.clearParams();
    sp.setParam(QStringLiteral("NLEVEL"), 3);
    sp.setParam(QStringLiteral("nAmEfOlDeR"), QStringLiteral("порядок"));
    sp.setParam(QStringLiteral("NPP"), 42);
    RunInTransaction(*s_fact, [&] { sp.execute(); });
    // Concatenating NPP, NAMEFOLDER and NLEVEL gives 42порядок3 only if each value reached the
    // parameter it was named for.
    EXPECT_EQ(scalar(*s_fact,
                     QStringLiteral("SELECT NPP || NAMEFOLDER || NLEVEL FROM RUB "
                                    "WHERE KODFOLDER = :K"),
                     {{"K", sp.output(QStringLiteral("KOD_FOLDER"))}})
                  .toString(),
              QStringLiteral("42порядок3"));
    EXPECT_THROW(s_fact->procedure(QStringLiteral("NO_SUCH_PROC")).execute(), DbError);
    // Every procedure's parameters come with the first call of any; one made since, or
    // one unknown, is asked for alone.
    const std::unique_ptr<DbConnection> c = s_dbs->connect(1);
    // Counts the two kinds of metadata query: the one that lists every procedure name with LIST,
    // and the one that asks for a single procedure by name.
    const auto asked = [&] {
        const QStringList texts = c->preparedTexts();
        return std::make_pair(
            texts.filter(QStringLiteral("LIST(TRIM(R.RDB$PROCEDURE_NAME)")).size(),
            texts.filter(QStringLiteral("WHERE R.RDB$PROCEDURE_NAME = ")).size());
    };
    using Asked = std::pair<qsizetype, qsizetype>;
    call(*c, "INSERT_SBR", {{"NPP", 1}, {"NAMEFOLDER", QStringLiteral("п")}, {"NLEVEL", 1}});
    call(*c, "UPDATE_SBR", {{"KOD_FOLDER", -1}, {"NPP_NEW", 1}});
    // Two different procedures cost one bulk query and no single lookups.
    EXPECT_EQ(asked(), Asked(1, 0));
    EXPECT_THROW(c->procedure(QStringLiteral("NO_SUCH_PROC")).execute(), DbError);
    // An unknown name is looked up alone; the bulk query is not repeated.
    EXPECT_EQ(asked(), Asked(1, 1));
    exec(*c, QStringLiteral("CREATE PROCEDURE ZEMRAK_LATE (A INTEGER) RETURNS (B INTEGER) AS "
                            "BEGIN B = A * 2; SUSPEND; END"));
    EXPECT_EQ(call(*c, "ZEMRAK_LATE", {{"A", 21}}).output("B").toInt(), 42);
    // After the CREATE PROCEDURE the earlier texts no longer appear in preparedTexts, and the new
    // procedure is fetched by one single-name query.
    EXPECT_EQ(asked(), Asked(0, 1));
    c->close();
    // Dropped so later tests see database 1 without the extra procedure.
    exec(*s_tab, QStringLiteral("DROP PROCEDURE ZEMRAK_LATE"));
}

// Values bound by position, and a SELECT that keeps only the rows asked for while they
// arrive; the code page is checked here too.
TEST_F(DbLayer, PositionalValuesAndFilteredRows) {
    DbConnection& c = *s_fact;
    DbStatement& insert = c.statement(QStringLiteral("positional"));
    insert.setSql(QStringLiteral("INSERT INTO SPIS (NAME) VALUES (?)"));
    RunInTransaction(c, [&] {
        for (int i = 1; i <= 6; ++i) {
            // Each pass binds its one value by position before executing, giving six rows ряд 1 to
            // ряд 6.
            insert.setPositionalParams({QStringLiteral("ряд %1").arg(i)});
            insert.execute();
        }
    });
    // The code page check is made when the value is bound, before any execute.
    EXPECT_THROW(insert.setPositionalParams({QStringLiteral("中")}), DbError);
    DbStatement& read = c.statement(QStringLiteral("filtered"));
    read.setSql(QStringLiteral("SELECT NAME FROM SPIS WHERE NAME STARTING WITH ? ORDER BY NAME"));
    read.setPositionalParams({QStringLiteral("ряд")});
    QStringList seen;
    // The callback runs for each arriving row and keeps it when it returns true: seen reaches
    // 1..6, so the 2nd, 4th and 6th rows are kept, which are ряд 2, ряд 4 and ряд 6 in name order.
    read.open([&](int row) {
        seen << read.rowValue(row, 0).toString();
        return seen.size() % 2 == 0;
    });
    EXPECT_EQ(seen.size(), 6);
    ASSERT_EQ(read.rowCount(), 3);
    EXPECT_EQ(read.rowValue(0, 0).toString(), QStringLiteral("ряд 2"));
    EXPECT_EQ(read.rowValue(2, 0).toString(), QStringLiteral("ряд 6"));
    // Removes the six rows so later tests and reruns start without them.
    exec(c, QStringLiteral("DELETE FROM SPIS WHERE NAME STARTING WITH 'ряд'"));
}

// The rows a write changed are asked of the server only when wanted, of the execution
// meant; a write that returns its row gives it back with its blob read.
TEST_F(DbLayer, ChangedRowsCountedWhenAskedAndReturnedRowsRead) {
    DbConnection& c = *s_fact;
    // Clears rows left by an earlier run so the expected counts hold.
    exec(c, QStringLiteral("DELETE FROM SPIS WHERE NAME STARTING WITH 'счет'"));
    DbStatement& write = c.statement(QStringLiteral("counted"));
    DbStatement& twin = c.statement(QStringLiteral("countedTwin"));
    struct Case {
        const char* sql;
        int rows;
    };
    // NAME = NAME changes nothing, yet the UPDATE still counts the 2 matching rows; a WHERE that
    // matches none counts 0.
    const Case cases[] = {
        {"INSERT INTO SPIS (NAME) VALUES ('счет 1')", 1},
        {"INSERT INTO SPIS (NAME) SELECT 'счет 2' FROM RDB$DATABASE", 1},
        {"UPDATE SPIS SET NAME = NAME WHERE NAME STARTING WITH 'счет'", 2},
        {"UPDATE SPIS SET NAME = NAME WHERE NAME = 'нет такого'", 0},
        {"DELETE FROM SPIS WHERE NAME STARTING WITH 'счет'", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        write.setSql(QString::fromUtf8(k.sql));
        RunInTransaction(c, [&] { write.execute(); });
        EXPECT_EQ(write.rowsAffected(), k.rows);
        EXPECT_EQ(write.rowsAffected(), k.rows); // asked once, kept
    }
    // A statement of the same text run since: the earlier count is gone, and said so.
    write.setSql(QStringLiteral("UPDATE SPIS SET NAME = NAME WHERE KODSPIS < 0"));
    twin.setSql(write.text());
    // Both run outside RunInTransaction; twin executes the same text after write, which is what
    // makes write's count unavailable.
    write.execute();
    twin.execute();
    EXPECT_THROW(write.rowsAffected(), DbError);
    EXPECT_EQ(twin.rowsAffected(), 0);

    DbConnection& t = *s_tab;
    const int kod =
        call(t, "INSERT_SBR", {{"NPP", 7}, {"NAMEFOLDER", QStringLiteral("с")}, {"NLEVEL", 1}})
            .output("KOD_FOLDER")
            .toInt();
    DbStatement& returning = t.statement(QStringLiteral("returning"));
    // The cast turns the name into a binary blob, so value(1) checks that the blob is read back as
    // bytes.
    returning.setSql(QStringLiteral("UPDATE SBR SET NPP = NPP WHERE KODFOLDER = :K "
                                    "RETURNING KODFOLDER, CAST(NAMEFOLDER AS BLOB SUB_TYPE 0)"));
    // For -1 nothing matches, yet the UPDATE ... RETURNING still yields one row, with null values
    // and an empty blob.
    for (const int key : {kod, -1}) {
        returning.setParam(QStringLiteral("K"), key);
        RunInTransaction(t, [&] { returning.open(); });
        ASSERT_EQ(returning.rowCount(), 1);
        EXPECT_EQ(returning.value(0).isNull(), key < 0);
        EXPECT_EQ(returning.value(1).toByteArray().isEmpty(), key < 0);
    }
}

TEST_F(DbLayer, AUserWithoutGrantsGetsARightsError) {
    // Connects to database 1 as ANALYST, a user expected to hold no grants there.
    auto other = s_dbs->connect(1, QStringLiteral("ANALYST"), QStringLiteral("any"));
    try {
        call(*other, "INSERT_SBR", {{"NPP", 1}});
        FAIL() << "a user without grants ran INSERT_SBR";
    } catch (const DbError& e) {
        // IsRightsError decides from both the message and the SQL code.
        EXPECT_TRUE(IsRightsError(e.message(), e.sqlCode())) << e.message().toStdString();
    }
    try {
        column(*other, QStringLiteral("SELECT * FROM CAT"));
        FAIL() << "a user without grants read CAT";
    } catch (const DbError& e) {
        EXPECT_TRUE(IsRightsError(e.message(), e.sqlCode())) << e.message().toStdString();
    }
    // The refused calls must not leave a transaction open on this connection.
    EXPECT_FALSE(other->inTransaction());
}

// The embedded engine swallows SIGTERM; the program must still end the normal way.
TEST(TerminationSignals, EndTheEventLoop) {
    // Installs the handling that must turn SIGTERM into an orderly end of the event loop.
    QuitOnTerminationSignals(*QCoreApplication::instance());
    bool timedOut = false;
    // The signal is raised from inside the running loop.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // A ten-second fallback ends the loop and records the timeout, so a missed signal fails the
    // test instead of hanging it.
    QTimer::singleShot(10000, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
}

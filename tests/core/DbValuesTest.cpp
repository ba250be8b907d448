/*
 * Checks how values travel between the statement layer and the server: blobs of sizes around the
 * in-row limit, Cyrillic text in each column kind, text given for numbers, typed NULLs, the kept
 * prepared statements, stored yes/no letters and which database paths count as remote.
 * SetUpTestSuite opens one connection to database 1 for the whole suite, adds one CAT row whose
 * key roundTrip writes to, and creates the CYR table. The tests share that connection and those
 * tables, so rows and columns one test adds are still there for the tests after it.
 */
#include "core/db/DatabasePath.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/InlineBlob.h"
#include "core/db/StoredFlag.h"
#include "support/DbTestHelpers.h"
#include "support/TestDatabases.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class DbValues : public ::testing::Test {
protected:
    // Runs once for the suite. The KOD_ELMT output of INSERT_CAT is kept in s_table, and every
    // roundTrip reads and writes that row.
    static void SetUpTestSuite() {
        s_dbs = std::make_unique<TestDatabases>();
        s_tab = s_dbs->connect(1);
        s_table = call(*s_tab, "INSERT_CAT",
                       {{"NPP", 1},
                        {"KODFOLDER", 1},
                        {"NAMEFOLDER", QStringLiteral("Таблица")},
                        {"KODALT", QString()},
                        {"KODSPIS", 0}})
                      .output(QStringLiteral("KOD_ELMT"))
                      .toInt();
        // CYR has one column of each kind the text test needs: VARCHAR(40), CHAR(12), CHAR(1), a
        // text blob and a binary blob.
        exec(*s_tab, QStringLiteral("CREATE TABLE CYR (K INTEGER NOT NULL PRIMARY KEY, "
                                    "V VARCHAR(40), C CHAR(12), L CHAR(1), "
                                    "T BLOB SUB_TYPE TEXT, O BLOB SUB_TYPE 0)"));
    }
    static void TearDownTestSuite() {
        s_tab.reset();
        s_dbs.reset();
    }

    // Writes the value into TABF1 of the suite's CAT row and reads it back with a separate SELECT,
    // so the result has made the whole trip to the server and back.
    static QVariant roundTrip(const QVariant& blob) {
        exec(*s_tab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"),
             {{"B", blob}, {"K", s_table}});
        return scalar(*s_tab, QStringLiteral("SELECT TABF1 FROM CAT WHERE KODELMT = :K"),
                      {{"K", s_table}});
    }

    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline std::unique_ptr<DbConnection> s_tab;
    // Stays 0 until SetUpTestSuite stores the key of the inserted CAT row.
    static inline int s_table = 0;
};

} // namespace

TEST_F(DbValues, BlobsOfAnySizeRoundTrip) {
    // The 10 MiB buffer is filled from a generator with the fixed seed 16, so every run sends the
    // same bytes. fillRange counts 32-bit words: 10485760 / 4 = 2621440 words fill the buffer
    // exactly.
    QByteArray big(10 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(16);
    generator.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    // Around the size up to which a blob travels within its row, both ways.
    DbStatement& inRow = s_tab->statement(QStringLiteral("inRow"));
    // InlineBlob::selectItems builds the select list that InlineBlob::bytes reads back, so each
    // size is checked on this second read path as well as on the plain SELECT.
    inRow.setSql(QStringLiteral("SELECT ") + InlineBlob::selectItems(QStringLiteral("TABF1")) +
                 QStringLiteral(" FROM CAT WHERE KODELMT = :K"));
    // Size 0 must come back as an empty value that is not null. The null case is checked
    // separately after the loop.
    for (const qsizetype size : {0, 1, 31999, 32000, 32001, 100000, 10 * 1024 * 1024}) {
        const QByteArray bytes = big.left(size);
        const QVariant back = roundTrip(bytes);
        EXPECT_FALSE(back.isNull()) << size;
        EXPECT_EQ(back.toByteArray().size(), size);
        EXPECT_TRUE(back.toByteArray() == bytes) << size;
        inRow.setParam(QStringLiteral("K"), s_table);
        inRow.open();
        EXPECT_TRUE(InlineBlob::bytes(inRow, QStringLiteral("TABF1")) == bytes) << size;
        inRow.close();
    }
    // After the loop the row holds the last size written, so the server's own length must be the
    // full 10485760 bytes.
    EXPECT_EQ(scalar(*s_tab,
                     QStringLiteral("SELECT OCTET_LENGTH(TABF1) FROM CAT WHERE KODELMT = :K"),
                     {{"K", s_table}})
                  .toLongLong(),
              big.size());
    // A null array is NULL, not an empty blob.
    EXPECT_TRUE(roundTrip(QByteArray()).isNull());
}

TEST_F(DbValues, CyrillicInEveryColumnType) {
    // The text is 20 characters long: "Коечный" (7), "фонд" (4), "«Ёж»" (4), "№5" (2) and three
    // spaces.
    const QString text = QStringLiteral("Коечный фонд «Ёж» №5");
    const QString letter = QStringLiteral("Ж");
    // 300 repeats make 6000 characters. That fits only the text blob T, far past V's 40.
    const QString longText = text.repeated(300);
    exec(*s_tab,
         QStringLiteral("INSERT INTO CYR (K, V, C, L, T, O) VALUES (1, :V, :C, :L, :T, :O)"),
         {{"V", text},
          {"C", QStringLiteral("Итог")},
          {"L", letter},
          {"T", longText},
          {"O", text.toUtf8()}});
    DbStatement& st = s_tab->statement(QStringLiteral("cyr"));
    st.setSql(QStringLiteral("SELECT V, C, L, T, O, OCTET_LENGTH(V), OCTET_LENGTH(T) FROM CYR "
                             "WHERE V = :V"));
    st.setParam(QStringLiteral("V"), text);
    st.open();
    ASSERT_EQ(st.rowCount(), 1);
    EXPECT_EQ(st.value(QStringLiteral("V")).toString(), text);
    // CHAR keeps its padding to the declared width, in characters.
    EXPECT_EQ(st.value(QStringLiteral("C")).toString(), QStringLiteral("Итог        "));
    EXPECT_EQ(st.value(QStringLiteral("L")).toString(), letter);
    EXPECT_EQ(st.value(QStringLiteral("T")).toString(), longText);
    EXPECT_EQ(QString::fromUtf8(st.value(QStringLiteral("O")).toByteArray()), text);
    // Stored as Windows-1251, one byte a character, text blob included.
    EXPECT_EQ(st.value(5).toInt(), text.size());
    EXPECT_EQ(st.value(6).toInt(), longText.size());
    st.close();

    // Too long for the column: the server's refusal, nothing stored.
    EXPECT_THROW(exec(*s_tab, QStringLiteral("INSERT INTO CYR (K, V) VALUES (2, :V)"),
                      {{"V", text.repeated(3)}}),
                 DbError);
    EXPECT_EQ(scalar(*s_tab, QStringLiteral("SELECT COUNT(*) FROM CYR")).toInt(), 1);
}

TEST_F(DbValues, TextForANumberIsConvertedByTheServer) {
    // K is sent as the text "7" and V as the number 12.5. The server converts both, so the row is
    // found again with the double 7.0, and V reads back as the text "12.5".
    exec(*s_tab, QStringLiteral("INSERT INTO CYR (K, V) VALUES (:K, :V)"),
         {{"K", QStringLiteral("7")}, {"V", 12.5}});
    EXPECT_EQ(
        scalar(*s_tab, QStringLiteral("SELECT V FROM CYR WHERE K = :K"), {{"K", 7.0}}).toString(),
        QStringLiteral("12.5"));
    EXPECT_THROW(exec(*s_tab, QStringLiteral("INSERT INTO CYR (K) VALUES (:K)"),
                      {{"K", QStringLiteral("семь")}}),
                 DbError);
    // Typed NULLs, as the Qt classes gave them.
    const QVariant none = scalar(*s_tab, QStringLiteral("SELECT T FROM CYR WHERE K = 7"));
    // The row with K = 7 never set T, so the value is NULL. It still carries the string type of
    // its text-blob column.
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.typeId(), QMetaType::QString);
}

TEST_F(DbValues, PreparedStatementsAreKeptAndAChangeOfMetadataLetsThemGo) {
    DbConnection& c = *s_tab;
    DbStatement& a = c.statement(QStringLiteral("cacheA"));
    DbStatement& b = c.statement(QStringLiteral("cacheB"));
    const QString one = QStringLiteral("SELECT COUNT(*) FROM SBR");
    const QString two = QStringLiteral("SELECT COUNT(*) FROM CAT");
    a.setSql(one);
    a.open();
    // The count is taken after the first text has been prepared, so only statements prepared later
    // add to it.
    const int kept = c.preparedCount();
    // Texts going back and forth, in and out of transactions, and a second
    // statement with a text already seen: one more server statement, not four.
    a.setSql(two);
    a.open();
    a.setSql(one);
    RunInTransaction(c, [&] { a.open(); });
    b.setSql(two);
    b.open();
    // Only the text "two" is new. "one" is reused inside the transaction, and statement b gets the
    // prepared "two" that a already made.
    EXPECT_EQ(c.preparedCount(), kept + 1);

    // A kept statement on a table neither stops a change of that table nor
    // reads the old columns afterwards.
    DbStatement& all = c.statement(QStringLiteral("cacheAll"));
    all.setSql(QStringLiteral("SELECT * FROM CYR"));
    all.open();
    // A negative index means the column is absent.
    EXPECT_LT(all.fieldIndex(QStringLiteral("EXTRA")), 0);
    // The ALTER succeeds while the prepared SELECT * on CYR is still held.
    exec(c, QStringLiteral("ALTER TABLE CYR ADD EXTRA INTEGER"));
    all.open();
    EXPECT_GE(all.fieldIndex(QStringLiteral("EXTRA")), 0);
    // Statement a still holds the SBR count from the RunInTransaction call. A COUNT query always
    // gives one row, and here it shows that statement still runs after the metadata change.
    a.open();
    EXPECT_EQ(a.rowCount(), 1);
}

// A yes/no letter as the fact database keeps it (NAST.ISELMENABLED, CHAR(1)), written and
// read back through the server, and the paths the connection sends to a server.
TEST_F(DbValues, StoredFlagsAndServerPathsReadOneWay) {
    // Database 0 holds NAST. The suite's shared connection is to database 1.
    const auto fact = s_dbs->connect(0);
    const QVariant given = scalar(*fact, QStringLiteral("SELECT ISELMENABLED FROM NAST"));
    EXPECT_TRUE(IsStoredTrue(given)) << given.toString().toStdString();
    // Only "T" and "t" read as yes. "F", "1", a space and NULL all read as no.
    const struct {
        QVariant letter;
        bool yes;
    } flags[] = {{QStringLiteral("T"), true},  {QStringLiteral("t"), true},
                 {QStringLiteral("F"), false}, {QStringLiteral("1"), false},
                 {QStringLiteral(" "), false}, {QVariant(), false}};
    for (const auto& flag : flags) {
        exec(*fact, QStringLiteral("UPDATE NAST SET ISELMENABLED = :F"), {{"F", flag.letter}});
        EXPECT_EQ(IsStoredTrue(scalar(*fact, QStringLiteral("SELECT ISELMENABLED FROM NAST"))),
                  flag.yes)
            << flag.letter.toString().toStdString();
    }
    // Leaves the row with a letter IsStoredTrue accepts, as the check at the start found it.
    exec(*fact, QStringLiteral("UPDATE NAST SET ISELMENABLED = 'T'"));

    // A host before a colon makes a path remote, with or without a port after a slash. A drive
    // letter alone, a colon after the folders have begun, a bare file name and the empty text do
    // not.
    const struct {
        const char* path;
        bool remote;
    } paths[] = {{"127.0.0.1:/var/db/FACT.FDB", true},
                 {"server/3051:/db/fact.fdb", true},
                 {"host:C:\\DB\\FACT.GDB", true},
                 {"C:\\DB\\FACT.GDB", false},
                 {"/var/db/a:b.fdb", false},
                 {"FACT.FDB", false},
                 {"", false}};
    for (const auto& path : paths)
        EXPECT_EQ(DatabasePath::isRemote(QString::fromUtf8(path.path)), path.remote) << path.path;
}

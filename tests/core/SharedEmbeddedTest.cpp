/*
 * Checks that two programs on one embedded database file share it: each test opens the fact
 * database here and starts another program on the same file, talks to it one command line at a
 * time through `OtherProgram::ask`, and compares what each side sees. The first two tests pass
 * committed rows and user flags both ways. The last three give the other program a changed
 * environment and check the message this side gets when opening the file, or that program's own
 * greeting, when sharing cannot work.
 */
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/OtherProgram.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads the name of the row with key 900001 through the given connection, so each side can be
// checked for the row the other one wrote.
QString elmName(DbConnection& db) {
    return dbtest::scalar(db, QStringLiteral("SELECT NAMEFOLDER FROM ELM WHERE KODFOLDER = 900001"))
        .toString();
}

} // namespace

// Each test gets its own databases, so rows and keys written by one test are not seen by the next.
class SharedEmbedded : public ::testing::Test {
protected:
    TestDatabases m_dbs;
};

// The other program's `exec` commits in a transaction of its own, so its insert must already be
// visible here when `ask` returns.
TEST_F(SharedEmbedded, TwoProgramsSeeEachOthersCommittedRows) {
    const auto db = m_dbs.connect(0);
    OtherProgram other(m_dbs.factPath());
    ASSERT_EQ(other.greeting(), QStringLiteral("open"));

    EXPECT_EQ(other.ask(QStringLiteral("exec INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER) "
                                       "VALUES (1, 900001, 'Больница №1')")),
              QStringLiteral("ok"));
    EXPECT_EQ(elmName(*db), QStringLiteral("Больница №1"));

    // Not seen before the commit, seen after it.
    db->startTransaction();
    dbtest::exec(
        *db, QStringLiteral("UPDATE ELM SET NAMEFOLDER = 'Поликлиника' WHERE KODFOLDER = 900001"));
    const QString probe =
        QStringLiteral("scalar SELECT NAMEFOLDER FROM ELM WHERE KODFOLDER = 900001");
    // This connection's update is still uncommitted, so the other program must still read the old
    // name.
    EXPECT_EQ(other.ask(probe), QStringLiteral("Больница №1"));
    db->commit();
    EXPECT_EQ(other.ask(probe), QStringLiteral("Поликлиника"));
}

TEST_F(SharedEmbedded, ChangeFlagsPassBetweenTwoPrograms) {
    const auto db = m_dbs.connect(0);
    OtherProgram other(m_dbs.factPath());
    ASSERT_EQ(other.greeting(), QStringLiteral("open"));
    // Both programs register a user, one here and one through the helper, and the keys must
    // differ; the count of 2 shows the other program sees this side's row as well as its own.
    const double mine =
        dbtest::call(*db, "INSERT_USERS").output(QStringLiteral("KOD_USER")).toDouble();
    const QString theirs = other.ask(QStringLiteral("register"));
    // A failed command answers "error …", which would turn into 0 below, so the test stops here
    // with the message instead.
    ASSERT_FALSE(theirs.startsWith(QLatin1String("error"))) << theirs.toStdString();
    EXPECT_NE(theirs.toDouble(), mine);
    EXPECT_EQ(other.ask(QStringLiteral("scalar SELECT COUNT(*) FROM USERS")), QStringLiteral("2"));

    // This program changed a collection: the other one's flag goes up, and
    // lowering it there is seen here.
    dbtest::call(*db, "ONE_USBR", {{"KOD_USER", mine}});
    // The key comes back as text and is pasted into the SQL, since the helper takes only plain
    // statements and no parameters.
    const QString theirFlag =
        QStringLiteral("scalar SELECT PSBR FROM USERS WHERE KODUSER = ") + theirs;
    // `ONE_USBR` called here with this side's key must raise the other user's `PSBR` flag, and the
    // other program must read it as 1.
    EXPECT_EQ(other.ask(theirFlag), QStringLiteral("1"));
    EXPECT_EQ(other.ask(QStringLiteral("exec EXECUTE PROCEDURE ZERO_USBR ") + theirs),
              QStringLiteral("ok"));
    EXPECT_EQ(
        dbtest::scalar(*db, QStringLiteral("SELECT PSBR FROM USERS WHERE KODUSER = ") + theirs)
            .toInt(),
        0);

    // And the other way round.
    EXPECT_EQ(other.ask(QStringLiteral("exec EXECUTE PROCEDURE ONE_UPOK ") + theirs),
              QStringLiteral("ok"));
    // This side can bind its key as a parameter. After the other program calls `ONE_UPOK`, only
    // this user's `PPOK` must be 1 and the caller's own must stay 0.
    EXPECT_EQ(dbtest::scalar(*db, QStringLiteral("SELECT PPOK FROM USERS WHERE KODUSER = :K"),
                             {{"K", mine}})
                  .toInt(),
              1);
    EXPECT_EQ(other.ask(QStringLiteral("scalar SELECT PPOK FROM USERS WHERE KODUSER = ") + theirs),
              QStringLiteral("0"));
}

TEST_F(SharedEmbedded, AFileHeldByAnEngineOfItsOwnIsToldWithWhatToDo) {
    // Another program on the system's default configuration takes the file for
    // its process alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // `FIREBIRD` points the holder at the system's Firebird root, so it opens the file with an
    // engine outside the one this test process shares.
    env.insert(QStringLiteral("FIREBIRD"), SystemFirebirdRoot());
    OtherProgram holder(m_dbs.factPath(), env);
    ASSERT_EQ(holder.greeting(), QStringLiteral("open"));

    DbConnection db(QStringLiteral("dbMain"), 0);
    db.setParams(m_dbs.factPath(), TestDatabases::user(), TestDatabases::password());
    try {
        db.open();
        FAIL() << "opened a file another engine holds";
    } catch (const DbError& e) {
        const QString expected =
            QStringLiteral("Файл БД %1 занят: другая программа открыла его встроенным сервером "
                           "Firebird для себя одной (с обычными настройками Firebird), либо его "
                           "держит сервер Firebird этого компьютера. Закройте ту программу или "
                           "работайте с БД через сервер Firebird (см. README).\n")
                .arg(m_dbs.factPath());
        // The message must begin with the explanation naming the file, ending in a newline; the
        // engine's own error text follows it.
        EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        // Then the server's own words.
        EXPECT_TRUE(e.message().contains(QLatin1String("Database already opened")))
            << e.message().toStdString();
    }
    // A refused open must leave the connection closed.
    EXPECT_FALSE(db.connected());
}

TEST_F(SharedEmbedded, EnginesWithAnotherLockFolderAreNotJoined) {
    // Two engines sharing a file each keep its locks in their own folder: joined,
    // neither would see the other's pages in use.
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Giving the other program its own lock folder is what makes its engine one this process must
    // not join.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), otherFolder.path());
    {
        OtherProgram other(m_dbs.factPath(), env);
        ASSERT_EQ(other.greeting(), QStringLiteral("open"));
        DbConnection db(QStringLiteral("dbMain"), 0);
        db.setParams(m_dbs.factPath(), TestDatabases::user(), TestDatabases::password());
        try {
            db.open();
            FAIL() << "joined an engine of another lock folder";
        } catch (const DbError& e) {
            // Unlike a file held by a separate engine, this message is compared whole, with no
            // engine text after it.
            EXPECT_EQ(e.message(),
                      QStringLiteral("Файл БД %1 открыт программой другого пользователя или с "
                                     "другой папкой блокировок Firebird: открыть его вместе с ней "
                                     "нельзя, не испортив. Закройте ту программу или работайте с "
                                     "БД через сервер Firebird (см. README).")
                          .arg(m_dbs.factPath()));
        }
    }
    // Once that program has closed it, the file is shared again.
    const auto db = m_dbs.connect(0);
    EXPECT_TRUE(db->connected());
}

TEST_F(SharedEmbedded, ALockFolderThatCannotBeUsedIsNamed) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A plain file is created where the lock folder should be, so `FIREBIRD_LOCK` names something
    // that is not a folder.
    const QString notAFolder = scratch.filePath(QStringLiteral("locks"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), notAFolder);
    OtherProgram other(m_dbs.factPath(), env);
    // The helper answers its failed open with "error " and the message; only the start is compared
    // because the engine's details follow the final space.
    EXPECT_TRUE(other.greeting().startsWith(
        QStringLiteral("error Папка блокировок встроенного сервера Firebird %1 недоступна: её "
                       "завёл другой пользователь, в неё нельзя писать или это не папка. Задайте "
                       "свою папку в переменной FIREBIRD_LOCK или работайте с БД через сервер "
                       "Firebird (см. README). ")
            .arg(notAFolder)))
        << other.greeting().toStdString();
}

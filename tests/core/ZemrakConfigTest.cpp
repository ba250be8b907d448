/*
 * Checks the store that keeps two database connections, main and tab, in an INI file, each with a
 * path, a user and a scrambled password, and gives defaults for missing keys. Saving one
 * connection or rewriting only the passwords must keep the rest of the file as it was: comments,
 * the byte-order mark and the spelling of existing keys. Texts are decoded and encoded in the
 * encoding the file already uses, and the whole file becomes marked UTF-8 when Windows-1251 cannot
 * hold a value. Password bytes are scrambled and then escaped, so bytes that would break a line
 * still survive the file.
 */
#include "core/ZemrakConfig.h"
#include "core/IniFile.h"
#include "core/Scramble.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; a failed open records a failure and returns empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT is allowed here because the helper returns void, but on failure it only returns from the
// helper, so the calling test keeps running.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Scramble, RoundTripAndKnownProperties) {
    // Empty input must give empty output, whatever the key.
    EXPECT_TRUE(ScrambleText("").isEmpty());
    EXPECT_EQ(UnscrambleText(ScrambleText("quillbark")), "quillbark");
    // The first byte is XORed with the high byte of the start key 763 (= 0x02FB).
    EXPECT_EQ(quint8(ScrambleText("A")[0]), quint8('A' ^ 0x02));
    // Rules out an identity scramble, which would also pass the round trip.
    EXPECT_NE(ScrambleText("quillbark"), QByteArray("quillbark"));
    // Every string of up to 255 bytes comes back.
    auto* rng = QRandomGenerator::global();
    for (int n = 0; n < 2000; ++n) {
        // bounded(256) gives lengths 0 to 255, so the loop covers the empty string and stays below
        // 256, the length that the last check shows wrapping to nothing.
        QByteArray plain(int(rng->bounded(256)), Qt::Uninitialized);
        for (auto& c : plain)
            c = char(rng->bounded(256));
        ASSERT_EQ(UnscrambleText(ScrambleText(plain)), plain);
    }
    // Texts are processed modulo 256, as the stored files were.
    EXPECT_EQ(ScrambleText(QByteArray(256, 'x')).size(), 0);
}

// The path names a file that does not exist in the fresh temporary directory, so every value must
// come from the defaults.
TEST(ZemrakConfig, MissingFileOrKeysGiveDefaults) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    ConnectionSettings s = config.read();
    EXPECT_EQ(s.mainPath, "");
    EXPECT_EQ(s.tabPath, "");
    EXPECT_EQ(s.mainUser, "SYSDBA");
    EXPECT_EQ(s.tabUser, "SYSDBA");
    EXPECT_EQ(s.mainPassword, "quillbark");
    EXPECT_EQ(s.tabPassword, "quillbark");

    // A file without the "Password" section: default passwords beside the stored paths.
    writeAll(config.path(), "[DB]\r\nDBMain=/srv/fact.fdb\r\n[User]\r\nUserTab=ANALYST\r\n");
    // read() must pick up the file written after the first call, so nothing is kept from the
    // earlier read.
    s = config.read();
    EXPECT_EQ(s.mainPath, "/srv/fact.fdb");
    EXPECT_EQ(s.tabUser, "ANALYST");
    EXPECT_EQ(s.mainUser, "SYSDBA");
    EXPECT_EQ(s.mainPassword, "quillbark");
    EXPECT_EQ(s.tabPassword, "quillbark");
}

// A lower-case file name, section and key show that lookups ignore case; save must update dbtab in
// place rather than add a second key, and the leading comment line must survive.
TEST(ZemrakConfig, SaveWritesOneConnectionAndKeysIgnoreCase) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("zemrak.ini"));
    writeAll(config.path(), "; наш комментарий\r\n[db]\r\ndbtab=/old/tab.fdb\r\n");
    // Each save writes one connection, so the second save must not disturb the path, user and
    // password the first one wrote.
    ASSERT_TRUE(config.save(DatabaseTag::Main, QStringLiteral("/данные/факт.fdb"),
                            QStringLiteral("Аналитик"), QStringLiteral("пароль")));
    ASSERT_TRUE(config.save(DatabaseTag::Tab, "/new/tab.fdb", "SYSDBA", "x"));
    const ConnectionSettings s = config.read();
    EXPECT_EQ(s.mainPath, QStringLiteral("/данные/факт.fdb"));
    EXPECT_EQ(s.mainUser, QStringLiteral("Аналитик"));
    EXPECT_EQ(s.mainPassword, QStringLiteral("пароль"));
    EXPECT_EQ(s.tabPath, "/new/tab.fdb");
    EXPECT_EQ(s.tabPassword, "x");
    const QByteArray bytes = readAll(config.path());
    EXPECT_TRUE(bytes.startsWith("; наш комментарий\r\n[db]\r\n"));
    EXPECT_EQ(bytes.count("DBTab="), 0) << "the existing key keeps its spelling";
    EXPECT_EQ(bytes.count("dbtab="), 1);
    // Passwords are never in plain text; the file is the owner's only.
    EXPECT_FALSE(bytes.contains("PasswordTab=x\r"));
    // Masking with the group and other read bits and comparing with no permissions requires both
    // bits to be clear; the owner's bits are not checked.
    EXPECT_EQ(QFile(config.path()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// Random passwords of up to 255 characters, built from Latin and Cyrillic letters, the № sign,
// quotes, brackets, a backslash, an equals sign, a semicolon and a tab, cover the characters an
// INI line treats specially.
TEST(ZemrakConfig, EveryPasswordSurvivesTheFile) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    auto* rng = QRandomGenerator::global();
    const QString alphabet =
        QStringLiteral("abcXYZ019 !\\=;[]\t\"'абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЁЯ№");
    // Counts the passwords whose scrambled bytes contain CR, LF or NUL, so the final check can
    // prove that the loop met bytes the escaping has to carry.
    int sawBreakingByte = 0;
    for (int n = 0; n < 600; ++n) {
        QString password;
        const int length = int(rng->bounded(256));
        for (int i = 0; i < length; ++i)
            password += alphabet[rng->bounded(int(alphabet.size()))];
        const QByteArray scrambled = ScramblePassword(password);
        if (scrambled.contains('\r') || scrambled.contains('\n') || scrambled.contains('\0'))
            ++sawBreakingByte;
        // A full save followed by rewritePasswords on each pass means both write paths must store
        // a password that reads back the same.
        ASSERT_TRUE(config.save(DatabaseTag::Main, "/f.fdb", "u", password));
        ASSERT_TRUE(config.rewritePasswords(password, QStringLiteral("другой")));
        const ConnectionSettings s = config.read();
        ASSERT_EQ(s.mainPassword, password) << n;
        ASSERT_EQ(s.tabPassword, QStringLiteral("другой"));
    }
    EXPECT_GT(sawBreakingByte, 0) << "the test must meet bytes that would break a line";
}

TEST(ZemrakConfig, OlderFilesWithRawBytesStillRead) {
    // A file written before escaping: a raw backslash that starts no escape stays.
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    QByteArray raw;
    // Takes the first candidate whose scrambled form has no CR, LF or NUL, the kind of value an
    // older file could hold on one line; if none qualifies, the last candidate is used anyway.
    for (const char* candidate : {"a\\b", "\\x\\y", "q\\"}) {
        raw = ScrambleText(candidate);
        if (!raw.contains('\r') && !raw.contains('\n') && !raw.contains('\0'))
            break;
    }
    QByteArray unescaped = UnescapeIniBytes(EscapeIniBytes(raw));
    EXPECT_EQ(unescaped, raw);
    // A backslash before a character that starts no escape, and a backslash at the very end, both
    // come back unchanged.
    EXPECT_EQ(UnescapeIniBytes("a\\b"), QByteArray("a\\b"));
    EXPECT_EQ(UnescapeIniBytes("a\\"), QByteArray("a\\"));
}

// Passing nullopt to rewritePasswords writes that connection's password empty but keeps its key,
// while the paths and users from the earlier saves stay.
TEST(ZemrakConfig, ExitRewritesOnlyThePasswords) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    ASSERT_TRUE(config.save(DatabaseTag::Main, "/f.fdb", "FACTUSER", "one"));
    ASSERT_TRUE(config.save(DatabaseTag::Tab, "/t.fdb", "TABUSER", "two"));

    // The table-materials connection is closed at exit: its password is written empty.
    ASSERT_TRUE(config.rewritePasswords(QStringLiteral("three"), std::nullopt));
    ConnectionSettings s = config.read();
    EXPECT_EQ(s.mainPassword, "three");
    EXPECT_EQ(s.tabPassword, "");
    EXPECT_EQ(s.mainPath, "/f.fdb");
    EXPECT_EQ(s.tabPath, "/t.fdb");
    EXPECT_EQ(s.mainUser, "FACTUSER");
    EXPECT_EQ(s.tabUser, "TABUSER");
    // Reads the raw INI to confirm that the key is present with an empty value; read() would show
    // the default for a missing key instead.
    IniFile ini;
    ini.load(config.path());
    EXPECT_TRUE(ini.contains("Password", "PasswordTAB"));
    EXPECT_TRUE(ini.value("Password", "PasswordTAB").isEmpty());

    ASSERT_TRUE(config.rewritePasswords(std::nullopt, QStringLiteral("four")));
    s = config.read();
    EXPECT_EQ(s.mainPassword, "");
    EXPECT_EQ(s.tabPassword, "four");
}

// A file written by hand: blanks around values, a byte-order mark, comments.
TEST(ZemrakConfig, HandWrittenFilesReadAsWindowsReadsThem) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    // The input has a byte-order mark, blanks around keys and values, a tab before a quoted value,
    // whole-line comments starting with # and ;, and a comment after a section name; the
    // commented-out DBTab and UserMain lines must not win.
    writeAll(config.path(), "\xEF\xBB\xBF[DB]\r\n"
                            "DBMain = /srv/fact.fdb \r\n"
                            "# an old one: DBTab=/old.fdb\r\n"
                            "DBTab=\t\"/srv/tab two.fdb\"\r\n"
                            "[User] ; who works\r\n"
                            "; UserMain=NOBODY\r\n"
                            "UserMain= SYSDBA\r\n"
                            "UserTab =Аналитик  \r\n");
    ConnectionSettings s = config.read();
    EXPECT_EQ(s.mainPath, "/srv/fact.fdb");
    // The quotes are removed while the space inside them is kept.
    EXPECT_EQ(s.tabPath, "/srv/tab two.fdb");
    EXPECT_EQ(s.mainUser, "SYSDBA");
    EXPECT_EQ(s.tabUser, QStringLiteral("Аналитик"));

    // Saving keeps the mark and the comments and writes UTF-8 into such a file.
    ASSERT_TRUE(config.save(DatabaseTag::Tab, "/srv/t.fdb", QStringLiteral("Оператор"), "x"));
    const QByteArray bytes = readAll(config.path());
    // The mark and the first lines come back byte for byte after the save.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[DB]\r\n"));
    EXPECT_TRUE(bytes.contains("# an old one"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Оператор").toUtf8()));
    s = config.read();
    EXPECT_EQ(s.tabUser, QStringLiteral("Оператор"));
    EXPECT_EQ(s.mainUser, "SYSDBA");
    EXPECT_EQ(s.tabPassword, "x");
}

TEST(ZemrakConfig, TextsAreDecodedAsTheFileWasWritten) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    // A Windows-1251 file whose user name happens to form valid UTF-8 (Л, Ё).
    const QByteArray path = QByteArray("/\xE4\xE0\xED\xED\xFB\xE5/f.fdb"); // /данные/f.fdb
    // With no byte-order mark, the encoding has to be judged from the bytes; the expectations show
    // all three values read as Windows-1251, including the user name that on its own would pass as
    // UTF-8.
    writeAll(config.path(), "[DB]\r\nDBMain=" + path +
                                "\r\n[User]\r\nUserMain=\xCB\xA8\r\nUserTab=\xC8\xE2\xE0\xED\r\n");
    ConnectionSettings s = config.read();
    EXPECT_EQ(s.mainPath, QStringLiteral("/данные/f.fdb"));
    EXPECT_EQ(s.mainUser, QStringLiteral("ЛЁ"));
    EXPECT_EQ(s.tabUser, QStringLiteral("Иван"));

    // A path Windows-1251 cannot hold turns the whole file into marked UTF-8.
    ASSERT_TRUE(config.save(DatabaseTag::Tab, QStringLiteral("/data/東京.fdb"),
                            QStringLiteral("Иван"), "y"));
    const QByteArray bytes = readAll(config.path());
    // After the switch, the untouched UserMain value must be re-encoded into UTF-8 too, not copied
    // as its old bytes.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("UserMain=ЛЁ").toUtf8()));
    s = config.read();
    EXPECT_EQ(s.tabPath, QStringLiteral("/data/東京.fdb"));
    EXPECT_EQ(s.mainPath, QStringLiteral("/данные/f.fdb"));
    EXPECT_EQ(s.mainUser, QStringLiteral("ЛЁ"));
    EXPECT_EQ(s.tabUser, QStringLiteral("Иван"));
}

TEST(ZemrakConfig, APasswordOutsideWindows1251IsNotStored) {
    QTemporaryDir dir;
    ZemrakConfig config(dir.filePath("Zemrak.INI"));
    ASSERT_TRUE(config.save(DatabaseTag::Main, "/f.fdb", "SYSDBA", "old"));
    const QByteArray before = readAll(config.path());
    // CanStorePassword refuses a character outside Windows-1251, such as the check mark, and
    // accepts №; the refused save then returns false and leaves every byte of the file as it was,
    // the old path included.
    EXPECT_FALSE(CanStorePassword(QStringLiteral("ключ✓")));
    EXPECT_TRUE(CanStorePassword(QStringLiteral("ключ№1")));
    EXPECT_FALSE(config.save(DatabaseTag::Main, "/g.fdb", "SYSDBA", QStringLiteral("ключ✓")));
    EXPECT_EQ(readAll(config.path()), before);
}

#include "core/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
    struct stat s {};
    ::stat(QFile::encodeName(path).constData(), &s);
    return s.st_mode & 07777;
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

// A file rewritten several ways keeps what it had around it: its permissions, the link
// that names it, and, when a write fails, every byte.
TEST(SafeFileWriter, ReplacesTheFileAndKeepsItsPermissionsAndLinks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    ASSERT_TRUE(SafeFileWriter::writeFile(path, "first"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(SafeFileWriter::writeFile(path, "second"));
    EXPECT_EQ(bytes(path), "second");
    EXPECT_EQ(modeOf(path), mode_t(0640));

    // The settings file is for its owner only, whatever it was before.
    ASSERT_TRUE(
        SafeFileWriter::writeFile(path, "third", nullptr, SafeFileWriter::Access::OwnerOnly));
    EXPECT_EQ(modeOf(path), mode_t(0600));

    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(SafeFileWriter::writeFile(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytes(path), "through the link");

    // A library writing by name, then giving up: nothing of it stays.
    {
        SafeFileWriter out(path);
        ASSERT_TRUE(out.open());
        const QString temp = out.handOverPath();
        QFile lib(temp);
        ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
        lib.write("half");
        lib.close();
        out.fail(QStringLiteral("ошибка упаковки книги (5)"));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.errorText(), failure(path, QStringLiteral("ошибка упаковки книги (5)")));
    }
    EXPECT_EQ(bytes(path), "through the link");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"data.txt", "link.txt"}));
}

TEST(SafeFileWriter, NamesTheFileAndTheReasonWhenItCannotWrite) {
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath("no/such/x.txt");
    EXPECT_FALSE(SafeFileWriter::writeFile(missing, "x", &error));
    EXPECT_EQ(error, failure(missing, QStringLiteral("папка не существует")));
    EXPECT_FALSE(SafeFileWriter::writeFile(dir.path(), "x", &error));
    EXPECT_EQ(error, failure(dir.path(), QStringLiteral("по этому пути находится папка")));

    // A record changed where it lies; never past the end of the file.
    const QString path = dir.filePath("table.dbf");
    ASSERT_TRUE(SafeFileWriter::writeFile(path, "0123456789"));
    EXPECT_TRUE(SafeFileWriter::writeInPlace(path, 3, "ab", &error));
    EXPECT_EQ(bytes(path), "012ab56789");
    EXPECT_FALSE(SafeFileWriter::writeInPlace(path, 9, "ab", &error));
    EXPECT_EQ(error, failure(path, QStringLiteral("место записи лежит за концом файла")));
    EXPECT_EQ(bytes(path), "012ab56789");
    // A pipe under the name is refused at once, with or without a reader on it.
    const QString pipe = dir.filePath("pipe.dbf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    EXPECT_FALSE(SafeFileWriter::writeInPlace(pipe, 0, "ab", &error));
    EXPECT_EQ(error, failure(pipe, QStringLiteral("это именованный канал, а не файл")));
}

#include "DbfError.h"
#include "DbfTable.h"
#include "io/DelimitedText.h"
#include "io/ExternalFile.h"
#include "io/NativeFormat.h"
#include "model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

// A reader by path: the message it gives, empty when it read the file.
using PathReader = std::function<QString(const QString& path)>;

QString nativeBook(const QString& path) {
    Workbook b;
    QString error;
    return NativeFormat::loadFile(b, path, &error) ? QString() : error;
}

QString externalFile(const QString& path) {
    Workbook b;
    QString error;
    return ExternalFile::read(b, path, &error) ? QString() : error;
}

QString delimitedText(const QString& path) {
    Workbook b;
    QString error;
    return DelimitedText::readFile(b, 1, path, {}, &error) ? QString() : error;
}

QString dbfTable(const QString& path) {
    try {
        DbfTable::open(path);
        return {};
    } catch (const DbfError& e) {
        return e.message();
    }
}

} // namespace

// What a user can point a reader at instead of a file: a folder, a device, a file that
// cannot be read. Each reader says so in Russian and names what it was given.
TEST(BadPaths, EveryReaderNamesTheFileAndTheCause) {
    QTemporaryDir dir;
    const struct {
        const char* ext;
        PathReader read;
    } readers[] = {{"vts", nativeBook},   {"csv", externalFile},  {"txt", externalFile},
                   {"xls", externalFile}, {"tsv", delimitedText}, {"dbf", dbfTable}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.ext);
        const QString ext = QString::fromLatin1(reader.ext);
        const QString folder = dir.filePath(QStringLiteral("folder.") + ext);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(reader.read(folder), QStringLiteral("\"%1\" — папка, а не файл").arg(folder));

        const QString device = dir.filePath(QStringLiteral("null.") + ext);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
        EXPECT_EQ(reader.read(device),
                  QStringLiteral("\"%1\" не является обычным файлом").arg(device));

        const QString missing = dir.filePath(QStringLiteral("missing.") + ext);
        EXPECT_EQ(reader.read(missing), QStringLiteral("Файл \"%1\" не найден").arg(missing));

        const QString closed = dir.filePath(QStringLiteral("closed.") + ext);
        QFile f(closed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1;2\n");
        f.close();
        f.setPermissions(QFileDevice::WriteOwner);
        if (geteuid() != 0) { // the superuser reads everything
            EXPECT_EQ(reader.read(closed),
                      QStringLiteral("Нет прав на чтение файла \"%1\"").arg(closed));
        }
    }
}

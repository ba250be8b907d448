#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "core/IniFile.h"
#include "core/SafeFileWriter.h"
#include "support/ScriptedPrompter.h"
#include "book/ZipWriter.h"
#include "book/io/DelimitedText.h"
#include "book/io/ExternalFile.h"
#include "book/io/ImportLimits.h"
#include "book/io/NativeFormat.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

namespace {

// A writer by path: the message it gives, empty when it wrote the file.
using PathWriter = std::function<QString(const QString& path)>;

const Workbook& smallBook() {
    static Workbook b;
    b.setEntry(1, 1, QStringLiteral("новое"));
    return b;
}

const struct {
    const char* name;
    PathWriter write;
} kWriters[] = {
    {"vts",
     [](const QString& path) {
         QString error;
         return NativeFormat::saveFile(smallBook(), path, &error) ? QString() : error;
     }},
    {"csv",
     [](const QString& path) {
         QString error;
         return DelimitedText::writeFile(smallBook(), 1, true, path, u';', &error) ? QString()
                                                                                   : error;
     }},
    {"xlsx",
     [](const QString& path) {
         QString error;
         return XlsxWriter::writeFile(smallBook(), path, &error) ? QString() : error;
     }},
    {"ini",
     [](const QString& path) {
         IniFile ini;
         ini.setValue(QStringLiteral("Options"), QStringLiteral("Left"), "1");
         QString error;
         return ini.save(path, &error) ? QString() : error;
     }},
};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

void makeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A listening socket bound to `path`; -1 when the system refuses one.
int bindSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// What a user can name as the file to write instead of a file: a device, a pipe, a socket,
// directly or through links, is refused by every writer and stays what it was; a link to
// a file has its file replaced and stays a link.
TEST(BadTargets, SpecialFilesAreRefusedAndLinksFollowed) {
    QTemporaryDir dir;
    const bool root = geteuid() == 0;
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString ext = QString::fromLatin1(writer.name);
        const auto path = [&](const char* name) {
            return dir.filePath(QString::fromLatin1(name) + u'.' + ext);
        };
        const QString fifo = path("fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        const QString fifoLink = path("fifo-link");
        ASSERT_TRUE(QFile::link(fifo, fifoLink));
        const QString socket = path("socket");
        const int socketFd = bindSocket(socket);
        // A device node of our own (the null device) when the system lets us make one.
        const QString device = path("device");
        const bool haveDevice = root && ::mknod(QFile::encodeName(device).constData(),
                                                S_IFCHR | 0666, makedev(1, 3)) == 0;
        const QString deviceLink = path("device-link");
        if (haveDevice) {
            ASSERT_TRUE(QFile::link(device, deviceLink));
        }

        const struct {
            QString target;
            QString kind;
            mode_t type;
        } specials[] = {{fifo, QStringLiteral("именованный канал"), S_IFIFO},
                        {fifoLink, QStringLiteral("именованный канал"), S_IFIFO},
                        {socket, QStringLiteral("сокет"), S_IFSOCK},
                        {device, QStringLiteral("устройство"), S_IFCHR},
                        {deviceLink, QStringLiteral("устройство"), S_IFCHR}};
        for (const auto& special : specials) {
            if ((special.type == S_IFCHR && !haveDevice) ||
                (special.type == S_IFSOCK && socketFd < 0))
                continue;
            SCOPED_TRACE(qPrintable(special.target));
            const QString error = writer.write(special.target);
            EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл \"%1\": это %2")
                                             .arg(special.target, special.kind)))
                << qPrintable(error);
            EXPECT_EQ(statOf(special.target).st_mode & S_IFMT, special.type);
        }
        if (socketFd >= 0)
            ::close(socketFd);

        // A chain of links: the file at its end is replaced, both links stay.
        const QString file = path("file");
        makeFile(file, "old", 0640);
        const QString link1 = path("link1"), link2 = path("link2");
        ASSERT_TRUE(QFile::link(file, link1));
        ASSERT_TRUE(QFile::link(link1, link2));
        EXPECT_EQ(writer.write(link2), QString());
        EXPECT_TRUE(QFileInfo(link2).isSymLink());
        EXPECT_TRUE(QFileInfo(link1).isSymLink());
        EXPECT_NE(contents(file), "old");
        // Settings hold passwords: they are the owner's alone, whatever they were.
        const bool ownerOnly = ext == QLatin1String("ini");
        EXPECT_EQ(statOf(file).st_mode & 07777, ownerOnly ? 0600u : 0640u);
    }
    // Nothing but the targets themselves is left in the folder: no temporary file.
    for (const QString& name :
         QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(u'.')) << qPrintable(name);
}

// A file protected from writing: the tools refuse it unless told to replace it, the windows
// ask; the replaced file keeps its mode, and its owner and group where the process may.
TEST(BadTargets, ReadOnlyFilesAreAskedAboutAndKeepTheirOwner) {
    QTemporaryDir dir;
    const bool root = geteuid() == 0;
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString file = dir.filePath(QStringLiteral("protected.") + writer.name);
        makeFile(file, "old", 0444);
        if (root) { // a user of no account: the file is not root's own
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 4321, 4322), 0);
        }

        ReplaceReadOnly(false);
        EXPECT_EQ(writer.write(file),
                  SafeFileWriter::failureText(file, QStringLiteral("файл защищен от записи")));
        EXPECT_EQ(contents(file), "old");

        ScriptedPrompter prompter;
        AskBeforeReplacingReadOnly(prompter);
        prompter.answer(Answer::No).answer(Answer::Yes);
        EXPECT_FALSE(writer.write(file).isEmpty());
        EXPECT_EQ(contents(file), "old");
        EXPECT_EQ(writer.write(file), QString());
        EXPECT_NE(contents(file), "old");
        EXPECT_EQ(prompter.texts(),
                  QStringList(
                      2, QStringLiteral("Файл \"%1\" защищен от записи. Заменить его?").arg(file)));

        ReplaceReadOnly(true);
        EXPECT_EQ(writer.write(file), QString());
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_mode & 07777, std::strcmp(writer.name, "ini") == 0 ? 0600u : 0444u);
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        ReplaceReadOnly(false);
    }
}

// A packed file unpacks to at most a budget grown with its own size: a sheet of blanks
// packing a thousand times is refused while it inflates; a native book so repetitive that
// it would pack beyond its budget is written unpacked and reads back, and one that claims
// such a body is refused.
TEST(PackedFiles, UnpackWithinTheBudgetOfTheirSize) {
    QTemporaryDir dir;
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                            "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                            "<row r=\"1\"><c><v>7</v></c></row>";
    const QByteArray tail = "</sheetData></worksheet>";
    const auto xlsx = [&](const QString& path, qint64 blanks) {
        return writeZip(
            path,
            {{"[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
              "2006/content-types\"><Override PartName=\"/xl/workbook.xml\" ContentType=\""
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "</Types>"},
             {"_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
              "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
              "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>"},
             {"xl/workbook.xml",
              "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
              "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
              "r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
              "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
              "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
             {"xl/worksheets/sheet1.xml", head + QByteArray(qsizetype(blanks), ' ') + tail}});
    };
    const QString within = dir.filePath(QStringLiteral("within.xlsx"));
    ASSERT_TRUE(xlsx(within, ImportLimits::kFreeInflatedBytes - (1 << 20)));
    Workbook book;
    QString error;
    EXPECT_TRUE(ExternalFile::read(book, within, &error)) << error.toStdString();
    EXPECT_EQ(book.sheet(1).number(1, 1), 7);
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    ASSERT_TRUE(xlsx(bomb, 3 * ImportLimits::kFreeInflatedBytes));
    EXPECT_FALSE(ExternalFile::read(book, bomb, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("часть \"xl/worksheets/sheet1.xml\" слишком велика "
                                              "в распакованном виде")))
        << error.toStdString();
    EXPECT_EQ(book.sheet(1).number(1, 1), 7);

    Workbook repetitive;
    const QString text(200, u'ж');
    for (int r = 1; r <= 16384; ++r)
        for (int c = 1; c <= 4; ++c)
            repetitive.setEntry(1, r, c, text);
    const QString vts = dir.filePath(QStringLiteral("repetitive.vts"));
    ASSERT_TRUE(NativeFormat::saveFile(repetitive, vts, &error)) << error.toStdString();
    Workbook back;
    ASSERT_TRUE(NativeFormat::loadFile(back, vts, &error)) << error.toStdString();
    EXPECT_EQ(back.sheet(1).entry(16384, 4), text);

    const QByteArray body = NativeFormat::encodeBody(repetitive);
    ASSERT_GT(body.size(), ImportLimits::kFreeInflatedBytes);
    uLongf packed = compressBound(uLong(body.size()));
    QByteArray claim(qsizetype(24 + packed), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(claim.data() + 24), &packed,
                        reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 9),
              Z_OK);
    claim.resize(qsizetype(24 + packed));
    std::memcpy(claim.data(), NativeFormat::save(Workbook()).constData(), 12);
    const quint32 header[] = {
        quint32(body.size()), quint32(packed),
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())))};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            claim[12 + 4 * i + b] = char(header[i] >> (8 * b));
    const QString claimPath = dir.filePath(QStringLiteral("claim.vts"));
    QFile f(claimPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(claim);
    f.close();
    EXPECT_FALSE(NativeFormat::loadFile(back, claimPath, &error));
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Файл \"%1\": Книга распаковывается в").arg(claimPath)))
        << error.toStdString();
}

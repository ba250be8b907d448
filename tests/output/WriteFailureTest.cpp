/*
 * Checks that each in-process file writer and each command-line tool refuses a write cut short by
 * a full disk without harming what was there. A full disk is imitated by a FileSizeLimit set to
 * half the size the same output reaches with no limit. Under that limit the writer must fail with
 * the expected message, keep the old file byte for byte and leave no other entry in the folder.
 * In-process writers are wrapped as Write functions in a Writer list and run through
 * expectNothingLost(). The tools are started as child processes, with the limit applied in the
 * child.
 */
#include "support/FileSizeLimit.h"
#include "output/HtmlPageSet.h"
#include "table/OutsideFileSaver.h"
#include "book/view/PdfExport.h"
#include "book/view/PngExport.h"
#include "protocol/ProtocolFile.h"
#include "support/ScriptedPrompter.h"
#include "core/ZemrakConfig.h"

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"

#include "book/io/DelimitedText.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Write = std::function<bool(const QString& path, QString* error)>;

// One output to test: the file name it writes, how to write it, and the words its window puts
// before the disk-full reason.
struct Writer {
    QString file;
    Write write;
    QString saysFirst = {}; // the window's own words before the reason, if any
};

// Content put in place before the limited write; the file must still hold exactly these bytes
// afterwards.
const QByteArray kOld = "прежнее содержимое\r\n";

// The reason every writer and tool must give, with the path in the platform's native separators.
QString fullDisk(const QString& path) {
    return QStringLiteral("Не удалось записать файл \"%1\": файл больше, чем позволено записать")
        .arg(QDir::toNativeSeparators(path));
}

// Returns empty bytes when the file cannot be opened, which then fails the comparison with kOld.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Hidden entries are listed too, so a leftover temporary file beside the target fails the check.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Texts and numbers that do not pack to nothing.
void fill(Workbook& book) {
    // Example: on sheet 1, cell (1,1) gets "Показатель 919-1" and cell (1,2) gets 104729 / 3 =
    // "34909.667"; the varied cells keep compressed formats above the size checks.
    book.reset(2);
    for (int s = 1; s <= 2; ++s)
        for (int r = 1; r <= 60; ++r)
            for (int c = 1; c <= 8; ++c)
                book.setEntry(s, r, c,
                              c % 2 ? QStringLiteral("Показатель %1-%2").arg(r * 7919 % 1000).arg(c)
                                    : QString::number(r * 104729.0 / (c + s), 'f', 3));
}

QImage noise() {
    QImage image(200, 150, QImage::Format_RGB32);
    // A fixed seed makes the image the same on each run; each pixel takes the generator state
    // shifted right by 8 bits, so the picture does not shrink to a small PNG.
    quint32 x = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width(); ++i) {
            x = x * 1103515245u + 12345u;
            image.setPixel(i, y, x >> 8);
        }
    return image;
}

// Each writer once on a roomy disk (for the size it needs), then onto an old file on a
// disk that is full half way through: the write is refused with the reason, the old
// file stays byte for byte and no temporary file is left beside it.
void expectNothingLost(const Writer& w) {
    SCOPED_TRACE(w.file.toStdString());
    QTemporaryDir roomy;
    QString error;
    ASSERT_TRUE(w.write(QDir(roomy.path()).filePath(w.file), &error)) << error.toStdString();
    const qint64 size = QFileInfo(QDir(roomy.path()).filePath(w.file)).size();
    // The unlimited write shows how large the file gets; half of that becomes the limit below, so
    // the limited write must fail part way.
    ASSERT_GT(size, 100);

    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(w.file);
    put(target, kOld);
    bool written = true;
    {
        // The limit object lives only in this block, around the one write being tested.
        FileSizeLimit full(rlim_t(size / 2));
        written = w.write(target, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, w.saysFirst + fullDisk(target));
    EXPECT_EQ(bytes(target), kOld);
    EXPECT_EQ(entries(dir.path()), QStringList{w.file});
}

} // namespace

TEST(WriteFailure, EveryWriterLeavesTheOldFileWhenTheDiskFillsUp) {
    Workbook book;
    fill(book);
    ScriptedPrompter prompter;
    // "Сохранить как .." of the table window: the box gives its words, then the reason.
    auto savedAs = [&](OutsideFileSaver::Format format) -> Write {
        return [&, format](const QString& path, QString* error) {
            // Cleared before each write so lastText() holds this write's message, which is
            // returned as the error.
            prompter.clear();
            const bool ok = OutsideFileSaver(book, prompter).write(format, path);
            *error = prompter.lastText();
            return ok;
        };
    };
    const QString saverWords = QStringLiteral("Невозможно создать файл\r\n\r\n");
    QTextDocument protocol;
    protocol.setPlainText(QString(QStringLiteral("Ошибка[1]: 11 > 11\n")).repeated(200));
    const QImage image = noise();
    QList<Writer> writers{
        {QStringLiteral("book.vts"), savedAs(OutsideFileSaver::Format::Native), saverWords},
        {QStringLiteral("sheet.vts"), savedAs(OutsideFileSaver::Format::SheetNative), saverWords},
        {QStringLiteral("book.txt"), savedAs(OutsideFileSaver::Format::TextPlain), saverWords},
        {QStringLiteral("sheet.csv"),
         [&](const QString& p, QString* e) {
             return DelimitedText::writeFile(book, 2, true, p, u';', e);
         }},
        {QStringLiteral("sheet.pdf"),
         [&](const QString& p, QString* e) { return PdfExport::write(book.sheet(1), p, e) > 0; }},
        {QStringLiteral("page.png"),
         [&](const QString& p, QString* e) { return PngExport::write(image, p, e); }},
        {QStringLiteral("TABLE.HTM"),
         [&](const QString& p, QString* e) {
             HtmlPageSet pages;
             // The page is written under the target's file name in the target's folder, so the old
             // TABLE.HTM is the file overwritten.
             pages.add(QFileInfo(p).fileName(),
                       HtmlPageSet::head(QStringLiteral("Таблица")) +
                           QStringLiteral("<p>Строка таблицы</p>\r\n").repeated(100) +
                           HtmlPageSet::tail());
             return pages.write(QFileInfo(p).path(), e);
         }},
        {QStringLiteral("Zemrak.INI"),
         [&](const QString& p, QString* e) {
             return ZemrakConfig(p).save(
                 {{DatabaseTag::Main, QStringLiteral("/srv/базы/FACT.FDB"), "SYSDBA", "secret"},
                  {DatabaseTag::Tab, QStringLiteral("/srv/базы/TAB.FDB"), "SYSDBA", "secret"}},
                 e);
         }},
        {QStringLiteral("RUBRIC.DBF"),
         [&](const QString& p, QString* e) {
             DbfTable t = DbfTable::create(
                 p, {{QStringLiteral("NAME"), 'C', 60}, {QStringLiteral("KOD"), 'N', 8}});
             for (int r = 1; r <= 20; ++r) {
                 t.append();
                 t.setText(0, QStringLiteral("Показатель %1").arg(r));
                 t.setNumber(1, r);
             }
             // DbfTable reports failure by throwing DbfError, turned here into a false return and
             // its message.
             try {
                 t.save();
                 return true;
             } catch (const DbfError& error) {
                 *e = error.message();
                 return false;
             }
         }},
        {QStringLiteral("protocol.rtf"),
         [&](const QString& p, QString* e) { return ProtocolFile::save(p, protocol, e); }},
    };
    // The Excel writer joins only where OutsideFileSaver reports it available.
    if (OutsideFileSaver::excelAvailable())
        writers.append(
            {QStringLiteral("book.xlsx"), savedAs(OutsideFileSaver::Format::Excel), saverWords});
    for (const Writer& w : writers)
        expectNothingLost(w);
}

// The tools on a full disk: a Russian message naming the file and the cause, a non-zero
// exit, the old file as it was.
TEST(WriteFailure, ToolsSayWhatTheyCouldNotWrite) {
    QTemporaryDir sources;
    Workbook book;
    fill(book);
    const QString vts = QDir(sources.path()).filePath(QStringLiteral("source.vts"));
    ASSERT_TRUE(NativeFormat::saveFile(book, vts));
    struct Run {
        QString tool;
        QStringList args; // %1 stands for the output file
        QString file;
    };
    const QString bookTool = QStringLiteral(ZEMRAK_BOOK_TOOL);
    const QString viewTool = QStringLiteral(ZEMRAK_BOOKVIEW_TOOL);
    const QList<Run> runs{
        {bookTool, {"convert", vts, "%1"}, "out.vts"},
        {bookTool, {"convert", vts, "%1"}, "out.csv"},
        {bookTool, {"convert", vts, "%1"}, "out.xlsx"},
        {viewTool, {vts, "--pdf", "%1"}, "out.pdf"},
        {viewTool, {vts, "--page-png", "%1"}, "page.png"},
        {viewTool, {vts, "--png", "%1"}, "view.png"},
    };
    // Replaces "%1" with the output path, applies a non-zero limit in the child before the tool
    // starts, and waits up to 60 seconds; a crash gives -1 in place of the exit code, paired with
    // stderr.
    auto start = [](const Run& run, const QString& out, rlim_t limit) {
        QStringList args = run.args;
        args.replaceInStrings(QStringLiteral("%1"), out);
        QProcess p;
        if (limit)
            p.setChildProcessModifier([limit] { FileSizeLimit::applyInChild(limit); });
        p.start(run.tool, args);
        p.waitForFinished(60000);
        return std::pair{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                         QString::fromUtf8(p.readAllStandardError())};
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.file.toStdString());
        QTemporaryDir roomy;
        const QString probe = QDir(roomy.path()).filePath(run.file);
        // A probe run with no limit must succeed and shows the output's full size.
        const auto [probeCode, probeErr] = start(run, probe, 0);
        ASSERT_EQ(probeCode, 0) << probeErr.toStdString();
        const qint64 size = QFileInfo(probe).size();
        ASSERT_GT(size, 200);

        QTemporaryDir dir;
        const QString target = QDir(dir.path()).filePath(run.file);
        put(target, kOld);
        const auto [code, err] = start(run, target, rlim_t(size / 2));
        // Under the limit the tool must exit with code 1, and stderr must end with the tool's file
        // name, a colon and the disk-full message.
        EXPECT_EQ(code, 1);
        // libxlsxwriter adds its own lines before ours.
        EXPECT_TRUE(err.endsWith(QFileInfo(run.tool).fileName() + QStringLiteral(": ") +
                                 fullDisk(target) + QStringLiteral("\n")))
            << err.toStdString();
        EXPECT_EQ(bytes(target), kOld);
        EXPECT_EQ(entries(dir.path()), QStringList{run.file});
    }
}

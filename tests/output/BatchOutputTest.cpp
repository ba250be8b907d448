/*
 * Runs the zemrak-batch executable as a child process over the demo databases and checks its pdf
 * and html output. One TestDatabases instance and its config file are shared by the whole suite,
 * and demo-tables runs first so the later commands find the demo tables. run() appends --ini,
 * waits up to two minutes, keeps stdout and stderr in statics and returns the exit code, or -1
 * when the process did not exit normally. The pdf tests compare the page count printed on stdout
 * with page objects counted in the file and, where pdftoppm is installed, with rendered images;
 * the html test follows every link from INDEX.HTM.
 */
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"
#include "core/ZemrakConfig.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "support/DbTestHelpers.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// zemrak-batch pdf and html over the demo databases with their demo tables.
class BatchOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dbs = std::make_unique<TestDatabases>(true);
        s_ini = s_dbs->writeConfig();
        // Fails the suite's setup when the demo tables cannot be made, showing the tool's stderr.
        ASSERT_EQ(run({QStringLiteral("demo-tables")}), 0) << s_err.toStdString();
    }
    static void TearDownTestSuite() { s_dbs.reset(); }

    static int run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZEMRAK_BATCH), args + QStringList{QStringLiteral("--ini"), s_ini});
        // Waits at most 120000 ms, two minutes.
        EXPECT_TRUE(p.waitForFinished(120000));
        s_out = QString::fromLocal8Bit(p.readAllStandardOutput());
        s_err = QString::fromLocal8Bit(p.readAllStandardError());
        // A crash yields -1, so it never passes for a success exit code of 0.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The pages zemrak-batch pdf reports for a sheet of a table (-1 when it fails).
    static int pdfPagesOf(int table, int sheet) {
        // The directory and its pdf go away when the function returns; only the page count is
        // kept.
        QTemporaryDir dir;
        const int rc =
            run({QStringLiteral("pdf"), QStringLiteral("--table"), QString::number(table),
                 QStringLiteral("--sheet"), QString::number(sheet), QStringLiteral("--out"),
                 dir.filePath(QStringLiteral("t.pdf"))});
        // zemrak-batch pdf prints the page count alone on stdout.
        return rc == 0 ? s_out.trimmed().toInt() : -1;
    }

    // Shared by every test; s_out and s_err hold only the latest run's output.
    static inline std::unique_ptr<TestDatabases> s_dbs;
    static inline QString s_ini, s_out, s_err;
};

// Counts "/Type /Page" only when followed by a line end or space, so "/Type /Pages" tree nodes are
// not counted as pages.
int pdfPages(const QByteArray& bytes) {
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
               bytes.count("/Type /Page "));
}

} // namespace

TEST_F(BatchOutputTest, PdfOfTheDemoTableHasThePagesItReports) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.pdf"));
    ASSERT_EQ(run({QStringLiteral("pdf"), QStringLiteral("--table"), QStringLiteral("1"),
                   QStringLiteral("--sheet"), QStringLiteral("2"), QStringLiteral("--out"), path}),
              0)
        << s_err.toStdString();
    const int reported = s_out.trimmed().toInt();
    EXPECT_GE(reported, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The page objects in the file must match the count the tool printed.
    EXPECT_EQ(pdfPages(f.readAll()), reported);
    // Rendered by an independent reader where one is installed.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!pdftoppm.isEmpty()) {
        QProcess render;
        // At 20 dpi pdftoppm writes one PNG per page with the "page" prefix, so the PNG count must
        // equal the pages reported.
        render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                path, dir.filePath(QStringLiteral("page"))});
        ASSERT_TRUE(render.waitForFinished(60000));
        EXPECT_EQ(render.exitCode(), 0);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("page*.png")}).size(), reported);
    }

    // A sheet the table lacks makes the command fail and name sheet 99 in its error.
    EXPECT_NE(run({QStringLiteral("pdf"), QStringLiteral("--table"), QStringLiteral("1"),
                   QStringLiteral("--sheet"), QStringLiteral("99"), QStringLiteral("--out"), path}),
              0);
    EXPECT_TRUE(s_err.contains(QStringLiteral("нет листа 99")));
}

// Every instance sheet of the demo table prints as many pages as the first; the title
// lines go on paper, the accompanying text does not, even where the table shows it.
TEST_F(BatchOutputTest, PdfPrintsTheTitleLinesWithoutBlankPagesOrTheAccompanyingText) {
    const int first = pdfPagesOf(1, 1);
    ASSERT_GE(first, 1) << s_err.toStdString();
    // Sheets 2 to 4 must print the same number of pages as sheet 1.
    for (int sheet = 2; sheet <= 4; ++sheet)
        EXPECT_EQ(pdfPagesOf(1, sheet), first) << sheet;

    const int plain = pdfPagesOf(6, 1);
    ASSERT_GE(plain, 1) << s_err.toStdString();
    auto tab = s_dbs->connect(1);
    // The stored workbook of table 6 is loaded so rows can be changed and written back.
    const QByteArray stored =
        dbtest::scalar(*tab, QStringLiteral("SELECT TABF1 FROM CAT WHERE KODELMT = 6"))
            .toByteArray();
    Workbook book;
    ASSERT_TRUE(NativeFormat::load(book, stored));
    // Rows 21 to 90 of sheet 1 are unhidden and filled with text in column 2; the page count must
    // stay the same.
    for (int r = 21; r <= 90; ++r) {
        book.sheet(1).setRowHidden(r, false);
        book.setText(1, r, 2, QStringLiteral("Сопроводительный текст, строка %1").arg(r - 20));
    }
    dbtest::exec(*tab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = 6"),
                 {{"B", NativeFormat::save(book)}});
    EXPECT_EQ(pdfPagesOf(6, 1), plain);
    // The original bytes go back because s_dbs is shared by the suite's other tests.
    dbtest::exec(*tab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = 6"),
                 {{"B", stored}});
}

TEST_F(BatchOutputTest, HtmlOfTheDemoCollectionLinksPagesThatExistAndParse) {
    // Folder of demo element 1, exported as the collection.
    const int folder = dbtest::scalar(*s_dbs->connect(1),
                                      QStringLiteral("SELECT KODFOLDER FROM CAT WHERE KODELMT = 1"))
                           .toInt();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("site"));
    ASSERT_EQ(run({QStringLiteral("html"), QStringLiteral("--collection"), QString::number(folder),
                   QStringLiteral("--out"), out}),
              0)
        << s_err.toStdString();
    // Follows every link from the index, page by page.
    QStringList queue{QStringLiteral("INDEX.HTM")}, seen;
    // Each name is visited once, so links back to pages already seen do not loop.
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        if (seen.contains(name))
            continue;
        seen.append(name);
        QFile f(QDir(out).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // Parsing as XML requires every page to be well-formed.
        QXmlStreamReader r(QString::fromUtf8(f.readAll()));
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("a"))
                queue.append(r.attributes().value(QStringLiteral("href")).toString());
        }
        EXPECT_FALSE(r.hasError()) << name.toStdString() << ": " << r.errorString().toStdString();
    }
    EXPECT_GE(seen.size(), 4) << "the index and the demo tables' pages";
    EXPECT_TRUE(seen.contains(QStringLiteral("T1.HTM")));
    // Files on disk equal pages reached, so no page lacks a link to it.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), seen.size());
}

// Printing reads the table's own database alone: a fact database that cannot be opened
// does not stop it, while a command that needs the funds says why it cannot run.
TEST_F(BatchOutputTest, PrintingOpensTheFactDatabaseOnlyWhenItNeedsIt) {
    QTemporaryDir dir;
    // A config of its own: the main database points at a file that does not exist, the table
    // database at the real one.
    const QString ini = QDir(dir.path()).filePath(ZemrakConfig::fileName());
    const ZemrakConfig config(ini);
    config.save(DatabaseTag::Main, dir.filePath(QStringLiteral("NONE.FDB")), s_dbs->user(),
                s_dbs->password());
    config.save(DatabaseTag::Tab, s_dbs->tabPath(), s_dbs->user(), s_dbs->password());
    // Like run, but with this config, and it leaves s_out untouched.
    const auto runWith = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZEMRAK_BATCH), args + QStringList{QStringLiteral("--ini"), ini});
        EXPECT_TRUE(p.waitForFinished(120000));
        s_err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    EXPECT_EQ(runWith({QStringLiteral("pdf"), QStringLiteral("--table"), QStringLiteral("1"),
                       QStringLiteral("--out"), pdf}),
              0)
        << s_err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    // fill needs the main database, so it exits with 1 and reports the failed connection.
    EXPECT_EQ(runWith({QStringLiteral("fill"), QStringLiteral("--table"), QStringLiteral("1")}), 1);
    EXPECT_TRUE(s_err.contains(QStringLiteral("Не удалось соединиться с БД")))
        << s_err.toStdString();
}

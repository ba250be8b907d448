// Files written by the programs our users get data from (LibreOffice, openpyxl, xlsxwriter),
// made at test time, read by our readers, and every cell's shown text compared with
// LibreOffice's own "as shown" export of the same file, as a Russian user sees it.
#include "book/format/BookLocale.h"
#include "book/io/ExternalFile.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// The share of compared cells over all files that must match. Kept differences count as matches.
constexpr double kRequiredAgreement = 0.995;

// Cells where our text differs from LibreOffice's on purpose: file (its writer), sheet,
// cell, and why.
struct KeptDifference {
    const char* file; // "*" for every file
    const char* sheet;
    const char* cell;
    const char* reason;
};
const std::vector<KeptDifference> kKeptDifferences = {
    {"*", "Числа", "K1",
     "General shows 1E-07 in exponent form as Excel does; LibreOffice writes 0,0000001"},
    {"openpyxl_iso.xlsx", "Даты", "B4",
     "LibreOffice 7.4 shows an ISO time cell (t=\"d\") in its own ЧЧ:ММ:СС, not the cell's h:mm"},
    {"openpyxl_iso.xlsx", "Даты", "C4", "as B4"},
};

// The LibreOffice profile of the test: Russian locale, and formulas always computed on
// load, as our reader computes them (otherwise LibreOffice shows what a script stored).
const char kProfile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>ru-RU</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>ru-RU</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

// Comma-separated, '"'-quoted, UTF-8, Russian, texts as shown, every sheet to its own file.
const QString kCsvFilter = QStringLiteral(
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,1049,false,true,true,false,false,-1");

// Paths of the two outside programs the corpus needs. missing collects the reasons either one is
// absent, and any text in it makes the test skip.
struct Tools {
    QString soffice;
    QString python;
    QString missing;
};

// Each python candidate must import both modules within a minute, and the first one that does is
// kept. /usr/bin/python3 is tried first, so it wins when both work. An empty result from
// findExecutable is skipped.
Tools findTools() {
    Tools t;
    t.soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (t.soffice.isEmpty())
        t.missing = QStringLiteral("LibreOffice (soffice) is not installed");
    // The distribution's python holds the packaged modules, whatever is first on PATH.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"),
                                     QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (candidate.isEmpty())
            continue;
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlsxwriter")});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
            p.exitCode() == 0) {
            t.python = candidate;
            break;
        }
    }
    if (t.python.isEmpty())
        t.missing += (t.missing.isEmpty() ? QString() : QStringLiteral("; ")) +
                     QStringLiteral("python3 with openpyxl and xlsxwriter is not installed");
    return t;
}

// Standard output and error are merged and read even after a failure, so the caller's assertion
// can print them. Success needs the program to finish within ten minutes with a normal exit and
// exit code 0.
bool run(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(600000);
    *output = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Rows of fields; quoted fields may hold separators, quotes ("") and line breaks.
std::vector<std::vector<QString>> parseCsv(const QString& text) {
    std::vector<std::vector<QString>> rows(1);
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.back().push_back(field), field.clear();
        } else if (c == u'\n') {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
        } else if (c != u'\r') {
            field += c;
        }
        any = true;
    }
    // Pushes the last field when the text does not end in a newline, whether the field has text or
    // follows a comma in the same row.
    if (any && (!field.isEmpty() || !rows.back().empty()))
        rows.back().push_back(field);
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Counts for one file. cells counts positions where either side shows text, and agree includes
// kept. differences holds one line per unexplained mismatch, plus any read failure.
struct Tally {
    qint64 cells = 0;
    qint64 agree = 0;
    qint64 kept = 0;   // differences kept on purpose
    qint64 beyond = 0; // past our sheet's size: cut by the reader, as it says
    QStringList differences;
};

const KeptDifference* keptFor(const QString& file, const QString& sheet, const QString& cell) {
    for (const KeptDifference& k : kKeptDifferences)
        if ((QLatin1String(k.file) == u"*" || file == QLatin1String(k.file)) &&
            sheet == QString::fromUtf8(k.sheet) && cell == QLatin1String(k.cell))
            return &k;
    return nullptr;
}

// Walks the union of both grids: rows up to the larger of LibreOffice's row count and ours, and in
// each row, columns up to the larger of the two. With no CSV, our sheet is compared against empty
// text, so each of our non-empty cells is a mismatch. With neither side, nothing is counted.
void compareSheet(const QString& file, const QString& sheetName, const Sheet* ours,
                  const QString& csvPath, Tally& t) {
    QFile f(csvPath);
    std::vector<std::vector<QString>> lo;
    if (f.open(QIODevice::ReadOnly))
        lo = parseCsv(QString::fromUtf8(f.readAll()));
    else if (!ours)
        return;
    const int ourRows = ours ? ours->lastRow() : 0;
    const int rows = std::max(int(lo.size()), ourRows);
    for (int r = 1; r <= rows; ++r) {
        const int loCols = r <= int(lo.size()) ? int(lo[size_t(r - 1)].size()) : 0;
        const int cols = std::max(loCols, ours && r <= ourRows ? ours->lastColInRow(r) : 0);
        for (int c = 1; c <= cols; ++c) {
            const QString theirs = c <= loCols ? lo[size_t(r - 1)][size_t(c - 1)] : QString();
            // Cells past kMaxRows or kMaxCols are not compared. They are only tallied as beyond,
            // and only when LibreOffice shows text there.
            if (r > kMaxRows || c > kMaxCols) {
                if (!theirs.isEmpty())
                    ++t.beyond;
                continue;
            }
            const QString mine = ours ? ours->formattedText(r, c) : QString();
            if (theirs.isEmpty() && mine.isEmpty())
                continue;
            ++t.cells;
            if (mine == theirs) {
                ++t.agree;
                continue;
            }
            const QString cell = cellName(r, c);
            // A kept difference counts both as kept and as agreeing, so it does not lower the
            // agreement.
            if (keptFor(file, sheetName, cell)) {
                ++t.kept;
                ++t.agree;
                continue;
            }
            t.differences << QStringLiteral("%1 \"%2\"!%3: ours \"%4\", LibreOffice \"%5\"")
                                 .arg(file, sheetName, cell, mine, theirs);
        }
    }
}

// SetUp adopts the program locale and sets '.' as the date separator. TearDown sets the decimal
// and thousands separators to '.' and ',' for the tests that run after this one in the same
// process.
class ConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        BookLocale::adoptProgramLocale();
        BookLocale::setDateSeparator('.');
    }
    void TearDown() override {
        BookLocale::setDecimalSeparator('.');
        BookLocale::setThousandsSeparator(',');
    }
};

} // namespace

// The script at ZEMRAK_CONFORMANCE_SCRIPT first fills the corpus directory, which must then hold
// xlsxwriter.xlsx. LibreOffice then turns that workbook into three files of its own. One soffice
// call exports every corpus file to CSV, and each file is read with ExternalFile::read and
// compared sheet by sheet.
TEST_F(ConformanceTest, EveryCellShowsAsLibreOfficeShowsIt) {
    const Tools tools = findTools();
    if (!tools.missing.isEmpty())
        GTEST_SKIP() << "conformance corpus not made: " << tools.missing.toStdString()
                     << " (CI installs libreoffice-calc-nogui, python3-openpyxl, "
                        "python3-xlsxwriter)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString corpus = dir.filePath(QStringLiteral("corpus"));
    const QString profile = dir.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(corpus) && QDir().mkpath(profile + QStringLiteral("/user")));
    {
        QFile f(profile + QStringLiteral("/user/registrymodifications.xcu"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kProfile);
    }
    QString out;
    ASSERT_TRUE(run(tools.python, {QStringLiteral(ZEMRAK_CONFORMANCE_SCRIPT), corpus}, &out))
        << out.toStdString();

    const QStringList sofficeHead = {QStringLiteral("-env:UserInstallation=") +
                                         QUrl::fromLocalFile(profile).toString(),
                                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    // LibreOffice's own files, from the xlsxwriter workbook: its .ods, .xlsx and .xls. (It
    // reads Excel 5.0/95 files but no longer writes them.)
    const QString source = dir.filePath(QStringLiteral("libreoffice.xlsx"));
    ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("/xlsxwriter.xlsx"), source));
    const struct {
        const char* filter;
        const char* produced;
        const char* name;
    } kLibreOffice[] = {{"ods:calc8", "libreoffice.ods", "lo_ods.ods"},
                        {"xlsx:Calc MS Excel 2007 XML", "libreoffice.xlsx", "lo_xlsx.xlsx"},
                        {"xls:MS Excel 97", "libreoffice.xls", "lo_xls97.xls"}};
    // The .xlsx output has the same name as its source. Each result is therefore written to its
    // own directory first, then renamed into the corpus under the name in the table.
    for (const auto& lo : kLibreOffice) {
        const QString outDir = dir.filePath(QLatin1String(lo.name) + QStringLiteral(".out"));
        ASSERT_TRUE(
            run(tools.soffice,
                sofficeHead + QStringList{QStringLiteral("--convert-to"), QLatin1String(lo.filter),
                                          QStringLiteral("--outdir"), outDir, source},
                &out))
            << out.toStdString();
        ASSERT_TRUE(QFile::rename(outDir + u'/' + QLatin1String(lo.produced),
                                  corpus + u'/' + QLatin1String(lo.name)))
            << lo.name << ": " << out.toStdString();
    }

    // The listing is taken after the renames, so LibreOffice's three files are read and compared
    // too.
    const QStringList files = QDir(corpus).entryList(QDir::Files, QDir::Name);
    const QString csv = dir.filePath(QStringLiteral("csv"));
    QStringList args = sofficeHead + QStringList{QStringLiteral("--convert-to"), kCsvFilter,
                                                 QStringLiteral("--outdir"), csv};
    for (const QString& f : files)
        args << corpus + u'/' + f;
    ASSERT_TRUE(run(tools.soffice, args, &out)) << out.toStdString();

    std::map<QString, Tally> byFile;
    for (const QString& name : files) {
        Tally& t = byFile[name];
        const QString base = QFileInfo(name).completeBaseName();
        Workbook book;
        QString error;
        ExternalFile::Result result;
        // A file that cannot be read adds one difference but no compared cells. Its sheets are
        // then all compared against nothing in the loop below.
        const bool read = ExternalFile::read(book, corpus + u'/' + name, &error, {}, &result);
        if (!read)
            t.differences << name + QStringLiteral(" not read: ") + error;
        QStringList sheets;
        for (int s = 1; read && s <= book.sheetCount(); ++s) {
            sheets << book.sheet(s).name();
            compareSheet(name, book.sheet(s).name(), &book.sheet(s),
                         csv + u'/' + base + u'-' + book.sheet(s).name() + QStringLiteral(".csv"),
                         t);
        }
        // Sheets LibreOffice shows and we lack count against us.
        for (const QString& f : QDir(csv).entryList({base + QStringLiteral("-*.csv")})) {
            // The sheet name lies between "base-" and ".csv". For base "a" and file "a-Лист1.csv",
            // mid(2) gives "Лист1.csv", and chopped(4) drops ".csv".
            const QString sheet = f.mid(base.size() + 1).chopped(4);
            if (!sheets.contains(sheet))
                compareSheet(name, sheet, nullptr, csv + u'/' + f, t);
        }
    }

    // Files are printed in name order, the map's order. The pass mark is taken over all cells
    // together, so a file below it can be carried by the others.
    qint64 allCells = 0, allAgree = 0;
    for (const auto& [name, t] : byFile) {
        std::printf("CONFORMANCE %s agree=%lld/%lld (%.2f %%) kept=%lld beyond-our-size=%lld\n",
                    name.toUtf8().constData(), t.agree, t.cells,
                    t.cells ? 100.0 * double(t.agree) / double(t.cells) : 100.0, t.kept, t.beyond);
        for (const QString& d : t.differences)
            std::printf("  %s\n", d.toUtf8().constData());
        allCells += t.cells;
        allAgree += t.agree;
    }
    // With no cells at all the agreement is 0, and EXPECT_GT fails too, so an empty corpus cannot
    // pass.
    const double agreement = allCells ? double(allAgree) / double(allCells) : 0;
    std::printf("CONFORMANCE all files: %lld/%lld (%.2f %%)\n", allAgree, allCells,
                100.0 * agreement);
    EXPECT_GT(allCells, 0);
    EXPECT_GE(agreement, kRequiredAgreement);
}

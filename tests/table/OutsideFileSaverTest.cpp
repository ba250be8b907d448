/*
 * Checks that OutsideFileSaver writes a workbook, or its active sheet alone, to outside formats:
 * the native format read back through NativeFormat, tab-delimited text in Windows-1251 or UTF-8,
 * and xlsx. The fixture builds a workbook that saves with four sheets, where the active sheet 2
 * carries numbers, a row height, a column width, a hidden column and protection. Tests write into
 * a temporary directory and check both the files and the prompts recorded by ScriptedPrompter. An
 * answer, choice or file queued on the prompter before a call decides the question or file dialog
 * that the call raises.
 */
#include "table/OutsideFileSaver.h"
#include "core/CodePages.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Format = OutsideFileSaver::Format;

namespace {

class OutsideFileSaverTest : public ::testing::Test {
protected:
    // Sheet 1 gets the caption "Графа 1" at row 100, column 3; sheet 2 gets what the one-sheet
    // save must carry and is made active, so tests can check that it is still active after each
    // write.
    void SetUp() override {
        InitialWorkbook::build(m_book);
        m_book.insertSheet(1);
        m_book.setText(2, 1, 1, QStringLiteral("1     1"));
        m_book.setText(1, 100, 3, QStringLiteral("Графа 1"));
        m_book.setNumber(2, 101, 3, 42);
        m_book.setNumber(2, 104, 5, 7);
        m_book.sheet(2).setRowHeight(101, 600);
        m_book.sheet(2).setColWidth(5, 20 * 256);
        m_book.sheet(2).setColHidden(4, true);
        SheetOptions o = m_book.sheet(2).options();
        o.protection = true;
        m_book.sheet(2).setOptions(o);
        m_book.setActiveSheet(2);
    }
    QString path(const char* name) const {
        return QDir(m_dir.path()).filePath(QString::fromLatin1(name));
    }

    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir m_dir;
    Workbook m_book;
    ScriptedPrompter m_prompter;
    // Declared last so that the workbook and prompter it refers to are constructed first.
    OutsideFileSaver m_saver{m_book, m_prompter};
};

} // namespace

TEST_F(OutsideFileSaverTest, OneSheetTakesItsUsedRangeSizesAndProtection) {
    // SheetNative writes the active sheet alone, so the book read back has one sheet holding the
    // cells of sheet 2.
    ASSERT_TRUE(m_saver.write(Format::SheetNative, path("one.vts")));
    Workbook read;
    ASSERT_TRUE(NativeFormat::loadFile(read, path("one.vts")));
    ASSERT_EQ(read.sheetCount(), 1);
    const Sheet& s = read.sheet(1);
    EXPECT_EQ(s.number(101, 3), 42);
    EXPECT_EQ(s.number(104, 5), 7);
    // Cell (1, 1) is expected to match sheet 1, not the "1     1" set on sheet 2.
    EXPECT_EQ(s.text(1, 1), m_book.sheet(1).text(1, 1)) << "layout cell from sheet 1";
    EXPECT_EQ(s.rowHeight(101), 600);
    EXPECT_EQ(s.colWidth(5), 20 * 256);
    EXPECT_TRUE(s.colHidden(4));
    // Row 50 is not set by the fixture, yet it is expected to be hidden in the one-sheet file.
    EXPECT_TRUE(s.rowHidden(50));
    EXPECT_TRUE(s.options().protection);
    EXPECT_EQ(m_book.activeSheetIndex(), 2);
}

TEST_F(OutsideFileSaverTest, WholeWorkbookFormatsRestoreTheActiveSheet) {
    // Choice 0 picks the first format in the save dialog and file supplies its path; four sheets
    // read back show that it is a whole-workbook format.
    m_prompter.choice(0).file(path("all.vts"));
    ASSERT_TRUE(m_saver.saveAs());
    EXPECT_EQ(m_prompter.shown()[0].caption, QStringLiteral("Сохранить как внешний файл"));
    Workbook read;
    ASSERT_TRUE(NativeFormat::loadFile(read, path("all.vts")));
    EXPECT_EQ(read.sheetCount(), 4);
    EXPECT_EQ(m_book.activeSheetIndex(), 2);

    ASSERT_TRUE(m_saver.write(Format::TextPlain, path("plain.txt")));
    QFile text(path("plain.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The plain text is decoded as Windows-1251 to find the caption from sheet 1.
    EXPECT_TRUE(DecodeText(CodePage::Win1251, text.readAll()).contains(QStringLiteral("Графа 1")));
    EXPECT_EQ(m_book.activeSheetIndex(), 2);
}

TEST_F(OutsideFileSaverTest, DelimitedTextIsWindows1251AndAnUnfitCellIsAskedAbout) {
    auto bytes = [&](const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    m_book.setNumber(1, 101, 3, 12.5);
    ASSERT_TRUE(m_saver.write(Format::Text, path("cp.txt")));
    ASSERT_TRUE(m_saver.write(Format::TextPlain, path("plain.txt")));
    // Both text formats write tab-separated cells in Windows-1251, and 12.5 is written with a
    // point.
    for (const char* name : {"cp.txt", "plain.txt"}) {
        const QByteArray b = bytes(name);
        EXPECT_TRUE(b.contains(EncodeText(CodePage::Win1251, QStringLiteral("\tГрафа 1")))) << name;
        EXPECT_TRUE(b.contains("\t12.5")) << name;
    }
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // A text Windows-1251 cannot hold: the user is asked, the file left as it was.
    m_book.setText(1, 100, 4, QStringLiteral("Ωмега"));
    // Column 4 of row 100 is named D100 in the question.
    const QString question = QStringLiteral("Текст ячейки D100 нельзя записать в кодировке "
                                            "Windows-1251.\r\nЗаписать файл в кодировке UTF-8 ?");
    const QByteArray before = bytes("cp.txt");
    m_prompter.answer(Answer::No);
    // The single No is used by the first write; the Html write then fails with the bare message,
    // which is the second one shown.
    EXPECT_FALSE(m_saver.write(Format::Text, path("cp.txt")));
    EXPECT_FALSE(m_saver.write(Format::Html, path("x.htm")));
    ASSERT_EQ(m_prompter.shown().size(), 2);
    EXPECT_EQ(m_prompter.shown()[0].text, question);
    EXPECT_EQ(m_prompter.shown()[0].kind, ScriptedPrompter::Kind::Question);
    EXPECT_EQ(m_prompter.shown()[0].defaultButton, Answer::No);
    EXPECT_EQ(m_prompter.shown()[1].text, QStringLiteral("Невозможно создать файл"));
    EXPECT_EQ(bytes("cp.txt"), before);

    m_prompter.clear();
    m_prompter.answer(Answer::Yes);
    ASSERT_TRUE(m_saver.write(Format::TextPlain, path("utf.txt")));
    EXPECT_EQ(m_prompter.texts(), QStringList{question});
    const QByteArray utf = bytes("utf.txt");
    // Yes writes UTF-8 with the three-byte byte-order mark before the text.
    EXPECT_TRUE(utf.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QString::fromUtf8(utf.mid(3)).contains(QStringLiteral("Графа 1\tΩмега")));
}

TEST_F(OutsideFileSaverTest, FailuresSayTheFileCannotBeCreated) {
    // A path inside a folder that does not exist gives the message with the system's reason and
    // the path in native separators.
    EXPECT_FALSE(m_saver.write(Format::Native, path("missing/dir/x.vts")));
    EXPECT_FALSE(m_saver.write(Format::Html, path("x.htm")));
    // The reason follows the system's words; without an HTML writer there is none to give.
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Невозможно создать файл\r\n\r\nНе удалось записать файл "
                                          "\"%1\": папка не существует")
                               .arg(QDir::toNativeSeparators(path("missing/dir/x.vts"))),
                           QStringLiteral("Невозможно создать файл")}));
    m_prompter.clear();
    // Choice -1 cancels the dialog, so saveAs returns false after showing only the dialog.
    m_prompter.choice(-1);
    EXPECT_FALSE(m_saver.saveAs());
    EXPECT_EQ(m_prompter.shown().size(), 1);
}

TEST_F(OutsideFileSaverTest, ExcelFilesAreWrittenAsXlsx) {
    // Skipped when excelAvailable reports that no xlsx writer is built in.
    if (!OutsideFileSaver::excelAvailable())
        GTEST_SKIP() << "built without libxlsxwriter";
    m_book.setFormula(2, 105, 3, QStringLiteral("=C101+E104"));
    ASSERT_TRUE(m_saver.write(Format::Excel, path("all.xlsx")));
    ASSERT_TRUE(m_saver.write(Format::SheetExcel, path("one.xlsx")));
    for (const char* name : {"all.xlsx", "one.xlsx"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // Both files start with the zip local-header signature that xlsx packages use.
        EXPECT_EQ(f.read(4), QByteArray("PK\x03\x04", 4)) << name;
    }
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "no unzip to look inside";
    // Extracts one member of the package to stdout with unzip -p and returns it as text.
    auto part = [&](const char* file, const char* name) {
        QProcess p;
        p.start(unzip, {QStringLiteral("-p"), path(file), QString::fromLatin1(name)});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString sheet2 = part("all.xlsx", "xl/worksheets/sheet2.xml");
    // The formula is stored with its cached value 49, which is C101 (42) plus E104 (7).
    EXPECT_TRUE(sheet2.contains(QStringLiteral("<f>C101+E104</f><v>49</v>")))
        << sheet2.toStdString();
    // Sheet 2 must carry a hidden mark and the protection element set in SetUp.
    EXPECT_TRUE(sheet2.contains(QStringLiteral("hidden=\"1\"")));
    EXPECT_TRUE(sheet2.contains(QStringLiteral("<sheetProtection")));
    EXPECT_TRUE(part("all.xlsx", "xl/sharedStrings.xml").contains(QStringLiteral("Графа 1")));
    EXPECT_TRUE(part("one.xlsx", "xl/worksheets/sheet1.xml").contains(QStringLiteral("<v>42</v>")));
}

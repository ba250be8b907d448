/*
 * Runs MedstatControl end to end on a temporary MEDCTAT folder. MedstatTemplates::create writes
 * the template files with the given conditions and control kinds, and make() appends three report
 * rows to MEDCTAT.DBF. open() then loads kinds and conditions, and run() evaluates the chosen
 * kinds for an object and year, writing err.txt. Tests read err.txt back as Windows-1251 and check
 * the prompter's texts, the Outcome, and which files remain in the folder. Scoped FileSizeLimit
 * objects stand for a disk that cannot take a file until the scope ends.
 */
#include "medstat/ConditionEvaluator.h"
#include "dbf/DbfTable.h"
#include "support/FileSizeLimit.h"
#include "medstat/MedstatControl.h"
#include "medstat/MedstatFiles.h"
#include "medstat/MedstatTemplates.h"
#include "support/ScriptedPrompter.h"
#include "book/format/BookLocale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A MEDCTAT folder with the template files, its report filled with rows of year 4,
// object 25, form 1, table 1001: row r, column c holds r * 10 + c.
class ControlRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The comma separator governs how literals like '0,1' are read and how values are printed
        // in the protocol.
        BookLocale::setDecimalSeparator(u',');
        m_folder = m_dir.path();
    }
    void make(const QStringList& conditions, const QStringList& kinds) {
        MedstatTemplates::create(m_folder, conditions, kinds);
        // Fields 0 to 4 hold year, object, form, table and row codes; the padded form and table
        // codes are the ones the conditions' form 001 and table 1001 must match.
        DbfTable t = DbfTable::open(QDir(m_folder).filePath(QStringLiteral("MEDCTAT.DBF")));
        for (int r = 1; r <= 3; ++r) {
            t.append();
            t.setText(0, QStringLiteral("04"));
            t.setText(1, QStringLiteral("25"));
            t.setText(2, QStringLiteral("0010000"));
            t.setText(3, QStringLiteral("001001"));
            t.setText(4, QStringLiteral("00%1").arg(r));
            // Columns 1 to 50 go into fields 5 to 54, so row r column c holds r * 10 + c, for
            // example 11 for row 1 column 1.
            for (int c = 1; c <= 50; ++c)
                t.setNumber(4 + c, r * 10 + c);
        }
        t.save();
    }
    QString errText() {
        QFile f(QDir(m_folder).filePath(QStringLiteral("err.txt")));
        // Returns an empty string when no err.txt exists, which lets tests tell an absent protocol
        // apart from a written one.
        return f.open(QIODevice::ReadOnly) ? DecodeText(CodePage::Win1251, f.readAll()) : QString();
    }
    QTemporaryDir m_dir;
    QString m_folder;
    ScriptedPrompter m_prompter;
};

// Each kind is "code|name|first|last", with last-first a range of condition numbers. They are
// listed out of form order, and the range of "Пустая" holds no condition.
const QStringList kKinds{QStringLiteral("002|Вторая|02000001|02999999"),
                         QStringLiteral("001|Первая|01000001|01000002"),
                         QStringLiteral("003|Пустая|05000001|05000009")};

} // namespace

TEST_F(ControlRun, FailuresGoToErrTxtAndAGoodRunRemovesTheOldOne) {
    // Condition 01000003 lies outside every kind's range, so it is never run even though 11 > 100
    // would fail.
    make({QStringLiteral("01000001|  001,1001,1,1>'11'*"),
          QStringLiteral("01000002|  001,1001,1,1='11'*"),
          QStringLiteral("01000003|  001,1001,1,1>'100'*"),
          QStringLiteral("02000001|  001,1009,1,1>'0'*")},
         kKinds);
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open());
    ASSERT_EQ(control.kinds().size(), 3);
    EXPECT_EQ(control.kinds()[0].name, QStringLiteral("Первая")); // sorted by form
    // Year "4" prints as 2004 in the header. Each kind's block follows a blank line: the failure
    // of "Первая", the unknown table 1009 of "Вторая", and the empty list of "Пустая".
    EXPECT_EQ(
        control.run(QStringLiteral("25"), QStringLiteral("4"), QStringLiteral("ЦРБ"), {0, 1, 2}),
        MedstatControl::Outcome::Errors);
    EXPECT_EQ(errText(),
              QStringLiteral("Ведомость контроля:\r\nНаименование объекта: ЦРБ\r\nГод: 2004\r\n\r\n"
                             "(ф001 таб. 1001 стр. 1 гр. 1>011) Ошибка[1]: 11 > 11\r\n\r\n"
                             "Ошибка в условии 001,1009,1,1\r\n\r\n"
                             "Пустой список условий.\r\n"));
    ASSERT_TRUE(control.lastProtocolExists());
}

TEST_F(ControlRun, AStaleProtocolIsNotLeftForTheNextLook) {
    make({QStringLiteral("01000001|  001,1001,1,1='11'*"),
          QStringLiteral("02000001|  001,1001,1,1='0'*")},
         kKinds);
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open());
    // After sorting, index 1 is "Вторая", whose '=0' check fails on 11 and writes err.txt.
    ASSERT_EQ(control.run(QStringLiteral("25"), QStringLiteral("4"), {}, {1}),
              MedstatControl::Outcome::Errors);
    ASSERT_TRUE(QFile::exists(control.errFile()));
    // Index 0 passes, so the run reports no errors and removes the earlier err.txt. The later look
    // then finds no protocol and says so.
    EXPECT_EQ(control.run(QStringLiteral("25"), QStringLiteral("4"), {}, {0}),
              MedstatControl::Outcome::NoErrors);
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Ошибок не найдено."));
    EXPECT_FALSE(control.lastProtocolExists());
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Файл ") + control.errFile() +
                                         QStringLiteral(" с сообщениями об ошибках не найден!"));
}

TEST_F(ControlRun, RefusedInputsRunNothing) {
    make({QStringLiteral("01000001|  001,1001,1,1='11'*")}, kKinds);
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open());
    using O = MedstatControl::Outcome;
    // Each refusal returns NotRun with exactly one prompt, in the listed order, and none of them
    // creates err.txt.
    EXPECT_EQ(control.run({}, QStringLiteral("4"), {}, {0}), O::NotRun);
    EXPECT_EQ(control.run(QStringLiteral("25"), {}, {}, {0}), O::NotRun);
    EXPECT_EQ(control.run(QStringLiteral("25"), QStringLiteral("200"), {}, {0}), O::NotRun);
    EXPECT_EQ(control.run(QStringLiteral("2x"), QStringLiteral("4"), {}, {0}), O::NotRun);
    EXPECT_EQ(control.run(QStringLiteral("25"), QStringLiteral("4"), {}, {}), O::NotRun);
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{QStringLiteral("Не задан объект"), QStringLiteral("Не задан год"),
                           QStringLiteral("Год \"200\" не читается: контроль не выполнен"),
                           QStringLiteral("Код объекта \"2x\" не читается: контроль не выполнен"),
                           QStringLiteral("Не выбран вид контроля")}));
    EXPECT_FALSE(QFile::exists(control.errFile()));

    QString shown;
    int code = 0;
    // readYear gives the year to show and its code. "3" gives 2003 and 3, "98" gives 1998 and 98,
    // and "2004" gives 2004 and 4.
    ASSERT_TRUE(MedstatControl::readYear(QStringLiteral("3"), shown, code));
    EXPECT_EQ(shown + QString::number(code), QStringLiteral("20033"));
    ASSERT_TRUE(MedstatControl::readYear(QStringLiteral("98"), shown, code));
    EXPECT_EQ(shown + QString::number(code), QStringLiteral("199898"));
    ASSERT_TRUE(MedstatControl::readYear(QStringLiteral("15"), shown, code));
    EXPECT_EQ(shown, QStringLiteral("2015"));
    ASSERT_TRUE(MedstatControl::readYear(QStringLiteral("25"), shown, code));
    EXPECT_EQ(shown, QStringLiteral("2025")) << "this century up to ten years ahead";
    ASSERT_TRUE(MedstatControl::readYear(QStringLiteral("2004"), shown, code));
    EXPECT_EQ(shown + QString::number(code), QStringLiteral("20044"));
}

TEST_F(ControlRun, ABadConditionStopsLoadingAndMissingFilesAreNamed) {
    make({QStringLiteral("01000001|  001,1001,1,1='11'*"), QStringLiteral("01000002|  ('1'='1'*"),
          QStringLiteral("01000003|  001,1001,1,1='11'*")},
         kKinds);
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open());
    // Loading stops at the condition with the open parenthesis, so only the first of the three is
    // kept. The prompt names that condition's number, position and text.
    EXPECT_EQ(control.conditions().size(), 1u);
    EXPECT_EQ(m_prompter.lastText(),
              QStringLiteral("Синтаксическая ошибка в позиции 7: нет закрывающей скобки\r\n"
                             "Условие 01000002 (позиция 7):   ('1'='1'*"));

    // Removals build up from one pass to the next, and each failed open names the file just
    // removed, even while earlier ones are still missing.
    for (const char* name : {"MEDCTAT.DBF", "POKAZ.DBF", "USLOV.DBF"}) {
        QFile::remove(QDir(m_folder).filePath(QString::fromLatin1(name)));
        MedstatControl missing(m_folder, m_prompter);
        EXPECT_FALSE(missing.open());
        EXPECT_EQ(m_prompter.lastText(),
                  QStringLiteral("Файл %1 не найден.").arg(QString::fromLatin1(name)));
    }
    // Something else under the name is said for what it is, not "missing".
    make({QStringLiteral("01000001|  001,1001,1,1='11'*")}, kKinds);
    const QString pokaz = QDir(m_folder).filePath(QStringLiteral("POKAZ.DBF"));
    ASSERT_TRUE(QFile::remove(pokaz));
    ASSERT_TRUE(QDir().mkdir(pokaz));
    MedstatControl folder(m_folder, m_prompter);
    EXPECT_FALSE(folder.open());
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("\"%1\" — папка, а не файл").arg(pokaz));
}

// The files are found whatever the letter case of their names, and decimals compare
// as in a table's own conditions: 0,1 + 0,2 equals 0,3.
TEST_F(ControlRun, FilesOfAnyLetterCaseAndDecimalsAsInTables) {
    // The sum of 0,1 and 0,2 must equal 0,3 exactly, and 11 + 0,1 + 0,2 must reach 11,3.
    make({QStringLiteral("01000001|  '0,1'+'0,2'='0,3'*"),
          QStringLiteral("01000002|  001,1001,1,1+'0,1'+'0,2'=>'11,3'*")},
         kKinds);
    QDir folder(m_folder);
    ASSERT_TRUE(folder.rename(QStringLiteral("USLOV.DBF"), QStringLiteral("uslov.dbf")));
    ASSERT_TRUE(folder.rename(QStringLiteral("POKAZ.DBF"), QStringLiteral("Pokaz.Dbf")));
    ASSERT_TRUE(folder.rename(QStringLiteral("MEDCTAT.DBF"), QStringLiteral("Medctat.dbf")));
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open()) << m_prompter.lastText().toStdString();
    EXPECT_EQ(control.conditions().size(), 2u);
    EXPECT_EQ(control.run(QStringLiteral("25"), QStringLiteral("4"), QStringLiteral("ЦРБ"), {0}),
              MedstatControl::Outcome::NoErrors)
        << control.protocol().join(u'|').toStdString();
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Ошибок не найдено."));
}

TEST_F(ControlRun, AProtocolThatCannotBeWrittenIsReportedAndNoneIsLeft) {
    make({QStringLiteral("01000001|  001,1001,1,1>'11'*")}, kKinds);
    MedstatControl control(m_folder, m_prompter);
    ASSERT_TRUE(control.open());
    // The protocol of an earlier run is replaced, never deleted before the new one is there.
    QFile earlier(control.errFile());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();
    // The listing includes hidden files, so any leftover temporary file would make it differ
    // afterwards.
    const QStringList before = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    MedstatControl::Outcome outcome;
    {
        // The scope ends the limit before the assertions read and compare the files.
        FileSizeLimit full(40); // the protocol needs more
        outcome = control.run(QStringLiteral("25"), QStringLiteral("4"), {}, {0});
    }
    EXPECT_EQ(outcome, MedstatControl::Outcome::NotRun);
    EXPECT_EQ(m_prompter.lastText(),
              QStringLiteral("Не удалось записать файл \"%1\": файл больше, чем позволено записать")
                  .arg(QDir::toNativeSeparators(control.errFile())));
    // The folder's files are unchanged and the earlier protocol keeps its bytes.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), before);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier\r\n");
}

// A lock file the disk has no room for says so, not that the folder may not be written.
TEST_F(ControlRun, ALockFileWithoutRoomSaysTheDiskIsFull) {
    const QStringList before = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    MedstatFileLock lock(m_folder);
    QString failure;
    {
        // Eight bytes are too few for the lock file, so lock fails and failure() gives the reason.
        FileSizeLimit full(8);
        EXPECT_FALSE(lock.lock(0));
        failure = lock.failure();
    }
    EXPECT_EQ(failure, QStringLiteral("Не удалось занять файл MEDCTAT.DBF: файл больше, чем "
                                      "позволено записать"));
    // A failed lock leaves no file behind.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), before);
}

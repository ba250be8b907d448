// Two programs on one table: what each save keeps of the other's work, and what
// happens when the connection goes away under an open table.
#include "table/TableDbFixture.h"

#include "core/db/DbError.h"
#include "table/TableDocument.h"
#include "table/TableRef.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kChanged =
    QStringLiteral("Таблица изменена другим пользователем после того, как вы ее открыли.");

class SharedTable : public TableDbFixture {
protected:
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        s_other = std::make_unique<TdmMSSQL>(AppPrompter());
        s_other->SetConnectionParams(s_other->dbMain, s_dbs->factPath(), TestDatabases::password(),
                                     TestDatabases::user());
        s_other->SetConnectionParams(s_other->dbTab, s_dbs->tabPath(), TestDatabases::password(),
                                     TestDatabases::user());
        s_other->dbMain.open();
        s_other->dbTab.open();
        dm().registerInstance();
        s_other->registerInstance();
    }
    static void TearDownTestSuite() {
        s_other.reset();
        TableDbFixture::TearDownTestSuite();
    }

    static TdmMSSQL& other() { return *s_other; }
    static TableRef refOf(TdmMSSQL& dm, int kodElmt) { return TableRef::read(dm, kodElmt).value(); }
    // The stored value of a body cell of the first sheet (0 when blank).
    static double stored(int kodElmt, int row, int col) {
        Workbook book;
        if (!NativeFormat::load(book, storedBytes(kodElmt)))
            return -1;
        return book.sheet(1).number(row, col);
    }
    static int attachmentOf(DbConnection& c) {
        return dbtest::scalar(c, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
            .toInt();
    }
    // What an administrator does to a hung workstation: its attachment is cut.
    static void cutAttachment(DbConnection& victim) {
        const int id = attachmentOf(victim);
        auto admin = s_dbs->connect(victim.tag());
        dbtest::exec(*admin, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE "
                                            "MON$ATTACHMENT_ID = %1")
                                 .arg(id));
    }

    static inline std::unique_ptr<TdmMSSQL> s_other;
    ScriptedPrompter m_otherPrompter;
    QTemporaryDir m_files;
};

} // namespace

TEST_F(SharedTable, NoSaveOverwritesWhatItDidNotSee) {
    const int table = newTable();
    Workbook a, b;
    TableDocument docA(dm(), a, m_prompter), docB(other(), b, m_otherPrompter);
    docB.setEditsFolder(m_files.path());
    docA.open(refOf(dm(), table));
    docB.open(refOf(other(), table));

    a.setNumber(1, 101, 5, 333);
    ASSERT_EQ(docA.save(), TableDocument::SaveResult::Saved);
    EXPECT_EQ(stored(table, 101, 5), 333);

    // B never saw 333: cancelling keeps the stored table as A left it.
    b.setNumber(1, 101, 6, 444);
    m_otherPrompter.answer(Answer::Cancel);
    EXPECT_EQ(docB.save(), TableDocument::SaveResult::Cancelled);
    ASSERT_EQ(m_otherPrompter.texts().size(), 1);
    EXPECT_TRUE(m_otherPrompter.texts().first().startsWith(kChanged + QStringLiteral("\r\n")));
    EXPECT_EQ(stored(table, 101, 5), 333);
    EXPECT_EQ(stored(table, 101, 6), 0);

    // Keeping theirs: B's edits go to the file named in the question, B sees A's table.
    m_otherPrompter.clear();
    m_otherPrompter.answer(Answer::No);
    EXPECT_EQ(docB.save(), TableDocument::SaveResult::Reopened);
    const QString question = m_otherPrompter.texts().value(0);
    const QString file = QDir(m_files.path()).entryList({QStringLiteral("*.vts")}).value(0);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(QDir(m_files.path()).filePath(file))));
    Workbook edits;
    QFile f(QDir(m_files.path()).filePath(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(NativeFormat::load(edits, f.readAll()));
    EXPECT_EQ(edits.sheet(1).number(101, 6), 444);
    EXPECT_EQ(b.sheet(1).number(101, 5), 333);
    EXPECT_EQ(stored(table, 101, 6), 0);

    // Now in step with what is stored, B saves without a question and keeps both.
    m_otherPrompter.clear();
    b.setNumber(1, 101, 6, 444);
    ASSERT_EQ(docB.save(), TableDocument::SaveResult::Saved);
    EXPECT_TRUE(m_otherPrompter.texts().isEmpty());
    EXPECT_EQ(stored(table, 101, 5), 333);
    EXPECT_EQ(stored(table, 101, 6), 444);

    // A saves over B only when told so, and once saved, saves again without asking.
    a.setNumber(1, 101, 5, 555);
    m_prompter.answer(Answer::Yes);
    ASSERT_EQ(docA.save(), TableDocument::SaveResult::Saved);
    EXPECT_TRUE(m_prompter.texts().value(0).startsWith(kChanged));
    EXPECT_EQ(stored(table, 101, 5), 555);
    EXPECT_EQ(stored(table, 101, 6), 0);
    m_prompter.clear();
    a.setNumber(1, 101, 7, 1);
    ASSERT_EQ(docA.save(), TableDocument::SaveResult::Saved);
    EXPECT_TRUE(m_prompter.texts().isEmpty());

    // A write outside any editor (another program version, a tool) counts as well.
    storeBytes(table, QByteArray());
    a.setNumber(1, 101, 7, 2);
    m_prompter.answer(Answer::Cancel);
    EXPECT_EQ(docA.save(), TableDocument::SaveResult::Cancelled);
    EXPECT_TRUE(storedBytes(table).isEmpty());
}

TEST_F(SharedTable, OpeningTellsWhoElseHoldsTheTableAndClosingLetsGo) {
    // Each program opens its editor at once after holding the table, as the collections
    // window does: the holders come with the hold, or are read when the hold told none.
    const int table = newTable();
    dm().holdTable(table);
    Workbook a;
    TableDocument docA(dm(), a, m_prompter);
    docA.open(refOf(dm(), table));
    EXPECT_TRUE(docA.otherHolders().isEmpty()) << docA.otherHolders().toStdString();
    EXPECT_EQ(other().inUseCount(table), 1);

    other().holdTable(table);
    EXPECT_EQ(dm().inUseCount(table), 2);
    Workbook b;
    TableDocument docB(other(), b, m_otherPrompter);
    docB.open(refOf(other(), table));
    EXPECT_TRUE(docB.otherHolders().startsWith(QStringLiteral("Таблица открыта также: SYSDBA")))
        << docB.otherHolders().toStdString();
    // Opened again later, the first program reads who holds it now.
    docA.open(refOf(dm(), table));
    EXPECT_TRUE(docA.otherHolders().startsWith(QStringLiteral("Таблица открыта также: SYSDBA")))
        << docA.otherHolders().toStdString();

    dm().releaseTable(table);
    other().releaseTable(table);
    EXPECT_EQ(dm().inUseCount(table), 0);
    docA.open(refOf(dm(), table));
    EXPECT_TRUE(docA.otherHolders().isEmpty());
    // Live programs are never taken for dead ones.
    EXPECT_EQ(dm().releaseDeadInstances(), 0);
}

TEST_F(SharedTable, AnEditorCutOffFromTheServerSavesOnceItAnswers) {
    const int table = newTable();
    Workbook a;
    TableDocument docA(dm(), a, m_prompter);
    docA.open(refOf(dm(), table));
    dm().holdTable(table);
    a.setNumber(1, 101, 3, 12);

    // The attachment is gone, the server answers: the save reconnects and goes through.
    cutAttachment(dm().dbTab);
    ASSERT_EQ(docA.save(), TableDocument::SaveResult::Saved)
        << m_prompter.texts().join('|').toStdString();
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    EXPECT_EQ(stored(table, 101, 3), 12);

    // The server cannot be reached: the save says so, and works once it can.
    cutAttachment(dm().dbTab);
    const QString path = s_dbs->tabPath();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    a.setNumber(1, 101, 3, 13);
    EXPECT_EQ(docA.save(), TableDocument::SaveResult::Failed);
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith(
        QStringLiteral("Не удалось сохранить таблицу: Соединение с БД %1 потеряно").arg(path)))
        << m_prompter.texts().first().toStdString();
    EXPECT_TRUE(m_prompter.texts().first().contains(QStringLiteral("Настройка")));
    EXPECT_EQ(stored(table, 101, 3), 12);
    m_prompter.clear();
    ASSERT_EQ(docA.save(), TableDocument::SaveResult::Saved);
    EXPECT_EQ(stored(table, 101, 3), 13);

    // The fact database comes back with the instance row naming the new connection and
    // the table still held.
    cutAttachment(dm().dbMain);
    EXPECT_EQ(dm().otherHoldersText(table), QString());
    const int attachment = attachmentOf(dm().dbMain);
    EXPECT_EQ(dbtest::scalar(fact(),
                             QStringLiteral("SELECT ATTACHID FROM USERS WHERE KODUSER = :K"),
                             {{"K", *dm().instanceKey()}})
                  .toInt(),
              attachment);
    EXPECT_FALSE(other().otherHoldersText(table).isEmpty());
    dm().releaseTable(table);
    EXPECT_EQ(dm().inUseCount(table), 0);
}

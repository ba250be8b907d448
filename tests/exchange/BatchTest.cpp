#include "dbf/DbfTable.h"
#include "exchange/ExchangeQuestions.h"
#include "exchange/FactFunds.h"
#include "core/db/FirebirdEnvironment.h"
#include "table/InitialWorkbook.h"
#include "medstat/MedstatTemplates.h"
#include "support/ScriptedPrompter.h"
#include "table/TableDocument.h"
#include "table/TableLayout.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestCollection.h"
#include "support/TestDatabases.h"
#include "book/io/ExternalFile.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TableLayout;

namespace {

// zemrak-batch run as the unattended user runs it, on databases of its own.
class BatchRun : public ::testing::Test {
protected:
    explicit BatchRun(bool demo) : m_dbs(demo) {}
    void SetUp() override {
        m_fact = m_dbs.connect(0);
        m_tab = m_dbs.connect(1);
        m_ini = m_dbs.writeConfig();
    }

    // The program keeps both databases open while zemrak-batch works on them.
    int run(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        // demo-tables takes no table: each command refuses an option it has no use for.
        const QStringList table =
            args.value(0) == QLatin1String("demo-tables")
                ? QStringList()
                : QStringList{QStringLiteral("--table"), QString::number(m_kod)};
        p.start(QStringLiteral(ZEMRAK_BATCH),
                args + table + QStringList{QStringLiteral("--ini"), m_ini});
        EXPECT_TRUE(p.waitForFinished(120000));
        m_stderr = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    void readStored(Workbook& book) {
        EXPECT_TRUE(NativeFormat::load(book, StoredTableBytes(*m_tab, m_kod)));
    }
    void storeBook(const Workbook& book) {
        StoreTableBytes(*m_tab, m_kod, TableDocument::workbookBytes(book));
    }

    TestDatabases m_dbs;
    std::unique_ptr<DbConnection> m_fact;
    std::unique_ptr<DbConnection> m_tab;
    QString m_ini;
    int m_kod = 0;
    QString m_stderr;
};

class BatchTest : public BatchRun {
protected:
    BatchTest() : BatchRun(false) {}
    void SetUp() override {
        BatchRun::SetUp();
        PrepareFunds(*m_fact);
        m_kod = TestCollection(*m_tab).addTable(QStringLiteral("Таблица"));
    }

    // One instance sheet over object 501: row 101 = indicator 7, column C = 2003.
    void storeTable(double value, int object = 501) {
        Workbook book;
        InitialWorkbook::build(book);
        book.setNumber(2, 101, rowSlotColumn(Slot::IndicatorCode), 7);
        book.setNumber(3, 100 + int(Slot::PeriodStart), 3, 2003);
        book.setNumber(1, int(TitleRow::Object), kTitleValueCol, object);
        book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
        book.setNumber(1, 101, 3, value);
        storeBook(book);
    }
    double storedCell() {
        Workbook book;
        readStored(book);
        return book.sheet(1).number(101, 3);
    }
};

// The demo table over the four territories (one instance sheet each).
class BatchDemoTest : public BatchRun {
protected:
    BatchDemoTest() : BatchRun(true) {}
    void SetUp() override {
        BatchRun::SetUp();
        m_kod = 1;
        ASSERT_EQ(run({QStringLiteral("demo-tables")}), 0) << m_stderr.toStdString();
    }
    // The long-term value of a territory for an indicator in 2023 (D2).
    QVariant beds2023(int territory, int indicator) {
        return dbtest::scalar(*m_fact,
                              QStringLiteral("SELECT D2 FROM FD_DOLGAGR WHERE KOD1 = :T AND "
                                             "KOD2 = 0 AND KODPOK = :P AND KODPOK1 = 0 AND "
                                             "KODPOK2 = 0"),
                              {{"T", territory}, {"P", indicator}});
    }
};

} // namespace

TEST_F(BatchTest, StoreThenFillAndSave) {
    storeTable(42.25);
    ASSERT_EQ(run({QStringLiteral("store")}), 0) << m_stderr.toStdString();
    EXPECT_EQ(dbtest::scalar(*m_fact, QStringLiteral("SELECT D1 FROM FD_DOLGELM WHERE "
                                                     "KODFOLDER = 501 AND KODPOK = 7"))
                  .toString(),
              QStringLiteral("42.25"));

    dbtest::exec(*m_fact, QStringLiteral("UPDATE FD_DOLGELM SET D1 = '43,5'"));
    ASSERT_EQ(run({QStringLiteral("fill"), QStringLiteral("--save")}), 0) << m_stderr.toStdString();
    EXPECT_DOUBLE_EQ(storedCell(), 43.5);
}

// A formula over a row left behind its input: the batch recalculates before storing and
// says so. A filled table is written in the format its file's name names; a name it
// cannot write is refused before any work.
TEST_F(BatchTest, StoreRecalculatesFirstAndFillWritesTheFormatTheNameSays) {
    Workbook book;
    InitialWorkbook::build(book);
    book.setNumber(2, 101, rowSlotColumn(Slot::IndicatorCode), 7);
    book.setNumber(2, 102, rowSlotColumn(Slot::IndicatorCode), 8);
    // Row 102 is twice row 101, written for the slot's own cell (column W).
    book.setEntry(2, 102, rowSlotColumn(Slot::Formula), QStringLiteral("=W101*2"));
    book.setNumber(3, 100 + int(Slot::PeriodStart), 3, 2003);
    book.setNumber(1, int(TitleRow::Object), kTitleValueCol, 501);
    book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
    book.setNumber(1, 101, 3, 10);
    book.setNumber(1, 102, 3, 1); // the result before row 101 was edited
    storeBook(book);
    ASSERT_EQ(run({QStringLiteral("store")}), 0) << m_stderr.toStdString();
    // Decided by the tool itself, so not shown as a question.
    EXPECT_FALSE(m_stderr.contains(ExchangeQuestions::recalculateBeforeStoring()))
        << m_stderr.toStdString();
    const auto storedValue = [&](int indicator) {
        return dbtest::scalar(*m_fact,
                              QStringLiteral("SELECT D1 FROM FD_DOLGELM WHERE KODFOLDER = 501 "
                                             "AND KODPOK = :P"),
                              {{"P", indicator}})
            .toString();
    };
    EXPECT_EQ(storedValue(7), QStringLiteral("10"));
    EXPECT_EQ(storedValue(8), QStringLiteral("20"));

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("Таблица.xlsx"));
    ASSERT_EQ(run({QStringLiteral("fill"), QStringLiteral("--out"), xlsx}), 0)
        << m_stderr.toStdString();
    Workbook written;
    QString error;
    ASSERT_TRUE(ExternalFile::read(written, xlsx, &error)) << error.toStdString();
    EXPECT_EQ(written.sheet(1).number(102, 3), 20);

    const QString pdf = dir.filePath(QStringLiteral("Таблица.pdf"));
    EXPECT_EQ(run({QStringLiteral("fill"), QStringLiteral("--out"), pdf}), 2);
    EXPECT_TRUE(
        m_stderr.contains(QStringLiteral("расширение файла должно быть .vts, .xlsx или .txt")))
        << m_stderr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A pipe named as the file is refused before any work; a file protected from writing is
    // refused, what failed and why on two lines, and replaced with --force.
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    EXPECT_EQ(run({QStringLiteral("fill"), QStringLiteral("--out"), fifo}), 1);
    EXPECT_TRUE(m_stderr.contains(
        QStringLiteral("Файл %1 не записать: \"%1\" не является обычным файлом").arg(fifo)))
        << m_stderr.toStdString();
    const QString locked = dir.filePath(QStringLiteral("locked.txt"));
    QFile old(locked);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther));
    EXPECT_EQ(run({QStringLiteral("fill"), QStringLiteral("--out"), locked}), 1);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("Невозможно создать файл\nНе удалось записать "
                                                 "файл \"%1\": файл защищен от записи\n")
                                      .arg(locked)))
        << m_stderr.toStdString();
    EXPECT_EQ(
        run({QStringLiteral("fill"), QStringLiteral("--out"), locked, QStringLiteral("--force")}),
        0)
        << m_stderr.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_NE(old.readAll(), "old");
}

TEST_F(BatchTest, ATableOpenInAnEditorIsSavedOnlyByForce) {
    storeTable(42.25);
    dbtest::exec(*m_fact, QStringLiteral("UPDATE FD_DOLGELM SET D1 = '43,5'"));
    // A user has the table open with an edit not saved yet.
    ScriptedPrompter prompter;
    TdmMSSQL editor(prompter);
    m_dbs.openBoth(editor);
    editor.registerInstance();
    editor.holdTable(m_kod);
    Workbook book;
    TableDocument doc(editor, book, prompter);
    doc.open(*TableRef::read(editor, m_kod));
    book.setNumber(1, 101, 4, 999);

    EXPECT_EQ(run({QStringLiteral("fill"), QStringLiteral("--save")}), 1);
    EXPECT_TRUE(m_stderr.startsWith(
        QStringLiteral("zemrak-batch: Таблица %1 \"Таблица\" открыта в редакторе (занята: 1)")
            .arg(m_kod)))
        << m_stderr.toStdString();
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("Таблица открыта также: SYSDBA")));
    EXPECT_DOUBLE_EQ(storedCell(), 42.25);
    // The funds are per value: storing stays allowed.
    ASSERT_EQ(run({QStringLiteral("store")}), 0) << m_stderr.toStdString();
    EXPECT_EQ(dbtest::scalar(*m_fact, QStringLiteral("SELECT D1 FROM FD_DOLGELM WHERE "
                                                     "KODFOLDER = 501 AND KODPOK = 7"))
                  .toString(),
              QStringLiteral("42.25"));
    dbtest::exec(*m_fact, QStringLiteral("UPDATE FD_DOLGELM SET D1 = '43,5'"));

    ASSERT_EQ(run({QStringLiteral("fill"), QStringLiteral("--save"), QStringLiteral("--force")}), 0)
        << m_stderr.toStdString();
    EXPECT_DOUBLE_EQ(storedCell(), 43.5);
    // The editor's save no longer erases the run without a word.
    prompter.answer(Answer::Cancel);
    EXPECT_EQ(doc.save(), TableDocument::SaveResult::Cancelled);
    EXPECT_TRUE(prompter.texts().value(0).startsWith(
        QStringLiteral("Таблица изменена другим пользователем после того, как вы ее открыли.")));
    EXPECT_DOUBLE_EQ(storedCell(), 43.5);
    editor.releaseTable(m_kod);
    editor.shutdown();
}

TEST_F(BatchTest, FailedStoreExitsNonZeroAndSaysWhy) {
    storeTable(1, 999);
    EXPECT_NE(run({QStringLiteral("store")}), 0);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("объект с кодом 999 отсутствует в справочнике")))
        << m_stderr.toStdString();
}

TEST_F(BatchTest, AFactFileHeldByAnEngineOfItsOwnIsToldWithWhatToDo) {
    storeTable(5);
    // A program started with the system's default Firebird configuration holds
    // the fact database for its process alone.
    m_fact.reset();
    QProcessEnvironment exclusive = QProcessEnvironment::systemEnvironment();
    exclusive.insert(QStringLiteral("FIREBIRD"), SystemFirebirdRoot());
    QProcess holder;
    holder.setProcessEnvironment(exclusive);
    holder.start(QStringLiteral(ZEMRAK_SHARED_HELPER),
                 {m_dbs.factPath(), TestDatabases::user(), TestDatabases::password()});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("open"));

    EXPECT_EQ(run({QStringLiteral("store")}), 1);
    EXPECT_TRUE(m_stderr.startsWith(
        QStringLiteral(
            "zemrak-batch: Не удалось соединиться с БД: Файл БД %1 занят: другая программа открыла "
            "его встроенным сервером Firebird для себя одной")
            .arg(m_dbs.factPath())))
        << m_stderr.toStdString();
    EXPECT_TRUE(m_stderr.contains(QLatin1String("Database already opened")))
        << m_stderr.toStdString();
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(20000));
}

TEST_F(BatchDemoTest, WithoutSheetEverySheetIsFilledAndStoredAndEmptyCellsOnRequest) {
    ASSERT_EQ(run({QStringLiteral("fill"), QStringLiteral("--save")}), 0) << m_stderr.toStdString();
    Workbook book;
    readStored(book);
    ASSERT_EQ(book.sheetCount(), 6);
    for (int territory = 1; territory <= 4; ++territory) {
        SCOPED_TRACE(territory);
        const QString stored = beds2023(territory, 1).toString();
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_DOUBLE_EQ(book.sheet(territory).number(101, 4), stored.toDouble());
    }

    // The last sheet changed, a cell of the third one emptied: both reach the funds.
    ASSERT_FALSE(beds2023(3, 2).toString().isEmpty());
    book.setNumber(4, 101, 4, 555);
    book.clearCell(3, 102, 4);
    storeBook(book);
    ASSERT_EQ(run({QStringLiteral("store"), QStringLiteral("--empty-cells")}), 0)
        << m_stderr.toStdString();
    EXPECT_EQ(beds2023(4, 1).toString(), QStringLiteral("555"));
    EXPECT_TRUE(beds2023(3, 2).toString().isEmpty());
}

TEST_F(BatchDemoTest, OneSheetOnlyWithSheet) {
    Workbook book;
    readStored(book);
    book.setNumber(2, 101, 4, 777);
    book.setNumber(3, 101, 4, 888);
    storeBook(book);
    const QString third = beds2023(3, 1).toString();
    ASSERT_EQ(run({QStringLiteral("store"), QStringLiteral("--sheet"), QStringLiteral("2")}), 0)
        << m_stderr.toStdString();
    EXPECT_EQ(beds2023(2, 1).toString(), QStringLiteral("777"));
    EXPECT_EQ(beds2023(3, 1).toString(), third);
}

// Collecting over the demo's memberships: each district gets the sum of the institutions
// attached to it; the region, to which no institution is attached itself, gets 0.
TEST_F(BatchDemoTest, CollectSumsTheInstitutionsOfEachTerritory) {
    ASSERT_EQ(run({QStringLiteral("collect"), QStringLiteral("--save")}), 0)
        << m_stderr.toStdString();
    Workbook book;
    readStored(book);
    for (int territory = 1; territory <= 4; ++territory) {
        SCOPED_TRACE(territory);
        const double members =
            dbtest::scalar(*m_fact,
                           QStringLiteral("SELECT COALESCE(SUM(CAST(F.D2 AS DOUBLE PRECISION)), 0) "
                                          "FROM FD_DOLGELM F JOIN ELM E ON E.KODFOLDER = "
                                          "F.KODFOLDER WHERE E.KOD1 = :T AND F.KODPOK = 1 AND "
                                          "F.KODPOK1 = 0 AND F.KODPOK2 = 0"),
                           {{"T", territory}})
                .toDouble();
        EXPECT_EQ(members > 0, territory > 1);
        EXPECT_EQ(book.sheet(territory).type(101, 4), 1);
        EXPECT_DOUBLE_EQ(book.sheet(territory).number(101, 4), members);
    }
}

// The report file without a window: the demo collection "Кадры и посещения" for object 2,
// which both the objects directory and the aggregation directories hold.
TEST_F(BatchDemoTest, MedstatWritesTheFileAndItsControlPasses) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("MEDCTAT"));
    QDir().mkpath(folder);
    MedstatTemplates::createOnFirstStart(folder);
    auto medstat = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ZEMRAK_BATCH), args + QStringList{QStringLiteral("--folder"), folder,
                                                                 QStringLiteral("--ini"), m_ini});
        EXPECT_TRUE(p.waitForFinished(120000));
        m_stderr = QString::fromLocal8Bit(p.readAllStandardError());
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QStringList generate{QStringLiteral("medstat"), QStringLiteral("--collection"),
                               QStringLiteral("3"),       QStringLiteral("--object"),
                               QStringLiteral("2"),       QStringLiteral("--year"),
                               QStringLiteral("25")};
    // Without --choice the ambiguous code is listed and nothing is written.
    EXPECT_EQ(medstat(generate), 1);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("укажите --choice N"))) << m_stderr.toStdString();
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("  3 "))) << "the objects directory is third";
    EXPECT_EQ(DbfTable::open(QDir(folder).filePath(QStringLiteral("MEDCTAT.DBF"))).recordCount(),
              0);

    // The demo's "Медицинские кадры" has no workbook: said, the other table is written, and
    // the exit status tells the unattended user to look.
    QString out;
    EXPECT_EQ(
        medstat(generate + QStringList{QStringLiteral("--choice"), QStringLiteral("3")}, &out), 1);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral(
        "Таблица \"Медицинские кадры\" не записана в файл: книга таблицы не сохранена")))
        << m_stderr.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Записей: 1"))) << out.toStdString();
    DbfTable file = DbfTable::open(QDir(folder).filePath(QStringLiteral("MEDCTAT.DBF")));
    ASSERT_TRUE(file.first());
    EXPECT_EQ(file.text(2), QStringLiteral("0300000"));

    EXPECT_EQ(medstat({QStringLiteral("medstat-control"), QStringLiteral("--object"),
                       QStringLiteral("2"), QStringLiteral("--year"), QStringLiteral("25")}),
              0)
        << m_stderr.toStdString();
}

/*
 * Tests IndicatorsController. Rubrics in RUB form a tree, a rubric without sub-rubrics opens its
 * POK indicators in a grid, and an indicator code used by FD_OPERAGR or FD_DOLGAGR may be neither
 * changed nor deleted. Each test drives instance m_a through its controller, engine and rows, and
 * types values into cells with type(). It answers questions and supplies file names through the
 * scripted prompter, then reads the outcome back through m_fact. Export and import use DBF files
 * built with DbfTable, and import results are compared with the captured protocol text. A second
 * instance and a second thread show the controller reacting to changes made elsewhere.
 */
#include "directories/IndicatorsFixture.h"

#include "dbf/DbfTable.h"

#include <chrono>
#include <thread>

using namespace dbtest;

namespace {

// Expected head of each import protocol: the column titles, then a rule of 57 dashes, with lines
// ending in CRLF.
const QString kHeader =
    QStringLiteral("Наименование показателя            Код старый  Код новый\r\n") +
    QString(57, QLatin1Char('-')) + QStringLiteral("\r\n");

// One protocol row: the name cut or padded to 34 characters, then the old and new codes
// right-aligned in 11 characters each. For example, ('Занятый', 3, 705) gives the 7-letter name
// plus 27 spaces, then 10 spaces and '3', then 8 spaces and '705'.
QString protocolLine(const QString& name, int oldCode, int newCode) {
    return name.left(34).leftJustified(34) + QString::number(oldCode).rightJustified(11) +
           QString::number(newCode).rightJustified(11) + QStringLiteral("\r\n");
}

void writeFile(const QString& path, const QStringList& fields,
               const std::vector<std::tuple<QString, int, QString, QString>>& records) {
    // Writes one record per tuple: name and code go into fields 0 and 1, and the alternative code
    // and unit into fields 2 and 3 only when the layout has them. Values go by position, whatever
    // the fields are called.
    DbfTable t = DbfTable::create(path, ParseFieldList(fields));
    for (const auto& [name, code, alt, eiz] : records) {
        t.append();
        t.setText(0, name);
        t.setNumber(1, code);
        if (t.fieldCount() > 2) {
            t.setText(2, alt);
            t.setText(3, eiz);
        }
    }
    t.save();
}

// The layout the import accepts; the tests vary it with an extra field or with swapped types to
// see the file refused.
const QStringList kFields{QStringLiteral("NameFolder;C;150;0"), QStringLiteral("KodElmt;N;8;0"),
                          QStringLiteral("KodAlt;C;20;0"), QStringLiteral("Eiz;C;12;0")};

} // namespace

TEST_F(IndicatorsTest, OnlyRubricsWithoutSubRubricsOpen) {
    // Rubric 1 has a sub-rubric, so it cannot open as a grid, and the caption stays on the rubric
    // tree.
    ASSERT_TRUE(m_a->engine.selectKey(1));
    EXPECT_FALSE(m_a->controller.openRubric()); // it holds "Коечный фонд по профилям"
    EXPECT_EQ(m_a->controller.caption(), QStringLiteral("Разделы показателей"));
    ASSERT_TRUE(m_a->open(2));
    EXPECT_EQ(m_a->controller.caption(),
              QStringLiteral("Показатели раздела \"Коечный фонд по профилям\""));
    EXPECT_EQ(m_a->rows.count(), 4);
    // Leaving for the tree closes the indicator rows and restores the tree caption.
    m_a->controller.enterTree();
    EXPECT_FALSE(m_a->rows.isOpen());
    EXPECT_EQ(m_a->controller.caption(), QStringLiteral("Разделы показателей"));
}

TEST_F(IndicatorsTest, TypedCodesAreCheckedBeforeTheyAreStored) {
    ASSERT_TRUE(m_a->open(2)); // codes 6..9
    // 0 and the existing code 7 are both refused, with one message each. The row keeps 6, and POK
    // still has 6 and no 0.
    EXPECT_FALSE(m_a->type(0, "KodElmt", QStringLiteral("0")));
    EXPECT_FALSE(m_a->type(0, "KodElmt", QStringLiteral("7")));
    EXPECT_EQ(m_a->messages(),
              (QStringList{QStringLiteral("Код показателя не может быть равен 0"),
                           QStringLiteral("Показатель с кодом = 7 уже есть в базе данных!")}));
    EXPECT_EQ(m_a->rows.value(0, QStringLiteral("KODELMT")).toInt(), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POK WHERE KODELMT IN (0, 6)")).toInt(),
              1);

    // A code above every stored one moves the generator: the next indicator gets a larger one.
    m_a->prompter.clear();
    ASSERT_TRUE(m_a->open(5)); // attributes 19..22 are used by the funds only as 19 and 20
    m_a->rows.setCurrentRow(3);
    // Typed on row 3, the new code is stored under that row's name, with no message.
    ASSERT_TRUE(m_a->type(3, "KodElmt", QStringLiteral("500")));
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAMEFOLDER FROM POK WHERE KODELMT = 500")).toString(),
              QStringLiteral("Дети (0-17 лет)"));
    EXPECT_EQ(generator(), 500);
    m_a->rows.last();
    ASSERT_TRUE(m_a->controller.addIndicator());
    EXPECT_EQ(m_a->elements.lastAddedKey().toInt(), 501);
    // The new indicator's alternative code is its code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KODALT FROM POK WHERE KODELMT = 501")).toString(),
              QStringLiteral("501"));
}

TEST_F(IndicatorsTest, ACodeTheFundsUseIsNotChanged) {
    // Aggregated fund rows have no foreign key: only the check keeps them from
    // losing their indicator.
    ASSERT_TRUE(m_a->open(5));
    m_a->rows.last();
    ASSERT_TRUE(m_a->controller.addIndicator());
    const int code = m_a->elements.lastAddedKey().toInt();
    // A fund row with KODPOK1 equal to the new code makes that code count as used.
    exec(*m_fact,
         QStringLiteral("INSERT INTO FD_DOLGAGR (KOD1, KOD2, KODPOK, KODPOK1, KODPOK2) "
                        "VALUES (1, 0, 10, :C, 0)"),
         {{"C", code}});
    const int row = m_a->rows.currentRow();
    // The refused change leaves exactly one POK row with the old code.
    EXPECT_FALSE(m_a->type(row, "KodElmt", QStringLiteral("900")));
    EXPECT_EQ(
        m_a->messages(),
        QStringList{QStringLiteral("Показатель с кодом = ") + QString::number(code) +
                    QStringLiteral(" используется в фондах данных. Изменить его код нельзя")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POK WHERE KODELMT = :C"), {{"C", code}})
                  .toInt(),
              1);
    // A code with no fund rows changes.
    m_a->prompter.clear();
    exec(*m_fact, QStringLiteral("DELETE FROM FD_DOLGAGR WHERE KODPOK1 = :C"), {{"C", code}});
    EXPECT_TRUE(m_a->type(row, "KodElmt", QStringLiteral("900")));
    EXPECT_TRUE(m_a->messages().isEmpty());
}

TEST_F(IndicatorsTest, AnEditTheDatabaseRefusesIsReported) {
    ASSERT_TRUE(m_a->open(3));
    // Longer than POK.NAMEFOLDER: the server refuses it.
    EXPECT_FALSE(m_a->type(1, "NameFolder", QString(300, QChar(u'Щ'))));
    ASSERT_EQ(m_a->prompter.shown().size(), 1);
    EXPECT_TRUE(m_a->messages().last().startsWith(
        QStringLiteral("Ошибка при сохранении показателя\r\n\r\n")));
    EXPECT_EQ(m_a->rows.value(1, QStringLiteral("NAMEFOLDER")).toString(),
              QStringLiteral("Врачи-терапевты участковые"));
    m_a->prompter.clear();
    // A valid edit on the same row afterwards is stored, so the refused one did not block the
    // grid.
    EXPECT_TRUE(m_a->type(1, "Eiz", QStringLiteral("человек")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EIZ FROM POK WHERE KODELMT = 11")).toString(),
              QStringLiteral("человек"));
}

TEST_F(IndicatorsTest, CopyPasteAndDelete) {
    ASSERT_TRUE(m_a->open(5));  // 19..22; the funds use 19 and 20
    m_a->rows.setCurrentRow(2); // code 21
    // Code 21 is held. Pasting adds a fifth row that copies its name and alternative code under a
    // fresh code above 22.
    ASSERT_TRUE(m_a->controller.copyIndicator());
    m_a->rows.setCurrentRow(3);
    ASSERT_TRUE(m_a->controller.pasteIndicator());
    ASSERT_EQ(m_a->rows.count(), 5);
    EXPECT_EQ(m_a->rows.value(4, QStringLiteral("NAMEFOLDER")).toString(),
              QStringLiteral("Взрослые"));
    EXPECT_EQ(m_a->rows.value(4, QStringLiteral("KODALT")).toString(), QStringLiteral("В"));
    const int copy = m_a->rows.value(4, QStringLiteral("KODELMT")).toInt();
    EXPECT_GT(copy, 22);

    // The held indicator deleted by another program.
    exec(*m_fact, QStringLiteral("DELETE FROM POK WHERE KODELMT = 21"));
    // The held code 21 is gone, so paste fails. The 4 rows left in rubric 5 are the 5 after the
    // paste minus the one deleted outside, so nothing new was added.
    EXPECT_FALSE(m_a->controller.pasteIndicator());
    EXPECT_EQ(m_a->messages(), QStringList{QStringLiteral("Копируемый показатель удален")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POK WHERE KODFOLDER = 5")).toInt(), 4);

    // Deleting the held indicator forgets it.
    m_a->prompter.clear();
    ASSERT_TRUE(m_a->rows.locate(QStringLiteral("KODELMT"), copy));
    ASSERT_TRUE(m_a->controller.copyIndicator());
    // The Yes answer is queued before the question is asked; the test also expects the question's
    // default button to be No.
    m_a->prompter.answer(Answer::Yes);
    ASSERT_TRUE(m_a->controller.deleteIndicator());
    EXPECT_EQ(m_a->prompter.shown().first().defaultButton, Answer::No);
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Вы действительно хотите удалить показатель ?")});
    EXPECT_FALSE(m_a->controller.holding());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POK WHERE KODELMT = :C"), {{"C", copy}})
                  .toInt(),
              0);
}

TEST_F(IndicatorsTest, ARubricInUseBelowIsNotDeleted) {
    // ISINUSE on sub-rubric 2 blocks deleting its parent, rubric 1.
    exec(*m_fact, QStringLiteral("UPDATE RUB SET ISINUSE = 1 WHERE KODFOLDER = 2"));
    ASSERT_TRUE(m_a->engine.selectKey(1));
    EXPECT_FALSE(m_a->controller.deleteRubric());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("С разделом работают другие пользователи")});
    exec(*m_fact, QStringLiteral("UPDATE RUB SET ISINUSE = 0"));
    // Its indicators have fund rows: the user is told which one, before being asked.
    m_a->prompter.clear();
    // With the flag cleared, the fund check comes next: one message names the first indicator with
    // fund rows, and both rubrics stay.
    EXPECT_FALSE(m_a->controller.deleteRubric());
    EXPECT_EQ(m_a->messages(), QStringList{IndicatorsController::rubricInFundsMessage(
                                   QStringLiteral("Число коек - всего"))})
        << m_a->messages().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RUB WHERE KODFOLDER IN (1, 2)")).toInt(),
              2);
    // An indicator whose values are kept in the aggregated funds only (no reference
    // guards those) and one used as an attribute are kept alike.
    exec(*m_fact, QStringLiteral("INSERT INTO FD_OPERAGR (KOD1, KOD2, KODPOK, KODPOK1, KODPOK2, "
                                 "GOD, D1) VALUES (1, 0, 22, 0, 0, 2024, '5')"));
    ASSERT_TRUE(m_a->open(5)); // 19 and 20 are attributes of the funds, 21 is free
    // Row 3 is code 22, now in FD_OPERAGR; row 0 is 19, an attribute; row 2 is 21, which is free.
    // Only row 2 may be deleted, and each refusal shows inFundsMessage.
    for (int row : {3, 0, 2}) {
        m_a->rows.setCurrentRow(row);
        m_a->prompter.clear();
        m_a->prompter.answer(Answer::Yes);
        const bool deleted = m_a->controller.deleteIndicator();
        EXPECT_EQ(deleted, row == 2) << row;
        if (!deleted) {
            EXPECT_EQ(m_a->messages().last(), IndicatorsController::inFundsMessage()) << row;
        }
    }
    EXPECT_EQ(column(*m_fact, QStringLiteral("SELECT KODELMT FROM POK WHERE KODFOLDER = 5 "
                                             "ORDER BY NPP")),
              (QVariantList{19, 20, 22}));
    // With none of its indicators in the funds a rubric goes.
    exec(*m_fact, QStringLiteral("DELETE FROM FD_OPERAGR WHERE KODPOK = 22"));
    // Moving 19 and 20 to rubric 4 leaves rubric 5 with only 22, which no fund row uses now.
    exec(*m_fact, QStringLiteral("UPDATE POK SET KODFOLDER = 4 WHERE KODFOLDER = 5 AND "
                                 "KODELMT IN (19, 20)"));
    m_a->controller.enterTree();
    // The tree is re-entered so that rubric 5 can be selected and deleted.
    ASSERT_TRUE(m_a->engine.selectKey(5));
    m_a->prompter.clear();
    m_a->prompter.answer(Answer::Yes);
    EXPECT_TRUE(m_a->controller.deleteRubric()) << m_a->messages().join('|').toStdString();
}

TEST_F(IndicatorsTest, ExportThenImportRecodesEveryIndicator) {
    const QString path = file("RUB3.DBF");
    // A name longer than the file's field goes in cut, and the user is told.
    const QString longName = QStringLiteral("Число врачей - всего") + QString(180, QChar(u'ж'));
    // The 200-character name exceeds the 150-character file field, so the export counts one cut
    // text.
    exec(*m_fact,
         QStringLiteral("UPDATE POK SET NAMEFOLDER = '%1' WHERE KODELMT = 10").arg(longName));
    ASSERT_TRUE(m_a->engine.selectKey(3));
    m_a->prompter.file(path);
    ASSERT_TRUE(m_a->controller.exportRubric());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Тексты длиннее полей файла записаны не полностью: 1")});
    {
        DbfTable t = DbfTable::open(path);
        // Six records: the rubric itself comes first with code 0, then its five indicators
        // starting at code 10.
        EXPECT_EQ(t.recordCount(), 6);
        EXPECT_EQ(t.text(0), QStringLiteral("Медицинские кадры"));
        EXPECT_EQ(t.integer(1), 0);
        t.next();
        EXPECT_EQ(t.text(0), longName.left(150));
        EXPECT_EQ(t.integer(1), 10);
        EXPECT_EQ(t.text(2), QStringLiteral("В01"));
    }
    // Exporting onto the file asks first; Cancel leaves it.
    m_a->prompter.file(path).answer(Answer::Cancel);
    // The existing file triggers a question, and Cancel makes exportRubric return false.
    EXPECT_FALSE(m_a->controller.exportRubric());

    // Codes 10 to 14 are taken, so the five imported indicators get before+1 to before+5; for
    // example, before = 40 gives 41 to 45. Each is listed in the protocol with its old code.
    const int before = maxCode();
    m_a->prompter.clear();
    m_a->prompter.file(path);
    ASSERT_TRUE(m_a->controller.importRubric());
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
    // The imported rubric is the newest in RUB, and it takes its name from the file's first
    // record.
    const int rubric = scalar(QStringLiteral("SELECT MAX(KODFOLDER) FROM RUB")).toInt();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NAMEFOLDER FROM RUB WHERE KODFOLDER = :R"), {{"R", rubric}})
            .toString(),
        QStringLiteral("Медицинские кадры"));
    QString expected = kHeader;
    const QVariantList names = column(
        *m_fact, QStringLiteral("SELECT NAMEFOLDER FROM POK WHERE KODFOLDER = 3 ORDER BY NPP"));
    const QVariantList codes =
        column(*m_fact, QStringLiteral("SELECT KODELMT FROM POK WHERE KODFOLDER = :R ORDER BY NPP"),
               {{"R", rubric}});
    ASSERT_EQ(codes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(codes[i].toInt(), before + 1 + i);
        expected += protocolLine(names[i].toString(), 10 + i, before + 1 + i);
    }
    EXPECT_EQ(m_a->protocolCaption, QStringLiteral("Протокол импорта показателей"));
    EXPECT_EQ(m_a->protocolText, expected);
    EXPECT_EQ(generator(), before + 5 + 3);
    // After the import, the tree shows the new rubric as current.
    EXPECT_EQ(m_a->tree.current()->text(), QStringLiteral("Медицинские кадры"));
    EXPECT_EQ(m_a->engine.keyOf(m_a->tree.current()), rubric);
}

TEST_F(IndicatorsTest, AFileWithoutHeaderKeepsFreeCodes) {
    const QString path = file("FREE.DBF");
    // There is no code-0 first record here, so the rubric gets the default name and both records
    // become indicators.
    writeFile(path, kFields,
              {{QStringLiteral("Новый"), 700, QString(), QStringLiteral("шт.")},
               {QStringLiteral("Занятый"), 3, QStringLiteral("З"), QString()}});
    // A taken code gets the first code above the directory's that the file does not hold.
    const int fresh = scalar(QStringLiteral("SELECT MAX(KODELMT) FROM POK")).toInt() + 1;
    // fresh is asserted to be below 700, so it is not a code the file itself holds; only the taken
    // code 3 is listed in the protocol.
    ASSERT_LT(fresh, 700);
    m_a->prompter.file(path);
    ASSERT_TRUE(m_a->controller.importRubric());
    const int rubric = scalar(QStringLiteral("SELECT MAX(KODFOLDER) FROM RUB")).toInt();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NAMEFOLDER FROM RUB WHERE KODFOLDER = :R"), {{"R", rubric}})
            .toString(),
        QStringLiteral("Импортированный сборник"));
    // A blank alternative code becomes the code's text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KODALT FROM POK WHERE KODELMT = 700")).toString(),
              QStringLiteral("700"));
    EXPECT_EQ(m_a->protocolText, kHeader + protocolLine(QStringLiteral("Занятый"), 3, fresh));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KODALT FROM POK WHERE KODELMT = :K"), {{"K", fresh}})
                  .toString(),
              QStringLiteral("З"));
    EXPECT_EQ(generator(), 703);
}

TEST_F(IndicatorsTest, FilesOfAnotherLayoutOrDamagedAreRefused) {
    const int rubrics = scalar(QStringLiteral("SELECT COUNT(*) FROM RUB")).toInt();
    const QString five = file("FIVE.DBF");
    // Four bad files and one missing file: an extra field, swapped field types, no records, a file
    // cut to 40 bytes, and a name that does not exist.
    writeFile(five, kFields + QStringList{QStringLiteral("Extra;C;5;0")},
              {{QStringLiteral("A"), 800, QString(), QString()}});
    const QString reordered = file("ORDER.DBF");
    writeFile(reordered,
              {QStringLiteral("NameFolder;C;150;0"), QStringLiteral("KodAlt;N;8;0"),
               QStringLiteral("KodElmt;C;20;0"), QStringLiteral("Eiz;C;12;0")},
              {{QStringLiteral("A"), 800, QString(), QString()}});
    const QString empty = file("EMPTY.DBF");
    writeFile(empty, kFields, {});
    const QString damaged = file("BAD.DBF");
    QFile::copy(five, damaged);
    QFile::resize(damaged, 40);
    // The prompter hands out one file per importRubric call, in this order, so message i belongs
    // to file i.
    m_a->prompter.file(five).file(reordered).file(empty).file(damaged).file(file("NONE.DBF"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(m_a->controller.importRubric());
    const QStringList texts = m_a->messages();
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], QStringLiteral("Файл не содержит справочник показателей"));
    EXPECT_EQ(texts[1], QStringLiteral("Файл не содержит справочник показателей"));
    EXPECT_EQ(texts[2], QStringLiteral("Загружаемый справочник пуст"));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("Ошибка при открытии. Повторите...\r\n\r\n")));
    EXPECT_TRUE(texts[3].contains(QStringLiteral("повреждён")));
    EXPECT_EQ(texts[4], QStringLiteral("Импортируемый файл не найден"));
    // None of the five attempts added a rubric.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RUB")).toInt(), rubrics);
}

TEST_F(IndicatorsTest, ARubricImportedByOneProgramReachesTheOther) {
    // b is a second program instance on the same databases.
    PokInstance b(*m_dbs);
    const QString path = file("FREE.DBF");
    writeFile(path, kFields,
              {{QStringLiteral("Раздел из файла"), 0, QString(), QString()},
               {QStringLiteral("Новый"), 700, QString(), QString()}});
    m_a->prompter.file(path);
    ASSERT_TRUE(m_a->controller.importRubric());
    ASSERT_TRUE(b.engine.selectKey(3));
    // b still has its tree from before a's import, so b's addRubric is refused; afterwards b can
    // select the imported rubric 7.
    EXPECT_FALSE(b.controller.addRubric());
    EXPECT_EQ(b.messages(),
              QStringList{QStringLiteral("Разделы изменены другим пользователем. Повторите...")});
    EXPECT_TRUE(b.engine.selectKey(7));
    EXPECT_EQ(b.tree.current()->text(), QStringLiteral("Раздел из файла"));
    // The other program's indicator grid is told too.
    ASSERT_TRUE(b.open(3));
    ASSERT_TRUE(m_a->open(3));
    // The same holds for indicators: after a adds one to rubric 3, b's add is refused with its own
    // message.
    ASSERT_TRUE(m_a->controller.addIndicator());
    b.prompter.clear();
    EXPECT_FALSE(b.controller.addIndicator());
    EXPECT_EQ(b.messages(),
              QStringList{QStringLiteral("Справочник изменен другим пользователем\r\n") +
                          QString(22, QLatin1Char(' ')) + QStringLiteral("Повторите...")});
}

TEST_F(IndicatorsTest, ACodeTakenByAnotherUserMeanwhileIsPassedOver) {
    // Another user inserts the next free code and commits while the import waits on it.
    const int next = maxCode() + 1;
    // The insert stays uncommitted in m_fact until the thread commits it 700 ms later.
    m_fact->startTransaction();
    exec(*m_fact,
         QStringLiteral("INSERT INTO POK (KODELMT, NPP, KODFOLDER, NAMEFOLDER) "
                        "VALUES (:C, 900, 5, 'Чужой')"),
         {{"C", next}});
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        m_fact->commit();
    });
    const QString path = file("TAKEN.DBF");
    writeFile(path, kFields, {{QStringLiteral("Занятый"), 3, QStringLiteral("З"), QString()}});
    m_a->prompter.file(path);
    const bool imported = m_a->controller.importRubric();
    // The thread is joined before any assertion, so it has finished with m_fact whatever the
    // result.
    other.join();
    ASSERT_TRUE(imported) << m_a->messages().join('|').toStdString();
    // The import passes over next and stores the taken code 3 as next + 1.
    EXPECT_EQ(m_a->protocolText, kHeader + protocolLine(QStringLiteral("Занятый"), 3, next + 1));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NAMEFOLDER FROM POK WHERE KODELMT = :C"), {{"C", next + 1}})
            .toString(),
        QStringLiteral("Занятый"));
}

// Codes no file or generator could carry are refused when typed and replaced when read;
// the protocol shows the code the file gave, a negative one included.
TEST_F(IndicatorsTest, CodesOutOfRangeAreRefusedTypedAndReplacedRead) {
    ASSERT_TRUE(m_a->open(5)); // 22 is free of fund values
    const int generatorBefore = generator();
    // 2147483647 is refused with the limit message and leaves the generator as it was. 5000 is
    // accepted and moves the generator to 5000.
    EXPECT_FALSE(m_a->type(3, "KodElmt", QStringLiteral("2147483647")));
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Код показателя не может быть больше 99999999")});
    EXPECT_EQ(generator(), generatorBefore);
    m_a->prompter.clear();
    EXPECT_TRUE(m_a->type(3, "KodElmt", QStringLiteral("5000")));
    EXPECT_EQ(generator(), 5000);

    const QString path = file("WIDE.DBF");
    // A 12-digit code field lets the file carry -5 and 2147483647. Both are replaced by the next
    // codes, 5001 and 5002, while the free code 800 is kept.
    writeFile(path,
              {QStringLiteral("NameFolder;C;150;0"), QStringLiteral("KodElmt;N;12;0"),
               QStringLiteral("KodAlt;C;20;0"), QStringLiteral("Eiz;C;12;0")},
              {{QStringLiteral("Минус"), -5, QString(), QString()},
               {QStringLiteral("Предельный"), 2147483647, QString(), QString()},
               {QStringLiteral("Свободный"), 800, QString(), QString()}});
    m_a->controller.enterTree();
    m_a->prompter.clear();
    m_a->prompter.file(path);
    ASSERT_TRUE(m_a->controller.importRubric()) << m_a->messages().join('|').toStdString();
    // Takes the read code as text, so the protocol's '-5' can be checked exactly as written.
    const auto line = [](const QString& name, const QString& read, int stored) {
        return name.leftJustified(34) + read.rightJustified(11) +
               QString::number(stored).rightJustified(11) + QStringLiteral("\r\n");
    };
    EXPECT_EQ(m_a->protocolText,
              kHeader + line(QStringLiteral("Минус"), QStringLiteral("-5"), 5001) +
                  line(QStringLiteral("Предельный"), QStringLiteral("2147483647"), 5002));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM POK WHERE KODELMT = 800")).toInt(), 1);
    EXPECT_EQ(generator(), 5002 + 3);

    // Exported again, the names in Windows punctuation are told as changed; the one
    // question about the existing file comes from the program, in Russian.
    exec(*m_fact, QStringLiteral("UPDATE POK SET NAMEFOLDER = 'Койки «дневные» — всего' "
                                 "WHERE KODELMT = 800"));
    const int rubric = scalar(QStringLiteral("SELECT MAX(KODFOLDER) FROM RUB")).toInt();
    // The outline is rebuilt so that the newly imported rubric can be selected for export.
    m_a->engine.closeDataset();
    m_a->engine.BuildOutline();
    ASSERT_TRUE(m_a->engine.selectKey(rubric));
    m_a->prompter.clear();
    // Exporting onto WIDE.DBF again asks once, answered Ok. The second message counts the one name
    // whose quotes and dash were replaced.
    m_a->prompter.file(path).answer(Answer::Ok);
    ASSERT_TRUE(m_a->controller.exportRubric()) << m_a->messages().join('|').toStdString();
    EXPECT_EQ(m_a->messages(),
              (QStringList{Prompter::replaceQuestion(QStringLiteral("WIDE.DBF")),
                           QStringLiteral("Знаки, которых нет в кодировке файла (DOS 866), "
                                          "заменены близкими по виду в текстах: 1")}));
    DbfTable t = DbfTable::open(path);
    // Scans to the record with code 800, whose name must hold plain quotes and a hyphen.
    for (t.first(); !t.eof() && t.integer(1) != 800; t.next()) {
    }
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.text(0), QStringLiteral("Койки \"дневные\" - всего"));
}

/*
 * Tests the objects directory, which is stored in table ELM, covering its filter, its NPP ordering
 * rule, grid edits, deletion, DBF export and import, and concurrent changes. ElmModel pairs a row
 * set over quElm with an ObjectsController on one FactInstance, loading the list and attaching
 * grid editing at construction. ObjectsTest extends FactTest with NPP lookups. Each test acts
 * through the controller or the grid, then checks the database directly and the messages recorded
 * by the scripted prompter. Two ElmModels on separate FactInstances stand for two running
 * programs.
 */
#include "directories/ObjectsController.h"
#include "directories/AggregationFixture.h"
#include "directories/DbfSavePath.h"
#include "dbf/DbfTable.h"
#include "outline/ElementRowSet.h"
#include "core/Prompter.h"

#include <QTemporaryDir>

namespace {

// The objects directory of one running program.
struct ElmModel {
    // Each model starts on a loaded, editable list.
    explicit ElmModel(FactInstance& i)
        : rows(i.dm.query(QStringLiteral("quElm"))), controller(i.dm, i.prompter, rows, i.state) {
        controller.load();
        controller.attachGridEditing();
    }
    // Types into the grid as the user does.
    bool type(int row, int column, const QVariant& value) {
        // Columns are addressed by position: the tests use 0 for the code, 1 for the name, and 2
        // and 3 for the memberships shown as KOD1 and KOD2.
        return rows.setData(rows.index(row, column), value, Qt::EditRole);
    }
    QVariantList codes() const {
        QVariantList out;
        // Gives the codes in display order, which is what the ordering checks compare.
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, QStringLiteral("KODFOLDER"));
        return out;
    }
    // Returned as a double, so the tests compare codes against values such as 9.0.
    double current() const { return rows.value(QStringLiteral("KODFOLDER")).toDouble(); }

    ElementRowSet rows;
    ObjectsController controller;
};

class ObjectsTest : public FactTest {
protected:
    QVariantList npps() { return column(QStringLiteral("SELECT NPP FROM ELM ORDER BY NPP")); }
    // Reads the NPP of one object, looked up by its code.
    double nppOf(int code) {
        return scalar(QStringLiteral("SELECT NPP FROM ELM WHERE KODFOLDER = :K"), {{"K", code}})
            .toDouble();
    }
};

} // namespace

TEST(ObjectFilter, ConditionsForTheSetValuesOnly) {
    // Values are set by position in the constructor's list, not by number. So set(1, 7) fills the
    // entry for 3 and set(2, 2.5) the entry for 4, giving conditions on KOD3 and KOD4. accepts
    // passes anything at an unset position (0) and needs an equal value at a set one, so 2.0 fails
    // against 2.5.
    ObjectFilter f({1, 3, 4});
    EXPECT_FALSE(f.isActive());
    EXPECT_EQ(f.whereClause(), QString());
    f.set(1, 7);
    f.set(2, 2.5);
    EXPECT_TRUE(f.isActive());
    EXPECT_EQ(f.whereClause(), QStringLiteral("WHERE KOD3 = :KodFilter3 AND KOD4 = :KodFilter4"));
    EXPECT_TRUE(f.accepts(0, QVariant()));
    EXPECT_TRUE(f.accepts(1, 7.0));
    EXPECT_FALSE(f.accepts(1, QVariant()));
    EXPECT_FALSE(f.accepts(2, 2.0));
    f.clear();
    EXPECT_FALSE(f.isActive());
}

TEST_F(ObjectsTest, AddingAndMovingFollowTheNppRule) {
    // Codes 1 to 3 get NPP 100, 101 and 102 and codes 4 to 8 get 1004 to 1008, leaving no integer
    // gap after the current first object.
    exec(QStringLiteral("UPDATE ELM SET NPP = 99 + KODFOLDER WHERE KODFOLDER <= 3"));
    exec(QStringLiteral("UPDATE ELM SET NPP = 1000 + KODFOLDER WHERE KODFOLDER > 3"));
    ElmModel m(*m_a);
    ASSERT_EQ(m.rows.count(), 8);
    // 100/101/102: no room after 100, none after 101 either: everything renumbered.
    ASSERT_TRUE(m.controller.addObject()) << m_a->messages().join('|').toStdString();
    // After renumbering in steps of 100, new object 9 lands halfway between 100 and 200, at 150.
    EXPECT_EQ(m.current(), 9.0);
    EXPECT_EQ(nppOf(9), 150);
    EXPECT_EQ(nppOf(1), 100);
    EXPECT_EQ(nppOf(2), 200);
    EXPECT_EQ(nppOf(3), 300);
    EXPECT_EQ(nppOf(8), 800);
    // A gap of one: the following object moves into its own gap.
    exec(QStringLiteral("UPDATE ELM SET NPP = 151 WHERE KODFOLDER = 2"));
    m.controller.reopenAt(9.0);
    ASSERT_TRUE(m.controller.addObject());
    EXPECT_EQ(m.current(), 10.0);
    EXPECT_EQ(nppOf(2), 225);
    EXPECT_EQ(nppOf(10), 187);
    // Adding after the last object puts it a step further.
    m.rows.last();
    ASSERT_TRUE(m.controller.addObject());
    EXPECT_EQ(nppOf(11), 900);

    // Dropped on the first row: half its position; on the title row: the end.
    ASSERT_EQ(m.rows.value(2, QStringLiteral("KODFOLDER")).toDouble(), 10.0);
    ASSERT_TRUE(m.controller.moveObject(2, 0));
    EXPECT_EQ(m.current(), 10.0);
    EXPECT_EQ(nppOf(10), 50);
    // Row 0 is now code 10. The title row sends it one step past the last NPP, 900 + 100 = 1000,
    // and it becomes the last row.
    ASSERT_TRUE(m.controller.moveObject(0, -1));
    EXPECT_EQ(nppOf(10), 1000);
    EXPECT_EQ(m.codes().last(), 10.0);
    EXPECT_TRUE(m_a->messages().isEmpty());
}

TEST_F(ObjectsTest, FilteredListAddsMembersRightAfterTheCurrentObject) {
    ElmModel m(*m_a);
    EXPECT_EQ(m.controller.attachedNames(),
              (QStringList{QStringLiteral("Территории"), QStringLiteral("Виды учреждений")}));
    // This filters the first attached directory, Территории, to node 4. The matching grid column
    // then shows the node's name in its header instead of the directory's.
    ASSERT_TRUE(m.controller.applyFilter(0, 4, QStringLiteral("Город Заречный")));
    EXPECT_EQ(m.codes(), (QVariantList{1.0, 4.0, 5.0, 6.0}));
    EXPECT_EQ(m.rows.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Город Заречный"));
    m.rows.setCurrentRow(1);
    // Current row 1 is code 4, so new object 9 is listed right after it. It takes its KOD1 of 4
    // from the filter, and the query also checks AGR1, AGR2 and an empty KOD2.
    ASSERT_TRUE(m.controller.addObject());
    EXPECT_EQ(m.codes(), (QVariantList{1.0, 4.0, 9.0, 5.0, 6.0}));
    EXPECT_EQ(nppOf(9), 450);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(KOD1 AS INTEGER) || '/' || AGR1 || '/' || AGR2 "
                                    "|| '/' || CAST(COALESCE(KOD2, 0) AS INTEGER) FROM ELM "
                                    "WHERE KODFOLDER = 9"))
                  .toString(),
              QStringLiteral("4/1/2/0"));
    // A membership typed away from the filtered node takes the object out of the list.
    m.rows.setCurrentRow(1);
    // Object 4 now belongs to node 2. Following the filter drops it from the list, and the current
    // row falls to object 9, which moved up into its place.
    ASSERT_TRUE(m.type(1, ObjectsController::membershipColumn(0), QStringLiteral("2")));
    EXPECT_TRUE(m.controller.followFilterAfterEdit());
    EXPECT_EQ(m.codes(), (QVariantList{1.0, 9.0, 5.0, 6.0}));
    EXPECT_EQ(m.current(), 9.0);
    // Without the filter all 9 objects return and the header shows the directory name again.
    m.controller.removeFilter();
    EXPECT_EQ(m.rows.count(), 9);
    EXPECT_EQ(m.rows.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Территории"));
    EXPECT_TRUE(m_a->messages().isEmpty());
}

TEST_F(ObjectsTest, GridEditsCodesMembershipsAndTheirRefusals) {
    ElmModel m(*m_a);
    // The code column is shown only.
    EXPECT_FALSE(m.rows.flags(m.rows.index(0, 0)) & Qt::ItemIsEditable);
    // The edit is refused and no row with code 77 is written.
    EXPECT_FALSE(m.type(0, 0, 77));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KODFOLDER = 77")), 0);
    EXPECT_TRUE(m.type(0, 1, QStringLiteral("Больница")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAMEFOLDER FROM ELM WHERE KODFOLDER = 1")).toString(),
              QStringLiteral("Больница"));
    // A node that the directory does not have is refused by the reference.
    EXPECT_FALSE(m.type(0, 2, QStringLiteral("99")));
    EXPECT_FALSE(m.type(0, 2, QStringLiteral("x")));
    EXPECT_EQ(m_a->messages(),
              (QStringList{QStringLiteral("В справочнике \"Территории\" нет такого объекта"),
                           QStringLiteral("Код объекта должен быть числом больше нуля")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KOD1 FROM ELM WHERE KODFOLDER = 1")).toDouble(), 4.0);
    // An empty value clears the membership to NULL instead of being refused.
    EXPECT_TRUE(m.type(0, 3, QString()));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT KOD2 FROM ELM WHERE KODFOLDER = 1")).isNull());

    // The picker's path: the hint, the nodes and the stored choice.
    EXPECT_EQ(m.controller.nodeName(0, 4.0), QStringLiteral("Город Заречный"));
    EXPECT_EQ(m.controller.nodeName(0, 42.0), QString());
    m.rows.setCurrentRow(0);
    ASSERT_TRUE(m.controller.mayChangeMemberships());
    // The second argument is the text for an empty directory. The second directory has 5 nodes
    // here, so that text is not in play.
    EXPECT_EQ(m.controller.nodesOf(1, QStringLiteral("Справочник пуст")).size(), 5);
    ASSERT_TRUE(m.controller.setMembership(1, 5));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KOD2 FROM ELM WHERE KODFOLDER = 1")).toDouble(), 5.0);
    EXPECT_EQ(m.current(), 1.0);
}

TEST_F(ObjectsTest, AnObjectHoldingDataIsKeptWithARussianMessage) {
    ElmModel m(*m_a);
    // Object 1 has rows in FD_DOLGELM, which is what makes deletion refuse.
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM FD_DOLGELM WHERE KODFOLDER = 1")), 0);
    EXPECT_FALSE(m.controller.deleteObject());
    EXPECT_EQ(m_a->messages(), QStringList{QStringLiteral(
                                   "Объект не удален: в фондах данных хранятся его значения")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM")), 8);
    EXPECT_EQ(m.current(), 1.0);
    ASSERT_TRUE(m.controller.addObject());
    EXPECT_EQ(m.current(), 9.0);
    // The new object 9 has no data, so it goes. The count returns to 8 and the current row moves
    // to the next row, code 2.
    ASSERT_TRUE(m.controller.deleteObject());
    EXPECT_EQ(m.current(), 2.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM")), 8);
}

TEST_F(ObjectsTest, ExportUnderAFilterAsksAndWritesTheFilteredObjects) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ELM.DBF"));
    ElmModel m(*m_a);
    m.controller.applyFilter(1, 5, QStringLiteral("ФАП"));
    // The question comes before the file dialog. Yes cancels the export, so no file is written.
    m_a->prompter.answer(Answer::Yes);
    EXPECT_FALSE(m.controller.exportObjects());
    m_a->prompter.answer(Answer::No).file(path);
    // No continues to the file dialog; the same question is therefore shown twice in all.
    ASSERT_TRUE(m.controller.exportObjects());
    EXPECT_EQ(
        m_a->messages(),
        QStringList(2, QStringLiteral("На справочнике действует фильтр. Отменить экспорт ?")));
    DbfTable t = DbfTable::open(path);
    EXPECT_EQ(t.fieldNames(),
              (QStringList{QStringLiteral("KodFolder"), QStringLiteral("NameFolder"),
                           QStringLiteral("Kod1"), QStringLiteral("Kod2")}));
    QList<double> codes;
    for (t.first(); !t.eof(); t.next()) {
        codes << t.number(0);
        EXPECT_EQ(t.number(3), 5.0);
    }
    // Only the filtered objects, 7 and 8, are written, each with Kod2 = 5.
    EXPECT_EQ(codes, (QList<double>{7, 8}));
    // The import is refused while filtered.
    m_a->prompter.clear();
    // Under a filter, import is refused outright with a message and no question.
    EXPECT_FALSE(m.controller.importObjects());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("На справочнике действует фильтр\r\nИмпорт запрещен")});
}

TEST_F(ObjectsTest, ImportTakesWhatItCanAndSaysWhatItDropped) {
    // Directory 2 is removed from the objects' memberships, so only directory 1 is attached and
    // KOD2 and KOD3 from the file are ignored.
    exec(QStringLiteral("UPDATE SPISAGR SET ISINELM = 'F' WHERE NUMAGR = 2"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IN.DBF"));
    {
        DbfTable t = DbfTable::create(
            path,
            ParseFieldList({QStringLiteral("KODFOLDER;N;20;4"),
                            QStringLiteral("NAMEFOLDER;C;200;0"), QStringLiteral("KOD1;N;10;4"),
                            QStringLiteral("KOD2;N;10;4"), QStringLiteral("KOD3;N;10;4")}));
        auto add = [&](double code, const char* name, double k1, double k2) {
            t.append();
            t.setNumber(0, code);
            t.setText(1, QString::fromUtf8(name));
            t.setNumber(2, k1);
            t.setNumber(3, k2);
            t.setNumber(4, 7);
        };
        // Three records: code 3 already exists, node 99 is unknown in directory 1, and the
        // fractional node 3.7 tests how a membership is read.
        add(3, "Копия", 2, 5);
        add(50, "Без района", 99, 5);
        add(51, "Новая", 3.7, 4);
        t.save();
    }
    ElmModel m(*m_a);
    ASSERT_EQ(m.controller.attached(), QList<int>{1});
    m_a->prompter.file(path);
    ASSERT_TRUE(m.controller.importObjects());
    // The message counts all three records as loaded and one as losing its membership: the record
    // with node 99.
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Загружено объектов: 3\r\nУ 1 из них не сохранена "
                                         "принадлежность: в справочниках независимых объектов нет "
                                         "указанных кодов")});
    // The list grows from 8 to 11 rows while the current row stays on object 8.
    EXPECT_EQ(m.rows.count(), 11);
    EXPECT_EQ(m.current(), 8.0);
    // The clashing code 3 is stored as new code 9. Code 50 keeps its code with no KOD1. Code 51
    // keeps its code and reads back with KOD1 3. None gets a KOD2, and all show AGR2 as 2.
    EXPECT_EQ(column(QStringLiteral("SELECT CAST(KODFOLDER AS INTEGER) || ':' || "
                                    "CAST(COALESCE(KOD1, 0) AS INTEGER) || ':' || "
                                    "CAST(COALESCE(KOD2, 0) AS INTEGER) || ':' || AGR2 FROM ELM "
                                    "WHERE NPP > 800 ORDER BY NPP")),
              (QVariantList{QStringLiteral("9:2:0:2"), QStringLiteral("50:0:0:2"),
                            QStringLiteral("51:3:0:2")}));
    // Imported objects follow 800 in steps of 100, ending at 1100.
    EXPECT_EQ(npps().last().toDouble(), 1100);

    // KOD2 without KOD1 is not an objects file.
    const QString wrong = dir.filePath(QStringLiteral("WRONG.DBF"));
    DbfTable w = DbfTable::create(wrong, ParseFieldList({QStringLiteral("KODFOLDER;N;20;4"),
                                                         QStringLiteral("NAMEFOLDER;C;200;0"),
                                                         QStringLiteral("KOD2;N;10;4")}));
    w.save();
    m_a->prompter.clear();
    m_a->prompter.file(wrong);
    EXPECT_FALSE(m.controller.importObjects());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Файл не содержит справочник подчиненных объектов")});
}

TEST_F(ObjectsTest, AnotherProgramsChangeIsShownBeforeAdding) {
    // Two instances on the same databases act as two programs.
    FactInstance other(*m_dbs);
    ElmModel mine(*m_a);
    ElmModel theirs(other);
    theirs.rows.last();
    ASSERT_TRUE(theirs.controller.addObject());
    // The first attempt only reloads the list, which now holds the other program's object, and
    // reports the change. The retry succeeds and takes the next code, 10.
    EXPECT_FALSE(mine.controller.addObject());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Справочник изменен другим пользователем. Повторите...")});
    EXPECT_EQ(mine.rows.count(), 9);
    ASSERT_TRUE(mine.controller.addObject());
    EXPECT_EQ(mine.current(), 10.0);
}

// Codes beyond the usual widths travel whole through the grid, the file and back; codes
// below 1 get new ones; a name in Windows punctuation reaches the DOS file readable.
TEST_F(ObjectsTest, LargeCodesAndCodesBelowOneTravelThroughTheFile) {
    // 3000000000 is above the 32-bit signed integer limit of 2147483647, so codes must not pass
    // through int.
    exec(QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                        "VALUES (3000000000, 1, 'Дальний район', 5000, 1)"));
    exec(QStringLiteral("UPDATE ELM SET KOD1 = 3000000000, NAMEFOLDER = "
                        "'Больница «Надежда» — филиал' WHERE KODFOLDER = 2"));
    ElmModel m(*m_a);
    ASSERT_TRUE(m.rows.locate(QStringLiteral("KODFOLDER"), 2.0));
    const int row = m.rows.currentRow();
    EXPECT_EQ(m.rows.data(m.rows.index(row, 2), Qt::DisplayRole).toString(),
              QStringLiteral("3000000000"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ELM.DBF"));
    m_a->prompter.file(path);
    ASSERT_TRUE(m.controller.exportObjects()) << m_a->messages().join('|').toStdString();
    // Exactly one text, the name with «» and —, is reported as replaced on the way to the DOS
    // file.
    EXPECT_EQ(m_a->messages(), QStringList{replacedTextsMessage(1)});
    {
        DbfTable t = DbfTable::open(path);
        ASSERT_EQ(t.fieldCount(), 4);
        // Both membership fields are 20 wide, enough for a ten-digit code with four decimals.
        EXPECT_EQ(t.header().fields[2].length, 20);
        EXPECT_EQ(t.header().fields[3].length, 20);
        // The second record is object 2, with the guillemets and dash turned into ASCII quotes and
        // a hyphen.
        t.first();
        t.next();
        EXPECT_EQ(t.number(0), 2.0);
        EXPECT_EQ(t.text(1), QStringLiteral("Больница \"Надежда\" - филиал"));
        EXPECT_EQ(t.number(2), 3000000000.0);
    }
    // Onto the same file: asked once; Cancel leaves the file.
    m_a->prompter.clear();
    m_a->prompter.file(path).answer(Answer::Cancel);
    // Cancel on the replace question stops the export; the earlier file still holds 8 records.
    EXPECT_FALSE(m.controller.exportObjects());
    EXPECT_EQ(m_a->messages(), QStringList{Prompter::replaceQuestion(QStringLiteral("ELM.DBF"))});
    EXPECT_EQ(DbfTable::open(path).recordCount(), 8);

    const QString in = dir.filePath(QStringLiteral("IN.DBF"));
    {
        DbfTable t = DbfTable::create(in, ParseFieldList({QStringLiteral("KODFOLDER;N;20;4"),
                                                          QStringLiteral("NAMEFOLDER;C;200;0"),
                                                          QStringLiteral("KOD1;N;20;4")}));
        auto add = [&](double code, const char* name, double kod1) {
            t.append();
            t.setNumber(0, code);
            t.setText(1, QString::fromUtf8(name));
            t.setNumber(2, kod1);
        };
        // Codes 0 and -3 are below 1 and get new codes 9 and 10. 3000000001 is free and is kept
        // along with its large KOD1.
        add(0, "Ноль", 1);
        add(-3, "Минус", 2);
        add(3000000001.0, "Дальняя", 3000000000.0);
        t.save();
    }
    QString protocol;
    m.controller.setProtocolShower([&](const QString&, const QString& text) { protocol = text; });
    m_a->prompter.clear();
    m_a->prompter.file(in);
    ASSERT_TRUE(m.controller.importObjects()) << m_a->messages().join('|').toStdString();
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT KODFOLDER FROM ELM WHERE NPP > 800 ORDER BY NPP")),
              (QVariantList{9.0, 10.0, 3000000001.0}));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT KOD1 FROM ELM WHERE KODFOLDER = 3000000001")).toDouble(),
        3000000000.0);
    // Each protocol row is the name padded to 34 characters, then the old code right-aligned to 11
    // as read with four decimals, then the new code right-aligned to 11, ending in CRLF.
    const auto line = [](const char* name, const char* read, const char* stored) {
        return QString::fromUtf8(name).leftJustified(34) +
               QString::fromUtf8(read).rightJustified(11) +
               QString::fromUtf8(stored).rightJustified(11) + QStringLiteral("\r\n");
    };
    // The protocol lists only renumbered objects, under a header and a line of 57 dashes, and
    // nothing goes to a message box.
    EXPECT_EQ(protocol,
              QStringLiteral("Наименование объекта               Код старый  Код новый\r\n") +
                  QString(57, QLatin1Char('-')) + QStringLiteral("\r\n") +
                  line("Ноль", "0.0000", "9") + line("Минус", "-3.0000", "10"));
}

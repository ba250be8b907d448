/*
 * Drives AggregationController against the test databases through a window model that pairs it
 * with an OutlineEngine over one directory of AGR nodes. The tests delete a node together with its
 * child, and edit a node code that must be carried into the ELM memberships and the FD_OPERAGR and
 * FD_DOLGAGR rows. They also export and import nodes through a DBF file, and catch a change made
 * by a second FactInstance. Nodes coded below 1 must never touch another directory's rows.
 * Questions and file choices come from the instance's scripted prompter, and the tests compare the
 * messages it showed.
 */
#include "directories/AggregationController.h"
#include "directories/AggregationFixture.h"
#include "dbf/DbfTable.h"

#include <QTemporaryDir>

namespace {

// The node tree of one directory in a running program.
struct AgrWindowModel {
    // BuildOutline loads the directory's nodes before any test selects one.
    AgrWindowModel(FactInstance& i, int numAgr)
        : engine(i.dm, AggregationController::Descriptor(numAgr, TestDatabases::user()), tree,
                 i.prompter, i.state),
          controller(i.dm, i.prompter, engine, numAgr) {
        engine.BuildOutline();
    }
    // Declared before engine, which receives it in its constructor; members are built in
    // declaration order, so tree exists by then.
    OutlineTree tree;
    OutlineEngine<double> engine;
    AggregationController controller;
};

class AggregationTest : public FactTest {
protected:
    void SetUp() override {
        // The base fixture runs first; every row added below has KOD1 = 0 and KODPOK = 1.
        FactTest::SetUp();
        // Aggregated values under the hospital nodes (2 and its child 3) and elsewhere.
        for (int kod2 : {2, 3, 4})
            exec(QStringLiteral("INSERT INTO FD_OPERAGR (KOD1, KOD2, KODPOK, KODPOK1, KODPOK2, "
                                "GOD, D1) VALUES (0, :K, 1, 0, 99, 2024, '7')"),
                 {{"K", kod2}});
        // One FD_DOLGAGR row as well, under node 3 only.
        exec(QStringLiteral("INSERT INTO FD_DOLGAGR (KOD1, KOD2, KODPOK, KODPOK1, KODPOK2, D1) "
                            "VALUES (0, 3, 1, 0, 99, '8')"));
    }
    // Counts matching rows of both fund tables in one query; the same condition is spliced into
    // both subqueries, so it must be valid for each.
    int rows(const char* where) {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM FD_OPERAGR WHERE %1) + "
                                    "(SELECT COUNT(*) FROM FD_DOLGAGR WHERE %1) FROM RDB$DATABASE")
                         .arg(QString::fromLatin1(where)));
    }
};

} // namespace

TEST_F(AggregationTest, DeletingANodeWithAChildClearsMembershipsAndValuesOfBoth) {
    AgrWindowModel m(*m_a, 2);
    ASSERT_TRUE(m.engine.selectKey(2.0));
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 IN (2, 3)")), 0);
    // No keeps everything.
    const int values = rows("KOD2 IN (2, 3)");
    const int others = rows("KOD2 = 4");
    ASSERT_GE(values, 3);
    m_a->prompter.answer(Answer::No);
    EXPECT_FALSE(m.controller.deleteNode());
    EXPECT_EQ(m_a->prompter.shown().last().defaultButton, Answer::No);
    EXPECT_EQ(rows("KOD2 IN (2, 3)"), values);

    m_a->prompter.answer(Answer::Yes);
    ASSERT_TRUE(m.controller.deleteNode()) << m_a->messages().join('|').toStdString();
    EXPECT_EQ(m_a->messages(),
              QStringList(2, QStringLiteral("Вы действительно хотите удалить объект ?")));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM AGR WHERE NUMAGR = 2 AND KODFOLDER IN (2, 3)")),
        0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 IN (2, 3)")), 0);
    EXPECT_EQ(rows("KOD2 IN (2, 3)"), 0);
    // Other nodes, their members and values, and directory 1 stay.
    EXPECT_EQ(rows("KOD2 = 4"), others);
    // Node 4 keeps its two memberships from the fixture.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 = 4")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AGR WHERE NUMAGR = 1")), 4);
    // The engine's key list drops 2 and 3 together, leaving 1, 4 and 5.
    EXPECT_EQ(m.engine.arrays().keys, (std::vector<double>{1, 4, 5}));
}

TEST_F(AggregationTest, NodeCodeIsCheckedAndCarriedToObjectsAndFunds) {
    AgrWindowModel m(*m_a, 2);
    ASSERT_TRUE(m.engine.selectKey(3.0));
    EXPECT_EQ(m.controller.codeText(), QStringLiteral("3"));
    using E = AggregationController::CodeEdit;
    // Zero, a negative number and a non-number each return Invalid with a message, and node 3
    // keeps its code.
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("0")), E::Invalid);
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("-5")), E::Invalid);
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("abc")), E::Invalid);
    EXPECT_EQ(m_a->messages(), (QStringList{QStringLiteral("Код объекта должен быть больше нуля"),
                                            QStringLiteral("Код объекта должен быть больше нуля"),
                                            QStringLiteral("Код объекта должен быть числовым")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AGR WHERE NUMAGR = 2 AND KODFOLDER = 3")),
              1);
    // A code used by another node of the directory is refused in the system's words.
    m_a->prompter.clear();
    // Restored means the refused edit put the old code back, as codeText then shows.
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("4")), E::Restored);
    EXPECT_EQ(m_a->messages(), QStringList{QStringLiteral("Код 4 уже есть в справочнике")});
    EXPECT_EQ(m.controller.codeText(), QStringLiteral("3"));

    const int members = count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 = 3"));
    const int values = rows("KOD2 = 3");
    ASSERT_GT(members, 0);
    m_a->prompter.clear();
    // Fractional codes are allowed; Stored moves the memberships and fund rows from 3 to 33.5 with
    // no message.
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("33.5")), E::Stored);
    EXPECT_TRUE(m_a->messages().isEmpty());
    EXPECT_EQ(m.controller.codeText(), QStringLiteral("33.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 = 33.5")), members);
    EXPECT_EQ(rows("KOD2 = 33.5"), values);
    EXPECT_EQ(rows("KOD2 = 3"), 0);
    // The tree keeps working with the new key.
    m.engine.BuildOutline();
    EXPECT_TRUE(m.engine.selectKey(33.5));
    // Objects follow in the same transaction also where the reference is missing.
    m_fact->close();
    dbtest::exec(m_a->dm.dbMain, QStringLiteral("ALTER TABLE ELM DROP CONSTRAINT INTEGELM_2"));
    m_fact->open();
    // With the ELM constraint dropped, the move from 33.5 to 34 must still carry the members and
    // fund rows through the controller's own updates.
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("34")), E::Stored);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD2 = 34")), members);
    EXPECT_EQ(rows("KOD2 = 34"), values);
}

TEST_F(AggregationTest, ExportAndImportIntoItselfAppendsCopiesUnderNewCodes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AGR1.DBF"));
    AgrWindowModel m(*m_a, 1);
    // The prompter hands this path to export and import in place of a file dialog.
    m_a->prompter.file(path);
    ASSERT_TRUE(m.controller.exportNodes()) << m_a->messages().join('|').toStdString();
    {
        DbfTable t = DbfTable::open(path);
        // Field names keep their mixed case as exported, NameFOLDER included.
        EXPECT_EQ(t.fieldNames(),
                  (QStringList{QStringLiteral("KodFolder"), QStringLiteral("NameFOLDER"),
                               QStringLiteral("nLevel")}));
        EXPECT_EQ(t.recordCount(), 4);
        t.first();
        // The second record is a level-2 node.
        t.next();
        EXPECT_EQ(t.text(1), QStringLiteral("Северный район"));
        EXPECT_EQ(t.integer(2), 2);
    }
    m_a->prompter.file(path);
    ASSERT_TRUE(m.controller.importNodes()) << m_a->messages().join('|').toStdString();
    // Importing into the same directory appends all four nodes again as codes 5 to 8, with their
    // levels repeated, so no original is overwritten.
    EXPECT_EQ(column(QStringLiteral("SELECT KODFOLDER FROM AGR WHERE NUMAGR = 1 ORDER BY NPP")),
              (QVariantList{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}));
    EXPECT_EQ(column(QStringLiteral("SELECT NLEVEL FROM AGR WHERE NUMAGR = 1 ORDER BY NPP")),
              (QVariantList{1, 2, 2, 2, 1, 2, 2, 2}));
    EXPECT_EQ(m.engine.arrays().size(), 8);
    // ascending() confirms the engine's keys stayed in order after the append.
    EXPECT_TRUE(m.engine.arrays().ascending());

    // Files of another kind and empty directories are named as such.
    m_a->prompter.clear();
    AgrWindowModel empty(*m_a, 3);
    // Directory 3 has no nodes, so export refuses with the empty-directory message.
    EXPECT_FALSE(empty.controller.exportNodes());
    // Its fields differ from the exported set, so import refuses it as a file of another kind.
    DbfTable other = DbfTable::create(
        dir.filePath(QStringLiteral("X.DBF")),
        ParseFieldList({QStringLiteral("KODFOLDER;N;10;0"), QStringLiteral("NAME;C;10;0")}));
    other.save();
    m_a->prompter.file(dir.filePath(QStringLiteral("X.DBF")));
    EXPECT_FALSE(m.controller.importNodes());
    // A path with no file behind it gives the not-found message.
    m_a->prompter.file(dir.filePath(QStringLiteral("none.DBF")));
    EXPECT_FALSE(m.controller.importNodes());
    EXPECT_EQ(m_a->messages(), (QStringList{QStringLiteral("Справочник пуст"),
                                            QStringLiteral("Файл не содержит справочник "
                                                           "независимых объектов"),
                                            QStringLiteral("Файл не найден")}));
}

// Another program deleted the node meanwhile: the tree is rebuilt, nothing deleted.
TEST_F(AggregationTest, AChangeByAnotherProgramIsSeenBeforeDeleting) {
    // Both trees are built before the other instance deletes node 4, so mine still lists 4 when it
    // tries to delete node 3.
    FactInstance other(*m_dbs);
    AgrWindowModel mine(*m_a, 1);
    AgrWindowModel theirs(other, 1);
    ASSERT_TRUE(theirs.engine.selectKey(4.0));
    other.prompter.answer(Answer::Yes);
    ASSERT_TRUE(theirs.controller.deleteNode());
    ASSERT_TRUE(mine.engine.selectKey(3.0));
    // The delete is refused and the tree is rebuilt from the database, so its keys lose 4 and node
    // 3 stays.
    EXPECT_FALSE(mine.controller.deleteNode());
    EXPECT_EQ(m_a->messages(),
              QStringList{QStringLiteral("Справочник изменен другим пользователем. Повторите...")});
    EXPECT_EQ(mine.engine.arrays().keys, (std::vector<double>{1, 2, 3}));
    // Memberships of the deleted node went too, so objects lost it (and their flag was raised).
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELM WHERE KOD1 = 4")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PELM FROM USERS WHERE KODUSER = :K"),
                     {{"K", *m_a->dm.instanceKey()}})
                  .toInt(),
              1);
}

// A file from elsewhere brings nodes coded 0, negative or blank; an older database still
// holds a node coded 0. Neither may ever take the fund rows of another directory along.
TEST_F(AggregationTest, CodesBelowOneAreRecodedAndNeverMatchOtherDirectoriesFunds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AGR.DBF"));
    {
        // Written with the exported field layout, so import accepts the file as a node directory.
        DbfTable t = DbfTable::create(path, ParseFieldList({QStringLiteral("KodFolder;N;20;4"),
                                                            QStringLiteral("NameFOLDER;C;140;0"),
                                                            QStringLiteral("nLevel;N;10;0")}));
        // Nodes coded 0, −7 and blank must get new codes; 12.5, 3000000000 and 5 keep theirs,
        // since directory 1 only holds 1 to 4.
        const std::vector<std::pair<QVariant, QString>> nodes{
            {0.0, QStringLiteral("Нулевой")},          {-7.0, QStringLiteral("Отрицательный")},
            {QVariant(), QStringLiteral("Без кода")},  {12.5, QStringLiteral("Дробный")},
            {3000000000.0, QStringLiteral("Дальний")}, {5.0, QStringLiteral("Пятый")}};
        for (const auto& [code, name] : nodes) {
            t.append();
            if (!code.isNull())
                t.setNumber(0, code.toDouble());
            t.setText(1, name);
            t.setNumber(2, 1);
        }
        t.save();
    }
    // The KOD1 = 0 rows are directory 2's fund rows, and their count must never change.
    const int others = rows("KOD1 = 0");
    const int second = rows("KOD2 IN (2, 3, 4)");
    ASSERT_GE(others, 4);
    AgrWindowModel m(*m_a, 1);
    QString protocol;
    m.controller.setProtocolShower([&](const QString& caption, const QString& text) {
        protocol = caption + QLatin1Char('\n') + text;
    });
    m_a->prompter.file(path);
    ASSERT_TRUE(m.controller.importNodes()) << m_a->messages().join('|').toStdString();
    EXPECT_TRUE(m_a->messages().isEmpty()) << m_a->messages().join('|').toStdString();
    // In file order the three nodes coded below 1 became 6, 7 and 8, while the others kept their
    // codes.
    EXPECT_EQ(column(QStringLiteral("SELECT KODFOLDER FROM AGR WHERE NUMAGR = 1 ORDER BY NPP")),
              (QVariantList{1.0, 2.0, 3.0, 4.0, 6.0, 7.0, 8.0, 12.5, 3000000000.0, 5.0}));
    // Each protocol line pads the name to 34 characters, right-aligns the old and new codes in 11
    // each and ends in CRLF; only the three recoded nodes are listed, and a blank code leaves the
    // old column empty.
    const auto line = [](const char* name, const char* read, const char* stored) {
        return QString::fromUtf8(name).leftJustified(34) +
               QString::fromUtf8(read).rightJustified(11) +
               QString::fromUtf8(stored).rightJustified(11) + QStringLiteral("\r\n");
    };
    EXPECT_EQ(protocol,
              QStringLiteral("Протокол импорта независимых объектов\n"
                             "Наименование объекта               Код старый  Код новый\r\n") +
                  QString(57, QLatin1Char('-')) + QStringLiteral("\r\n") +
                  line("Нулевой", "0.0000", "6") + line("Отрицательный", "-7.0000", "7") +
                  line("Без кода", "", "8"));

    // A node coded 0 left by an older import: deleting it or giving it a code leaves
    // every fund row of directory 2 (whose KOD1 is 0) where it was.
    exec(QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                        "VALUES (0, 1, 'Старый', 5000, 1)"));
    m.engine.closeDataset();
    m.engine.BuildOutline();
    ASSERT_TRUE(m.engine.selectKey(0.0));
    // Recoding node 0 to 40 moves none of directory 2's KOD1 = 0 rows, and no row ends up under
    // 40.
    EXPECT_EQ(m.controller.changeCode(QStringLiteral("40")),
              AggregationController::CodeEdit::Stored);
    EXPECT_EQ(rows("KOD1 = 0"), others);
    EXPECT_EQ(rows("KOD1 = 40"), 0);
    // Puts the code back to 0, so deleting such a node can be checked the same way.
    exec(QStringLiteral("UPDATE AGR SET KODFOLDER = 0 WHERE KODFOLDER = 40 AND NUMAGR = 1"));
    m.engine.closeDataset();
    m.engine.BuildOutline();
    ASSERT_TRUE(m.engine.selectKey(0.0));
    m_a->prompter.answer(Answer::Yes);
    ASSERT_TRUE(m.controller.deleteNode()) << m_a->messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AGR WHERE NUMAGR = 1 AND KODFOLDER = 0")),
              0);
    EXPECT_EQ(rows("KOD1 = 0"), others);
    EXPECT_EQ(rows("KOD2 IN (2, 3, 4)"), second);

    // A directory whose only codes are below 1 still adds its next node as 1.
    exec(QStringLiteral("UPDATE AGR SET KODFOLDER = -KODFOLDER WHERE NUMAGR = 3"));
    // Directory 3 was empty, so after this insert its only code is −1.
    exec(QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                        "VALUES (-1, 3, 'Минус', 100, 1)"));
    AgrWindowModel third(*m_a, 3);
    // BeginCommand and then AddOutlineNode add one node; a maximum of 1.0 shows it was coded 1,
    // not −1 + 1 = 0.
    ASSERT_TRUE(third.engine.BeginCommand() && third.engine.AddOutlineNode());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(KODFOLDER) FROM AGR WHERE NUMAGR = 3")).toDouble(),
              1.0);
}

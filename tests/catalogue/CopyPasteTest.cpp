/*
 * Tests that CopyPasteController copies a collection together with its sub-collections and their
 * tables, or copies a single table, as new stored rows. Each test seeds the SBR collection rows,
 * adds CAT table rows through the INSERT_CAT procedure, and drives one or two Program instances
 * that share the same databases. The tests then check the outline text, the stored rows column by
 * column, the password prompts and the rollback after a server error. A second Program shows
 * whether the other users are told of the change.
 */
#include "outline/OutlineTestSupport.h"

#include "catalogue/CollectionsController.h"
#include "catalogue/CopyPasteController.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// One running program with the collections window's logic and its copy buffer.
struct Program {
    // Members are initialised in declaration order, and each one is handed the ones declared
    // before it, so reordering the fields would pass objects that are not yet built.
    explicit Program(const TestDatabases& dbs)
        : program(dbs, OutlineDescriptor::Collections()),
          rows(program.dm.query(QStringLiteral("quCAT"))),
          elements(program.dm, ElementDescriptor::Tables(), rows, program.prompter, program.state),
          controller(program.dm, program.prompter, program.engine, elements),
          copyPaste(program.dm, program.prompter, program.engine, elements, controller) {
        // The outline is built only after every part is wired, so select() and FindNode can see
        // the seeded collections.
        program.engine.BuildOutline();
    }
    Instance program;
    ElementRowSet rows;
    ElementOperations elements;
    CollectionsController controller;
    CopyPasteController copyPaste;

    ScriptedPrompter& prompter() { return program.prompter; }
    QString outline() const { return Outline(program.tree); }
    // ASSERT_TRUE inside this void helper returns only from the helper, so the calling test goes
    // on after a missing node.
    void select(const QString& name) {
        OutlineNode* node = FindNode(program.tree, name);
        ASSERT_TRUE(node) << name.toStdString();
        program.engine.selectNode(node);
    }
    // Enters tree mode, opens the selected collection, then loads that collection's tables into
    // rows, so that table copy and paste act on them.
    void openTables(const QString& name) {
        select(name);
        controller.enterTree();
        ASSERT_TRUE(controller.openCollection());
        elements.openFolder(controller.currentCollection());
    }
    // Makes the table with this KODELMT key the current row of the row set.
    void selectTable(int key) { ASSERT_TRUE(rows.locate(QStringLiteral("KODELMT"), key)); }
};

// Holds one CAT row in the column order that tables() reads. The defaulted == compares every
// field, workbook bytes included, so one comparison checks a whole copy.
struct CatRow {
    int folder, npp;
    QString name, kodAlt, parol;
    int kodSpis, inUse;
    QByteArray workbook;
    bool operator==(const CatRow&) const = default;
};

class CopyPaste : public ::testing::Test {
protected:
    // The seed gives A1 and A2 under A, then B, as the outline strings below show. A1 alone then
    // gets NAMEID 'id-A1', KODSPIS 7, year 2024 and month 5, so a copied A1 can be checked for
    // these settings.
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>();
        m_tab = m_dbs->connect(1);
        SeedSbr(*m_tab, {"A:1", "A1:2", "A2:2", "B:1"});
        exec(*m_tab, QStringLiteral("UPDATE SBR SET NAMEID = 'id-' || NAMEFOLDER, KODSPIS = 7, "
                                    "NGOD = 2024, NMONTH = 5 WHERE NAMEFOLDER = 'A1'"));
    }
    // The connection opened through m_dbs is dropped before the databases themselves.
    void TearDown() override {
        m_tab.reset();
        m_dbs.reset();
    }
    // Returns the key of the nth collection with this name, in NPP order, so nth 1 is whichever
    // duplicate sits later after a paste. QList::value gives 0 when there is no such row.
    int folder(const QString& name, int nth = 0) {
        return ints(column(*m_tab,
                           QStringLiteral("SELECT KODFOLDER FROM SBR WHERE NAMEFOLDER = "
                                          ":N ORDER BY NPP"),
                           {{"N", name}}))
            .value(nth);
    }
    // Every table gets KODALT "f-" plus its name and KODSPIS 3. The workbook is written only when
    // non-null, so the default {} leaves TABF1 untouched, while an explicit buffer holding zero
    // bytes is still stored.
    int table(const QString& collection, const QString& name, int npp,
              const QByteArray& workbook = {}) {
        const int key = call(*m_tab, "INSERT_CAT",
                             {{"NPP", npp},
                              {"KODFOLDER", folder(collection)},
                              {"NAMEFOLDER", name},
                              {"KODALT", QStringLiteral("f-") + name},
                              {"KODSPIS", 3}})
                            .output(QStringLiteral("KOD_ELMT"))
                            .toInt();
        if (!workbook.isNull())
            exec(*m_tab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"),
                 {{"B", workbook}, {"K", key}});
        return key;
    }
    // The tables of a collection in NPP order, as stored.
    std::vector<CatRow> tables(int collection) {
        // The named statement is fetched, reset with new SQL and closed after use on each call.
        DbStatement& st = m_tab->statement(QStringLiteral("test_cat"));
        st.setSql(QStringLiteral("SELECT KODFOLDER, NPP, NAMEFOLDER, KODALT, PAROL, KODSPIS, "
                                 "ISINUSE, TABF1 FROM CAT WHERE KODFOLDER = :F ORDER BY NPP"));
        st.setParam(QStringLiteral("F"), collection);
        st.open();
        std::vector<CatRow> out;
        for (st.first(); !st.eof(); st.next())
            out.push_back({st.value(0).toInt(), st.value(1).toInt(), st.value(2).toString(),
                           st.value(3).toString(), st.value(4).toString(), st.value(5).toInt(),
                           st.value(6).toInt(), st.value(7).toByteArray()});
        st.close();
        return out;
    }
    int count(const char* table) {
        return scalar(*m_tab, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toInt();
    }
    // Random content makes a byte-for-byte workbook comparison meaningful.
    static QByteArray randomBytes(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_tab;
};

// The notice another program shows when the collections were changed elsewhere; tests match it
// exactly.
const QString kChanged =
    QStringLiteral("Каталог сборников изменен другим пользователем. Повторите...");

} // namespace

TEST_F(CopyPaste, ACollectionIsCopiedWithItsSubtreeInFrontOfTheTarget) {
    // t1 gets a 70000-byte random workbook, password 'tp', TYPEUSE 0 and ISINUSE 2. t2 sits at NPP
    // 350 with zero bytes in its workbook.
    const QByteArray book = randomBytes(70000);
    const int guarded = table(QStringLiteral("A1"), QStringLiteral("t1"), 100, book);
    table(QStringLiteral("A1"), QStringLiteral("t2"), 350, QByteArray("\0\1zero", 6));
    table(QStringLiteral("A2"), QStringLiteral("empty"), 200);
    exec(*m_tab, QStringLiteral("UPDATE CAT SET PAROL = 'tp', TYPEUSE = 0, ISINUSE = 2 WHERE "
                                "KODELMT = ") +
                     QString::number(guarded));
    exec(*m_tab, QStringLiteral("UPDATE SBR SET PAROL = 'Pa' WHERE NAMEFOLDER = 'A'"));
    Program one(*m_dbs);
    Program other(*m_dbs);

    // A protected collection is held only once its password is given.
    one.select(QStringLiteral("A"));
    // A cancelled password prompt leaves nothing held and nothing to paste.
    one.prompter().input(std::nullopt);
    EXPECT_FALSE(one.copyPaste.copy());
    EXPECT_EQ(one.copyPaste.heldCollection(), 0);
    EXPECT_FALSE(one.copyPaste.mayPaste());
    one.prompter().input(QStringLiteral("Pa"));
    ASSERT_TRUE(one.copyPaste.copy());
    EXPECT_TRUE(one.copyPaste.mayPaste());

    one.select(QStringLiteral("B"));
    // With B current, the copy lands in front of B, so the outline gains a second "A .A1 .A2"
    // before B. An empty string from CompareWithStored means the tree matches the stored SBR rows.
    ASSERT_TRUE(one.copyPaste.paste());
    EXPECT_EQ(one.outline(), QStringLiteral("A .A1 .A2 A .A1 .A2 B"));
    EXPECT_EQ(CompareWithStored(one.program.engine, one.program.tree,
                                ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
    EXPECT_EQ(one.program.tree.current()->text(), QStringLiteral("B"));

    // New keys, the same names, identifiers and settings; the passwords go along.
    const int copyA1 = folder(QStringLiteral("A1"), 1);
    EXPECT_NE(copyA1, folder(QStringLiteral("A1")));
    // The concatenation ends with an empty password field because A1 itself has none.
    EXPECT_EQ(scalar(*m_tab,
                     QStringLiteral("SELECT NAMEID || ':' || KODSPIS || ':' || NGOD || "
                                    "':' || NMONTH || ':' || PAROL FROM SBR WHERE "
                                    "KODFOLDER = :K"),
                     {{"K", copyA1}})
                  .toString(),
              QStringLiteral("id-A1:7:2024:5:"));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT PAROL FROM SBR WHERE KODFOLDER = :K"),
                     {{"K", folder(QStringLiteral("A"), 1)}})
                  .toString(),
              QStringLiteral("Pa"));

    // Tables keep their positions, workbooks byte for byte and passwords with their scope;
    // a copy is not in use.
    std::vector<CatRow> source = tables(folder(QStringLiteral("A1")));
    std::vector<CatRow> copied = tables(copyA1);
    ASSERT_EQ(copied.size(), 2u);
    for (CatRow& row : source) {
        row.folder = copyA1;
        row.inUse = 0;
    }
    EXPECT_TRUE(copied == source);
    EXPECT_EQ(copied[0].workbook, book);
    EXPECT_EQ(copied[0].parol, QStringLiteral("tp"));
    EXPECT_EQ(scalar(*m_tab, QStringLiteral("SELECT TYPEUSE FROM CAT WHERE KODFOLDER = :F AND "
                                            "PAROL = 'tp'"),
                     {{"F", copyA1}})
                  .toInt(),
              0);
    // The copy asks the source's password before it opens.
    one.openTables(QStringLiteral("A1"));
    one.elements.openFolder(copyA1);
    one.selectTable(ints(column(*m_tab, QStringLiteral("SELECT KODELMT FROM CAT WHERE "
                                                      "KODFOLDER = :F ORDER BY NPP"),
                                {{"F", copyA1}}))
                        .value(0));
    // A wrong answer and then a cancel make askTablePassword fail after it reports the wrong
    // password.
    one.prompter().input(QStringLiteral("wrong")).input(std::nullopt);
    EXPECT_FALSE(one.controller.askTablePassword());
    EXPECT_TRUE(one.prompter().texts().contains(QStringLiteral("Неверный пароль")));
    const std::vector<CatRow> empty = tables(folder(QStringLiteral("A2"), 1));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].workbook.isNull());
    // Six rows: t1, t2 and empty, plus their three copies.
    EXPECT_EQ(count("CAT"), 6);

    // The other program is told and sees the copy.
    other.select(QStringLiteral("B"));
    // The other program's next command is refused with kChanged, and its outline is reloaded to
    // include the copy.
    EXPECT_FALSE(other.program.engine.BeginCommand());
    EXPECT_EQ(other.prompter().lastText(), kChanged);
    EXPECT_EQ(other.outline(), QStringLiteral("A .A1 .A2 A .A1 .A2 B"));
}

// A paste onto A2 inside the held A's own subtree adds no SBR rows and shows no prompt. A paste
// onto A itself puts the copy in front of A.
TEST_F(CopyPaste, NotIntoItsOwnSubtreeButATopCollectionOntoItself) {
    table(QStringLiteral("A2"), QStringLiteral("t"), 100);
    Program p(*m_dbs);
    p.select(QStringLiteral("A"));
    ASSERT_TRUE(p.copyPaste.copy());
    p.select(QStringLiteral("A2"));
    EXPECT_FALSE(p.copyPaste.paste());
    EXPECT_EQ(count("SBR"), 4);
    EXPECT_TRUE(p.prompter().shown().isEmpty());

    p.select(QStringLiteral("A"));
    ASSERT_TRUE(p.copyPaste.paste());
    EXPECT_EQ(p.outline(), QStringLiteral("A .A1 .A2 A .A1 .A2 B"));
    EXPECT_EQ(CompareWithStored(p.program.engine, p.program.tree,
                                ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
    // The held collection is still the original, now the second A.
    EXPECT_EQ(p.copyPaste.heldCollection(), folder(QStringLiteral("A"), 1));
    EXPECT_EQ(tables(folder(QStringLiteral("A2"))).size(), 1u);
    EXPECT_EQ(tables(folder(QStringLiteral("A2"), 1)).size(), 1u);
}

// With A1 at NPP 200 and A2 at 201 there is no free position, so the paste must shift NPP values.
// Pasting B onto A2 nests the copy at A2's level, between A1 and A2.
TEST_F(CopyPaste, LevelsFollowTheTargetAndPositionsMakeRoom) {
    // No gap between A1 and A2: the positions are moved to make room.
    exec(*m_tab, QStringLiteral("UPDATE SBR SET NPP = 201 WHERE NAMEFOLDER = 'A2'"));
    exec(*m_tab, QStringLiteral("UPDATE SBR SET NPP = 200 WHERE NAMEFOLDER = 'A1'"));
    Program p(*m_dbs);
    p.select(QStringLiteral("B"));
    ASSERT_TRUE(p.copyPaste.copy());
    p.select(QStringLiteral("A2"));
    ASSERT_TRUE(p.copyPaste.paste());
    EXPECT_EQ(p.outline(), QStringLiteral("A .A1 .B .A2 B"));
    p.select(QStringLiteral("A"));
    ASSERT_TRUE(p.copyPaste.copy());
    // Onto its own copy of B it does nothing; onto the top-level B it copies.
    p.select(QStringLiteral("B"));
    EXPECT_FALSE(p.copyPaste.paste());
    p.program.engine.selectNode(p.program.tree.topLevel(1));
    ASSERT_TRUE(p.copyPaste.paste());
    EXPECT_EQ(p.outline(), QStringLiteral("A .A1 .B .A2 A .A1 .B .A2 B"));
    EXPECT_EQ(CompareWithStored(p.program.engine, p.program.tree,
                                ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
}

// The trigger rejects only the CAT insert named 'boom', which comes after A1's copy and its table
// are already inserted.
TEST_F(CopyPaste, AFailureMidwayLeavesNoPartialCopy) {
    table(QStringLiteral("A1"), QStringLiteral("fine"), 100, QByteArray("book"));
    table(QStringLiteral("A2"), QStringLiteral("boom"), 100);
    // The server refuses the copy of the second collection's table: by then the first
    // collection and its table have been inserted.
    exec(*m_tab, QStringLiteral("CREATE EXCEPTION E_BOOM 'refused for the test'"));
    exec(*m_tab, QStringLiteral("CREATE TRIGGER T_BOOM FOR CAT BEFORE INSERT AS BEGIN IF "
                                "(NEW.NAMEFOLDER = 'boom') THEN EXCEPTION E_BOOM; END"));
    Program p(*m_dbs);
    Program other(*m_dbs);
    p.select(QStringLiteral("A"));
    ASSERT_TRUE(p.copyPaste.copy());
    p.select(QStringLiteral("B"));
    // One error prompt carries the fixed prefix followed by the server's exception text.
    EXPECT_FALSE(p.copyPaste.paste());
    ASSERT_EQ(p.prompter().shown().size(), 1);
    EXPECT_TRUE(p.prompter().lastText().startsWith(
        QStringLiteral("Ошибка при копировании. Повторите...\r\n\r\n")))
        << p.prompter().lastText().toStdString();
    EXPECT_TRUE(p.prompter().lastText().contains(QStringLiteral("refused for the test")));
    // Counts of 4 and 2 and the closed transaction show that the rows inserted earlier were rolled
    // back with the rest.
    EXPECT_EQ(count("SBR"), 4);
    EXPECT_EQ(count("CAT"), 2);
    EXPECT_FALSE(p.program.dm.dbTab.inTransaction());
    EXPECT_EQ(p.outline(), QStringLiteral("A .A1 .A2 B"));
    EXPECT_EQ(CompareWithStored(p.program.engine, p.program.tree,
                                ReadRows(*m_tab, QStringLiteral("SBR"))),
              QString());
    // Nothing happened for the others either.
    other.select(QStringLiteral("B"));
    // Since nothing was stored, the other program's command is allowed.
    EXPECT_TRUE(other.program.engine.BeginCommand());
}

// src holds a 5000-byte workbook, password 'Tp', TYPEUSE 2 and ISINUSE 1. b1 and b2 sit at
// adjacent positions 100 and 101 in B.
TEST_F(CopyPaste, ATableIsCopiedAfterTheCurrentOneAndTheOthersAreTold) {
    const QByteArray book = randomBytes(5000);
    const int source = table(QStringLiteral("A1"), QStringLiteral("src"), 100, book);
    exec(*m_tab, QStringLiteral("UPDATE CAT SET PAROL = 'Tp', TYPEUSE = 2, ISINUSE = 1 WHERE "
                                "KODELMT = ") +
                     QString::number(source));
    const int first = table(QStringLiteral("B"), QStringLiteral("b1"), 100);
    table(QStringLiteral("B"), QStringLiteral("b2"), 101);
    Program p(*m_dbs);
    Program other(*m_dbs);
    other.openTables(QStringLiteral("B"));

    p.openTables(QStringLiteral("A1"));
    // 'tp' differs in case from 'Tp', so after the cancel nothing is held.
    p.prompter().input(QStringLiteral("tp")).input(std::nullopt);
    EXPECT_FALSE(p.copyPaste.copy());
    EXPECT_EQ(p.copyPaste.heldTable(), 0);
    p.prompter().input(QStringLiteral("Tp"));
    ASSERT_TRUE(p.copyPaste.copy());
    EXPECT_EQ(p.copyPaste.heldTable(), source);

    p.openTables(QStringLiteral("B"));
    p.selectTable(first);
    // With b1 current, the copy goes between b1 and b2 by NPP, and the current row stays on b1.
    ASSERT_TRUE(p.copyPaste.paste());
    EXPECT_EQ(p.rows.value(QStringLiteral("KODELMT")).toInt(), first);
    const std::vector<CatRow> b = tables(folder(QStringLiteral("B")));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].name, QStringLiteral("b1"));
    EXPECT_EQ(b[1].name, QStringLiteral("src"));
    EXPECT_EQ(b[2].name, QStringLiteral("b2"));
    EXPECT_LT(b[0].npp, b[1].npp);
    EXPECT_LT(b[1].npp, b[2].npp);
    // KODALT, KODSPIS and the workbook are copied, while the password is not carried along.
    EXPECT_EQ(b[1].kodAlt, QStringLiteral("f-src"));
    EXPECT_EQ(b[1].kodSpis, 3);
    EXPECT_EQ(b[1].parol, QString());
    // A table pasted alone is not in use, whatever its source is.
    EXPECT_EQ(b[1].inUse, 0);
    EXPECT_EQ(b[1].workbook, book);

    // The other program, showing B's tables, detects the change and reloads three rows.
    other.selectTable(first);
    EXPECT_NE(other.elements.CheckChange(), 0);
    EXPECT_EQ(other.rows.count(), 3);
}

// Into an empty B the copy takes NPP 100. A second paste after that last table takes 200, that is
// 100 beyond it.
TEST_F(CopyPaste, PastingATableIntoAnEmptyCollectionOrAfterItsSourceWasDeleted) {
    const int source = table(QStringLiteral("A1"), QStringLiteral("src"), 100);
    Program p(*m_dbs);
    p.openTables(QStringLiteral("A1"));
    ASSERT_TRUE(p.copyPaste.copy());
    p.openTables(QStringLiteral("B"));
    EXPECT_TRUE(p.copyPaste.mayPaste());
    ASSERT_TRUE(p.copyPaste.paste());
    ASSERT_EQ(tables(folder(QStringLiteral("B"))).size(), 1u);
    EXPECT_EQ(tables(folder(QStringLiteral("B")))[0].npp, 100);
    EXPECT_EQ(p.rows.count(), 1);
    EXPECT_EQ(p.rows.currentRow(), 0);

    // Pasting after the last table.
    ASSERT_TRUE(p.copyPaste.paste());
    EXPECT_EQ(tables(folder(QStringLiteral("B")))[1].npp, 200);

    // Once the source row is deleted behind the buffer's back, paste fails with an error-icon
    // message and adds nothing.
    exec(*m_tab, QStringLiteral("DELETE FROM CAT WHERE KODELMT = ") + QString::number(source));
    EXPECT_FALSE(p.copyPaste.paste());
    EXPECT_EQ(p.prompter().lastText(), QStringLiteral("Копируемая таблица удалена"));
    EXPECT_EQ(p.prompter().shown().last().icon, PromptIcon::Error);
    EXPECT_EQ(tables(folder(QStringLiteral("B"))).size(), 2u);
}

// A1 is held in collection mode and t in table mode, and each mode keeps its own held item.
TEST_F(CopyPaste, TheBufferForgetsWhatIsDeleted) {
    const int t = table(QStringLiteral("B"), QStringLiteral("t"), 100);
    Program p(*m_dbs);
    p.select(QStringLiteral("A1"));
    ASSERT_TRUE(p.copyPaste.copy());
    p.openTables(QStringLiteral("B"));
    ASSERT_TRUE(p.copyPaste.copy());
    // The modes keep their own held item.
    EXPECT_TRUE(p.copyPaste.mayPaste());
    // With 200 as the second argument t stays held; with 100 it is dropped and table paste is
    // refused.
    p.copyPaste.afterTableDeleted(t, 200);
    EXPECT_EQ(p.copyPaste.heldTable(), t);
    p.copyPaste.afterTableDeleted(t, 100);
    EXPECT_FALSE(p.copyPaste.mayPaste());

    // Back in tree mode A1 is still held, until deleting A, which contains A1, clears it through
    // afterCollectionsDeleted.
    p.controller.enterTree();
    EXPECT_TRUE(p.copyPaste.mayPaste());
    p.select(QStringLiteral("A"));
    p.prompter().answer(Answer::Yes);
    ASSERT_TRUE(p.controller.deleteCollection());
    p.copyPaste.afterCollectionsDeleted();
    EXPECT_EQ(p.copyPaste.heldCollection(), 0);
    EXPECT_FALSE(p.copyPaste.mayPaste());
}

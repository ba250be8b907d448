/*
 * Drives MedstatGenerator end to end against a test table database, with a scripted prompter and a
 * dialog callback. Each test stores table workbooks under alternative codes and runs the generator
 * over the collection. It then reads MEDCTAT.DBF back through shapelib and compares records,
 * prompts and protocol lines. Book builds the workbooks, Generation::table files them in the
 * catalog, run answers the clear prompt and fills the dialog, and records flattens the result. The
 * fixture's m_params names object "-25" of type 99, and a Book sheet must carry that pair to be
 * read. The dialog checks go through AcceptMedstatDialog and ObjectResolver, and the locking
 * through MedstatFileLock.
 */
#include "dbf/DbfTable.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "medstat/MedstatGenerator.h"
#include "medstat/MedstatTemplates.h"
#include "medstat/ObjectResolver.h"
#include "table/TableDbFixture.h"
#include "support/TestCollection.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

using namespace TableLayout;

namespace {

// A table workbook: one instance sheet per (object, type), one header row holding the
// given column numbers from column 3 on, body rows from row 101.
struct Book {
    // The workbook the tests fill, then serialise through bytes().
    Workbook book;
    // With n pairs, n-1 sheets are inserted at position 1, which pushes the sheet InitialWorkbook
    // built to position n. Its layout text is read from there and written into all n sheets, along
    // with each pair's code and type.
    explicit Book(const QList<QPair<QString, int>>& objects) {
        InitialWorkbook::build(book);
        for (int i = 1; i < objects.size(); ++i)
            book.insertSheet(1);
        const QString layout = book.sheet(objects.size()).text(kLayoutRow, kLayoutCol);
        for (int s = 1; s <= objects.size(); ++s) {
            // Sheet s gets pair s-1: the object code as text in the title value column, the type
            // as a number in the extra column.
            book.setText(s, int(TitleRow::Object), kTitleValueCol, objects[s - 1].first);
            book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, objects[s - 1].second);
            book.setText(s, kLayoutRow, kLayoutCol, layout);
        }
    }
    // The last sheet serves as the ident sheet, where tests mark what a column or row holds: row 1
    // for per-row mode, row 100 for a column-number header.
    int colIdent() const { return book.sheetCount(); }
    // Native-format bytes, the form table() stores in the database.
    QByteArray bytes() const { return NativeFormat::save(book); }
};

class Generation : public TableDbFixture {
protected:
    // Each test starts from fresh templates in its own temporary folder, so MEDCTAT.DBF holds only
    // what the test writes.
    void SetUp() override {
        m_folder = m_dir.path();
        MedstatTemplates::create(m_folder, {}, {});
        m_file = QDir(m_folder).filePath(QStringLiteral("MEDCTAT.DBF"));
        // With every KODALT cleared, the generator picks up only tables that were given a code
        // through table().
        dbtest::exec(tab(), QStringLiteral("UPDATE CAT SET KODALT = NULL"));
        m_params.object = QStringLiteral("-25");
        m_params.objectType = 99;
        m_params.objectName = QStringLiteral("ЦРБ");
    }
    // Creates a catalog entry, gives it the alternative code and stores the workbook bytes. The
    // code becomes the table field of each record, so "1234" is written as 001234.
    int table(const QString& kodAlt, const QByteArray& bytes) {
        const int k = newTable();
        dbtest::exec(tab(), QStringLiteral("UPDATE CAT SET KODALT = :A WHERE KODELMT = :K"),
                     {{"A", kodAlt}, {"K", k}});
        storeBytes(k, bytes);
        return k;
    }
    // The scripted answer goes to the clear prompt. Yes empties the file before writing; No keeps
    // earlier records, as the "99" record in the missing-object test shows.
    bool run(Answer clear = Answer::Yes) {
        m_prompter.answer(clear);
        MedstatGenerator gen(dm(), m_prompter, m_folder);
        // The callback checks the form handed in, then replaces form, cut and year. Each record
        // therefore starts 04|object|0120100: form 012 followed by cut 0100.
        const bool ok = gen.run(folder(), QStringLiteral("ИД"), m_params, [&](MedstatParams& p) {
            EXPECT_EQ(p.form, QStringLiteral("ИД"));
            p.form = QStringLiteral("012");
            p.cut = QStringLiteral("0100");
            p.year = QStringLiteral("04");
            return true;
        });
        // Taken after the run so tests can check the lines written for skipped cells and rows.
        m_protocol = gen.protocol();
        return ok;
    }
    // Every record as shapelib reads it: fields joined by "|", numbers as written.
    QStringList records() {
        // Read through shapelib rather than DbfTable, so the file has to be valid for a separate
        // reader.
        DBFHandle h = DBFOpen(m_file.toLocal8Bit().constData(), "rb");
        EXPECT_NE(h, nullptr);
        QStringList out;
        // The h check turns a failed open into an empty list after the EXPECT above reports it.
        for (int r = 0; h && r < DBFGetRecordCount(h); ++r) {
            if (DBFIsRecordDeleted(h, r))
                continue;
            QStringList f;
            for (int i = 0; i < DBFGetFieldCount(h); ++i)
                f.append(QString::fromLatin1(DBFReadStringAttribute(h, r, i)).trimmed());
            // Trailing empty fields are dropped, so an expectation ends at the last filled field
            // and a record with only field 0 reads "99".
            while (!f.isEmpty() && f.last().isEmpty())
                f.removeLast();
            out.append(f.join(u'|'));
        }
        if (h)
            DBFClose(h);
        return out;
    }
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_file;
    MedstatParams m_params;
    QStringList m_protocol;
    ScriptedPrompter m_prompter;
};

} // namespace

TEST_F(Generation, PerRowModeWritesFieldsByPositionAndReadsBackInShapelib) {
    Book b({{QStringLiteral("-25"), 99}});
    b.book.setNumber(b.colIdent(), 1, 3, 11); // column 3 holds the row numbers
    // Row 100 maps sheet columns to value positions: column 4 feeds the first value field and
    // column 5 the third, so the second stays empty in every record.
    b.book.setNumber(1, 100, 4, 1);
    b.book.setNumber(1, 100, 5, 3);
    b.book.setNumber(1, 100, 6, 0); // no column number: not written
    const QStringList rowNumbers{QStringLiteral("1,2"), QStringLiteral("7"), QStringLiteral("0"),
                                 QString()};
    // Row texts "1,2", "7", "0" and empty. "1,2" is read as row 12 and written 012, and "7" as
    // 007; 0 and the empty text yield no record.
    for (int i = 0; i < rowNumbers.size(); ++i) {
        b.book.setText(1, 101 + i, 3, rowNumbers[i]);
        b.book.setNumber(1, 101 + i, 4, 1.5 + i);
        b.book.setNumber(1, 101 + i, 5, 100 + i);
        b.book.setNumber(1, 101 + i, 6, 9);
    }
    // "1,3" typed into a sheet becomes the number 1.3: still row 13.
    b.book.setNumber(1, 105, 3, 1.3);
    // Row 105 gives the third record: row 013 with 5.50 and 104.00.
    b.book.setNumber(1, 105, 4, 5.5);
    b.book.setNumber(1, 105, 5, 104);
    table(QStringLiteral("1234"), b.bytes());
    // Skipped without a prompt: the only prompt checked below is the clear question.
    table(QStringLiteral("  "), b.bytes()); // no alternative code: skipped
    // The leading space is dropped, and 77 replaces the object -25 in the second field.
    m_params.fileObject = QStringLiteral(" 77");
    ASSERT_TRUE(run()) << m_prompter.texts().join(u'|').toStdString();
    // Worked first record: year 04, object 77, form and cut 0120100, table 001234, row 012, then
    // 1.5 and 100 in value fields one and three, written with two decimals.
    EXPECT_EQ(records().join(u'\n').toStdString(),
              (QStringList{QStringLiteral("04|77|0120100|001234|012|1.50||100.00"),
                           QStringLiteral("04|77|0120100|001234|007|2.50||101.00"),
                           QStringLiteral("04|77|0120100|001234|013|5.50||104.00")})
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Очистить MEDCTAT.DBF?")});
    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte 28 of the DBF header holds the table flags; after a run it is zero.
    EXPECT_EQ(f.readAll().at(28), 0);
}

TEST_F(Generation, SingleRecordModeSkipsAHiddenRowButKeepsItsPosition) {
    Book b({{QStringLiteral("-25"), 99}});
    // With no marker on the ident sheet the table is read in single-record mode. Body row 101 + i
    // feeds value field i + 1, so 10, 20 and 30 aim at fields one to three, and the row field is
    // 001.
    for (int i = 0; i < 3; ++i)
        b.book.setNumber(1, 101 + i, 3, 10 * (i + 1));
    // Hiding row 102 leaves field two empty while 30 stays in field three, giving 10.00||30.00.
    b.book.sheet(1).setRowHidden(102, true);
    table(QStringLiteral("12345"), b.bytes());
    // The expected records show 12345 padded to 012345, while 123 is written as 123.
    table(QStringLiteral("123"), b.bytes());
    ASSERT_TRUE(run());
    EXPECT_EQ(records().join(u'\n').toStdString(),
              (QStringList{QStringLiteral("04|-25|0120100|012345|001|10.00||30.00"),
                           QStringLiteral("04|-25|0120100|123|001|10.00||30.00")})
                  .join(u'\n')
                  .toStdString());
}

TEST_F(Generation, AMissingObjectStopsTheRunAndKeepsTheTablesBefore) {
    // Sheet 1 is for object 25, not the one searched; sheets 2 and 3 both match -25 of type 99.
    Book first(
        {{QStringLiteral("25"), 99}, {QStringLiteral("-25"), 99}, {QStringLiteral("-25"), 99}});
    first.book.setNumber(2, 101, 3, 5); // the lower-numbered sheet of the object
    first.book.setNumber(3, 101, 3, 6);
    table(QStringLiteral("1001"), first.bytes());
    // This table's only sheet has type 3, so no sheet matches -25 of type 99 and the run stops
    // here; table 1003 is never written.
    table(QStringLiteral("1002"), Book({{QStringLiteral("-25"), 3}}).bytes());
    table(QStringLiteral("1003"), first.bytes());
    // Records left from before are kept when the user does not clear.
    {
        // A record written before the run, with only field 0 set.
        DbfTable t = DbfTable::open(m_file);
        t.append();
        t.setText(0, QStringLiteral("99"));
        t.save();
    }
    // Answer No keeps that record. The run returns false, yet the record of table 1001 stays in
    // the file.
    EXPECT_FALSE(run(Answer::No));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Отчет для объекта \"ЦРБ\" не найден"));
    // The record of table 1001 takes 5 from sheet 2, not 6 from sheet 3.
    EXPECT_EQ(records().join(u'\n').toStdString(),
              (QStringList{QStringLiteral("99"), QStringLiteral("04|-25|0120100|001001|001|5.00")})
                  .join(u'\n')
                  .toStdString());
}

TEST_F(Generation, BadTablesAreSkippedAndWideValuesRefused) {
    table(QStringLiteral("1001"), QByteArray());              // never saved
    table(QStringLiteral("1002"), QByteArrayLiteral("junk")); // unreadable
    Book b({{QStringLiteral("-25"), 99}});
    // Marker 11 in column 1 of row 100 on the ident sheet makes row 100 a header of column
    // numbers.
    b.book.setNumber(b.colIdent(), 100, 1, 11); // a column-number header
    b.book.setNumber(1, 100, 3, 1);
    b.book.setNumber(1, 100, 4, 51);   // no such field
    b.book.setNumber(1, 100, 5, 3e10); // too big for a column number
    b.book.setNumber(1, 100, 6, 4e10);
    // Column 7 maps to field 2.
    b.book.setNumber(1, 100, 7, 2);
    b.book.setNumber(1, 101, 3, 1e15); // wider than N 12.2
    b.book.setNumber(1, 101, 4, 1);
    // Row 101's column 4 value would go to field 51, which the template lacks, and its column 3
    // value is too wide. Only the 2 in column 7 reaches the record, as 001||2.00.
    b.book.setNumber(1, 101, 7, 2);
    table(QStringLiteral("1003"), b.bytes());
    ASSERT_TRUE(run());
    // The bad ones were skipped with a message each, not written with another's data.
    const QStringList texts = m_prompter.texts();
    // Four prompts: the clear question, one each for the unsaved and the unreadable table, and one
    // for the too-large header numbers.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Таблица \"Таблица")));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("книга таблицы не сохранена")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("не записана в файл")));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("Слишком большое вещественное число")));
    // Both header cells, columns 5 and 6, are named in that one message.
    EXPECT_EQ(texts[3].count(QStringLiteral("ячейка (100, ")), 2);
    EXPECT_EQ(
        records().join(u'\n').toStdString(),
        (QStringList{QStringLiteral("04|-25|0120100|001003|001||2.00")}).join(u'\n').toStdString());
    // One protocol line for the field-51 header in column 4, one for the too-wide value at row
    // 101, column 3.
    ASSERT_EQ(m_protocol.size(), 2);
    EXPECT_TRUE(m_protocol[0].contains(QStringLiteral("номер графы 51 в столбце 4")));
    EXPECT_TRUE(m_protocol[1].contains(QStringLiteral("строка 101, графа 3")));
}

TEST_F(Generation, CancelledDialogLeavesTheClearedHeaderAndNoIndex) {
    table(QStringLiteral("1001"), Book({{QStringLiteral("-25"), 99}}).bytes());
    // An empty index file beside the DBF, to see whether the run removes it.
    QFile ntx(QDir(m_folder).filePath(QStringLiteral("MEDCTAT.ntx")));
    ASSERT_TRUE(ntx.open(QIODevice::WriteOnly));
    ntx.close();
    {
        DbfTable t = DbfTable::open(m_file);
        // Flags set to 1, so the zero checked below shows the header was rewritten.
        t.setTableFlags(1);
        t.save();
    }
    MedstatGenerator gen(dm(), m_prompter, m_folder);
    // The dialog refuses, yet the index is gone and the flags byte is zero: both happen before the
    // dialog is called, and no prompt is shown.
    EXPECT_FALSE(
        gen.run(folder(), QStringLiteral("ИД"), m_params, [](MedstatParams&) { return false; }));
    EXPECT_FALSE(ntx.exists());
    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().at(28), 0);
    f.close();
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    // With the file removed, the run fails with the file-not-found message.
    QFile::remove(m_file);
    EXPECT_FALSE(gen.run(folder(), {}, m_params, [](MedstatParams&) { return true; }));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Файл \"MEDCTAT.DBF\" не найден!"));
}

TEST_F(Generation, DialogChecksRunInOrderAndResolveTheObject) {
    // A directory numbered 7 holds folders 25 and 26, and an objects entry also has folder 25, so
    // code 25 exists in two directories.
    dbtest::exec(fact(),
                 QStringLiteral("INSERT INTO SPISAGR (NUMAGR, NAMEAGR, NAMEAGRZAG, ISINELM) "
                                "VALUES (7, 'Районы', ' ', 'F')"));
    dbtest::exec(fact(), QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, "
                                        "NLEVEL) VALUES (25, 7, 'Район 25', 100, 1)"));
    dbtest::exec(fact(), QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, "
                                        "NLEVEL) VALUES (26, 7, 'Район 26', 200, 1)"));
    dbtest::exec(fact(), QStringLiteral("INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER) VALUES "
                                        "(1, 25, 'Больница 25')"));
    ObjectResolver resolver(dm(), m_prompter);
    MedstatParams p;
    // The four texts go in kod, raz, ob, god order; p and the resolver carry over from call to
    // call.
    auto accept = [&](const char* kod, const char* raz, const char* ob, const char* god) {
        return AcceptMedstatDialog({QString::fromUtf8(kod),
                                    QString::fromUtf8(raz),
                                    QString::fromUtf8(ob),
                                    QString::fromUtf8(god),
                                    {}},
                                   p, resolver, m_prompter);
    };
    // The checks run in order and stop at the first failure, returning the field to focus. The
    // message list checked below follows these calls one message per failure.
    EXPECT_EQ(accept("", "", "", ""), MedstatFocus::Kod);
    EXPECT_EQ(accept("1234", "", "", ""), MedstatFocus::Kod);
    // Form "5" is padded to 005 before the cut "123" fails on length.
    EXPECT_EQ(accept("5", "123", "", ""), MedstatFocus::Raz);
    EXPECT_EQ(p.form, QStringLiteral("005"));
    // Cut "1" becomes 0100; the object is now the first empty field.
    EXPECT_EQ(accept("12", "1", "", ""), MedstatFocus::Ob);
    EXPECT_EQ(p.cut, QStringLiteral("0100"));
    EXPECT_EQ(accept("12", "12", "x", ""), MedstatFocus::Ob);
    // 30 is in no directory. The inserts put 26 only in directory 7, so it resolves without a
    // choice and stops at the empty year.
    EXPECT_EQ(accept("12", "", "30", ""), MedstatFocus::Ob);
    EXPECT_EQ(accept("12", "", "26", ""), MedstatFocus::God);
    EXPECT_EQ(p.objectName, QStringLiteral("Район 26"));
    EXPECT_EQ(p.objectType, 7);
    // Year 123 fails on length; year 3 below is accepted and written 03.
    EXPECT_EQ(accept("12", "", "26", "123"), MedstatFocus::God);
    // Code 25 is in both directories: the choice names each entry's directory;
    // "Отмена" keeps the dialog on the object.
    m_prompter.choice(-1);
    EXPECT_EQ(accept("012", "", "-25", "3"), MedstatFocus::Ob);
    m_prompter.choice(1);
    // Choice 1 picks the second entry, the objects one; with every field valid, the focus is None.
    EXPECT_EQ(accept("012", "", "-25", "3"), MedstatFocus::None);
    // Every "OK" asks again, offering what was chosen last (first: the objects entry).
    p.objectType = 0;
    m_prompter.choice(ScriptedPrompter::kOffered);
    EXPECT_EQ(accept("012", "", "-25", "3"), MedstatFocus::None);
    // The third-from-last shown dialog is the first of these three choices; it offered index 1
    // before anything had been chosen.
    EXPECT_EQ(m_prompter.shown().at(m_prompter.shown().size() - 3).current, 1);
    EXPECT_EQ(p.object, QStringLiteral("-25"));
    // The objects entry gives type 99 and its name, and keeps -25 as the code; the empty cut
    // became 0000.
    EXPECT_EQ(p.objectType, 99);
    EXPECT_EQ(p.objectName, QStringLiteral("Больница 25"));
    EXPECT_EQ(p.year, QStringLiteral("03"));
    EXPECT_EQ(p.cut, QStringLiteral("0000"));
    EXPECT_EQ(
        m_prompter.texts(),
        (QStringList{QStringLiteral("Не задан код формы!"),
                     QStringLiteral("Код формы не должен превышать трех знаков!"),
                     QStringLiteral("Код разреза не должен превышать двух знаков!"),
                     QStringLiteral("Не задан код объекта!"),
                     QStringLiteral("Код объекта должен быть числовым"),
                     QStringLiteral("Код не найден в справочнике"), QStringLiteral("Не задан год!"),
                     QStringLiteral("Год записывается двумя знаками!"),
                     QStringLiteral("Район 25 (Районы)\nБольница 25 (Объекты)"),
                     QStringLiteral("Район 25 (Районы)\nБольница 25 (Объекты)"),
                     QStringLiteral("Район 25 (Районы)\nБольница 25 (Объекты)")}));
    EXPECT_EQ(m_prompter.shown().last().caption,
              QStringLiteral("Код есть в нескольких справочниках"));
    // Another code typed: asked again.
    resolver.forgetChoice();
    m_prompter.choice(0);
    // After forgetChoice, choice 0, the entry of directory 7, gives type 7.
    EXPECT_TRUE(resolver.resolve(QStringLiteral("25"), p));
    EXPECT_EQ(p.objectType, 7);
    EXPECT_EQ(MedstatCodes::tableCode(QStringLiteral("1234")), QStringLiteral("001234"));
}

TEST_F(Generation, SingleRecordModeLeavesRowsBeyondFiftyOut) {
    Book b({{QStringLiteral("-25"), 99}});
    // 52 body rows with values 1 to 52, read in single-record mode.
    for (int i = 1; i <= 52; ++i)
        b.book.setNumber(1, 100 + i, 3, i);
    table(QStringLiteral("1001"), b.bytes());
    ASSERT_TRUE(run());
    const QStringList written = records();
    ASSERT_EQ(written.size(), 1);
    const QStringList fields = written[0].split(u'|');
    // Five key fields plus fifty value fields; the last holds the fiftieth row's value.
    ASSERT_EQ(fields.size(), 55);
    EXPECT_EQ(fields[54], QStringLiteral("50.00"));
    // Two protocol lines, one each for rows 51 and 52.
    ASSERT_EQ(m_protocol.size(), 2);
    EXPECT_TRUE(m_protocol[0].contains(QStringLiteral("строка 51 не помещается в 50 граф")));

    // A template with three value fields: the fourth row is told against those three.
    DbfTable::create(m_file,
                     ParseFieldList({QStringLiteral("A1;C;2;0"), QStringLiteral("A2;C;10;0"),
                                     QStringLiteral("A4;C;7;0"), QStringLiteral("A5;C;6;0"),
                                     QStringLiteral("A6;C;6;0"), QStringLiteral("A81;N;12;2"),
                                     QStringLiteral("A82;N;12;2"), QStringLiteral("A83;N;12;2")}))
        .save();
    ASSERT_TRUE(run());
    ASSERT_EQ(records().size(), 1);
    // value(0) gives an empty text instead of failing when the protocol is empty.
    EXPECT_TRUE(m_protocol.value(0).contains(QStringLiteral("строка 4 не помещается в 3 графы")))
        << m_protocol.value(0).toStdString();
}

// A run for a collection without tables, or one that does not exist, must not empty
// the report and call it done.
TEST_F(Generation, ACollectionWithoutTablesLeavesTheFileAsItWas) {
    // A first run fills the file with one record to compare against.
    Book b({{QStringLiteral("-25"), 99}});
    b.book.setNumber(1, 101, 3, 5);
    table(QStringLiteral("1001"), b.bytes());
    ASSERT_TRUE(run());
    const QStringList before = records();
    ASSERT_EQ(before.size(), 1);
    const int empty = TestCollection(tab(), QStringLiteral("Пустой"), 900).folder();
    MedstatGenerator gen(dm(), m_prompter, m_folder);
    // Both failing runs must stop before reaching the dialog.
    auto dialog = [](MedstatParams&) {
        ADD_FAILURE() << "no dialog for a run that cannot write";
        return false;
    };
    EXPECT_FALSE(gen.run(empty, {}, m_params, dialog));
    EXPECT_EQ(m_prompter.lastText(),
              QStringLiteral("В сборнике нет таблиц, файл MEDCTAT.DBF не изменен"));
    // A collection code with no entry in the database.
    EXPECT_FALSE(gen.run(999999, {}, m_params, dialog));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Сборник с кодом 999999 не найден"));
    EXPECT_EQ(m_prompter.shown().last().icon, PromptIcon::Error);
    // Neither failed run changed the record from the first run.
    EXPECT_EQ(records(), before);
}

// The report file is read, extended and written back under its lock: another run or
// the viewer's save waits instead of writing between.
TEST_F(Generation, TheFileIsLockedWhileARunWritesIt) {
    table(QStringLiteral("1001"), QByteArray()); // its message comes while the run writes
    table(QStringLiteral("1002"), Book({{QStringLiteral("-25"), 99}}).bytes());
    // When the "not written" message arrives, this prompter tries a second lock with zero wait.
    // lockedEveryTime stays true only if every attempt failed.
    struct Probing : ScriptedPrompter {
        QString folder;
        int probes = 0;
        bool lockedEveryTime = true;
        void message(const QString& text, const QString& caption, PromptIcon icon) override {
            if (text.contains(QStringLiteral("не записана в файл"))) {
                MedstatFileLock other(folder);
                lockedEveryTime = lockedEveryTime && !other.lock(0);
                ++probes;
            }
            ScriptedPrompter::message(text, caption, icon);
        }
    } prompter;
    prompter.folder = m_folder;
    // No keeps the file as it is instead of clearing it.
    prompter.answer(Answer::No);
    MedstatGenerator gen(dm(), prompter, m_folder);
    EXPECT_TRUE(gen.run(folder(), QStringLiteral("ИД"), m_params, [](MedstatParams& p) {
        p.form = QStringLiteral("012");
        p.year = QStringLiteral("04");
        return true;
    }));
    // Exactly one message was probed, and the lock was held while it was shown.
    EXPECT_EQ(prompter.probes, 1);
    EXPECT_TRUE(prompter.lockedEveryTime);
    MedstatFileLock after(m_folder);
    // Once the run returns, the lock is free again.
    EXPECT_TRUE(after.lock(0));
}

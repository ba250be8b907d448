/*
 * These tests cover opening a file through ExternalFileOpener. A ScriptedPrompter supplies the
 * chosen file, the answers and the typed input in queue order, and records every message shown.
 * The fixture fills a fresh workbook with a marker cell. expectOld checks that marker and the
 * sheet count to prove the workbook was not replaced. Each run ends as Nothing, as Replaced
 * (undoable), or as ImportWindow, which leaves an ImportSession whose preview holds the parsed
 * file.
 */
#include "import/ExternalFileOpener.h"
#include "book/ZipWriter.h"
#include "dbf/DbfWithMemo.h"
#include "table/IdentModel.h"
#include "import/ImportSession.h"
#include "table/InitialWorkbook.h"
#include "support/ScriptedPrompter.h"
#include "book/io/NativeFormat.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExternalFileOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialWorkbook::build(table);
        table.setText(1, 101, 3, QStringLiteral("старое"));
    }
    // Writes the bytes into the temporary directory and returns the full path. That path is what
    // appears in messages that name the file.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Queues the path as the prompter's file choice and then runs the opener, which takes that
    // choice.
    ExternalFileOpener::Result open(const QString& path) {
        prompter.file(path);
        return opener.run();
    }
    // The initial workbook has three sheets, and the marker was set in SetUp.
    void expectOld() {
        EXPECT_EQ(table.sheetCount(), 3);
        EXPECT_EQ(table.sheet(1).text(101, 3), "старое");
    }
    QTemporaryDir dir;
    Workbook table;
    ScriptedPrompter prompter;
    // Members are built in declaration order, so table and prompter exist before the model and the
    // opener that are given them.
    IdentModel model{table, prompter};
    ExternalFileOpener opener{model, prompter};
};

} // namespace

TEST_F(ExternalFileOpenerTest, UnreadableFilesKeepTheTable) {
    // A damaged saved table: the open one is kept, not replaced by an empty one.
    EXPECT_EQ(open(write("bad.vts", "garbage")), ExternalFileOpener::Result::Nothing);
    EXPECT_TRUE(prompter.lastText().startsWith("Ошибка при открытии. Возможен неверный формат"));
    expectOld();

    // The bytes open like a zip archive and then stop, so the damage is reported as a corrupt
    // file.
    EXPECT_EQ(open(write("cut.xlsx", "PK\x03\x04trunc")), ExternalFileOpener::Result::Nothing);
    EXPECT_TRUE(prompter.lastText().startsWith("Ошибка при открытии файла. Неверный формат\r\n"
                                               "Файл \"cut.xlsx\" повреждён"))
        << prompter.lastText().toStdString();
    expectOld();

    // "Книги Excel", and a "Да" ready for the question that must not come: a bit flipped
    // inside the compressed sheet is refused before anything is replaced.
    Workbook foreign;
    foreign.setText(1, 1, 1, QStringLiteral("Проведено"));
    foreign.setNumber(1, 2, 1, 12345);
    QString error;
    const QString xlsx = dir.filePath("flip.xlsx");
    ASSERT_TRUE(XlsxWriter::writeFile(foreign, xlsx, &error));
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // This gives the offset and length of the sheet entry's stored bytes within the archive. More
    // than ten bytes leaves room to hit the middle.
    const auto [first, size] = entryData(bytes, "xl/worksheets/sheet1.xml");
    ASSERT_GT(size, 10);
    // Flipping one bit in the middle of the compressed sheet leaves the archive's layout intact,
    // so only a check of that entry's content can find it.
    bytes[first + size / 2] = char(bytes[first + size / 2] ^ 0x10);
    f.seek(0);
    f.write(bytes);
    f.close();
    constexpr int kExcelBooks = 2;
    // The file is chosen with type 2, and a Yes is queued for a replace question that should never
    // be reached.
    prompter.typedFile(xlsx, kExcelBooks).answer(Answer::Yes);
    EXPECT_EQ(opener.run(), ExternalFileOpener::Result::Nothing);
    EXPECT_TRUE(prompter.lastText().contains("Файл \"flip.xlsx\" повреждён или не является книгой "
                                             "Excel (.xlsx): часть \"xl/worksheets/sheet1.xml\" "
                                             "повреждена"))
        << prompter.lastText().toStdString();
    // The queued Yes is still unused, which proves the damage was refused before any question was
    // asked.
    EXPECT_FALSE(prompter.allAnswersUsed());
    expectOld();
    // This drops the leftover Yes so it cannot answer a question in a later step.
    prompter.clear();

    // 2048 zero bytes under a .csv name must be refused as not text.
    QByteArray binary(2048, '\0');
    EXPECT_EQ(open(write("data.csv", binary)), ExternalFileOpener::Result::Nothing);
    EXPECT_EQ(prompter.lastText(), "Ошибка при импорте - неизвестный формат\r\n"
                                   "Файл \"data.csv\" не является текстовым");
    expectOld();

    // A text file the table cannot hold says so, not that its format is unknown.
    EXPECT_EQ(open(write("long.csv", "a;" + QByteArray(40000, 'x') + "\r\n")),
              ExternalFileOpener::Result::Nothing);
    // 40000 characters exceed the 32767 a cell holds. The message names sheet, row 1 and column 2
    // instead of calling the format unknown.
    EXPECT_EQ(prompter.lastText(), "Ошибка при импорте\r\nЛист \"Лист1\", строка 1, столбец 2: "
                                   "текст ячейки длиной 40000 символов, а ячейка вмещает не более "
                                   "32767");
    EXPECT_EQ(open(write("open.csv", "a;\"b\r\nc;d\r\n")), ExternalFileOpener::Result::Nothing);
    EXPECT_EQ(prompter.lastText(), "Ошибка при импорте\r\nОграничитель строк \", открытый в "
                                   "строке 1, не закрыт до конца файла");
    expectOld();
}

// A dBase file whose memo pointer lies far past its memo file: the message names the memo
// file, the table stays; mended, the same file opens the import window.
TEST_F(ExternalFileOpenerTest, DbaseFileWithADamagedMemoPointerKeepsTheTable) {
    // A good dBase table with its memo file. The bad copy differs only by one memo pointer on
    // record 1, set to a block far past the memo's end.
    const DbfWithMemo::DbfPair good = DbfWithMemo::make(0x83, 20);
    DbfWithMemo::DbfPair bad = good;
    DbfWithMemo::setMemoPointer(bad, 1, "99999999999999999");
    // Both opens share this memo file, and the message must name it by its full path.
    const QString memo = write("notes.dbt", good.memo);
    EXPECT_EQ(open(write("notes.dbf", bad.table)), ExternalFileOpener::Result::Nothing);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Ошибка при импорте - неизвестный формат\r\nФайл \"%1\" не является "
                             "файлом dBase или повреждён: примечание в блоке 99999999999999999 за "
                             "концом файла")
                  .arg(memo));
    expectOld();
    // Rewriting notes.dbf with the good table against the same memo opens the import window.
    EXPECT_EQ(open(write("notes.dbf", good.table)), ExternalFileOpener::Result::ImportWindow);
}

TEST_F(ExternalFileOpenerTest, SavedTableReplacesAndForeignBookBecomesANewTable) {
    // Undo is enabled so that the replacement can be undone and redone below.
    table.undoStack().setEnabled(true);
    Workbook saved;
    InitialWorkbook::build(saved);
    saved.setText(1, 101, 3, QStringLiteral("из файла"));
    QString error;
    const QString vts = dir.filePath("t.vts");
    ASSERT_TRUE(NativeFormat::saveFile(saved, vts, &error));
    prompter.answer(Answer::Yes);
    EXPECT_EQ(open(vts), ExternalFileOpener::Result::Replaced);
    EXPECT_EQ(prompter.lastText(), ExternalFileOpener::replaceQuestion());
    EXPECT_EQ(table.sheet(1).text(101, 3), "из файла");
    // "---" in row 100 is the heading that the replaced table carries.
    EXPECT_EQ(table.sheet(1).rowHeading(100), "---");
    // "Да" was no point of no return: undo brings the table back, redo the file.
    EXPECT_EQ(table.undoStack().undoText(), ExternalFileOpener::replaceStep());
    ASSERT_TRUE(table.undoStack().undo());
    expectOld();
    ASSERT_TRUE(table.undoStack().redo());
    EXPECT_EQ(table.sheet(1).text(101, 3), "из файла");

    Workbook foreign;
    foreign.setText(1, 1, 1, QStringLiteral("Заголовок"));
    foreign.setText(1, 2, 2, QStringLiteral("Графа"));
    foreign.setText(1, 3, 1, QStringLiteral("Район"));
    foreign.setNumber(1, 3, 2, 7);
    const QString xlsx = dir.filePath("f.xlsx");
    ASSERT_TRUE(XlsxWriter::writeFile(foreign, xlsx, &error));
    // The three inputs are consumed in order. "одна" is not a number, so the opener says so and
    // asks again. The final placement fits one title row and one header row.
    prompter.input(QStringLiteral("1")).input(QStringLiteral("одна")).input(QStringLiteral("1"));
    prompter.answer(Answer::Yes);
    EXPECT_EQ(open(xlsx), ExternalFileOpener::Result::Replaced);
    EXPECT_TRUE(prompter.texts().contains("Должно быть введено число"));
    EXPECT_TRUE(prompter.allAnswersUsed());
    // File row 1 lands on title row 99, file row 2 on header row 100 and file row 3 on body row
    // 101, each one column to the right.
    EXPECT_EQ(table.sheet(1).text(99, 2), "Заголовок");
    EXPECT_EQ(table.sheet(1).text(100, 3), "Графа");
    EXPECT_EQ(table.sheet(1).text(101, 2), "Район");
    EXPECT_EQ(table.sheet(1).number(101, 3), 7);
    // Two undos walk back through both replacements: first to the saved file, then to the
    // original.
    ASSERT_TRUE(table.undoStack().undo());
    EXPECT_EQ(table.sheet(1).text(101, 3), "из файла");
    ASSERT_TRUE(table.undoStack().undo());
    expectOld();

    // The quoted "b;c" stays one cell, so the separator inside quotes does not split it.
    EXPECT_EQ(open(write("r.csv", "a;\"b;c\"\r\n")), ExternalFileOpener::Result::ImportWindow);
    ASSERT_TRUE(opener.session());
    EXPECT_EQ(opener.session()->preview().sheet(1).text(1, 2), "b;c");
}

TEST_F(ExternalFileOpenerTest, ATableKeptByAnotherProgramReplacesTheTableOnlyAfterYes) {
    Workbook saved;
    InitialWorkbook::build(saved);
    saved.insertSheet(2, QStringLiteral("Второй"));
    saved.setText(1, 101, 3, QStringLiteral("из файла"));
    QString error;
    const QString xlsx = dir.filePath("t.xlsx");
    ASSERT_TRUE(XlsxWriter::writeFile(saved, xlsx, &error));
    // Type 1 opens the file as a saved table rather than as a foreign book.
    constexpr int kTableBook = 1; // "Земрак 3.0 (*.xlsx *.ods *.xls)"

    prompter.typedFile(xlsx, kTableBook).answer(Answer::No);
    EXPECT_EQ(opener.run(), ExternalFileOpener::Result::Nothing);
    EXPECT_EQ(prompter.lastText(), ExternalFileOpener::replaceQuestion());
    // No is the default button, so a careless Enter keeps the current table.
    EXPECT_EQ(prompter.shown().last().defaultButton, Answer::No);
    expectOld();

    prompter.typedFile(xlsx, kTableBook).answer(Answer::Yes);
    EXPECT_EQ(opener.run(), ExternalFileOpener::Result::Replaced);
    // The saved workbook has one extra sheet beyond the initial three, and all four arrive.
    EXPECT_EQ(table.sheetCount(), 4);
    EXPECT_EQ(table.sheet(1).text(101, 3), "из файла");
    EXPECT_EQ(table.sheet(1).rowHeading(100), "---");

    // A workbook that is no table is refused, not taken for one.
    Workbook plain;
    plain.setText(1, 1, 1, QStringLiteral("Район"));
    ASSERT_TRUE(XlsxWriter::writeFile(plain, xlsx, &error));
    // No answer is queued, because the refusal must come before the replace question.
    prompter.typedFile(xlsx, kTableBook);
    EXPECT_EQ(opener.run(), ExternalFileOpener::Result::Nothing);
    EXPECT_EQ(prompter.lastText(), "Ошибка при открытии. Возможен неверный формат");
    EXPECT_EQ(table.sheet(1).text(101, 3), "из файла");
}

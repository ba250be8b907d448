/*
 * Exercises the Qt prompter and its helpers: line-end cleanup for on-screen text, conversion of
 * pipe-separated filter strings into Qt name filters, Russian captions on standard message-box
 * buttons, per-kind folder memory for file dialogs kept in an INI file across runs, and the file
 * dialog's Russian size and kind columns. The folder test changes process-wide state (the program
 * folder and the current DesktopMemory) and puts it back before it ends. Each modal dialog is
 * answered by work queued on a zero-delay timer before the blocking prompter call.
 */
#include "core/ui/QtPrompter.h"
#include "core/AppContext.h"
#include "core/DesktopMemory.h"
#include "core/ui/FileDialog.h"
#include "core/ui/Localization.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

TEST(QtPrompter, ScreenTextAndFilters) {
    // Each CRLF pair becomes one LF, so the blank line in "\r\n\r\n" survives as a second LF.
    EXPECT_EQ(ScreenText("a\r\nb\r\n\r\nc"), "a\nb\n\nc");
    // A name|pattern pair becomes "name (pattern)" even when the name already shows a pattern;
    // non-ASCII names pass through as they are.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Базы данных: *.gdb|*.gdb")),
              QStringLiteral("Базы данных: *.gdb (*.gdb)"));
    // Semicolons between patterns turn into spaces inside the parentheses, and each pair becomes
    // one Qt filter, joined by ";;".
    EXPECT_EQ(QtFileFilter("Text|*.txt;*.csv|All|*.*"), "Text (*.txt *.csv);;All (*.*)");
}

TEST(QtPrompter, StandardButtonsSpeakRussian) {
    // Needs a QApplication as the running instance; the translation installed here stays for the
    // rest of the process.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(InstallRussianTranslation(*app));
    QMessageBox box(QMessageBox::Question, "t", "x",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Mnemonic ampersands are stripped so the check does not depend on which letter is the
    // accelerator.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
}

// Dialogs start in the folder where the same kind of file was last taken or put, also in
// the next run; a caller's own folder is kept.
TEST(QtPrompter, FileDialogsStartWhereTheirKindOfFileWasLast) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString reports = dir.filePath(QStringLiteral("отчеты"));
    ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(reports));
    const QString programBefore = AppContext::programFolder();
    // The program folder is swapped for a temporary one and restored at the end, so later tests
    // see the old value.
    AppContext::setProgramFolder(program);
    const QString ini = QDir(program).filePath(QStringLiteral("Zemrak.INI"));
    // Building a second DesktopMemory over the same INI path later stands for a new run reading
    // what this one saved.
    auto memory = std::make_unique<DesktopMemory>(ini);
    DesktopMemory::setCurrent(memory.get());
    QtPrompter prompter;
    const QString text = QStringLiteral("Только текст (*.TXT)|*.TXT|Все форматы (*.*)|*.*");
    const QString dbase = QStringLiteral("Файлы dBase (*.DBF)|*.DBF");

    // The user answers the dialog the prompter is about to open.
    QString started;
    // Must be called before each prompter call, which blocks in the dialog's own event loop, where
    // the timer fires. It records the start folder in canonical form, so temporary paths reached
    // through links still compare equal.
    auto answer = [&](const QString& file) {
        QTimer::singleShot(0, [&started, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            started = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const QString protocol = QDir(reports).filePath(QStringLiteral("протокол.txt"));
    answer(protocol);
    // With nothing remembered for this kind yet, the dialog starts in the folder the caller
    // passed.
    EXPECT_EQ(prompter.saveFileName(QStringLiteral("Сохранить как"), program, text), protocol);
    EXPECT_EQ(started, QFileInfo(program).canonicalFilePath());
    // The file must exist for the open dialog of the next run to accept it.
    QFile file(protocol);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The current pointer is cleared before the old memory is destroyed, so it never points at a
    // freed object.
    DesktopMemory::setCurrent(nullptr);
    memory = std::make_unique<DesktopMemory>(ini); // the next run
    DesktopMemory::setCurrent(memory.get());
    answer(protocol);
    // The program folder passed here does not override the remembered reports folder, whereas
    // another folder passed later does.
    EXPECT_EQ(prompter.openFileName(QStringLiteral("Открыть"), program, text), protocol);
    EXPECT_EQ(started, QFileInfo(reports).canonicalFilePath());
    // Another kind of file has a folder of its own; a caller's own folder is kept.
    EXPECT_TRUE(memory->folder(DesktopMemory::kindOf(dbase)).isEmpty());
    answer(QDir(program).filePath(QStringLiteral("A.DBF")));
    // With no start folder, the chosen file's folder is remembered for the DBF kind only; the text
    // kind still holds reports.
    prompter.saveFileName(QStringLiteral("dBase"), {}, dbase);
    EXPECT_EQ(memory->folder(DesktopMemory::kindOf(dbase)), program);
    EXPECT_EQ(memory->folder(DesktopMemory::kindOf(text)), reports);
    answer(QDir(dir.path()).filePath(QStringLiteral("B.txt")));
    // A caller folder other than the program folder is used as given, and the chosen file's folder
    // then replaces the remembered one.
    prompter.saveFileName(QStringLiteral("Сохранить как"), dir.path(), text);
    EXPECT_EQ(started, QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(memory->folder(DesktopMemory::kindOf(text)), dir.path());
    DesktopMemory::setCurrent(nullptr);
    AppContext::setProgramFolder(programBefore);
}

// The file dialog's columns in Russian whatever the system locale: kinds and sizes.
TEST(QtPrompter, FileDialogNamesKindsAndSizesInRussian) {
    const struct {
        qint64 bytes;
        const char* shown;
    } sizes[] = {{0, "0 байт"},
                 {1023, "1023 байт"},
                 {1024, "1,0 КБ"},
                 {3000, "2,9 КБ"},
                 {15 * 1024, "15 КБ"},
                 {5 << 20, "5,0 МБ"},
                 {qint64(3) << 30, "3,0 ГБ"},
                 {qint64(2) << 40, "2,0 ТБ"}};
    // Units step by 1024, and values under 1024 stay in bytes. Worked case: 3000 / 1024 = 2.93,
    // shown as "2,9 КБ" with a decimal comma, while 15 × 1024 shows no decimal.
    for (const auto& s : sizes)
        EXPECT_EQ(FileDialog::sizeText(s.bytes), QString::fromUtf8(s.shown)) << s.bytes;

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("отчеты")));
    QFile file(dir.filePath(QStringLiteral("таблица.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), dir.path());
    FileDialog::prepare(dialog, QFileDialog::AcceptOpen);
    // Detail view brings up the tree view whose first three columns are name, size and kind.
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QAbstractItemModel* model = dialog.proxyModel();
    ASSERT_NE(model, nullptr);
    // Returns the name, size and kind cells of the row with this name under the view's root, or an
    // empty list while the view or row is not there yet.
    auto row = [&](const QString& name) {
        QStringList cells;
        const auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        if (!view)
            return cells;
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == name)
                for (int c = 0; c < 3; ++c)
                    cells << model->index(r, c, root).data().toString();
        return cells;
    };
    // The folder is read in the background.
    for (int i = 0; i < 100 && row(QStringLiteral("таблица.txt")).isEmpty(); ++i)
        QTest::qWait(50);
    EXPECT_EQ(row(QStringLiteral("таблица.txt")),
              (QStringList{QStringLiteral("таблица.txt"), QStringLiteral("2,9 КБ"),
                           QStringLiteral("Файл txt")}));
    EXPECT_EQ(row(QStringLiteral("отчеты")).value(2), QStringLiteral("Папка"));
    // A folder's size cell is empty.
    EXPECT_EQ(row(QStringLiteral("отчеты")).value(1), QString());
}

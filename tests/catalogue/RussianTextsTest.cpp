/*
 * Collects every text a user can read in the program's windows and in Qt's own file dialog,
 * message box and line-edit context menu, and fails if any word written in Latin letters is left
 * outside a short allowed list. visibleTexts gathers texts by widget kind and adds the captions of
 * actions. latinWords scans those texts with a regular expression. Qt's Russian translation is
 * installed before any window is built.
 */
#include "core/AppContext.h"
#include "editor/FontDialog.h"
#include "help/HelpViewer.h"
#include "core/ui/Localization.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "editor/TfmFormat.h"
#include "catalogue/TfmIBRights.h"
#include "directories/TfmKisElm0.h"
#include "catalogue/TfmKisMain0.h"
#include "directories/TfmKisPok0.h"
#include "editor/TfmKisTabl.h"
#include "directories/TfmPeriod.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What a user reads in a window: its title, labels, buttons, group and tab captions,
// column headings, list entries, and the texts of its menus and actions.
QStringList visibleTexts(QWidget& root) {
    // The window title comes first, and findChildren searches recursively, so widgets nested
    // anywhere below the root are included.
    QStringList texts{root.windowTitle()};
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // The else-if chain takes only the first matching kind. Tab bars and headers give one text
        // per tab or section, and a header without a model gives nothing.
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        else if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->placeholderText();
    }
    // Menu entries and toolbar commands are actions, not widgets, so they are collected apart.
    // Separators are skipped.
    for (QAction* action : root.findChildren<QAction*>())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Words written in Latin letters alone, but for names a Russian user reads as they are:
// file kinds, the database server, the program's own files.
QStringList latinWords(const QStringList& texts) {
    // Matching against this list is exact and case-sensitive, which is why both "XLSX" and "xlsx"
    // appear.
    static const QStringList allowed{
        QStringLiteral("Excel"),   QStringLiteral("XLSX"),   QStringLiteral("xlsx"),
        QStringLiteral("HTML"),    QStringLiteral("PDF"),    QStringLiteral("dBase"),
        QStringLiteral("DBF"),     QStringLiteral("CSV"),    QStringLiteral("TXT"),
        QStringLiteral("RTF"),     QStringLiteral("ODS"),    QStringLiteral("XLS"),
        QStringLiteral("SYSDBA"),  QStringLiteral("Firebird"), QStringLiteral("INI"),
        QStringLiteral("Zemrak"),  QStringLiteral("MEDCTAT"), QStringLiteral("POKAZ"),
        QStringLiteral("Arial"),   QStringLiteral("Unicode"), QStringLiteral("DOS"),
        QStringLiteral("Windows"), QStringLiteral("MEDSTAT"),  QStringLiteral("OK"),
        // key names of shortcuts, as keyboards print them
        QStringLiteral("Ctrl"),    QStringLiteral("Shift"),  QStringLiteral("Alt"),
        QStringLiteral("Del"),     QStringLiteral("Ins"),    QStringLiteral("Enter"),
        QStringLiteral("Esc"),     QStringLiteral("Tab"),    QStringLiteral("Home"),
        QStringLiteral("End"),     QStringLiteral("PgUp"),   QStringLiteral("PgDown")};
    // Font names and folder paths are shown as they are.
    const QStringList fonts = QFontDatabase::families();
    // Matches a run of two or more ASCII letters that is not preceded by a word character, an
    // asterisk or a dot, and not followed by a word character. In "Ctrl+Shift+Del" it finds Ctrl,
    // Shift and Del. In "file.txt" it finds only "file".
    static const QRegularExpression word(QStringLiteral("(?<![\\w*.])[A-Za-z]{2,}(?![\\w])"));
    QStringList found;
    for (const QString& text : texts) {
        // A whole text is skipped if it holds a file filter, starts with a slash as a path does,
        // equals an installed font family, or ends in " Cyr". A font name inside a longer text is
        // still checked.
        if (text.contains(QLatin1String("(*")) || text.startsWith(u'/') || fonts.contains(text) ||
            text.endsWith(QLatin1String(" Cyr")))
            continue; // file-type lists name extensions
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            // Each word is reported together with the text it came from, so the failure shows
            // where it appears.
            if (!allowed.contains(w))
                found << QStringLiteral("%1  ← «%2»").arg(w, text);
        }
    }
    // The same word in the same text, gathered from several windows, is then reported once.
    found.removeDuplicates();
    return found;
}

} // namespace

// A Russian desktop reads Russian everywhere: the program's windows, and Qt's own dialogs,
// buttons and context menus through Qt's translations.
TEST(RussianTexts, EveryWindowAndQtsOwnDialogsSpeakRussian) {
    // ASSERT ends the test at once if the translations are missing, since nothing after it could
    // be judged.
    ASSERT_TRUE(InstallRussianTranslation(*qApp)) << "Qt's Russian translations are missing";
    TestDatabases dbs(true);
    // The program folder is set and its config written before the data module is created, and the
    // login launcher is attached before create().
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    ScriptedLoginLauncher login;
    dm.setLoginLauncher(&login);
    dm.create();

    QStringList texts;
    {
        TfmKisMain0 main(dm, prompter);
        // Connecting is asserted, so a failed connection stops the test instead of leaving an
        // empty window to be read.
        ASSERT_TRUE(main.connectDatabases());
        texts << visibleTexts(main);
        TfmKisTabl editor(dm, prompter);
        // If table 1 cannot be read, an empty TableRef is opened, so the editor's texts are still
        // collected.
        editor.openTable(TableRef::read(dm, 1).value_or(TableRef{}));
        texts << visibleTexts(editor);
        TfmKisPok0 indicators(dm, prompter);
        texts << visibleTexts(indicators);
        TfmKisElm0 objects(dm, prompter, QStringLiteral("Объекты"));
        texts << visibleTexts(objects);
        TfmPeriod periods(dm, prompter);
        texts << visibleTexts(periods);
        TfmIBRights rights(dm, prompter);
        texts << visibleTexts(rights);
        HelpViewer help;
        texts << visibleTexts(help);
        TfmFormat format(QStringLiteral("0.00"), false);
        texts << visibleTexts(format);
        FontDialog font(QFont(), 0);
        texts << visibleTexts(font);
        editor.fill();
    }

    // The non-native dialog is forced so that its parts exist as Qt child widgets with Qt's
    // translated texts. A platform dialog would leave nothing to read.
    QFileDialog files(nullptr, QStringLiteral("Сохранить как"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    texts << visibleTexts(files);
    // Four standard buttons are requested so that each one's translated caption is checked. "OK"
    // is on the allowed list.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    texts << visibleTexts(box);
    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr. Its
    // actions are read directly without showing it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (QAction* action : menu->actions())
        texts << action->text();

    // The streamed message runs latinWords again only when the comparison fails, printing one
    // offending word per line.
    EXPECT_EQ(latinWords(texts), QStringList()) << latinWords(texts).join(u'\n').toStdString();
}

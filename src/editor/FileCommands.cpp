/*
 * Adds the file commands and runs them over the editor context. save leaves a formula view before
 * TableDocument::save and enters it again afterwards. saveAs gives OutsideFileSaver the print
 * group's HTML writer. openOutside lets ExternalFileOpener choose and open a file, then tells the
 * shell what to redraw according to the result. For the import-window result it runs TfmImport
 * over the opener's session.
 */
#include "editor/FileCommands.h"

#include "import/ExternalFileOpener.h"
#include "help/HelpContexts.h"
#include "table/ident/IdentModeController.h"
#include "import/ImportSession.h"
#include "table/InstanceSheets.h"
#include "table/OutsideFileSaver.h"
#include "editor/PrintCommands.h"
#include "protocol/ProtocolText.h"
#include "book/view/TBook.h"
#include "import/ui/TfmImport.h"
#include "import/ui/TfmImportCounts.h"

#include <QAction>
#include <QKeySequence>
#include <QScopeGuard>

FileCommands::FileCommands(EditorContext& ctx, PrintCommands& print)
    : EditorCommands(ctx), m_print(print) {}

void FileCommands::addTo(QMenu* file) {
    actions().command(file, QStringLiteral("Mopen"), QStringLiteral("Открыть внешний файл"),
                      [this] { openOutside(); });
    actions()
        .command(file, QStringLiteral("imSave"), QStringLiteral("Сохранить "), [this] { save(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actions().command(file, QStringLiteral("Msave"), QStringLiteral("Сохранить как .."),
                      [this] { saveAs(); });
}

void FileCommands::save() {
    // The formula views change how the identification sheets look; the table is stored as
    // it looks outside them, and the view comes back.
    const IdentMode mode = m_ctx.state().mode;
    const bool formulaView = mode == IdentMode::RowFormulas || mode == IdentMode::ColFormulas;
    // Only the two formula views are left; every other mode, including the other identification
    // modes, is saved as it stands.
    if (formulaView)
        m_ctx.modes.leave();
    m_ctx.doc.save();
    if (formulaView) {
        // Entering the saved mode again restores the view, and the commands that follow the mode
        // are refreshed.
        m_ctx.modes.enter(mode);
        m_ctx.shell.sheetCommandsChanged();
    }
}

void FileCommands::saveAs() {
    OutsideFileSaver saver(book(), prompter());
    saver.setHtmlWriter(
        [this](const QString& path, QString* error) { return m_print.writeHtmlAs(path, error); });
    saver.saveAs();
}

void FileCommands::openOutside() {
    ExternalFileOpener opener(model(), prompter(), &m_ctx.sheets);
    // The opener calls this back when it needs the numbers of title and header rows; the dialog
    // fills both and its answer is returned.
    opener.askCounts = [this](Workbook& file, int* titleRows, int* headerRows) {
        return TfmImportCounts(file, prompter(), window()).ask(titleRows, headerRows);
    };
    const ExternalFileOpener::Choice chosen = opener.chooseFile();
    // With an empty path nothing is opened and no help context is set.
    if (chosen.path.isEmpty())
        return;
    // F1 at the merge questions opens the page on merging sheets.
    if (ExternalFileOpener::isSheetMerge(chosen.type))
        m_ctx.shell.setCommandHelp(HelpContexts::ImportSheetMerge);
    // The guard resets the help context to 0 on every return below, including after the import
    // window closes.
    const auto helpBack = qScopeGuard([this] { m_ctx.shell.setCommandHelp(0); });
    switch (opener.open(chosen.path, chosen.type)) {
    case ExternalFileOpener::Result::Nothing:
        return;
    case ExternalFileOpener::Result::Replaced:
        // Another workbook now stands in for the table, so the whole document state, the sheet
        // commands and undo are all redrawn.
        m_ctx.shell.documentShown();
        m_ctx.shell.sheetCommandsChanged();
        m_ctx.shell.undoChanged();
        return;
    case ExternalFileOpener::Result::Merged: {
        // After a merge the view follows the book's active sheet and restores the active cell
        // saved in that sheet's options.
        view()->setSheet(book().activeSheetIndex());
        const SheetOptions o = book().activeSheet().options();
        view()->setActiveCell(o.activeRow, o.activeCol);
        m_ctx.shell.sheetCommandsChanged();
        m_ctx.shell.undoChanged();
        return;
    }
    case ExternalFileOpener::Result::ImportWindow:
        break;
    }
    // session() is dereferenced here, so an ImportWindow result must come with a session.
    TfmImport importWindow(m_ctx.dm, model(), prompter(), *opener.session(),
                           m_ctx.doc.objectsDirectoryEnabled(), window());
    importWindow.showProtocol = [this](const QStringList& lines) {
        // The lines are joined with no separator, so each line must already carry its own line
        // break.
        m_ctx.protocol.start(QStringLiteral("Протокол ошибок при импорте данных"),
                             lines.join(QString()));
        m_ctx.shell.showProtocol();
    };
    // Only an accepted import refreshes the sheet commands.
    if (importWindow.exec() == QDialog::Accepted)
        m_ctx.shell.sheetCommandsChanged();
}

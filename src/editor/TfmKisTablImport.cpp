/*
 * Opens an external file through ExternalFileOpener in up to two steps: chooseFile picks a path
 * and type, then open either does nothing, replaces the document, merges sheets into the book, or
 * leaves an import session for a TfmImport window. m_commandHelp carries the sheet-merge help page
 * only while the command runs, and a scope guard clears it on every exit.
 */
#include "TfmKisTabl.h"

#include "ExternalFileOpener.h"
#include "HelpContexts.h"
#include "ImportSession.h"
#include "TfmImport.h"
#include "TfmImportCounts.h"
#include "view/TBook.h"

#include <QScopeGuard>

void TfmKisTabl::MopenClick() {
    ExternalFileOpener opener(m_doc.model(), m_prompter, &m_sheets);
    // The opener asks for the title and header row counts through this callback, which shows
    // TfmImportCounts over the chosen workbook.
    opener.askCounts = [this](Workbook& file, int* titleRows, int* headerRows) {
        return TfmImportCounts(file, m_prompter, this).ask(titleRows, headerRows);
    };
    const ExternalFileOpener::Choice chosen = opener.chooseFile();
    if (chosen.path.isEmpty())
        return;
    // F1 at the merge questions opens the page on merging sheets.
    if (ExternalFileOpener::isSheetMerge(chosen.type))
        m_commandHelp = HelpContexts::ImportSheetMerge;
    const auto helpBack = qScopeGuard([this] { m_commandHelp = 0; });
    switch (opener.open(chosen.path, chosen.type)) {
    case ExternalFileOpener::Result::Nothing:
        return;
    case ExternalFileOpener::Result::Replaced:
        applyDocumentState();
        updateSheetCommands();
        updateUndoCommands();
        return;
    case ExternalFileOpener::Result::Merged: {
        // After a merge the view shows the book's active sheet and returns to the active cell
        // stored in that sheet's options.
        Book->setSheet(m_book.activeSheetIndex());
        const SheetOptions o = m_book.activeSheet().options();
        Book->setActiveCell(o.activeRow, o.activeCol);
        updateSheetCommands();
        updateUndoCommands();
        return;
    }
    case ExternalFileOpener::Result::ImportWindow:
        break;
    }
    TfmImport window(m_dm, m_doc.model(), m_prompter, *opener.session(),
                     m_doc.objectsDirectoryEnabled(), this);
    // The lines are joined with no separator, so each must carry its own line break.
    window.showProtocol = [this](const QStringList& lines) {
        m_protocol.start(QStringLiteral("Протокол ошибок при импорте данных"),
                         lines.join(QString()));
        showProtocol();
    };
    if (window.exec() == QDialog::Accepted)
        updateSheetCommands();
}

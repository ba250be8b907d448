// The editor's printing commands: print, preview, page setup, the printer, page-break
// marking and the table's HTML pages.
#include "TfmKisTabl.h"

#include "HtmlExport.h"
#include "HtmlTableExport.h"
#include "PageSetupController.h"
#include "PreviewPager.h"
#include "PrintDevice.h"
#include "Prompter.h"
#include "TBook.h"
#include "TfmPPrev.h"
#include "TfmSetParam.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

// Either menu may be null, and then only its half is built. The plain print item passes false, so
// a failed print offers a PDF with the shorter "Принтер не установлен" message.
void TfmKisTabl::buildPrintCommands(QMenu* file, QMenu* view) {
    if (file) {
        onCommand(addAction(file, QStringLiteral("imPrint"), QStringLiteral("Печать ")),
                  [this] { cmPrint(false); });
        onCommand(
            addAction(file, QStringLiteral("imProsm"), QStringLiteral("Предварительный просмотр")),
            &TfmKisTabl::cmPreview);
        QAction* param =
            addAction(file, QStringLiteral("imPageParam"), QStringLiteral("Параметры страницы"));
        // The tick on this item is set by cmPageSetup itself and not by clicking, since
        // cmPageSetup resets it from pageSetup().menuTicked() after its dialog closes.
        param->setCheckable(true);
        onCommand(param, &TfmKisTabl::cmPageSetup);
        onCommand(addAction(file, QStringLiteral("Mprinter"), QStringLiteral("Принтер")),
                  &TfmKisTabl::cmPrinter);
        onCommand(addAction(file, QStringLiteral("imHTML"),
                            QStringLiteral("Сохранить как HTML-страницу")),
                  &TfmKisTabl::cmSaveHtml);
    }
    if (view) {
        view->addSeparator();
        QAction* parts =
            addAction(view, QStringLiteral("MPageParts"), QStringLiteral("Разметка страницы"));
        parts->setCheckable(true);
        // The handler passes the state the click has just left, so cmPageParts sees true when
        // marking is switched on.
        onCommand(parts, [this, parts] { cmPageParts(parts->isChecked()); });
        // While marking is on, every mouse release in the workbook lays the breaks again.
        connect(Book, &TBook::OnMouseUp, this, [this, parts] {
            if (parts->isChecked()) {
                pageSetup().markPageBreaks();
                Book->viewport()->update();
            }
        });
    }
}

// The controller is made on first use and then reused. The settings window and the preview both
// take it, so all three work on the same page setup.
PageSetupController& TfmKisTabl::pageSetup() {
    if (!m_pageSetup)
        m_pageSetup = std::make_unique<PageSetupController>(m_book, m_doc.model(), m_prompter);
    return *m_pageSetup;
}

// The window is made once, together with its two printer hooks. Both hooks return true whether or
// not a printer was found.
TfmSetParam& TfmKisTabl::fmSetParam() {
    if (!m_fmSetParam) {
        m_fmSetParam = std::make_unique<TfmSetParam>(pageSetup(), this);
        m_fmSetParam->printWithDialog = [this] {
            // When printing from the dialog fails, a PDF of the active sheet is offered instead.
            if (!PrintDevice::printWithDialog(m_book.activeSheet(), m_fmSetParam.get()))
                PrintDevice::offerPdf(m_book.activeSheet(), m_prompter,
                                      QStringLiteral("Принтер не установлен"));
            return true;
        };
        m_fmSetParam->printerSetup = [this] {
            if (!PrintDevice::printerSetup(m_fmSetParam.get()))
                m_prompter.info(QStringLiteral("Принтер не установлен"));
            return true;
        };
    }
    return *m_fmSetParam;
}

// Building the preview calls fmSetParam(), so opening the preview first also creates the settings
// window and the page-setup controller.
TfmPPrev& TfmKisTabl::fmPPrev() {
    if (!m_fmPPrev) {
        m_fmPPrev = std::make_unique<TfmPPrev>(m_book, pageSetup(), SharedPreviewPager(),
                                               m_prompter, fmSetParam(), this);
        // The hook asks the sheets at each call, so the preview follows the current state and not
        // the one at creation.
        m_fmPPrev->accompanyingTextShown = [this] { return m_sheets.accompanyingTextShown(); };
    }
    return *m_fmPPrev;
}

void TfmKisTabl::cmPrint(bool fromToolBar) {
    // The active sheet is printed without a dialog. On failure the message depends on where the
    // command came from: the toolbar adds "в системе".
    if (!PrintDevice::printNow(m_book.activeSheet()))
        PrintDevice::offerPdf(m_book.activeSheet(), m_prompter,
                              fromToolBar ? QStringLiteral("Принтер не установлен в системе")
                                          : QStringLiteral("Принтер не установлен"));
}

void TfmKisTabl::cmPreview() {
    // When preparation refuses, the cursor, the break display and the view are left untouched.
    if (!pageSetup().preparePreview(m_sheets.accompanyingTextShown()))
        return;
    // The geometry is read first because lastHeaderRow comes from the model. If the last header
    // row is 3, the cursor goes to row 4, column 2.
    m_doc.model().readGeometry();
    Book->setActiveCell(m_doc.model().lastHeaderRow() + 1, 2);
    fmPPrev().execPreview();
    // Page breaks are switched on only after execPreview returns.
    Book->setPageBreaksShown(true);
    Book->viewport()->update();
}

void TfmKisTabl::cmPageSetup() {
    pageSetup().openFromMenu(m_sheets.accompanyingTextShown());
    // The item stays ticked while the dialog is open. Afterwards it takes whatever menuTicked
    // reports.
    action(QStringLiteral("imPageParam"))->setChecked(true);
    // Page breaks are switched on only when the dialog is accepted. After a cancel the display
    // stays as it was.
    if (fmSetParam().execFor() == QDialog::Accepted)
        Book->setPageBreaksShown(true);
    action(QStringLiteral("imPageParam"))->setChecked(pageSetup().menuTicked());
    // The accompanying-text tick is re-read after the dialog, so it follows the state the dialog
    // left.
    action(QStringLiteral("ShowSText"))->setChecked(m_sheets.accompanyingTextShown());
    Book->viewport()->update();
}

void TfmKisTabl::cmPrinter() {
    if (!PrintDevice::printerSetup(this))
        m_prompter.info(QStringLiteral("Принтер не установлен"));
}

// Breaks are made visible either way. Switching off also clears the marked breaks. Switching on
// marks nothing yet: the OnMouseUp handler in buildPrintCommands does the marking.
void TfmKisTabl::cmPageParts(bool on) {
    Book->setPageBreaksShown(true);
    if (on)
        return; // the breaks appear at the next mouse release
    pageSetup().clearPageBreaks();
    Book->viewport()->update();
}

void TfmKisTabl::cmSaveHtml() {
    const int kod = m_doc.table().kodElmt;
    // The suggested file name comes from the table's kodElmt. An empty answer means the user
    // cancelled, and nothing is written.
    const QString chosen = m_prompter.saveFileName(
        QStringLiteral("Сохранить как страницу сборника таблиц"), HtmlTableExport::pageName(kod),
        QStringLiteral("HTML (*.HTM *.htm)"));
    if (chosen.isEmpty())
        return;
    HtmlExport::writeTablePages(m_doc.model(), m_prompter, kod, m_doc.table().name,
                                HtmlExport::tablePagePath(chosen, kod));
}

// Writes without asking the user. The pages are named after the file name and written into its
// directory. The result and error are those of write.
bool TfmKisTabl::writeHtmlAs(const QString& path, QString* error) {
    const QFileInfo file(path);
    const HtmlTableExport table(m_doc.model(), m_doc.table().kodElmt, m_doc.table().name);
    return table.pages(file.fileName()).write(file.absolutePath(), error);
}

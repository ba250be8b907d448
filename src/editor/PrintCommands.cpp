// The editor's printing commands: print, preview, page setup, the printer, page-break
// marking and the table's HTML pages.
#include "editor/PrintCommands.h"

#include "output/HtmlExport.h"
#include "output/HtmlTableExport.h"
#include "table/InstanceSheets.h"
#include "output/PageSetupController.h"
#include "output/PreviewPager.h"
#include "output/ui/PrintDevice.h"
#include "core/Prompter.h"
#include "book/view/TBook.h"
#include "output/ui/TfmPPrev.h"
#include "output/ui/TfmSetParam.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

PrintCommands::PrintCommands(EditorContext& ctx) : EditorCommands(ctx) {}

PrintCommands::~PrintCommands() = default;

// imPageParam is a toggle, but its tick is set by openPageSetup from the page setup's state, not
// by the click.
void PrintCommands::addTo(QMenu* file) {
    actions().command(file, QStringLiteral("imPrint"), QStringLiteral("Печать "),
                      [this] { print(false); });
    actions().command(file, QStringLiteral("imProsm"), QStringLiteral("Предварительный просмотр"),
                      [this] { preview(); });
    actions().toggle(file, QStringLiteral("imPageParam"), QStringLiteral("Параметры страницы"),
                     [this](bool) { openPageSetup(); });
    actions().command(file, QStringLiteral("Mprinter"), QStringLiteral("Принтер"),
                      [this] { choosePrinter(); });
    actions().command(file, QStringLiteral("imHTML"), QStringLiteral("Сохранить как HTML-страницу"),
                      [this] { saveHtml(); });
}

void PrintCommands::addPageParts(QMenu* view) {
    view->addSeparator();
    QAction* parts =
        actions().toggle(view, QStringLiteral("MPageParts"), QStringLiteral("Разметка страницы"),
                         [this](bool on) { markPageParts(on); });
    // While marking is on, every mouse release in the workbook lays the breaks again.
    QObject::connect(this->view(), &TBook::OnMouseUp, window(), [this, parts] {
        if (parts->isChecked()) {
            pageSetup().markPageBreaks();
            this->view()->viewport()->update();
        }
    });
}

// Created once on first use and shared by the parameters dialog, the preview and page-break
// marking.
PageSetupController& PrintCommands::pageSetup() {
    if (!m_pageSetup)
        m_pageSetup = std::make_unique<PageSetupController>(book(), model(), prompter());
    return *m_pageSetup;
}

TfmSetParam& PrintCommands::fmSetParam() {
    if (!m_fmSetParam) {
        // Made once. The callbacks reach the dialog through m_fmSetParam and use it as the parent
        // of the system dialogs; both always report true, even when no printer is present.
        m_fmSetParam = std::make_unique<TfmSetParam>(pageSetup(), window());
        m_fmSetParam->printWithDialog = [this] {
            if (!PrintDevice::printWithDialog(book().activeSheet(), m_fmSetParam.get()))
                PrintDevice::offerPdf(book().activeSheet(), prompter(),
                                      QStringLiteral("Принтер не установлен"));
            return true;
        };
        m_fmSetParam->printerSetup = [this] {
            if (!PrintDevice::printerSetup(m_fmSetParam.get()))
                prompter().info(QStringLiteral("Принтер не установлен"));
            return true;
        };
    }
    return *m_fmSetParam;
}

TfmPPrev& PrintCommands::fmPPrev() {
    if (!m_fmPPrev) {
        // Creating the preview also creates pageSetup and fmSetParam when they do not exist yet.
        m_fmPPrev = std::make_unique<TfmPPrev>(book(), pageSetup(), SharedPreviewPager(),
                                               prompter(), fmSetParam(), window());
        m_fmPPrev->accompanyingTextShown = [this] { return m_ctx.sheets.accompanyingTextShown(); };
    }
    return *m_fmPPrev;
}

void PrintCommands::print(bool fromToolBar) {
    // When printing fails, the user is offered a PDF instead. The toolbar and the menu show
    // different messages.
    if (!PrintDevice::printNow(book().activeSheet()))
        PrintDevice::offerPdf(book().activeSheet(), prompter(),
                              fromToolBar ? QStringLiteral("Принтер не установлен в системе")
                                          : QStringLiteral("Принтер не установлен"));
}

void PrintCommands::preview() {
    // When preparePreview declines, nothing else happens: the geometry is not reread and the
    // cursor does not move.
    if (!pageSetup().preparePreview(m_ctx.sheets.accompanyingTextShown()))
        return;
    model().readGeometry();
    // Puts the cursor on the first row below the header, in column 2, before the preview opens.
    view()->setActiveCell(model().lastHeaderRow() + 1, 2);
    fmPPrev().execPreview();
    view()->setPageBreaksShown(true);
    view()->viewport()->update();
}

void PrintCommands::openPageSetup() {
    pageSetup().openFromMenu(m_ctx.sheets.accompanyingTextShown());
    // Ticked while the dialog is open, then set from menuTicked. "ShowSText" is resynced too,
    // since the dialog may have changed whether the accompanying text is shown.
    act("imPageParam")->setChecked(true);
    // Page breaks are turned on only when the dialog is accepted.
    if (fmSetParam().execFor() == QDialog::Accepted)
        view()->setPageBreaksShown(true);
    act("imPageParam")->setChecked(pageSetup().menuTicked());
    act("ShowSText")->setChecked(m_ctx.sheets.accompanyingTextShown());
    view()->viewport()->update();
}

void PrintCommands::choosePrinter() {
    if (!PrintDevice::printerSetup(window()))
        prompter().info(QStringLiteral("Принтер не установлен"));
}

void PrintCommands::markPageParts(bool on) {
    // Page breaks are shown in both cases; switching marking off only clears them.
    view()->setPageBreaksShown(true);
    if (on)
        return; // the breaks appear at the next mouse release
    pageSetup().clearPageBreaks();
    view()->viewport()->update();
}

void PrintCommands::saveHtml() {
    const int kod = m_ctx.doc.table().kodElmt;
    const QString chosen = prompter().saveFileName(
        QStringLiteral("Сохранить как страницу сборника таблиц"), HtmlTableExport::pageName(kod),
        QStringLiteral("HTML (*.HTM *.htm)"));
    // An empty name means the save dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // The pages go to the path derived from the chosen name and the table code, not to the chosen
    // name itself.
    HtmlExport::writeTablePages(model(), prompter(), kod, m_ctx.doc.table().name,
                                HtmlExport::tablePagePath(chosen, kod));
}

bool PrintCommands::writeHtmlAs(const QString& path, QString* error) {
    const QFileInfo file(path);
    const HtmlTableExport table(model(), m_ctx.doc.table().kodElmt, m_ctx.doc.table().name);
    // The file name becomes the pages' name and the file's folder becomes the target directory;
    // failures are reported through `error` as well as the return value.
    return table.pages(file.fileName()).write(file.absolutePath(), error);
}

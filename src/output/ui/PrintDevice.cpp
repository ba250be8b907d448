/*
 * Sends a sheet's pages to the system printer or to a PDF file. One printer object serves every
 * call, so dialog choices carry over from call to call.
 */
#include "output/ui/PrintDevice.h"

#include "book/view/PageLayout.h"
#include "book/view/PdfExport.h"
#include "core/Prompter.h"

#include <QFileInfo>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// One printer for the run, so that the choices of the setup dialog stay.
QPrinter& printer() {
    static QPrinter p(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return p;
}

} // namespace

namespace PrintDevice {

bool hasPrinter() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

bool printNow(const Sheet& sheet) {
    if (!hasPrinter())
        return false;
    // A print that yields no pages counts as a failure.
    return PageLayout::print(sheet, printer()) > 0;
}

bool printWithDialog(const Sheet& sheet, QWidget* parent) {
    if (!hasPrinter())
        return false;
    QPrintDialog dialog(&printer(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return true; // cancelled by the user: nothing to tell
    return PageLayout::print(sheet, printer()) > 0;
}

bool printerSetup(QWidget* parent) {
    if (!hasPrinter())
        return false;
    QPageSetupDialog dialog(&printer(), parent);
    // The dialog's result is ignored: a cancelled setup still returns true.
    dialog.exec();
    return true;
}

void offerPdf(const Sheet& sheet, Prompter& prompter, const QString& noPrinterText) {
    if (prompter.confirm(noPrinterText + QStringLiteral("\r\nСохранить страницы в файл PDF ?")))
        savePdf(sheet, prompter);
}

void savePdf(const Sheet& sheet, Prompter& prompter) {
    QString path = prompter.saveFileName(QStringLiteral("Сохранить как PDF"), QString(),
                                         QStringLiteral("Файлы PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // ".pdf" is added only when the name has no suffix: "report" becomes "report.pdf", while
    // "report.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    // A result of 0 from PdfExport::write is taken as failure, and its error text is shown.
    if (PdfExport::write(sheet, path, &error) == 0)
        prompter.error(QStringLiteral("Не удалось сохранить PDF-файл\r\n\r\n") + error);
}

} // namespace PrintDevice

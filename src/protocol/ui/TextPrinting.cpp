/*
 * Asks whether to print on a printer or into a PDF file, then prints the document on a
 * high-resolution QPrinter. With no printer installed, only a PDF is offered, after a yes/no
 * question. Cancelling any step returns without printing.
 */
#include "protocol/ui/TextPrinting.h"

#include "core/AppContext.h"
#include "core/Prompter.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

void PrintTextDocument(const QTextDocument& doc, const QString& docName, Prompter& prompter,
                       QWidget* parent) {
    bool toPdf = true;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (!prompter.confirm(QStringLiteral("Принтер не установлен\r\nСохранить в файл PDF ?")))
            return;
    } else {
        const int where =
            prompter.choose(QStringLiteral("Печать"),
                            {QStringLiteral("На принтер"), QStringLiteral("В файл PDF")}, 0);
        // A negative choice means the dialog was dismissed.
        if (where < 0)
            return;
        toPdf = where == 1;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    if (toPdf) {
        QString path =
            prompter.saveFileName(QStringLiteral("Печать в файл PDF"), AppContext::programFolder(),
                                  QStringLiteral("Файлы PDF (*.pdf)|*.pdf"));
        if (path.isEmpty())
            return;
        // A name typed without an extension gets one, so "report" becomes "report.pdf", while
        // "report.txt" is kept as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    doc.print(&printer);
}

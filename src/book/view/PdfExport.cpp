/*
 * Exports a sheet to an A4 PDF. Every page is rendered through PageLayout::print into an in-memory
 * buffer, the result is checked, and the bytes go to SafeFileWriter. The page count is returned,
 * or 0 with error text that names the path.
 */
#include "book/view/PdfExport.h"

#include "book/view/PageLayout.h"
#include "core/SafeFileWriter.h"

#include "book/model/Sheet.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

namespace PdfExport {

int write(const Sheet& sheet, const QString& path, QString* error) {
    auto failed = [&](const QString& why) {
        if (error)
            *error = SafeFileWriter::failureText(path, why);
        return 0;
    };
    // Drawn in memory: the PDF engine does not report a write that fails half way.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(sheet.name());
        pdf.setCreator(QStringLiteral("Zemrak"));
        pages = PageLayout::print(sheet, pdf);
    }
    if (pages == 0)
        return failed(QStringLiteral("нет страниц"));
    // A trailing %%EOF marker shows the PDF was written to its end.
    if (!buffer.data().trimmed().endsWith("%%EOF"))
        return failed(QStringLiteral("документ PDF не завершён"));
    return SafeFileWriter::writeFile(path, buffer.data(), error) ? pages : 0;
}

} // namespace PdfExport

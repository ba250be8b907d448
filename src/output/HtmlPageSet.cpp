/*
 * Collects named HTML pages and writes them into an existing folder. head and tail frame every
 * page, and escape makes text safe for it. Writing stops at the first page that fails, and the
 * error text goes to an optional out-parameter.
 */
#include "output/HtmlPageSet.h"

#include "core/SafeFileWriter.h"

#include <QDir>

#include <memory>
#include <vector>

QString HtmlPageSet::escape(const QString& text) {
    // Replaces &, <, > and double quotes with entities.
    return text.toHtmlEscaped();
}

// Well-formed XHTML, one tag group a line, CR LF as the pages always had.
QString HtmlPageSet::head(const QString& title) {
    return QStringLiteral("<!DOCTYPE html>\r\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
                          "<head>\r\n"
                          "<meta charset=\"utf-8\" />\r\n"
                          "<title>%1</title>\r\n"
                          "</head>\r\n"
                          "<body>\r\n")
        .arg(escape(title));
}

QString HtmlPageSet::tail() {
    return QStringLiteral("</body>\r\n</html>\r\n");
}

bool HtmlPageSet::write(const QString& folder, QString* error) const {
    // The error text is written only when the caller passed a place for it.
    auto failed = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    const QDir target(folder);
    if (!target.exists())
        return failed(
            QStringLiteral("Папка \"%1\" не существует").arg(QDir::toNativeSeparators(folder)));
    // Every page is written and on the disk before the first replaces an old one.
    std::vector<std::unique_ptr<SafeFileWriter>> pages;
    for (const auto& [name, html] : m_files) {
        pages.push_back(std::make_unique<SafeFileWriter>(target.filePath(name)));
        SafeFileWriter& page = *pages.back();
        // Pages are encoded as UTF-8 to match the charset declared in head. Any failure to open,
        // write or sync a page stops the write before anything is committed.
        if (!page.open() || !page.write(html.toUtf8()) || !page.sync())
            return failed(page.errorText());
    }
    for (const auto& page : pages)
        if (!page->commit())
            return failed(page->errorText());
    return true;
}

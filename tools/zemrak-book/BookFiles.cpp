/*
 * Picks a reader or writer for a workbook file by its extension, compared in lower case, so
 * "Book.VTS" loads as native. load handles .vts, .txt and .csv itself and leaves other files to
 * ExternalFile::kindOf, accepting xlsx, ods and xls. save writes only .vts, .txt, .csv and .xlsx.
 * Both return false with *error filled when no handler fits.
 */
#include "zemrak-book/BookFiles.h"

#include "core/platform/Console.h"

#include "book/io/DelimitedText.h"
#include "book/io/ExternalFile.h"
#include "book/io/NativeFormat.h"
#include "book/io/XlsxWriter.h"
#include "book/model/Workbook.h"

#include <QDir>

#include <QFileInfo>

namespace BookFiles {

static QString extension(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// The message shows the suffix as typed, not the lowered one used for the choice.
static QString unsupported(const QString& path) {
    return QStringLiteral("Файл \"%1\": тип файла \"%2\" не поддерживается")
        .arg(QDir::toNativeSeparators(path), QFileInfo(path).suffix());
}

bool load(Workbook& book, const QString& path, QString* error) {
    const QString ext = extension(path);
    if (ext == "vts")
        return NativeFormat::loadFile(book, path, error);
    if (ext == "txt" || ext == "csv") {
        ExternalFile::TextOptions o;
        // csv uses ";" and txt a tab, the same pair that save writes with.
        o.separator = ext == "csv" ? QChar(';') : QChar('\t');
        return ExternalFile::read(book, path, error, o);
    }
    const ExternalFile::Kind kind = ExternalFile::kindOf(path);
    if (kind == ExternalFile::Kind::Xlsx || kind == ExternalFile::Kind::Ods ||
        kind == ExternalFile::Kind::Xls) {
        ExternalFile::Result result;
        if (!ExternalFile::read(book, path, error, {}, &result))
            return false;
        // A sheet cut to our size is read, but the user is told.
        for (const QString& warning : std::as_const(result.warnings))
            Console::write(Console::Stream::Error,
                           QStringLiteral("zemrak-book: ") + warning + QLatin1Char('\n'));
        return true;
    }
    *error = unsupported(path);
    return false;
}

bool save(const Workbook& book, const QString& path, QString* error) {
    const QString ext = extension(path);
    if (ext == "vts")
        return NativeFormat::saveFile(book, path, error);
    // A text file holds one sheet, so only the active sheet is written.
    if (ext == "txt" || ext == "csv")
        return DelimitedText::writeFile(book, book.activeSheetIndex(), true, path,
                                        ext == "csv" ? QChar(';') : QChar('\t'), error);
    if (ext == "xlsx")
        return XlsxWriter::writeFile(book, path, error);
    *error = unsupported(path);
    return false;
}

} // namespace BookFiles

/*
 * Encodes an image to PNG in a buffer and writes it through SafeFileWriter. A null image or a
 * failed encoding fills the error with text naming the path.
 */
#include "book/view/PngExport.h"

#include "core/SafeFileWriter.h"

#include <QBuffer>
#include <QImage>

namespace PngExport {

bool write(const QImage& image, const QString& path, QString* error, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG", quality)) {
        if (error)
            *error = SafeFileWriter::failureText(path, QStringLiteral("изображение не получено"));
        return false;
    }
    return SafeFileWriter::writeFile(path, buffer.data(), error);
}

} // namespace PngExport

#include "PngExport.h"

#include "SafeFileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace PngExport {

bool write(const QImage& image, const QString& path, QString* error, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG", quality)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл \"%1\": изображение не получено")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return SafeFileWriter::writeFile(path, buffer.data(), error);
}

} // namespace PngExport

#pragma once

#include <QString>

class QImage;

// An image into a PNG file, encoded in memory and written the one safe way.
namespace PngExport {

// False and a Russian reason naming the file on failure. The quality is QImage's: 0 packs
// hardest, -1 is the default.
bool write(const QImage& image, const QString& path, QString* error, int quality = -1);

} // namespace PngExport

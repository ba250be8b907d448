#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct zip;

// A zip archive read with bounds: the unpacked size of each entry and of the whole file is
// capped before anything is inflated, and every entry's CRC is checked as it is read, so a
// damaged or hostile package is refused instead of read half or blown up in memory.
class ZipPackage {
public:
    ZipPackage() = default;
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // False with the reason (in Russian, without the file name) when the file is no zip.
    bool open(const QString& path, QString* reason);
    bool contains(const QString& name) const;
    QStringList names() const;
    // The whole entry; false with the reason when it is missing, too large or damaged.
    bool read(const QString& name, QByteArray* data, QString* reason);

private:
    zip* m_zip = nullptr;
    qint64 m_inflated = 0;
};

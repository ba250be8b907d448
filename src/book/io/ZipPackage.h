#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;

// A zip archive read with bounds: the unpacked size of each entry and of the whole file is
// capped before anything is inflated, and counted again as it is inflated; the whole may
// unpack to a bounded multiple of the file's own size (ImportLimits::inflatedBudget), so
// a small file cannot cost the time and memory of a large one. Every entry's CRC is
// checked as it is read: a damaged or hostile package is refused, not read half or blown up.
class ZipPackage {
public:
    ZipPackage() = default;
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // False with the reason (in Russian, without the file name) when the file is no zip.
    bool open(const QString& path, QString* reason);
    bool contains(const QString& name) const;
    // Whether the last refusal was of a part too large rather than a damaged one.
    bool tooLarge() const { return m_tooLarge; }
    // The whole entry; false with the reason when it is missing, too large or damaged.
    bool read(const QString& name, QByteArray* data, QString* reason);

    // The entry as a stream, inflated as it is read (large parts are not held whole).
    // Null with the reason when it is missing or too large; a damaged entry shows as a
    // read error, after which damage() gives the reason.
    class Entry;
    std::unique_ptr<Entry> stream(const QString& name, QString* reason);

private:
    bool admit(const QString& name, struct zip_stat* st, QString* reason);
    static QString key(const QString& name);

    // What all entries read so far unpacked to, counted as they inflate.
    qint64 countInflated(qint64 bytes) { return m_inflatedRead += bytes; }
    QString tooLargeReason(const QString& name) const;

    zip* m_zip = nullptr;
    QHash<QString, quint64> m_index; // entry by key(name)
    qint64 m_budget = 0;
    qint64 m_inflated = 0;
    qint64 m_inflatedRead = 0;
    bool m_tooLarge = false;
    friend class Entry;
};

class ZipPackage::Entry : public QIODevice {
public:
    Entry(ZipPackage& package, struct zip_file* file, QString name, qint64 size);
    ~Entry() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return QIODevice::bytesAvailable() + (m_size - m_read);
    }
    bool atEnd() const override { return m_read >= m_size && QIODevice::bytesAvailable() == 0; }
    // Empty while the entry reads well.
    const QString& damage() const { return m_damage; }
    // Reads what is left, so that the CRC at its end is checked; the damage found.
    const QString& drain();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ZipPackage& m_package;
    struct zip_file* m_file;
    QString m_name;
    qint64 m_size;
    qint64 m_read = 0;
    QString m_damage;
};

/*
 * Opens a zip archive read-only with consistency checks, indexes its entries by a case-folded,
 * slash-normalized name, and hands each out either whole (read) or as a sequential QIODevice
 * (stream). Every request first passes admit, which charges the entry's declared unpacked size
 * against a budget derived from the file's size on disk. Entry::readData then charges the bytes
 * that really inflate to a second counter held to the same budget. An Entry keeps a reference to
 * its package and reads through the package's archive, so it must not outlive the package.
 */
#include "book/io/ZipPackage.h"

#include "book/io/ImportLimits.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

ZipPackage::~ZipPackage() {
    if (m_zip)
        zip_discard(m_zip);
}

// reason must be non-null: every failure writes it. When the entry count is refused, the archive
// stays open and the destructor discards it.
bool ZipPackage::open(const QString& path, QString* reason) {
    int code = 0;
    // The central directory is checked against the entries' own headers.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        *reason = QStringLiteral("это не zip-архив или его оглавление повреждено");
        return false;
    }
    // The budget comes from the archive's size on disk, so it is fixed before any entry is read.
    m_budget = ImportLimits::inflatedBudget(QFileInfo(path).size());
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // A negative count is libzip's error result.
    if (count < 0 || count > ImportLimits::kMaxZipEntries) {
        *reason = QStringLiteral("в архиве %1 частей, а читается не более %2")
                      .arg(count)
                      .arg(ImportLimits::kMaxZipEntries);
        return false;
    }
    // Names are compared without case, and some Windows tools write "xl\workbook.xml".
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(m_zip, zip_uint64_t(i), 0))
            m_index.insert(key(QString::fromUtf8(name)), zip_uint64_t(i));
    return true;
}

// For example "XL\Workbook.xml" and "xl/workbook.xml" both become "xl/workbook.xml".
QString ZipPackage::key(const QString& name) {
    return QString(name).replace(u'\\', u'/').toLower();
}

bool ZipPackage::contains(const QString& name) const {
    return m_index.contains(key(name));
}

// Refuses before inflating anything: the size must be declared, within the per-entry cap, and fit
// in what the budget has left; only an admitted size is added, and admitting the same entry again
// charges it again.
bool ZipPackage::admit(const QString& name, zip_stat_t* st, QString* reason) {
    zip_stat_init(st);
    const auto found = m_index.constFind(key(name));
    if (!m_zip || found == m_index.constEnd() || zip_stat_index(m_zip, *found, 0, st) != 0) {
        *reason = QStringLiteral("нет части \"%1\"").arg(name);
        return false;
    }
    if (!(st->valid & ZIP_STAT_SIZE) || st->size > zip_uint64_t(ImportLimits::kMaxZipEntryBytes) ||
        m_inflated + qint64(st->size) > m_budget) {
        *reason = tooLargeReason(name);
        m_tooLarge = true;
        return false;
    }
    m_inflated += qint64(st->size);
    return true;
}

QString ZipPackage::tooLargeReason(const QString& name) const {
    return QStringLiteral("часть \"%1\" слишком велика в распакованном виде (файл может "
                          "распаковаться не более чем в %2 МБ)")
        .arg(name)
        .arg(m_budget >> 20);
}

std::unique_ptr<ZipPackage::Entry> ZipPackage::stream(const QString& name, QString* reason) {
    zip_stat_t st;
    if (!admit(name, &st, reason))
        return nullptr;
    zip_file_t* f = zip_fopen_index(m_zip, st.index, 0);
    if (!f) {
        *reason = QStringLiteral("часть \"%1\" не распаковывается").arg(name);
        return nullptr;
    }
    auto entry = std::make_unique<Entry>(*this, f, name, qint64(st.size));
    // Opening the device is what lets QIODevice reads reach readData.
    entry->open(QIODevice::ReadOnly);
    return entry;
}

bool ZipPackage::read(const QString& name, QByteArray* data, QString* reason) {
    const std::unique_ptr<Entry> entry = stream(name, reason);
    if (!entry)
        return false;
    *data = entry->readAll();
    // On damage the bytes already read are cleared, so a caller never gets a partial part with a
    // true result.
    if (!entry->damage().isEmpty()) {
        data->clear();
        *reason = entry->damage();
        return false;
    }
    return true;
}

ZipPackage::Entry::Entry(ZipPackage& package, zip_file_t* file, QString name, qint64 size)
    : m_package(package), m_file(file), m_name(std::move(name)), m_size(size) {}

ZipPackage::Entry::~Entry() {
    zip_fclose(m_file);
}

// Once damage is recorded, every later call fails at once. A read never asks for more than the
// declared size leaves.
qint64 ZipPackage::Entry::readData(char* data, qint64 maxSize) {
    if (!m_damage.isEmpty())
        return -1;
    if (maxSize <= 0)
        return 0;
    const qint64 want = std::min(maxSize, m_size - m_read);
    zip_int64_t n = want > 0 ? zip_fread(m_file, data, zip_uint64_t(want)) : 0;
    if (n > 0) {
        m_read += n;
        // The declared sizes were admitted; what really inflates is held to the same budget.
        if (m_package.countInflated(n) > m_package.m_budget) {
            m_package.m_tooLarge = true;
            m_damage = m_package.tooLargeReason(m_name);
            return -1;
        }
        return n;
    }
    // At the declared end one more read reaches the stored CRC, which libzip compares.
    char extra = 0;
    // The end is accepted only when the declared size has been read and the one-byte probe yields
    // nothing; a probe that yields data, a read error (such as a CRC mismatch), or a stream that
    // stops short all count as damage.
    if (n == 0 && m_read == m_size && zip_fread(m_file, &extra, 1) == 0)
        return -1; // the end
    m_damage = QStringLiteral("часть \"%1\" повреждена (не сходится контрольная сумма или длина)")
                   .arg(m_name);
    return -1;
}

// Loops until readData reports the end or damage, since it never returns 0 for a non-empty buffer.
const QString& ZipPackage::Entry::drain() {
    char buffer[16384];
    while (m_damage.isEmpty() && readData(buffer, sizeof buffer) > 0) {
    }
    return m_damage;
}

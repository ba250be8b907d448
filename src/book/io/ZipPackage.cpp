#include "ZipPackage.h"

#include "ImportLimits.h"

#include <QFile>

#include <zip.h>

ZipPackage::~ZipPackage() {
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::open(const QString& path, QString* reason) {
    int code = 0;
    // The central directory is checked against the entries' own headers.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        *reason = QStringLiteral("это не zip-архив или его оглавление повреждено");
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || count > ImportLimits::kMaxZipEntries) {
        *reason = QStringLiteral("в архиве %1 частей, а читается не более %2")
                      .arg(count)
                      .arg(ImportLimits::kMaxZipEntries);
        return false;
    }
    return true;
}

bool ZipPackage::contains(const QString& name) const {
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QStringList ZipPackage::names() const {
    QStringList out;
    const zip_int64_t count = m_zip ? zip_get_num_entries(m_zip, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* n = zip_get_name(m_zip, zip_uint64_t(i), 0))
            out << QString::fromUtf8(n);
    return out;
}

bool ZipPackage::read(const QString& name, QByteArray* data, QString* reason) {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (!m_zip || zip_stat(m_zip, utf8.constData(), ZIP_FL_NOCASE, &st) != 0) {
        *reason = QStringLiteral("нет части \"%1\"").arg(name);
        return false;
    }
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(ImportLimits::kMaxZipEntryBytes) ||
        m_inflated + qint64(st.size) > ImportLimits::kMaxZipTotalBytes) {
        *reason = QStringLiteral("часть \"%1\" слишком велика в распакованном виде").arg(name);
        return false;
    }
    m_inflated += qint64(st.size);
    zip_file_t* f = zip_fopen_index(m_zip, st.index, 0);
    if (!f) {
        *reason = QStringLiteral("часть \"%1\" не распаковывается").arg(name);
        return false;
    }
    data->resize(qsizetype(st.size));
    zip_int64_t got = 0;
    while (got < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(f, data->data() + got, st.size - zip_uint64_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    // One more read reaches the end of the entry, where its CRC is compared.
    char extra = 0;
    const bool whole = got == zip_int64_t(st.size) && zip_fread(f, &extra, 1) == 0;
    zip_fclose(f);
    if (!whole) {
        data->clear();
        *reason = QStringLiteral("часть \"%1\" повреждена (не сходится контрольная сумма или "
                                 "длина)")
                      .arg(name);
        return false;
    }
    return true;
}

/*
 * Finds the memo file beside a table and returns memo text by block number. load picks the
 * extension from the table's version byte and reads the whole file under the dBase size limit. For
 * the FoxPro version bytes and 0x8B it takes the block size from the memo header, and otherwise
 * uses 512. read checks every block against the image, then reads either a length-prefixed memo
 * or, for the remaining kind, the bytes up to the first 0x1A.
 */
#include "dbf/DbfMemo.h"

#include "dbf/DbfError.h"
#include "core/InputFile.h"
#include "core/InputLimits.h"

#include <QFileInfo>

namespace {

// The upper-case extension is tried before the lower-case one; an empty result means neither
// exists, which load takes as a table without memo.
QString sibling(const QString& tablePath, const char* ext) {
    const QFileInfo info(tablePath);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const QString& candidate : {base + QLatin1Char('.') + QString::fromLatin1(ext).toUpper(),
                                     base + QLatin1Char('.') + QString::fromLatin1(ext)})
        if (QFileInfo::exists(candidate))
            return candidate;
    return {};
}

// Little-endian 32-bit value from four bytes; callers must make sure four bytes are there.
quint32 le32(const char* p) {
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}

// Big-endian counterpart of le32, used for the FoxPro memo length.
quint32 be32(const char* p) {
    return quint32(uchar(p[3])) | quint32(uchar(p[2])) << 8 | quint32(uchar(p[1])) << 16 |
           quint32(uchar(p[0])) << 24;
}

} // namespace

DbfMemo DbfMemo::load(const QString& tablePath, unsigned char version) {
    DbfMemo memo;
    // These three version bytes select the .fpt file and the FoxPro layout; every other version
    // looks for a .dbt file.
    const bool fox = version == 0xF5 || version == 0x30 || version == 0x31;
    const QString path = sibling(tablePath, fox ? "fpt" : "dbt");
    if (path.isEmpty())
        return memo;
    QString error;
    if (!InputFile::read(path, InputLimits::kMaxDbfBytes, memo.m_image, error))
        throw DbfError(error);
    memo.m_path = path;
    // An image shorter than 512 bytes is dropped, so present() is false and read returns nothing
    // for every block instead of failing.
    if (memo.m_image.size() < 512) {
        memo.m_image.clear();
        return memo;
    }
    const char* d = memo.m_image.constData();
    if (fox) {
        memo.m_kind = Kind::FoxPro;
        // FoxPro stores the block size big-endian in bytes 6–7 (0x00 0x40 gives 64); dBase IV
        // stores it little-endian in bytes 20–21.
        memo.m_blockSize = int(uchar(d[6]) << 8 | uchar(d[7]));
    } else if (version == 0x8B) {
        memo.m_kind = Kind::DBase4;
        memo.m_blockSize = int(uchar(d[20]) | uchar(d[21]) << 8);
    }
    // A zero block size falls back to 512, as does the dBase III kind, which never sets one.
    if (memo.m_blockSize <= 0)
        memo.m_blockSize = 512;
    return memo;
}

QByteArray DbfMemo::read(qint64 block) const {
    if (block <= 0 || m_image.isEmpty())
        return {};
    const qint64 size = m_image.size();
    // Compared by division: a block number of many digits must not overflow the product.
    if (block > (size - 1) / m_blockSize)
        ThrowDamaged(m_path, QStringLiteral("примечание в блоке %1 за концом файла").arg(block));
    // The check above keeps start within the image, so left is at least 1; with a 1024-byte image
    // and 512-byte blocks, block 2 is refused.
    const qint64 start = block * m_blockSize;
    const char* d = m_image.constData() + start;
    const qint64 left = size - start;
    auto cut = [&] {
        ThrowDamaged(m_path, QStringLiteral("примечание в блоке %1 обрезано").arg(block));
    };
    switch (m_kind) {
    case Kind::FoxPro: {
        if (left < 8)
            cut();
        // The big-endian length in bytes 4–7 counts only the text, which starts at byte 8.
        const qint64 length = be32(d + 4);
        if (length > left - 8)
            cut();
        return QByteArray(d + 8, qsizetype(length));
    }
    case Kind::DBase4: {
        // A dBase IV memo must begin with two 0xFF bytes; its stored length includes the 8-byte
        // block header, hence the subtraction, and a negative result yields an empty memo.
        if (left < 8 || uchar(d[0]) != 0xFF || uchar(d[1]) != 0xFF)
            ThrowDamaged(m_path, QStringLiteral("блок %1 не начинает примечание").arg(block));
        const qint64 length = qint64(le32(d + 4)) - 8;
        if (length > left - 8)
            cut();
        return QByteArray(d + 8, qsizetype(qMax<qint64>(0, length)));
    }
    case Kind::DBase3:
        break;
    }
    // dBase III memos carry no length: the text runs to the first 0x1A byte or the image's end,
    // even across block boundaries.
    qint64 end = 0;
    while (end < left && uchar(d[end]) != 0x1A)
        ++end;
    return QByteArray(d, qsizetype(end));
}

/*
 * Writes test zip files and finds where an entry's compressed data lies inside them. writeZip
 * builds an archive with libzip from name and byte pairs. entryData then reads the archive's raw
 * bytes back by scanning local file headers. A test can use the two together to reach an entry's
 * compressed data in a file writeZip made.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

// Writes a deflated zip of the given parts, as spreadsheet programs and scripts make them.
inline bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    // Removes any earlier file at the path before the archive is created.
    QFile::remove(path);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const auto& [name, data] : parts) {
        // The last argument 0 tells libzip not to free the buffer. The buffer is read when
        // zip_close runs, so `parts` must outlive the call, which it does here.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        // If the add fails, the source is still the caller's, so it is freed here before the
        // archive is discarded.
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        // A part named "mimetype" is stored uncompressed; every other part is deflated.
        zip_set_file_compression(z, zip_uint64_t(i),
                                 name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(z) == 0;
}

// Where an entry's compressed bytes lie in a zip file: [first, first + size).
inline QPair<qsizetype, qsizetype> entryData(const QByteArray& zipBytes, const QString& name) {
    // Little-endian readers over the raw bytes, as zip headers store their fields.
    auto u16 = [&](qsizetype at) {
        return int(uchar(zipBytes[at])) | int(uchar(zipBytes[at + 1])) << 8;
    };
    auto u32 = [&](qsizetype at) { return qsizetype(u16(at)) | qsizetype(u16(at + 2)) << 16; };
    const QByteArray n = name.toUtf8();
    // Walks each local file header signature in turn. In a header, the name length is at offset
    // 26, the extra field length at 28 and the compressed size at 18. The data starts after the
    // 30-byte fixed part, the name and the extra field.
    for (qsizetype at = zipBytes.indexOf("PK\x03\x04"); at >= 0;
         at = zipBytes.indexOf("PK\x03\x04", at + 4)) {
        const int nameLength = u16(at + 26);
        if (zipBytes.mid(at + 30, nameLength) == n)
            return {at + 30 + nameLength + u16(at + 28), u32(at + 18)};
    }
    // No entry of that name gives first = -1 and size 0.
    return {-1, 0};
}

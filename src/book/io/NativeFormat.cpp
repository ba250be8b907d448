/*
 * Turns a workbook into the native file bytes and back. save checks refusal, encodes the body,
 * compresses it behind a fixed 24-byte header and adds a checksum of the unpacked body. load first
 * checks the header: the magic, the version, the reserved bytes, the sizes against the file's
 * length and against the inflation budget. Only then does it allocate, inflate, verify the
 * checksum and hand the body to decodeBody. saveFile and loadFile wrap these with file I/O and add
 * the path to the error message.
 */
#include "book/io/NativeFormat.h"

#include "book/io/ImportLimits.h"
#include "core/InputFile.h"
#include "book/io/NativeCodec.h"
#include "book/model/Workbook.h"

#include "core/SafeFileWriter.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <cstring>

using namespace NativeCodec;

namespace NativeFormat {

// An empty result means the book can be written. Only the sheet count is checked here, against the
// most sheets the reader accepts.
QString refusal(const Workbook& book) {
    if (book.sheetCount() > kMaxSheets)
        return QStringLiteral("В книге %1 листов, а файл книги вмещает не более %2")
            .arg(book.sheetCount())
            .arg(kMaxSheets);
    return {};
}

QByteArray save(const Workbook& book) {
    if (!refusal(book).isEmpty())
        return {};
    const QByteArray body = encodeBody(book);
    // What the reader would refuse is not written.
    if (body.size() > qsizetype(kMaxBody))
        return {};
    // bound is in and out: it goes in as the worst-case room and comes back from compress2 as the
    // length actually packed.
    uLongf bound = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(kHeaderSize + bound), Qt::Uninitialized);
    auto* dest = reinterpret_cast<Bytef*>(out.data() + kHeaderSize);
    // Level 1 trades size for speed.
    if (compress2(dest, &bound, reinterpret_cast<const Bytef*>(body.constData()),
                  uLong(body.size()), 1) != Z_OK)
        return {};
    // A book so repetitive that it packs beyond what the reader lets a file of that size
    // unpack to is stored unpacked instead: larger, but read back like any other.
    if (qint64(body.size()) > ImportLimits::inflatedBudget(qint64(bound), kMaxBody)) {
        // The first compress2 shrank bound to its packed length, so the stored stream needs the
        // full worst-case room again.
        bound = compressBound(uLong(body.size()));
        if (compress2(dest, &bound, reinterpret_cast<const Bytef*>(body.constData()),
                      uLong(body.size()), Z_NO_COMPRESSION) != Z_OK)
            return {};
    }
    // Trims the buffer to the header plus the bytes actually packed.
    out.resize(qsizetype(kHeaderSize + bound));
    // The checksum covers the unpacked body, so load checks it after inflating.
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    // Header layout: the magic, the version low byte first, two zero bytes, then body size, packed
    // size and checksum. That makes 8 + 2 + 2 + 12 = kHeaderSize bytes.
    QByteArray header;
    ByteWriter w(header);
    for (char c : kMagic)
        w.u8(uint8_t(c));
    w.u8(kVersion & 0xFF);
    w.u8(kVersion >> 8);
    w.u8(0);
    w.u8(0);
    w.u32(uint32_t(body.size()));
    w.u32(uint32_t(bound));
    w.u32(crc);
    std::memcpy(out.data(), header.constData(), kHeaderSize);
    return out;
}

bool load(Workbook& target, const QByteArray& bytes, QString* error) {
    // Every check below ends in one return through this lambda, which stores the message when
    // asked for one and yields false.
    auto failWith = [error](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    // Too short a file or a wrong magic gets its own message, distinct from the general badFile.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 8) != 0)
        return failWith(QStringLiteral("Файл не является книгой"));
    ByteReader r(bytes.constData() + 8, size_t(kHeaderSize - 8));
    const uint32_t version = r.u8() | uint32_t(r.u8()) << 8;
    // Written as zeros: anything else there is damage the checksum does not cover.
    const uint32_t reserved = uint32_t(r.u8()) | uint32_t(r.u8());
    const uint32_t bodySize = r.u32();
    const uint32_t packedSize = r.u32();
    const uint32_t crc = r.u32();
    if (version != kVersion)
        return failWith(QStringLiteral("Неподдерживаемая версия файла книги: %1").arg(version));
    // zlib never expands more than about 1:1032, so a larger claim is a lie; a claim within
    // that but beyond the budget of a file this small would cost more than it may.
    if (reserved != 0 || packedSize != uint32_t(bytes.size() - kHeaderSize) ||
        bodySize > kMaxBody || uint64_t(bodySize) > uint64_t(packedSize) * 1040 + 64)
        return failWith(badFile());
    // Example: a 1 MB packed body may unpack to at most 10 + 20 = 30 MB.
    if (qint64(bodySize) > ImportLimits::inflatedBudget(packedSize, kMaxBody))
        return failWith(QStringLiteral("Книга распаковывается в %1 МБ, а файл такого размера "
                                       "может распаковаться не более чем в %2 МБ")
                            .arg(qint64(bodySize) >> 20)
                            .arg(ImportLimits::inflatedBudget(packedSize, kMaxBody) >> 20));
    // Allocated only after the checks above, so its size is bounded by the budget.
    QByteArray body(qsizetype(bodySize), Qt::Uninitialized);
    uLongf got = bodySize;
    // got != bodySize catches a stream that inflates to fewer bytes than the header claims.
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got,
                   reinterpret_cast<const Bytef*>(bytes.constData() + kHeaderSize),
                   packedSize) != Z_OK ||
        got != bodySize)
        return failWith(badFile());
    if (uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(got))) != crc)
        return failWith(badFile());
    // decodeBody builds a separate workbook, so target is changed only when decoding succeeds.
    return decodeBody(target, body, error);
}

bool saveFile(const Workbook& book, const QString& path, QString* error) {
    if (const QString why = refusal(book); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Книга не записана в \"%1\": %2").arg(path, why);
        return false;
    }
    // Past refusal, an empty result is reported as a compression failure.
    const QByteArray bytes = save(book);
    if (bytes.isEmpty()) {
        if (error)
            *error = SafeFileWriter::failureText(path, QStringLiteral("не удалось сжать книгу"));
        return false;
    }
    return SafeFileWriter::writeFile(path, bytes, error);
}

bool loadFile(Workbook& target, const QString& path, QString* error) {
    QByteArray bytes;
    QString problem;
    // The limit is the largest a valid file can be: the header plus what a body of kMaxBody bytes
    // can pack to.
    if (!InputFile::read(path, kHeaderSize + qint64(compressBound(kMaxBody)), bytes, problem)) {
        if (error)
            *error = problem;
        return false;
    }
    if (load(target, bytes, error))
        return true;
    // The file is named: a message about "the file" among several says nothing.
    if (error) {
        const QString shown = QDir::toNativeSeparators(path);
        const QString file = QStringLiteral("Файл ");
        // A message that begins with the word for "file" gets the quoted path inserted after that
        // word. For example, "Файл не является книгой" becomes "Файл "a.vts" не является книгой".
        // Any other message is appended after the path and a colon.
        if (error->startsWith(file))
            *error = QStringLiteral("Файл \"%1\" %2").arg(shown, error->mid(file.size()));
        else
            *error = QStringLiteral("Файл \"%1\": %2").arg(shown, *error);
    }
    return false;
}

} // namespace NativeFormat

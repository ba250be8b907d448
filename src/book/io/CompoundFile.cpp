/*
 * Pulls a named stream out of a compound file held in memory. `Container` reads the header's
 * sector sizes, builds the FAT from the header and DIFAT lists, and reads the directory as a
 * chain. It then scans the directory's 128-byte entries for the wanted names and for the mini
 * stream's start. The chosen stream is read either from its FAT chain or, when it is below the
 * header's cutoff, from the mini stream through the mini FAT.
 */
#include "book/io/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace CompoundFile {

namespace {

constexpr quint32 kLastSector = 0xFFFFFFFA; // higher values mark chain ends and free sectors
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// The eight-byte file signature that `hasSignature` tests for.
const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

class Container {
public:
    // Holds only a reference to the bytes, so the array must outlive the container. `stream` uses
    // a temporary within one call.
    explicit Container(const QByteArray& file) : m_f(file) {}

    bool find(const QStringList& names, QByteArray* out, QString* problem) {
        // The size is checked before any header field is read, because `u16` reads without a
        // bounds check.
        if (!hasSignature(m_f) || m_f.size() < 512) {
            *problem = QStringLiteral("это не составной файл Microsoft Office");
            return false;
        }
        const int shift = u16(30);
        const int miniShift = u16(32);
        // Shifts from 7 to 16 give sectors of 128 to 65536 bytes. With the common shifts 9 and 6,
        // sectors are 512 bytes and mini sectors 64.
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift > shift) {
            *problem = QStringLiteral("неверный размер сектора");
            return false;
        }
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        if (!readFat()) {
            *problem = QStringLiteral("таблица размещения секторов повреждена");
            return false;
        }
        QByteArray directory;
        if (!chain(u32(48), -1, &directory)) {
            *problem = QStringLiteral("каталог потоков повреждён");
            return false;
        }
        // Streams shorter than this cutoff are kept in the mini stream, and longer ones in
        // ordinary sectors.
        const quint32 cutoff = u32(56);
        struct Found {
            quint32 start;
            qint64 size;
        };
        // Each wanted name gets one slot, and a size of -1 marks it as not yet found.
        std::vector<Found> found(size_t(names.size()), Found{kEndOfChain, -1});
        quint32 miniStart = kEndOfChain;
        qint64 miniSize = 0;
        // A trailing piece shorter than a whole entry is ignored.
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const char* e = directory.constData() + at;
            // The name length is in bytes and includes the terminating null, so 18 bytes give 8
            // UTF-16 characters. Lengths outside 2 to 64 are skipped.
            const int nameBytes = qFromLittleEndian<quint16>(e + 64);
            const quint8 type = quint8(e[66]);
            const quint32 start = qFromLittleEndian<quint32>(e + 116);
            const qint64 size = qFromLittleEndian<quint32>(e + 120);
            // The entry of type 5 supplies where the mini stream starts and how long it is.
            if (type == 5) {
                miniStart = start;
                miniSize = size;
                continue;
            }
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            // Names are matched without regard to case, and only the first entry matching a name
            // is kept.
            for (qsizetype i = 0; i < names.size(); ++i)
                if (found[size_t(i)].size < 0 && name.compare(names[i], Qt::CaseInsensitive) == 0)
                    found[size_t(i)] = {start, size};
        }
        // Slots are tried in the caller's order of preference. The first one found is read, and
        // its result is returned whether it succeeded or failed.
        for (const Found& f : found) {
            if (f.size < 0)
                continue;
            // The stated size is bounded by the file before any memory is reserved for it.
            if (f.size > m_f.size()) {
                *problem = QStringLiteral("поток длиннее файла");
                return false;
            }
            bool ok = false;
            if (f.size >= cutoff) {
                ok = chain(f.start, f.size, out);
            } else {
                QByteArray miniStream;
                // The whole mini stream is read through its own FAT chain, then the wanted stream
                // is cut from it through the mini FAT.
                ok = miniSize <= m_f.size() && chain(miniStart, miniSize, &miniStream) &&
                     miniChain(miniStream, f.start, f.size, out);
            }
            if (!ok)
                *problem = QStringLiteral("цепочка секторов потока повреждена");
            return ok;
        }
        *problem = QStringLiteral("в файле нет книги");
        return false;
    }

private:
    quint32 u32(qint64 at) const {
        // A read past the end gives all ones, which lies above kLastSector, so a truncated table
        // acts as an end of chain.
        return at + 4 <= m_f.size() ? qFromLittleEndian<quint32>(m_f.constData() + at) : 0xFFFFFFFF;
    }
    // Unchecked; it is used only at header offsets below 512, after `find` has checked the size.
    int u16(qint64 at) const { return qFromLittleEndian<quint16>(m_f.constData() + at); }
    // The header takes the first sector-sized block, so sector n begins at (n+1) times the sector
    // size. With 512-byte sectors, sector 0 starts at 512 and sector 3 at 2048.
    qint64 sectorAt(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

    // The FAT from the sectors the header and the DIFAT chain list.
    bool readFat() {
        std::vector<quint32> fatSectors;
        // The header lists up to 109 FAT sectors, starting at offset 76.
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(76 + 4 * i));
        quint32 difat = u32(68);
        const qint64 sectors = m_f.size() / m_sector;
        // The step count is bounded by the file's sector count, so a looping DIFAT chain ends in
        // failure.
        for (qint64 steps = 0; difat <= kLastSector; ++steps) {
            const qint64 at = sectorAt(difat);
            if (steps >= sectors || at + m_sector > m_f.size())
                return false;
            // More FAT sectors than the file has sectors is damage.
            if (qint64(fatSectors.size()) > sectors)
                return false;
            // Every DIFAT sector holds FAT sector numbers except its last slot, which names the
            // next DIFAT sector. A 512-byte sector gives 127 numbers.
            for (int i = 0; i + 1 < m_sector / 4; ++i)
                fatSectors.push_back(u32(at + 4 * i));
            difat = u32(at + m_sector - 4);
        }
        for (quint32 s : fatSectors) {
            // Unused slots hold free or end markers and are skipped.
            if (s > kLastSector)
                continue;
            const qint64 at = sectorAt(s);
            if (at + m_sector > m_f.size())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(at + 4 * i));
            if (qint64(m_fat.size()) > sectors + m_sector / 4)
                break; // entries beyond the file's sectors say nothing
        }
        return !m_fat.empty();
    }

    // A chain of sectors cut at `size` (-1: to its end); false on a broken or looping
    // chain and on one that ends before `size`.
    bool chain(quint32 start, qint64 size, QByteArray* out) const {
        out->clear();
        if (size > 0)
            out->reserve(size);
        // A sector visited twice means the chain loops, which is treated as damage.
        std::vector<bool> seen(m_fat.size(), false);
        for (quint32 s = start; s <= kLastSector && (size < 0 || out->size() < size);
             s = m_fat[s]) {
            const qint64 at = sectorAt(s);
            if (s >= m_fat.size() || seen[s] || at + m_sector > m_f.size())
                return false;
            seen[s] = true;
            // Whole sectors are appended, and the padding of the last one is cut off by the
            // truncate below.
            out->append(m_f.constData() + at, m_sector);
        }
        if (size < 0)
            return true;
        if (out->size() < size)
            return false;
        out->truncate(size);
        return true;
    }

    bool miniChain(const QByteArray& miniStream, quint32 start, qint64 size,
                   QByteArray* out) const {
        QByteArray miniFat;
        // The mini FAT is an ordinary chain that starts at the sector named at header offset 60.
        if (!chain(u32(60), -1, &miniFat))
            return false;
        const qint64 entries = miniFat.size() / 4;
        std::vector<bool> seen(size_t(entries), false);
        out->clear();
        for (quint32 s = start; out->size() < size;
             s = qFromLittleEndian<quint32>(miniFat.constData() + 4 * qint64(s))) {
            // Mini sector s sits at s times the mini sector size within the mini stream, so with
            // 64 bytes, sector 5 sits at 320.
            const qint64 at = qint64(s) * m_mini;
            if (s >= entries || seen[s] || at + m_mini > miniStream.size())
                return false;
            seen[s] = true;
            out->append(miniStream.constData() + at, m_mini);
        }
        // A stream of size 0 never enters the loop and comes out empty.
        out->truncate(size);
        return true;
    }

    const QByteArray& m_f;
    int m_sector = 512;
    int m_mini = 64;
    std::vector<quint32> m_fat;
};

} // namespace

bool hasSignature(const QByteArray& file) {
    return file.startsWith(kSignature);
}

bool stream(const QByteArray& file, const QStringList& names, QByteArray* out, QString* problem) {
    return Container(file).find(names, out, problem);
}

} // namespace CompoundFile

/*
 * Reads just enough of a legacy .xls to refuse it before the cell library sees it. Container walks
 * the compound file in memory. The header gives the sector sizes, and readFat assembles the
 * allocation table from the header's list and the DIFAT chain. The directory is read as a chain,
 * and the Workbook or Book stream is gathered from either regular sectors or the mini stream.
 * check then scans that stream's records: it counts sheets and substreams, and compares the
 * declared string count and each sheet's declared rows and columns against the limits.
 */
#include "XlsPrecheck.h"

#include "InputLimits.h"
#include "model/CellAddress.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace XlsPrecheck {

namespace {

// Every loop over sectors stops at a value above this one, which also covers the 0xFFFFFFFF that
// u32 returns past the end of the file.
constexpr quint32 kLastSector = 0xFFFFFFFA; // higher values mark chain ends and free sectors

class Container {
public:
    // Only a reference is held: the file bytes must outlive the Container, as they do within
    // check.
    explicit Container(const QByteArray& file) : m_f(file) {}

    // The bytes of the workbook stream; empty when the container cannot be walked.
    QByteArray workbookStream() {
        // At least 512 bytes are required before any header field is read, since u16 has no bounds
        // check of its own.
        if (m_f.size() < 512 || !m_f.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return {};
        const int shift = u16(30);
        const int miniShift = u16(32);
        // A shift of 7 to 16 gives sectors of 128 bytes to 64 KiB, and the mini sector may not be
        // larger than the sector.
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift > shift)
            return {};
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        if (!readFat())
            return {};
        // The directory is read to the end of its chain; its length bounds the entry loop below.
        const QByteArray directory = chain(u32(48), -1);
        // Streams smaller than this value are stored in the mini stream.
        const quint32 cutoff = u32(56);
        QByteArray miniStream;
        // Directory entries are 128 bytes each; a partial entry at the end is ignored.
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const char* e = directory.constData() + at;
            const int nameBytes = qFromLittleEndian<quint16>(e + 64);
            const quint8 type = quint8(e[66]);
            const quint32 start = qFromLittleEndian<quint32>(e + 116);
            const qint64 size = qFromLittleEndian<quint32>(e + 120);
            // Entry type 5 supplies the mini stream that later small streams are cut from.
            if (type == 5) {
                miniStream = chain(start, size);
                continue;
            }
            // Only type 2 entries are candidates. The name length in bytes includes a terminating
            // character, hence nameBytes / 2 - 1 characters below: 2 to 64 bytes gives 0 to 31
            // characters.
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            // The first entry named Workbook or Book, in any letter case, is taken.
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
                continue;
            if (size >= cutoff)
                return chain(start, size);
            return miniChain(miniStream, start, size);
        }
        return {};
    }

private:
    quint32 u32(qint64 at) const {
        // Past the end of the file it returns 0xFFFFFFFF, which is above kLastSector, so a
        // truncated table ends any chain that reads it.
        return at + 4 <= m_f.size() ? qFromLittleEndian<quint32>(m_f.constData() + at) : 0xFFFFFFFF;
    }
    int u16(qint64 at) const { return qFromLittleEndian<quint16>(m_f.constData() + at); }
    // The header takes one sector's worth of bytes, so sector n starts at (n + 1) × size: with
    // 512-byte sectors, sector 0 starts at 512.
    qint64 sectorAt(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

    // The FAT from the sectors the header and the DIFAT chain list.
    bool readFat() {
        QList<quint32> fatSectors;
        // The header itself lists up to 109 FAT sectors.
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(76 + 4 * i);
        quint32 difat = u32(68);
        const qint64 sectors = m_f.size() / m_sector;
        // The step limit of the file's sector count stops a DIFAT chain that loops.
        for (qint64 steps = 0; difat <= kLastSector && steps < sectors; ++steps) {
            const qint64 at = sectorAt(difat);
            if (at + m_sector > m_f.size())
                return false;
            // Every entry of a DIFAT sector but its last lists a FAT sector, and the last entry
            // links to the next DIFAT sector: with 512-byte sectors, that is 127 entries and a
            // link.
            for (int i = 0; i + 1 < m_sector / 4; ++i)
                fatSectors << u32(at + 4 * i);
            difat = u32(at + m_sector - 4);
        }
        for (quint32 s : fatSectors) {
            if (s > kLastSector)
                continue;
            const qint64 at = sectorAt(s);
            if (at + m_sector > m_f.size())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(at + 4 * i);
            if (m_fat.size() > sectors + m_sector / 4)
                break; // entries beyond the file's sectors say nothing
        }
        // With an empty table no chain could be followed.
        return !m_fat.isEmpty();
    }

    // A chain of sectors, cut at `size` (-1: to its end); empty on a broken chain.
    QByteArray chain(quint32 start, qint64 size) const {
        QByteArray out;
        quint32 s = start;
        // A chain longer than the FAT has entries must revisit a sector, so the step count catches
        // loops; an index past the table or a sector past the file also breaks the chain.
        for (qint64 steps = 0; s <= kLastSector; ++steps) {
            const qint64 at = sectorAt(s);
            if (steps > m_fat.size() || s >= quint32(m_fat.size()) || at + m_sector > m_f.size())
                return {};
            out.append(m_f.constData() + at, m_sector);
            // Whole sectors are copied, so reading stops once size bytes are in and the excess is
            // cut below; a chain that ends early leaves out shorter than size.
            if (size >= 0 && out.size() >= size)
                break;
            s = m_fat[s];
        }
        if (size >= 0)
            out.truncate(size);
        return out;
    }

    QByteArray miniChain(const QByteArray& miniStream, quint32 start, qint64 size) const {
        // The mini FAT is an ordinary chain whose start sector the header gives.
        const QByteArray miniFat = chain(u32(60), -1);
        const qint64 entries = miniFat.size() / 4;
        QByteArray out;
        quint32 s = start;
        for (qint64 steps = 0; s <= kLastSector && out.size() < size; ++steps) {
            // Mini sectors are numbered from the start of the mini stream, m_mini bytes each.
            const qint64 at = qint64(s) * m_mini;
            if (steps > entries || s >= entries || at + m_mini > miniStream.size())
                return {};
            out.append(miniStream.constData() + at, m_mini);
            s = qFromLittleEndian<quint32>(miniFat.constData() + 4 * qint64(s));
        }
        // A zero size gives an empty stream without any sector being read.
        out.truncate(size);
        return out;
    }

    const QByteArray& m_f;
    int m_sector = 512;
    int m_mini = 64;
    QList<quint32> m_fat;
};

} // namespace

QString check(const QByteArray& file, const QString& path) {
    // An empty stream from a container that could not be walked runs no loop below and yields no
    // message.
    const QByteArray stream = Container(file).workbookStream();
    const QString name = QFileInfo(path).fileName();
    const char* d = stream.constData();
    int sheets = 0;
    int substreams = 0; // the globals, then one per sheet
    // Each record is a type word, a length word, then the body.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const int type = qFromLittleEndian<quint16>(d + at);
        const int length = qFromLittleEndian<quint16>(d + at + 2);
        const char* body = d + at + 4;
        at += 4 + length;
        // A record running past the stream ends the scan without a message.
        if (at > stream.size())
            break;
        if (type == 0x0809)
            ++substreams;
        // Each record of this type counts as one sheet; the first count above kMaxSheets returns
        // the message.
        if (type == 0x0085 && ++sheets > InputLimits::kMaxSheets)
            return QStringLiteral("В файле \"%1\" больше %2 листов")
                .arg(name)
                .arg(InputLimits::kMaxSheets);
        // The declared count is the body's second 32-bit word. A count above a third of the
        // stream's bytes is refused: a 900 000-byte stream allows at most 300 000.
        if (type == 0x00FC && length >= 8 &&
            qFromLittleEndian<quint32>(body + 4) > quint64(stream.size()) / 3)
            return QStringLiteral("Файл \"%1\" повреждён: строк объявлено больше, чем в нём есть")
                .arg(name);
        if (type != 0x0200)
            continue;
        // Rows are 32 bits in BIFF8 (14 bytes), 16 bits before; columns 16 bits.
        const quint32 rows = length >= 14   ? qFromLittleEndian<quint32>(body + 4)
                             : length >= 10 ? qFromLittleEndian<quint16>(body + 2)
                                            : 0;
        const quint32 cols = length >= 14   ? qFromLittleEndian<quint16>(body + 10)
                             : length >= 10 ? qFromLittleEndian<quint16>(body + 6)
                                            : 0;
        // Rows and columns above the limits give the message. The sheet number counts the
        // substreams after the first one, which belongs to the globals; max keeps it at 1 when
        // this record comes before any sheet's BOF.
        if (rows > quint32(kMaxRows) || cols > quint32(kMaxCols))
            return QStringLiteral("Лист %1 файла \"%2\" объявляет %3 строк и %4 столбцов, а "
                                  "таблица вмещает не более %5 строк и %6 столбцов")
                .arg(std::max(1, substreams - 1))
                .arg(name)
                .arg(rows)
                .arg(cols)
                .arg(kMaxRows)
                .arg(kMaxCols);
    }
    return {};
}

} // namespace XlsPrecheck

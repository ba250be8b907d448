#pragma once

#include "book/io/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <variant>

// A small Excel workbook made byte by byte: one sheet of numbers and texts in BIFF8
// records (97–2003, texts in the shared string table, carried on in CONTINUE records when
// it outgrows one) or BIFF5 ones (5.0/95, texts in the Windows Cyrillic code page), in a
// compound file of 512-byte sectors (FAT, directory, the workbook stream). Enough for the
// .xls reader to be checked on a file it succeeds with, without a file from elsewhere.
namespace XlsFile {

enum class Version { Biff8, Biff5 };

struct Cell {
    int row; // from 0, as the file counts
    int col;
    std::variant<double, QString> value;
};

namespace detail {

inline void u16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void u32(QByteArray& b, quint32 v) {
    u16(b, quint16(v & 0xFFFF));
    u16(b, quint16(v >> 16));
}
inline void record(QByteArray& b, quint16 type, const QByteArray& body) {
    u16(b, type);
    u16(b, quint16(body.size()));
    b.append(body);
}
inline QByteArray utf16(const QString& s) {
    QByteArray out;
    for (const QChar ch : s)
        u16(out, ch.unicode());
    return out;
}
constexpr int kMaxBody = 8224;

inline QByteArray bof(quint16 kind, Version v) {
    QByteArray b;
    u16(b, v == Version::Biff8 ? 0x0600 : 0x0500);
    u16(b, kind);
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x0006);
    return b;
}

// The shared strings, split into CONTINUE records: a string cut in its characters goes on
// after a flags byte of its own.
inline void sharedStrings(QByteArray& globals, const QList<QString>& strings) {
    QList<QByteArray> parts;
    QByteArray part;
    u32(part, quint32(strings.size()));
    u32(part, quint32(strings.size()));
    for (const QString& s : strings) {
        if (part.size() + 3 > kMaxBody) {
            parts << part;
            part.clear();
        }
        u16(part, quint16(s.size()));
        part.append('\x01');
        for (QString left = s; !left.isEmpty();) {
            const int room = (kMaxBody - int(part.size())) / 2;
            if (room == 0) {
                parts << part;
                part = QByteArray(1, '\x01');
                continue;
            }
            part.append(utf16(left.left(room)));
            left = left.mid(room);
        }
    }
    parts << part;
    for (qsizetype i = 0; i < parts.size(); ++i)
        record(globals, i == 0 ? 0x00FC : 0x003C, parts[i]);
}

inline QByteArray cp1251(const QString& s) {
    return TextEncoding::encode(s, TextEncoding::Encoding::Windows1251);
}

} // namespace detail

inline QByteArray workbookStream(const QString& sheetName, const QList<Cell>& cells,
                                 Version version = Version::Biff8) {
    const bool biff8 = version == Version::Biff8;
    using namespace detail;
    QList<QString> strings;
    for (const Cell& c : cells)
        if (const auto* s = std::get_if<QString>(&c.value); s && !strings.contains(*s))
            strings << *s;

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005, version));
    QByteArray cp;
    u16(cp, biff8 ? 1200 : 1251); // texts are UTF-16, or in the code page
    record(globals, 0x0042, cp);
    for (int i = 0; i < 16; ++i) { // 15 style formats and the one cell format, all "General"
        QByteArray xf(20, '\0');
        xf[4] = char(i < 15 ? 0xF5 : 0x01);
        xf[5] = char(i < 15 ? 0xFF : 0x00);
        record(globals, 0x00E0, xf);
    }
    QByteArray sheetEntry;
    u32(sheetEntry, 0); // the sheet's offset, set below
    sheetEntry.append('\0').append('\0');
    if (biff8)
        sheetEntry.append(char(sheetName.size())).append('\x01').append(utf16(sheetName));
    else
        sheetEntry.append(char(cp1251(sheetName).size())).append(cp1251(sheetName));
    const int entryAt = int(globals.size()) + 4;
    record(globals, 0x0085, sheetEntry);
    if (biff8)
        sharedStrings(globals, strings);
    record(globals, 0x000A, {});
    qToLittleEndian(quint32(globals.size()), globals.data() + entryAt);

    int lastRow = 0;
    int lastCol = 0;
    for (const Cell& c : cells) {
        lastRow = std::max(lastRow, c.row);
        lastCol = std::max(lastCol, c.col);
    }
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010, version));
    QByteArray dim;
    if (biff8) {
        u32(dim, 0);
        u32(dim, quint32(lastRow + 1));
    } else {
        u16(dim, 0);
        u16(dim, quint16(lastRow + 1));
    }
    u16(dim, 0);
    u16(dim, quint16(lastCol + 1));
    u16(dim, 0);
    record(sheet, 0x0200, dim);
    for (const Cell& c : cells) {
        QByteArray body;
        u16(body, quint16(c.row));
        u16(body, quint16(c.col));
        u16(body, 15);
        if (const auto* s = std::get_if<QString>(&c.value); s && !biff8) {
            u16(body, quint16(cp1251(*s).size()));
            record(sheet, 0x0204, body + cp1251(*s));
        } else if (s) {
            u32(body, quint32(strings.indexOf(*s)));
            record(sheet, 0x00FD, body);
        } else {
            QByteArray number(8, '\0');
            qToLittleEndian(std::get<double>(c.value), number.data());
            record(sheet, 0x0203, body + number);
        }
    }
    record(sheet, 0x000A, {});
    return globals + sheet;
}

// The compound file around the stream: the FAT in the first sectors, then the directory,
// then the stream (at least 4096 bytes, so it needs no mini stream).
inline QByteArray compoundFile(QByteArray stream, const QString& streamName) {
    using namespace detail;
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    const int streamSize = std::max(int(stream.size()), 4096);
    stream.append(QByteArray(((streamSize + 511) / 512) * 512 - stream.size(), '\0'));
    const int sectors = int(stream.size()) / 512;
    int fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + sectors)
        ++fatSectors;
    const quint32 directory = quint32(fatSectors);

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8).append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0); // directory sectors (none counted in version 3)
    u32(header, quint32(fatSectors));
    u32(header, directory);
    u32(header, 0);    // transaction
    u32(header, 4096); // mini stream cutoff
    u32(header, kEnd); // mini FAT
    u32(header, 0);
    u32(header, kEnd); // DIFAT
    u32(header, 0);
    for (int i = 0; i < 109; ++i)
        u32(header, i < fatSectors ? quint32(i) : kFree);

    QByteArray fat;
    for (int i = 0; i < fatSectors; ++i)
        u32(fat, kFatSector);
    u32(fat, kEnd);
    const quint32 first = directory + 1;
    for (int i = 0; i < sectors; ++i)
        u32(fat, i + 1 < sectors ? first + quint32(i) + 1 : kEnd);
    while (fat.size() < fatSectors * 512)
        u32(fat, kFree);

    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name);
        e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(type == 0 ? 0 : 1));
        u32(e, kFree);
        u32(e, kFree);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
                     entry(streamName, 2, kFree, first, quint32(streamSize)) +
                     entry({}, 0, kFree, 0, 0) + entry({}, 0, kFree, 0, 0);
    return header + fat + dir + stream;
}

inline QByteArray make(const QString& sheetName, const QList<Cell>& cells,
                       Version version = Version::Biff8) {
    return compoundFile(workbookStream(sheetName, cells, version), version == Version::Biff8
                                                                       ? QStringLiteral("Workbook")
                                                                       : QStringLiteral("Book"));
}

} // namespace XlsFile

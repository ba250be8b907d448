/*
 * Builds a dBase table and its memo file in memory as exact bytes, so tests can feed the reader
 * good memos and memo pointers damaged on purpose. make lays out the header, the field
 * descriptors, the records and the memo blocks for one layout. setMemoPointer then overwrites the
 * NOTE field of one record in a pair that make produced.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>
#include <iterator>

// A small dBase table with a memo field, made byte by byte in one of the three memo
// layouts (dBase III .DBT, dBase IV .DBT, FoxPro .FPT): fields NAME C10, SUMMA N8.2,
// DAT D, OK L, NOTE M (`noteLength` digits of block number); three records, the third
// deleted; the first two records' memos are "first note" and 700 "x" then "end".
namespace DbfWithMemo {

// Holds the table image, the memo file image and the memo extension without a dot.
struct DbfPair {
    QByteArray table, memo;
    const char* memoExt;
};

// Writes v as two little-endian bytes at offset at; b must already be long enough to hold them.
inline void le16(QByteArray& b, int at, int v) {
    qToLittleEndian(quint16(v), b.data() + at);
}
inline void le32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// noteLength sets the NOTE field's width; setMemoPointer relies on the other widths staying as
// listed here.
inline DbfPair make(uchar version, int noteLength = 10) {
    struct Field {
        const char* name;
        char type;
        int length, decimals;
    };
    const Field fields[] = {{"NAME", 'C', 10, 0},
                            {"SUMMA", 'N', 8, 2},
                            {"DAT", 'D', 8, 0},
                            {"OK", 'L', 1, 0},
                            {"NOTE", 'M', noteLength, 0}};
    const int count = int(std::size(fields));
    // Five fields give 32 + 160 + 1 = 193 header bytes; the record length is 1 + 10 + 8 + 8 + 1 +
    // noteLength, which is 38 for the default of 10.
    const int headerLength = 32 + 32 * count + 1;
    int recordLength = 1;
    for (const Field& f : fields)
        recordLength += f.length;
    QByteArray h(headerLength, '\0');
    h[0] = char(version);
    h[1] = char(124);
    h[2] = 3;
    h[3] = 1;
    // The record count of 3 includes the deleted record.
    le32(h, 4, 3);
    le16(h, 8, headerLength);
    le16(h, 10, recordLength);
    h[29] = char(0x26);
    for (int i = 0; i < count; ++i) {
        char* d = h.data() + 32 + 32 * i;
        std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
        d[11] = fields[i].type;
        d[16] = char(fields[i].length);
        d[17] = char(fields[i].decimals);
    }
    h[headerLength - 1] = 0x0D;

    const bool fox = version == 0xF5;
    const bool four = version == 0x8B;
    // FoxPro blocks are 64 bytes and the dBase ones 512; the memo header always fills the first
    // 512 bytes, which is 8 FoxPro blocks.
    const int block = fox ? 64 : 512;
    QByteArray memo(512, '\0');
    // FoxPro keeps the block size big-endian at offset 6, dBase IV keeps it little-endian at
    // offset 20.
    if (fox)
        qToBigEndian(quint16(block), memo.data() + 6);
    if (four)
        le16(memo, 20, block);
    const QList<QByteArray> notes = {"first note", QByteArray(700, 'x') + "end"};
    QList<int> blocks;
    for (const QByteArray& note : notes) {
        // Each note starts at the current end of the file; in dBase III the first is at block 1
        // and the second at block 2, while in FoxPro they are at blocks 8 and 9.
        blocks << int(memo.size() / block);
        QByteArray m;
        if (fox) {
            m.resize(8);
            // A FoxPro block holds a big-endian type 1 and the text length, then the text.
            qToBigEndian(quint32(1), m.data());
            qToBigEndian(quint32(note.size()), m.data() + 4);
            m += note;
        } else if (four) {
            // A dBase IV block holds a marker, then a little-endian length that counts its own 8
            // bytes, then the text.
            m = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0') + note;
            le32(m, 4, quint32(note.size() + 8));
        } else {
            m = note + "\x1A\x1A";
        }
        // Pads the note to a whole block; the outer % block gives 0 when the size is already a
        // multiple of the block.
        m.append(QByteArray((block - m.size() % block) % block, '\0'));
        memo += m;
    }
    // Offset 0 of the memo header holds the next free block, which is the file size in blocks.
    le32(memo, 0, quint32(memo.size() / block));

    QByteArray records;
    const char* rows[][4] = {{"Ivanov", "  123.45", "20240301", "T"},
                             {"Petrov", "   -7.00", "19991231", "F"},
                             {"", "", "", "?"}};
    for (int r = 0; r < 3; ++r) {
        QByteArray rec(recordLength, ' ');
        // The third record carries the deletion mark, and all its fields are blank apart from OK.
        rec[0] = r == 2 ? '*' : ' ';
        int at = 1;
        for (int f = 0; f < count; ++f) {
            QByteArray v = f < 4 ? QByteArray(rows[r][f]) : QByteArray();
            // Only the two live records get a block number, right-aligned in noteLength digits;
            // the deleted record's NOTE stays blank.
            if (f == 4 && r < 2)
                v = QByteArray::number(blocks[r]).rightJustified(noteLength, ' ');
            // A value longer than its field is cut to the field's width.
            std::memcpy(rec.data() + at, v.constData(),
                        size_t(qMin<int>(v.size(), fields[f].length)));
            at += fields[f].length;
        }
        records += rec;
    }
    return {h + records + "\x1A", memo, fox ? "FPT" : "DBT"};
}

// The NOTE field of record `record` (0-based) set to `text`, right-aligned.
inline void setMemoPointer(DbfPair& pair, int record, const QByteArray& text) {
    const int headerLength = qFromLittleEndian<quint16>(pair.table.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(pair.table.constData() + 10);
    // Subtracting the flag byte and the NAME, SUMMA, DAT and OK widths leaves the NOTE width,
    // which holds only for tables that make built.
    const int noteLength = recordLength - (1 + 10 + 8 + 8 + 1);
    // NOTE is the last field, so it starts noteLength bytes before the end of the record.
    const int at = headerLength + record * recordLength + recordLength - noteLength;
    // rightJustified pads a short text with blanks and left cuts a longer one to the field width,
    // so the table's size never changes.
    pair.table.replace(at, noteLength, text.rightJustified(noteLength, ' ').left(noteLength));
}

} // namespace DbfWithMemo

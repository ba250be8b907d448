#pragma once

#include <QByteArray>
#include <QString>

#include <QList>

#include <cctype>
#include <cstdint>
#include <random>

// Damages a good file the ways hostile and broken files differ from it: flipped bits, cut
// ends, huge numbers where sizes and counts are kept, long runs of nesting characters,
// slices repeated many times; and, knowing the file's structure, the fields a hostile file
// lies in: zip entry sizes and counts, XML counts, repeats and repeated elements, dBase
// header fields and memo pointers. The same seed gives the same damage, so a failing case
// is found again by its number.
class Mutator {
public:
    static constexpr qsizetype kMaxSize = 1 << 20;

    explicit Mutator(uint64_t seed) : m_rng(seed) {}

    // A damaged copy of `good`; `what` says how it was damaged.
    QByteArray mutate(const QByteArray& good, QString& what) {
        QByteArray b = good;
        const int rounds = pick(4) == 0 ? 2 : 1;
        for (int i = 0; i < rounds; ++i)
            once(b, what);
        if (b.size() > kMaxSize)
            b.truncate(kMaxSize);
        return b;
    }

private:
    uint64_t pick(uint64_t n) { return n == 0 ? 0 : m_rng() % n; }
    // Headers carry the sizes and counts: half the damage falls in the first bytes.
    qsizetype offset(const QByteArray& b) {
        if (b.isEmpty())
            return 0;
        return qsizetype(pick(2) == 0 ? pick(uint64_t(qMin<qsizetype>(b.size(), 64)))
                                      : pick(uint64_t(b.size())));
    }

    void once(QByteArray& b, QString& what) {
        switch (pick(9)) {
        case 7:
        case 8:
            if (structured(b, what))
                break;
            [[fallthrough]];
        case 0: {
            const int flips = 1 + int(pick(16));
            for (int i = 0; i < flips && !b.isEmpty(); ++i)
                b[offset(b)] ^= char(1 << pick(8));
            what += QStringLiteral("flip %1 bits; ").arg(flips);
            break;
        }
        case 1: {
            const qsizetype keep = qsizetype(pick(uint64_t(b.size()) + 1));
            b.truncate(keep);
            what += QStringLiteral("cut at %1; ").arg(keep);
            break;
        }
        case 2: {
            static const uint64_t huge[] = {
                0xFFFFFFFFFFFFFFFFull, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0x00010000, 0x0000FFFF};
            const uint64_t v = huge[pick(std::size(huge))];
            const int width = 1 << pick(4); // 1, 2, 4 or 8 bytes
            const qsizetype at = offset(b);
            for (int i = 0; i < width && at + i < b.size(); ++i)
                b[at + i] = char(v >> (8 * i));
            what += QStringLiteral("number %1 (%2 bytes) at %3; ").arg(v).arg(width).arg(at);
            break;
        }
        case 3: {
            static const char* digits[] = {
                "99999999999999999", "2147483647", "-2147483648", "1:2000000000",
                "4294967296",        "1e308",      "-0"};
            const QByteArray d = digits[pick(std::size(digits))];
            const qsizetype at = offset(b);
            // In place, as a number in a fixed-width field; or inserted, shifting the rest.
            const bool inPlace = pick(2) == 0;
            b.replace(at, qMin<qsizetype>(inPlace ? d.size() : qsizetype(pick(4)), b.size() - at),
                      d);
            what += QStringLiteral("text number %1 %2 %3; ")
                        .arg(QString::fromLatin1(d),
                             inPlace ? QStringLiteral("over") : QStringLiteral("into"))
                        .arg(at);
            break;
        }
        case 4: {
            static const char nesting[] = "(-[{<\"'";
            const char c = nesting[pick(sizeof nesting - 1)];
            const qsizetype n = qsizetype(1000 + pick(60000));
            const qsizetype at = offset(b);
            b.insert(at, QByteArray(n, c));
            what += QStringLiteral("%1 x '%2' at %3; ").arg(n).arg(QLatin1Char(c)).arg(at);
            break;
        }
        case 5: {
            if (b.isEmpty())
                break;
            const qsizetype at = qsizetype(pick(uint64_t(b.size())));
            const qsizetype len = qMin<qsizetype>(1 + qsizetype(pick(64)), b.size() - at);
            const QByteArray slice = b.mid(at, len);
            const qsizetype times = qMin<qsizetype>(qsizetype(2 + pick(20000)), kMaxSize / len);
            b.insert(at, slice.repeated(times));
            what += QStringLiteral("repeat %1 bytes at %2 %3 times; ").arg(len).arg(at).arg(times);
            break;
        }
        default: {
            const qsizetype at = offset(b);
            const qsizetype n = qsizetype(1 + pick(32));
            QByteArray noise(n, '\0');
            for (char& c : noise)
                c = char(pick(256));
            b.replace(at, qMin<qsizetype>(n, b.size() - at), noise);
            what += QStringLiteral("%1 random bytes at %2; ").arg(n).arg(at);
            break;
        }
        }
    }

    static uint32_t le(const QByteArray& b, qsizetype at, int width) {
        uint32_t v = 0;
        for (int i = 0; i < width && at + i < b.size(); ++i)
            v |= uint32_t(uchar(b[at + i])) << (8 * i);
        return v;
    }
    void putLe(QByteArray& b, qsizetype at, int width, uint64_t v) {
        for (int i = 0; i < width && at + i < b.size(); ++i)
            b[at + i] = char(v >> (8 * i));
    }
    // A lie about a size or a count: huge, zero, one off, or the field's largest value.
    uint64_t lie(uint64_t truth, int width) {
        const uint64_t top = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
        const uint64_t lies[] = {
            0, truth + 1, truth ? truth - 1 : 1, top, top / 2, truth * 1000, 0x10000};
        return lies[pick(std::size(lies))] & top;
    }

    // Which structure the bytes have decides the fields damaged; false when none is known.
    bool structured(QByteArray& b, QString& what) {
        if (b.startsWith("PK\x03\x04"))
            return zipField(b, what);
        if (b.startsWith("<?xml") || b.startsWith("<"))
            return xmlCount(b, what);
        if (b.size() >= 64 && (uchar(b[0]) == 0x03 || uchar(b[0]) == 0x83 || uchar(b[0]) == 0x8B ||
                               uchar(b[0]) == 0xF5 || uchar(b[0]) == 0x30))
            return pick(2) == 0 ? dbfHeaderField(b, what) : memoPointer(b, what);
        if (b.size() >= 512)
            return memoHeaderField(b, what);
        return false;
    }

    // A memo file's next free block, block size, or the length a memo's block gives.
    bool memoHeaderField(QByteArray& b, QString& what) {
        static const int fields[][2] = {{0, 4}, {4, 4}, {6, 2}, {20, 2}, {512 + 4, 4}, {64 + 4, 4}};
        const auto& f = fields[pick(std::size(fields))];
        if (f[0] + f[1] > b.size())
            return false;
        const uint64_t v = lie(le(b, f[0], f[1]), f[1]);
        putLe(b, f[0], f[1], v);
        what += QStringLiteral("memo header field at %1 = %2; ").arg(f[0]).arg(v);
        return true;
    }

    // A size or count of a zip: in an entry's local header, the central directory or its end.
    bool zipField(QByteArray& b, QString& what) {
        struct Field {
            const char* signature;
            int offset, width;
            const char* name;
        };
        static const Field fields[] = {{"PK\x03\x04", 18, 4, "local packed size"},
                                       {"PK\x03\x04", 22, 4, "local size"},
                                       {"PK\x03\x04", 26, 2, "local name length"},
                                       {"PK\x03\x04", 28, 2, "local extra"},
                                       {"PK\x01\x02", 20, 4, "central packed size"},
                                       {"PK\x01\x02", 24, 4, "central size"},
                                       {"PK\x01\x02", 42, 4, "central offset"},
                                       {"PK\x05\x06", 8, 2, "entries here"},
                                       {"PK\x05\x06", 10, 2, "entries"},
                                       {"PK\x05\x06", 12, 4, "directory size"},
                                       {"PK\x05\x06", 16, 4, "directory offset"}};
        const Field& f = fields[pick(std::size(fields))];
        QList<qsizetype> at;
        for (qsizetype i = b.indexOf(f.signature); i >= 0; i = b.indexOf(f.signature, i + 4))
            at << i;
        if (at.isEmpty())
            return false;
        const qsizetype where = at[qsizetype(pick(uint64_t(at.size())))] + f.offset;
        const uint64_t v = lie(le(b, where, f.width), f.width);
        putLe(b, where, f.width, v);
        what += QStringLiteral("zip %1 = %2 at %3; ").arg(QLatin1String(f.name)).arg(v).arg(where);
        return true;
    }

    // A number in an attribute (a count, a repeat, a span, a reference) made huge or wrong,
    // or one element repeated many times.
    bool xmlCount(QByteArray& b, QString& what) {
        if (pick(3) == 0) {
            const qsizetype open = b.indexOf("</", qsizetype(pick(uint64_t(b.size()))));
            if (open < 0)
                return false;
            const qsizetype nameEnd = b.indexOf('>', open);
            const QByteArray name = b.mid(open + 2, nameEnd - open - 2);
            const qsizetype start = b.lastIndexOf("<" + name, open);
            if (start < 0 || nameEnd < 0)
                return false;
            const QByteArray element = b.mid(start, nameEnd + 1 - start);
            const qsizetype times = qMin<qsizetype>(qsizetype(2 + pick(100000)),
                                                    kMaxSize / qMax<qsizetype>(1, element.size()));
            b.insert(start, element.repeated(times));
            what += QStringLiteral("xml <%1> repeated %2 times; ")
                        .arg(QString::fromUtf8(name))
                        .arg(times);
            return true;
        }
        static const char* numbers[] = {
            "2147483647", "4294967296", "1048576", "16385", "-1", "0", "99999999999999999999"};
        QList<qsizetype> quotes;
        for (qsizetype i = b.indexOf("=\""); i >= 0; i = b.indexOf("=\"", i + 2))
            if (i + 2 < b.size() && (std::isdigit(uchar(b[i + 2])) || pick(4) == 0))
                quotes << i + 2;
        if (quotes.isEmpty())
            return false;
        const qsizetype at = quotes[qsizetype(pick(uint64_t(quotes.size())))];
        const qsizetype end = b.indexOf('"', at);
        if (end < 0)
            return false;
        const QByteArray n = numbers[pick(std::size(numbers))];
        // A reference keeps its column letters: "A1" becomes "A2147483647".
        qsizetype digits = at;
        while (digits < end && !std::isdigit(uchar(b[digits])) && b[digits] != '-')
            ++digits;
        b.replace(digits, end - digits, n);
        what += QStringLiteral("xml number %1 at %2; ").arg(QString::fromLatin1(n)).arg(at);
        return true;
    }

    // The record count, header length, record length or a field's length of a dBase table.
    bool dbfHeaderField(QByteArray& b, QString& what) {
        const int headerLength = int(le(b, 8, 2));
        const int fields = qMax(0, (qMin(headerLength, int(b.size())) - 33) / 32);
        const int choice = int(pick(4));
        qsizetype at = 4;
        int width = 4;
        if (choice == 1) {
            at = 8;
            width = 2;
        } else if (choice == 2) {
            at = 10;
            width = 2;
        } else if (choice == 3 && fields > 0) {
            at = 32 + 32 * qsizetype(pick(uint64_t(fields))) + 16;
            width = 1;
        }
        const uint64_t v = lie(le(b, at, width), width);
        putLe(b, at, width, v);
        what += QStringLiteral("dbf header field at %1 = %2; ").arg(at).arg(v);
        return true;
    }

    // A memo field of a record pointing nowhere: negative, past the end, not a number.
    bool memoPointer(QByteArray& b, QString& what) {
        const int headerLength = int(le(b, 8, 2));
        const int recordLength = int(le(b, 10, 2));
        if (headerLength < 33 || recordLength < 2 || headerLength >= b.size())
            return false;
        struct Memo {
            int offset, length;
        };
        QList<Memo> memos;
        int offset = 1;
        for (qsizetype d = 32; d + 32 <= headerLength && uchar(b[d]) != 0x0D; d += 32) {
            const int length = uchar(b[d + 16]);
            if (b[d + 11] == 'M')
                memos.append({offset, length});
            offset += length;
        }
        const int records = int((b.size() - headerLength) / recordLength);
        if (memos.isEmpty() || records < 1)
            return false;
        const Memo m = memos[qsizetype(pick(uint64_t(memos.size())))];
        const qsizetype at =
            headerLength + qsizetype(pick(uint64_t(records))) * recordLength + m.offset;
        if (at + m.length > b.size())
            return false;
        static const char* pointers[] = {"-000000001", "-1",  "9999999999", "4294967295",
                                         "0x10",       "1e9", "  12 34",    "\xFF\xFF\xFF\xFF"};
        QByteArray p = pointers[pick(std::size(pointers))];
        if (m.length == 4)
            p = p.left(4).leftJustified(4, '\0');
        else
            p = p.rightJustified(m.length, ' ', true);
        b.replace(at, m.length, p);
        what += QStringLiteral("memo pointer \"%1\" at %2; ").arg(QString::fromLatin1(p)).arg(at);
        return true;
    }

    std::mt19937_64 m_rng;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <random>

// Damages a good file the ways hostile and broken files differ from it: flipped bits, cut
// ends, huge numbers where sizes and counts are kept, long runs of nesting characters,
// slices repeated many times. The same seed gives the same damage, so a failing case is
// found again by its number.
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
        switch (pick(7)) {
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

    std::mt19937_64 m_rng;
};

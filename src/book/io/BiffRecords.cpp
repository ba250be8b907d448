/*
 * Reads BIFF workbook records. BiffStream::next takes each 4-byte header (type and body length)
 * and the body, copying the bodies of any following CONTINUE records onto it and noting where each
 * begins. BiffRecord reads little-endian values through a cursor whose failure is sticky. unicode
 * uses the noted breaks to read a string's new flags byte at each continuation.
 */
#include "book/io/BiffRecords.h"

#include "book/io/TextEncoding.h"

#include <QStringDecoder>

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 kContinue = 0x003C;

} // namespace

void BiffRecord::skip(qint64 bytes) {
    take(bytes);
}

const char* BiffRecord::take(qint64 bytes) {
    // Comparing against m_size - m_at keeps m_at + bytes from overflowing; once a take has failed,
    // every later take fails too.
    if (!m_ok || bytes < 0 || bytes > m_size - m_at) {
        m_ok = false;
        return nullptr;
    }
    const char* p = m_data + m_at;
    m_at += bytes;
    return p;
}

quint8 BiffRecord::u8() {
    const char* p = take(1);
    return p ? quint8(*p) : 0;
}

quint16 BiffRecord::u16() {
    const char* p = take(2);
    return p ? qFromLittleEndian<quint16>(p) : 0;
}

quint32 BiffRecord::u32() {
    const char* p = take(4);
    return p ? qFromLittleEndian<quint32>(p) : 0;
}

double BiffRecord::f64() {
    const char* p = take(8);
    if (!p)
        return 0;
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

QByteArray BiffRecord::bytes(qint64 count) {
    const char* p = take(count);
    return p ? QByteArray(p, count) : QByteArray();
}

qsizetype BiffRecord::nextBreak(qsizetype at) const {
    // m_breaks is filled in increasing order, so lower_bound finds the first break at or after at.
    const auto it = std::lower_bound(m_breaks.begin(), m_breaks.end(), at);
    return it == m_breaks.end() ? m_size : *it;
}

QString BiffRecord::unicode(bool shortCount) {
    const quint32 count = shortCount ? u8() : u16();
    quint8 flags = u8();
    const quint16 runs = (flags & 0x08) ? u16() : 0;
    const quint32 phonetic = (flags & 0x04) ? u32() : 0;
    QString out;
    // The reservation is capped by the bytes left, so a damaged count cannot force a huge
    // allocation.
    out.reserve(qsizetype(std::min<quint32>(count, quint32(remaining()))));
    quint32 left = count;
    while (left > 0 && m_ok) {
        const bool wide = flags & 0x01;
        const qsizetype room = (nextBreak(m_at) - m_at) / (wide ? 2 : 1);
        const quint32 n = quint32(std::min<qsizetype>(left, room));
        if (n == 0) {
            // The characters go on in the next CONTINUE, after a flags byte of their own.
            if (m_at >= m_size || nextBreak(m_at) != m_at) {
                m_ok = false;
                break;
            }
            flags = u8();
            continue;
        }
        const char* p = take(qint64(n) * (wide ? 2 : 1));
        if (!p)
            break;
        if (wide)
            for (quint32 i = 0; i < n; ++i)
                out += QChar(qFromLittleEndian<quint16>(p + 2 * i));
        else
            out += QLatin1StringView(p, n);
        left -= n;
    }
    // Run and phonetic data follow all the characters, so they are skipped only at the end.
    skip(qint64(runs) * 4);
    skip(phonetic);
    return m_ok ? out : QString();
}

QString BiffRecord::codepage(qint64 count, int codepage) {
    const char* p = take(count);
    if (!p)
        return {};
    const QByteArrayView bytes(p, count);
    switch (codepage) {
    case 1251:
        return TextEncoding::decode(bytes, TextEncoding::Encoding::Windows1251);
    case 866:
        return TextEncoding::decode(bytes, TextEncoding::Encoding::Cp866);
    case 65001:
        return QString::fromUtf8(bytes);
    case 367:
    case 1252:
    case 0x8001: // what Excel 2.1 wrote for 1252
        break;
    default:
        // Other code pages are tried as a windows-N decoder. Without one, decoding falls back to
        // windows-1252, or to Latin-1 if Qt lacks even that.
        if (QStringDecoder other(QByteArray("windows-") + QByteArray::number(codepage));
            other.isValid())
            return other.decode(bytes);
    }
    QStringDecoder western("windows-1252");
    return western.isValid() ? QString(western.decode(bytes)) : QString::fromLatin1(bytes);
}

bool BiffStream::next(BiffRecord& r) {
    const char* d = m_s.constData();
    if (m_at + 4 > m_s.size())
        return false;
    const quint16 type = qFromLittleEndian<quint16>(d + m_at);
    const quint16 length = qFromLittleEndian<quint16>(d + m_at + 2);
    if (m_at + 4 + length > m_s.size()) {
        m_truncated = true;
        return false;
    }
    r.type = type;
    // An uncontinued body points straight into the stream's bytes; a continued one is copied into
    // m_joined. A 100-byte body plus a 50-byte CONTINUE gives breaks {100} and size 150.
    r.m_data = d + m_at + 4;
    r.m_size = length;
    r.m_at = 0;
    r.m_ok = true;
    r.m_breaks.clear();
    m_at += 4 + length;
    if (m_at + 4 <= m_s.size() && qFromLittleEndian<quint16>(d + m_at) == kContinue) {
        r.m_joined = QByteArray(r.m_data, length);
        while (m_at + 4 <= m_s.size() && qFromLittleEndian<quint16>(d + m_at) == kContinue) {
            const quint16 more = qFromLittleEndian<quint16>(d + m_at + 2);
            if (m_at + 4 + more > m_s.size()) {
                m_truncated = true;
                return false;
            }
            r.m_breaks.push_back(r.m_joined.size());
            r.m_joined.append(d + m_at + 4, more);
            m_at += 4 + more;
        }
        r.m_data = r.m_joined.constData();
        r.m_size = r.m_joined.size();
    }
    return true;
}

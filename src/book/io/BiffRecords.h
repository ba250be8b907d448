#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The records of an Excel 5.0–2003 workbook stream (BIFF5 and BIFF8): a type, a length and
// a body, a long body carried on in CONTINUE records. Every read is bounded by the body;
// one past it puts the record into the failed state and gives zeros.
class BiffRecord {
public:
    quint16 type = 0;

    bool ok() const { return m_ok; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_ok ? m_size - m_at : 0; }
    void skip(qint64 bytes);
    // What was read does not hold together.
    void fail() { m_ok = false; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    QByteArray bytes(qint64 count);

    // A BIFF8 string: the character count (16 bits, or 8 for `shortCount`), the flags, and
    // characters of one or two bytes; rich-text runs and phonetic text are skipped. A
    // string split over a CONTINUE record goes on there after a new flags byte.
    QString unicode(bool shortCount = false);
    // A BIFF5 string: `count` bytes in the workbook's code page (CODEPAGE record).
    QString codepage(qint64 count, int codepage);

private:
    friend class BiffStream;
    const char* take(qint64 bytes);
    // Where the next CONTINUE record's body starts, at `at` or after; the size when none does.
    qsizetype nextBreak(qsizetype at) const;

    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_at = 0;
    bool m_ok = true;
    QByteArray m_joined;             // the body with its continuations, when it has any
    std::vector<qsizetype> m_breaks; // where each continuation starts in m_joined
};

// Walks the records from one position of the stream to its end.
class BiffStream {
public:
    BiffStream(const QByteArray& stream, qsizetype at) : m_s(stream), m_at(at) {}

    // False at the end of the stream; `truncated()` tells whether a record was cut short.
    bool next(BiffRecord& record);
    bool truncated() const { return m_truncated; }
    // Where the next record starts.
    qsizetype position() const { return m_at; }

private:
    const QByteArray& m_s;
    qsizetype m_at;
    bool m_truncated = false;
};

/*
 * Converts between each Field's native layout in a Firebird message buffer and Qt values, and
 * streams blobs in and out. readFields() turns the server's metadata into Field records, each with
 * its type (nullable bit removed), the offset of its value and the offset of its null indicator.
 * decode() reads one field from a message, and varyingBytes() gives the bytes of a VARCHAR without
 * copying them. encode() writes a field into a parameter message only when the value's type needs
 * no conversion by the server. Blob fields never hold bytes in the message: readBlob() and
 * writeBlob() move the bytes, the caller keeps them in a vector, and decode() looks them up by
 * index.
 */
#include "core/db/FbValues.h"

#include "core/db/FbClient.h"

#include <QDateTime>

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace fb {

namespace {

// Character set numbers compared with Field::charSet, which readFields() cuts to its low byte.
constexpr unsigned kOctets = 1;
constexpr unsigned kUtf8 = 4;
// Blob segments are at most 64 KB - 1.
constexpr unsigned kSegment = 65535;
// Days from 1858-11-17 (the server's day 0) to the Julian day count Qt uses.
constexpr qint64 kJulianOffset = 2400001;

// memcpy reads a T at any byte position of a message, with no alignment or aliasing concerns for
// the offsets the server reports.
template <class T> T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Exact powers cover 0 to 18, the scales an integer field can have, and anything else goes to
// std::pow. Example: power10(2) is 100 from the table, while power10(-2) falls through to pow and
// gives 0.01.
double power10(int exponent) {
    static const double table[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return exponent >= 0 && exponent <= 18 ? table[exponent] : std::pow(10.0, exponent);
}

// A negative scale means raw counts units of 10^scale, so raw 12345 with scale -2 gives 123.45.
// Otherwise the integer comes back as int or qint64, as plain says, which matches the type
// typeOf() reports.
QVariant scaled(qint64 raw, int scale, QMetaType plain) {
    if (scale < 0)
        return double(raw) / power10(-scale);
    if (plain.id() == QMetaType::Int)
        return int(raw);
    return raw;
}

// ISC_TIME counts tenths of a millisecond since midnight, so dividing by 10 drops the last digit.
// Example: 360000000 becomes 36000000 ms, which is 10:00.
QTime timeOf(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

QDate dateOf(ISC_DATE d) {
    return QDate::fromJulianDay(d + kJulianOffset);
}

// The Qt type a field's value has when it is not null. decode() uses it to build a typed null, so
// a null INTEGER still reports int. Scaled integers are double, as scaled() returns them, and text
// blobs (sub-type 1) are QString.
QMetaType typeOf(const Field& f) {
    switch (f.type) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QMetaType::fromType<QString>();
    case SQL_SHORT:
    case SQL_LONG:
        return f.scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return f.scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_BLOB:
        return f.subType == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    default:
        return {};
    }
}

// Bool counts as a number, so encode() takes a bool for numeric fields and a number for BOOLEAN
// fields.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Whole values go through toLongLong() with no detour through double, which would lose precision
// above 2^53.
bool isWhole(const QVariant& v) {
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

} // namespace

// The byte length is divided by the widest character of the set. Example: a UTF8 VARCHAR(10) has a
// length of 40 bytes and gives 10.
int characterLength(const Field& f) {
    if (f.type != SQL_VARYING && f.type != SQL_TEXT)
        return 0;
    switch (f.charSet) {
    case kUtf8:
        return int(f.length / 4);
    case 3: // UNICODE_FSS
        return int(f.length / 3);
    default:
        return int(f.length);
    }
}

std::vector<Field> readFields(Firebird::ThrowStatusWrapper* status,
                              Firebird::IMessageMetadata* metadata) {
    std::vector<Field> fields(metadata->getCount(status));
    for (unsigned i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        // The lowest bit of the type marks a nullable column; masking it off lets every switch
        // compare against the plain SQL_ constants.
        f.type = metadata->getType(status, i) & ~1u;
        f.subType = metadata->getSubType(status, i);
        f.scale = metadata->getScale(status, i);
        f.length = metadata->getLength(status, i);
        // Only the low byte is kept as the character set number that decode() and encode() compare
        // against kOctets and kUtf8.
        f.charSet = metadata->getCharSet(status, i) & 0xFF;
        f.offset = metadata->getOffset(status, i);
        f.nullOffset = metadata->getNullOffset(status, i);
        // The alias, so a column renamed in the query carries the name the query gave it.
        f.name = QString::fromUtf8(metadata->getAlias(status, i));
    }
    return fields;
}

bool isNullValue(const QVariant& value) {
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    // Numbers, bools and every other type count as a value, never as NULL.
    default:
        return false;
    }
}

std::optional<QByteArrayView> varyingBytes(const Field& f, const unsigned char* message) {
    if (f.type != SQL_VARYING || load<short>(message + f.nullOffset) != 0)
        return std::nullopt;
    const unsigned char* p = message + f.offset;
    const auto size = load<unsigned short>(p);
    // A length prefix larger than the declared byte length would make the view run past the field,
    // so that case gives nothing.
    if (size > f.length)
        return std::nullopt;
    // The view points into the message buffer and stays valid only while that buffer is neither
    // changed nor reallocated.
    return QByteArrayView(reinterpret_cast<const char*>(p + 2), size);
}

QVariant decode(const Field& f, const unsigned char* message,
                const std::vector<QByteArray>& blobs) {
    // A non-zero null indicator gives a QVariant of the field's type with no value: isNull() is
    // true, yet typeId() still names the type.
    if (load<short>(message + f.nullOffset) != 0)
        return QVariant(typeOf(f));
    const unsigned char* p = message + f.offset;
    switch (f.type) {
    case SQL_VARYING: {
        // A VARCHAR holds a 2-byte length and then the bytes. OCTETS stays bytes, and any other
        // set is read as UTF-8.
        const auto size = load<unsigned short>(p);
        const auto* text = reinterpret_cast<const char*>(p + 2);
        if (f.charSet == kOctets)
            return QByteArray(text, size);
        return QString::fromUtf8(text, size);
    }
    case SQL_TEXT: {
        const auto* text = reinterpret_cast<const char*>(p);
        if (f.charSet == kOctets)
            return QByteArray(text, f.length);
        QString s = QString::fromUtf8(text, f.length);
        // The server pads to the byte length, four bytes a character in UTF8.
        if (f.charSet == kUtf8)
            s.truncate(f.length / 4);
        return s;
    }
    case SQL_SHORT:
        return scaled(load<short>(p), f.scale, QMetaType::fromType<int>());
    case SQL_LONG:
        return scaled(load<ISC_LONG>(p), f.scale, QMetaType::fromType<int>());
    case SQL_INT64:
        return scaled(load<ISC_INT64>(p), f.scale, QMetaType::fromType<qlonglong>());
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return dateOf(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return timeOf(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case SQL_BLOB: {
        // The slot holds the index readBlobs() wrote there, not a blob id. An index outside blobs
        // gives no bytes.
        const auto index = load<quint64>(p);
        const QByteArray& bytes = index < blobs.size() ? blobs[index] : QByteArray();
        if (f.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    case SQL_BOOLEAN:
        return *p != 0;
    default:
        return {};
    }
}

QByteArray bytesOf(const QVariant& value) {
    // Byte arrays pass unchanged, and anything else goes through its string form as UTF-8.
    // Example: the int 12 becomes "12".
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

bool encode(const Field& f, const QVariant& value, unsigned char* message) {
    unsigned char* p = message + f.offset;
    switch (f.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const QByteArray bytes = bytesOf(value);
        // The check counts bytes, not characters. A UTF8 VARCHAR(10) has length 40, so 40 bytes
        // fit, and anything longer returns false before the message is touched.
        if (unsigned(bytes.size()) > f.length)
            return false;
        if (f.type == SQL_VARYING) {
            store(p, static_cast<unsigned short>(bytes.size()));
            std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
        } else {
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
            // CHAR is padded with spaces to its full byte length, the same form in which the
            // server sends it.
            std::memset(p + bytes.size(), ' ', f.length - unsigned(bytes.size()));
        }
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        if (!isNumber(value))
            return false;
        qint64 raw = 0;
        // Example: 12.5 with scale -1 is stored as llround(125.0) = 125. A whole value with scale
        // 0 skips the double entirely.
        if (f.scale == 0 && isWhole(value))
            raw = value.toLongLong();
        else
            raw = qint64(std::llround(value.toDouble() * power10(-f.scale)));
        // A value outside the column's range returns false and leaves the message unchanged;
        // 40000, for example, does not fit a SMALLINT. INT64 has no such check.
        if (f.type == SQL_SHORT) {
            if (raw < -32768 || raw > 32767)
                return false;
            store(p, short(raw));
        } else if (f.type == SQL_LONG) {
            if (raw < INT32_MIN || raw > INT32_MAX)
                return false;
            store(p, ISC_LONG(raw));
        } else {
            store(p, ISC_INT64(raw));
        }
        break;
    }
    case SQL_FLOAT:
        if (!isNumber(value))
            return false;
        store(p, value.toFloat());
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        if (!isNumber(value))
            return false;
        store(p, value.toDouble());
        break;
    case SQL_TYPE_DATE:
        if (value.typeId() != QMetaType::QDate && value.typeId() != QMetaType::QDateTime)
            return false;
        // The inverse of dateOf(): the Julian day minus the offset. A QDateTime contributes only
        // its date part.
        store(p, ISC_DATE(value.toDate().toJulianDay() - kJulianOffset));
        break;
    case SQL_TYPE_TIME:
        if (value.typeId() != QMetaType::QTime && value.typeId() != QMetaType::QDateTime)
            return false;
        // Milliseconds times 10 gives the server's tenths, so the last digit written is always 0.
        store(p, ISC_TIME(value.toTime().msecsSinceStartOfDay() * 10));
        break;
    case SQL_TIMESTAMP: {
        if (value.typeId() != QMetaType::QDateTime && value.typeId() != QMetaType::QDate)
            return false;
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kJulianOffset);
        ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
        store(p, ts);
        break;
    }
    case SQL_BOOLEAN:
        // Any number is accepted here, and any non-zero value is stored as true.
        if (!isNumber(value))
            return false;
        *p = value.toBool() ? 1 : 0;
        break;
    default:
        return false;
    }
    // The null indicator is cleared only after a successful write, and every false return above
    // happens before anything is stored, so a failed encode leaves the message exactly as it was.
    store(message + f.nullOffset, short(0));
    return true;
}

QByteArray readBlob(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                    Firebird::ITransaction* transaction, ISC_QUAD id) {
    // With a ThrowStatusWrapper a failed openBlob throws, so nothing has been opened yet that
    // would need releasing.
    Firebird::IBlob* blob = attachment->openBlob(status, transaction, &id, 0, nullptr);
    QByteArray bytes;
    try {
        // No question for the length first: over a slow link it costs a round trip, more
        // than growing the buffer does.
        char buffer[kSegment];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means the buffer held only part of a segment and RESULT_OK a whole
            // one; both carry bytes. Any other result, such as the end of the blob, stops the
            // loop.
            const int result = blob->getSegment(status, sizeof buffer, buffer, &got);
            if (result != Firebird::IStatus::RESULT_OK &&
                result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            bytes.append(buffer, qsizetype(got));
        }
        // On success close() ends the blob. If an exception comes first, release() drops the
        // interface without closing it, and the error goes on to the caller.
        blob->close(status);
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

ISC_QUAD writeBlob(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                   Firebird::ITransaction* transaction, const QByteArray& bytes) {
    // createBlob fills in the id, which is what the caller puts into the parameter message in
    // place of the bytes.
    ISC_QUAD id{};
    Firebird::IBlob* blob = attachment->createBlob(status, transaction, &id, 0, nullptr);
    try {
        // The bytes go out in pieces of at most kSegment. Example: 150000 bytes are written as
        // 65535, 65535 and 18930. An empty array writes no segment and gives an empty blob.
        for (qsizetype at = 0; at < bytes.size(); at += kSegment) {
            const auto part = unsigned(std::min<qsizetype>(kSegment, bytes.size() - at));
            blob->putSegment(status, part, bytes.constData() + at);
        }
        blob->close(status);
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

} // namespace fb

/*
 * Runs one statement through IAttachment::execute without a prepared statement, using input
 * metadata built from the QVariant values themselves. kindOf sorts each value into a wire kind.
 * describable and describableOutputs let a caller check in advance that the values and the
 * requested outputs fit the message budget. executeImmediate builds the input layout and message
 * and, when outputs are asked for, an output layout preset to nulls. It then executes once and
 * turns an end-of-stream refusal into a row with found false. valuesOf decodes such a row into
 * QVariants.
 */
#include "core/db/FbImmediate.h"

#include "core/db/FbClient.h"
#include "core/db/FbValues.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace fb {

namespace {

// Character set ids passed to setCharSet: kOctets for QByteArray values and kUtf8 for text.
constexpr unsigned kOctets = 1;
constexpr unsigned kUtf8 = 4;
// Well inside the 64 KB a message may take.
constexpr qsizetype kMessageBytes = 32000;

// Other marks a value this file cannot describe; describable refuses any list holding one.
enum class Kind { Null, Integer, Big, Real, Text, Bytes, Other };

// A null pointer and a null value both give Null. UInt goes with LongLong to the 64-bit kind,
// because its range does not fit ISC_LONG. Types not listed here, such as ULongLong or bool, fall
// to Other.
Kind kindOf(const QVariant* v) {
    if (!v || isNullValue(*v))
        return Kind::Null;
    switch (v->typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return Kind::Big;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    default:
        return Kind::Other;
    }
}

} // namespace

// Estimates the message size. Text and bytes count their byte length plus 8, and every other kind,
// Null included, counts 16. Example: two ints and a 100-byte string give 16 + 16 + 108 = 140. The
// loop stops as soon as the total passes kMessageBytes.
bool describable(const std::vector<const QVariant*>& values) {
    qsizetype bytes = 0;
    for (const QVariant* v : values) {
        switch (kindOf(v)) {
        case Kind::Other:
            return false;
        case Kind::Text:
        case Kind::Bytes:
            bytes += bytesOf(*v).size() + 8;
            break;
        default:
            bytes += 16;
        }
        if (bytes > kMessageBytes)
            return false;
    }
    return true;
}

namespace {

// The bytes a text output takes in the message: four a character in UTF-8.
qsizetype outputBytes(const Output& o) {
    // Example: a QString output of 50 characters takes 200 bytes; a QByteArray of 50 takes 50.
    return o.type == QMetaType::QString ? qsizetype(o.length) * 4 : qsizetype(o.length);
}

} // namespace

// Outputs get twice the input budget, 64000 bytes. A text or bytes output of length 0 is refused.
// Example: Output::text("n", 50) adds 200 + 8 = 208. Any type other than the five listed is
// refused.
bool describableOutputs(const std::vector<Output>& outputs) {
    qsizetype bytes = 0;
    for (const Output& o : outputs) {
        switch (o.type) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            bytes += 16;
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            if (o.length == 0)
                return false;
            bytes += outputBytes(o) + 8;
            break;
        default:
            return false;
        }
        if (bytes > 2 * kMessageBytes)
            return false;
    }
    return true;
}

// Decodes each field from the row's message buffer in field order, so a row with found false gives
// nulls throughout.
std::vector<QVariant> valuesOf(const Row& row) {
    std::vector<QVariant> values;
    for (const Field& f : row.fields)
        values.push_back(decode(f, row.message.data(), {}));
    return values;
}

namespace {

// Owns what the client library lends.
struct Metadata {
    // The destructor releases whatever is still held, so a throw from a builder call in the middle
    // of executeImmediate leaks neither interface. If getMetadata throws inside finish, builder is
    // still set and is released here.
    Firebird::IMetadataBuilder* builder = nullptr;
    Firebird::IMessageMetadata* meta = nullptr;
    ~Metadata() {
        if (builder)
            builder->release();
        if (meta)
            meta->release();
    }
    void finish(Firebird::ThrowStatusWrapper* status) {
        meta = builder->getMetadata(status);
        builder->release();
        builder = nullptr;
    }
};

void setNumber(Firebird::ThrowStatusWrapper* status, Firebird::IMetadataBuilder* builder,
               unsigned index, unsigned type, unsigned length) {
    builder->setType(status, index, type + 1); // nullable
    builder->setLength(status, index, length);
}

} // namespace

Row executeImmediate(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction, const QString& sql,
                     const std::vector<const QVariant*>& values,
                     const std::vector<Output>& outputs) {
    std::vector<QByteArray> texts(values.size());
    Metadata in;
    // The builder starts with one field per value, in the order of the "?" marks.
    in.builder = master()->getMetadataBuilder(status, unsigned(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const auto index = unsigned(i);
        switch (kindOf(values[i])) {
        case Kind::Integer:
            setNumber(status, in.builder, index, SQL_LONG, sizeof(ISC_LONG));
            break;
        case Kind::Big:
            setNumber(status, in.builder, index, SQL_INT64, sizeof(ISC_INT64));
            break;
        case Kind::Real:
            setNumber(status, in.builder, index, SQL_DOUBLE, sizeof(double));
            break;
        // Covers Null, Text and Bytes. A null is described as a nullable varchar, and its null
        // flag is set below. The length is at least 1, so an empty string or a null still gets a
        // one-byte field.
        default:
            texts[i] = values[i] ? bytesOf(*values[i]) : QByteArray();
            in.builder->setType(status, index, SQL_VARYING + 1);
            in.builder->setCharSet(status, index,
                                   kindOf(values[i]) == Kind::Bytes ? kOctets : kUtf8);
            in.builder->setLength(status, index, unsigned(std::max<qsizetype>(1, texts[i].size())));
        }
    }
    in.finish(status);
    const std::vector<Field> fields = readFields(status, in.meta);
    // The message is zero-filled, so any byte of a null field stays zero. Offsets come from the
    // finished metadata, not from our own sums.
    std::vector<unsigned char> message(in.meta->getMessageLength(status), 0);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const Kind kind = kindOf(values[i]);
        // Firebird's null indicator: -1 for null, 0 for a value.
        const short null = kind == Kind::Null ? -1 : 0;
        std::memcpy(message.data() + f.nullOffset, &null, sizeof null);
        unsigned char* at = message.data() + f.offset;
        if (kind == Kind::Text || kind == Kind::Bytes) {
            // A varchar in the message is a 2-byte length followed by its bytes. describable keeps
            // every text under 32000 bytes, which fits the unsigned short.
            const auto size = static_cast<unsigned short>(texts[i].size());
            std::memcpy(at, &size, sizeof size);
            std::memcpy(at + 2, texts[i].constData(), size);
        } else if (kind == Kind::Integer) {
            // Short and UShort values come here as well and are written as 32-bit integers.
            const ISC_LONG n = values[i]->toInt();
            std::memcpy(at, &n, sizeof n);
        } else if (kind == Kind::Big) {
            const ISC_INT64 n = values[i]->toLongLong();
            std::memcpy(at, &n, sizeof n);
        } else if (kind == Kind::Real) {
            const double d = values[i]->toDouble();
            std::memcpy(at, &d, sizeof d);
        }
    }
    Metadata out;
    Row row;
    // With no outputs, out.meta stays null and a null buffer goes to execute.
    if (!outputs.empty()) {
        out.builder = master()->getMetadataBuilder(status, unsigned(outputs.size()));
        for (size_t i = 0; i < outputs.size(); ++i) {
            const Output& o = outputs[i];
            const auto index = unsigned(i);
            if (o.type == QMetaType::Int) {
                setNumber(status, out.builder, index, SQL_LONG, sizeof(ISC_LONG));
            } else if (o.type == QMetaType::LongLong) {
                setNumber(status, out.builder, index, SQL_INT64, sizeof(ISC_INT64));
            } else if (o.type == QMetaType::Double) {
                setNumber(status, out.builder, index, SQL_DOUBLE, sizeof(double));
            } else {
                out.builder->setType(status, index, SQL_VARYING + 1);
                out.builder->setCharSet(status, index,
                                        o.type == QMetaType::QByteArray ? kOctets : kUtf8);
                out.builder->setLength(status, index, unsigned(outputBytes(o)));
            }
        }
        out.finish(status);
        row.fields = readFields(status, out.meta);
        // The caller's names replace those readFields produced, in the same order as outputs.
        for (size_t i = 0; i < outputs.size(); ++i)
            row.fields[i].name = outputs[i].name;
        row.message.assign(out.meta->getMessageLength(status), 0);
        // Nulls stay where no row comes back.
        const short null = -1;
        for (const Field& f : row.fields)
            std::memcpy(row.message.data() + f.nullOffset, &null, sizeof null);
    }
    const QByteArray text = sql.toUtf8();
    try {
        attachment->execute(status, transaction, unsigned(text.size()), text.constData(),
                            SQL_DIALECT_V6, in.meta, message.data(), out.meta,
                            row.message.empty() ? nullptr : row.message.data());
        // found is set only when execute returns normally.
        row.found = true;
    } catch (const Firebird::FbException& e) {
        // A SELECT run so that finds no row tells it as the end of its stream.
        if (!isEndOfStream(e.getStatus()->getErrors()))
            throw;
    }
    // The end-of-stream case reaches here with found false and every field still null; any other
    // error has been rethrown.
    return row;
}

} // namespace fb

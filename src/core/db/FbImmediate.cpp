#include "core/db/FbImmediate.h"

#include "core/db/FbClient.h"
#include "core/db/FbValues.h"

#include <ibase.h>

#include <cstring>

namespace fb {

namespace {

constexpr unsigned kOctets = 1;
constexpr unsigned kUtf8 = 4;
// Well inside the 64 KB a message may take.
constexpr qsizetype kMessageBytes = 32000;

enum class Kind { Null, Integer, Big, Real, Text, Bytes, Other };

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

void executeImmediate(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                      Firebird::ITransaction* transaction, const QString& sql,
                      const std::vector<const QVariant*>& values) {
    std::vector<QByteArray> texts(values.size());
    Firebird::IMetadataBuilder* builder = master()->getMetadataBuilder(status, unsigned(values.size()));
    Firebird::IMessageMetadata* meta = nullptr;
    try {
        for (size_t i = 0; i < values.size(); ++i) {
            const auto index = unsigned(i);
            switch (kindOf(values[i])) {
            case Kind::Integer:
                builder->setType(status, index, SQL_LONG + 1);
                builder->setLength(status, index, sizeof(ISC_LONG));
                break;
            case Kind::Big:
                builder->setType(status, index, SQL_INT64 + 1);
                builder->setLength(status, index, sizeof(ISC_INT64));
                break;
            case Kind::Real:
                builder->setType(status, index, SQL_DOUBLE + 1);
                builder->setLength(status, index, sizeof(double));
                break;
            case Kind::Text:
            case Kind::Bytes:
            case Kind::Null:
            case Kind::Other:
                texts[i] = values[i] ? bytesOf(*values[i]) : QByteArray();
                builder->setType(status, index, SQL_VARYING + 1);
                builder->setCharSet(status, index,
                                    kindOf(values[i]) == Kind::Bytes ? kOctets : kUtf8);
                builder->setLength(status, index,
                                   unsigned(std::max<qsizetype>(1, texts[i].size())));
                break;
            }
        }
        meta = builder->getMetadata(status);
        builder->release();
        builder = nullptr;
        const std::vector<Field> fields = readFields(status, meta);
        std::vector<unsigned char> message(meta->getMessageLength(status), 0);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const Kind kind = kindOf(values[i]);
            const short null = kind == Kind::Null ? -1 : 0;
            std::memcpy(message.data() + f.nullOffset, &null, sizeof null);
            if (kind == Kind::Null)
                continue;
            if (kind == Kind::Text || kind == Kind::Bytes) {
                const auto size = static_cast<unsigned short>(texts[i].size());
                std::memcpy(message.data() + f.offset, &size, sizeof size);
                std::memcpy(message.data() + f.offset + 2, texts[i].constData(), size);
            } else if (kind == Kind::Integer) {
                const ISC_LONG n = values[i]->toInt();
                std::memcpy(message.data() + f.offset, &n, sizeof n);
            } else if (kind == Kind::Big) {
                const ISC_INT64 n = values[i]->toLongLong();
                std::memcpy(message.data() + f.offset, &n, sizeof n);
            } else {
                const double d = values[i]->toDouble();
                std::memcpy(message.data() + f.offset, &d, sizeof d);
            }
        }
        const QByteArray text = sql.toUtf8();
        attachment->execute(status, transaction, unsigned(text.size()), text.constData(),
                            SQL_DIALECT_V6, meta, message.data(), nullptr, nullptr);
        meta->release();
    } catch (...) {
        if (builder)
            builder->release();
        if (meta)
            meta->release();
        throw;
    }
}

} // namespace fb

#pragma once

#include <QVariant>

#include <firebird/Interface.h>

#include <optional>
#include <vector>

#include "core/db/FbValues.h"

// A statement run without preparing it first: the server gets its text and its values
// in one message and answers once, where preparing and then executing costs two round
// trips. The values are described as they are (numbers, text, bytes, nothing); the
// server converts them to its parameters' types.
namespace fb {

// Whether the values can go so: numbers, text and bytes within one message.
bool describable(const std::vector<const QVariant*>& values);

// A column of the one row such a statement returns, described by the caller as the
// server is to send it: int, qlonglong, double, QString of up to `length` characters or
// QByteArray of up to `length` bytes. A value the type cannot hold fails the statement.
struct Output {
    QMetaType::Type type = QMetaType::Int;
    unsigned length = 0;
    QString name;

    static Output number(const QString& name, QMetaType::Type type = QMetaType::Int) {
        return {type, 0, name};
    }
    static Output text(const QString& name, unsigned characters) {
        return {QMetaType::QString, characters, name};
    }
};
// The row that came back, in the layout the outputs describe.
struct Row {
    std::vector<Field> fields;
    std::vector<unsigned char> message;
    bool found = false; // a SELECT found no row: the fields are nulls
};

// sql uses "?" marks, one per value. A statement that returns one row (UPDATE ...
// RETURNING, or a SELECT of at most one row) describes its columns in `outputs`;
// nulls come back where an UPDATE changed no row.
Row executeImmediate(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction, const QString& sql,
                     const std::vector<const QVariant*>& values,
                     const std::vector<Output>& outputs = {});
// The values of a row.
std::vector<QVariant> valuesOf(const Row& row);
// Whether executeImmediate can describe the outputs within one message.
bool describableOutputs(const std::vector<Output>& outputs);

} // namespace fb

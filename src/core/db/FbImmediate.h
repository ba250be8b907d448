#pragma once

#include <QVariant>

#include <firebird/Interface.h>

#include <vector>

// A statement run without preparing it first: the server gets its text and its values
// in one message and answers once, where preparing and then executing costs two round
// trips. The values are described as they are (numbers, text, bytes, nothing); the
// server converts them to its parameters' types.
namespace fb {

// Whether the values can go so: numbers, text and bytes within one message.
bool describable(const std::vector<const QVariant*>& values);
// sql uses "?" marks, one per value. A statement that returns one row of numbers
// (UPDATE ... RETURNING) names their types in `outputs` (int, qlonglong, double) and gets
// them back, nulls when no row came.
std::vector<QVariant> executeImmediate(Firebird::ThrowStatusWrapper* status,
                                       Firebird::IAttachment* attachment,
                                       Firebird::ITransaction* transaction, const QString& sql,
                                       const std::vector<const QVariant*>& values,
                                       const std::vector<QMetaType::Type>& outputs = {});
// Whether executeImmediate can describe the outputs.
bool describableOutputs(const std::vector<QMetaType::Type>& outputs);

} // namespace fb

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace fb {
struct Output;
}

class DbStatement;

// A blob column read within its row when it is small: opening a blob and asking for its
// segments costs two round trips to the server of their own, which over a slow link
// weigh more than the bytes. A larger blob is read as a blob, as before.
namespace InlineBlob {

// Two select items for the column: its bytes when small (NAME_INLINE), else the blob
// under its name (the column's own when not given).
QString selectItems(const QString& column, const QString& name = {});
// One select item: the column's bytes when small (NAME_INLINE), and its size (NAME_SIZE);
// the blob itself is not read.
QString smallOnlyItems(const QString& column, const QString& name);
// How smallOnlyItems() come, for DbStatement::openRow.
std::vector<fb::Output> smallOnlyOutputs(const QString& name);
// What smallOnlyItems() read: the bytes when the column is empty, NULL or small, nothing
// when it is larger.
std::optional<QByteArray> smallBytes(const DbStatement& statement, const QString& name);
// The column's bytes from the current row of a statement that selected selectItems().
QByteArray bytes(const DbStatement& statement, const QString& column);

} // namespace InlineBlob

#pragma once

#include <QByteArray>
#include <QString>

class DbStatement;

// A blob column read within its row when it is small: opening a blob and asking for its
// segments costs two round trips to the server of their own, which over a slow link
// weigh more than the bytes. A larger blob is read as a blob, as before.
namespace InlineBlob {

// Two select items for the column: its bytes when small (COLUMN_INLINE), else the blob
// under its own name.
QString selectItems(const QString& column);
// The column's bytes from the current row of a statement that selected selectItems().
QByteArray bytes(const DbStatement& statement, const QString& column);

} // namespace InlineBlob

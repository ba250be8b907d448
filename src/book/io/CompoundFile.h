#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The compound file (OLE2) legacy Office documents are kept in: a FAT of sectors, a
// directory of named streams, small streams in a mini stream. Every sector number, chain
// and size is checked against the file before it is followed; a chain that comes back to
// a sector it passed is damage, not a loop.
namespace CompoundFile {

bool hasSignature(const QByteArray& file);

// The first stream of `names` (in that order of preference) that the file holds. False
// with the reason in `problem` when the container does not hold together or holds none.
bool stream(const QByteArray& file, const QStringList& names, QByteArray* out, QString* problem);

} // namespace CompoundFile

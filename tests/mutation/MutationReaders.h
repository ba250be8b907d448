#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// A reader as the mutation run sees it: good files to damage, and a function that reads
// one (damaged) file and says whether it was taken. It may refuse, never crash, hang or
// take memory without bound. Files of a reader are written into `folder` when the reader
// reads from disk.
struct MutationReader {
    QString name;
    QList<QByteArray> seeds;
    std::function<bool(const QByteArray& bytes, int seed, const QString& folder)> read;
    // Every change of a good file is damage the reader can see (a checksum over it all).
    bool everyChangeIsDamage = false;
};

// Every reader under the run; names are unique.
QList<MutationReader> MutationReaders();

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
    // For a reader that sees every change (a checksum over it all): what a taken file says.
    // A changed file that still says the same (a deflate back-reference moved to equal
    // bytes) is no damage; any other change it takes is a fault.
    std::function<QByteArray(const QByteArray& bytes)> meaning;
};

// Every reader under the run; names are unique.
QList<MutationReader> MutationReaders();

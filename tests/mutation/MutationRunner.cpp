// Runs one reader over damaged copies of its good files, one case after another, and
// says on standard output what it is about to read, how it ended and what it cost, so
// that the test starting it can name the case that crashed, hung or grew too large.
//   mutation_runner READER CASES [FIRST]
#include "mutation/MutationReaders.h"
#include "mutation/Mutator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mutation_runner READER CASES [FIRST]\n");
        return 2;
    }
    const int cases = args[2].toInt();
    const int first = args.size() > 3 ? args[3].toInt() : 0;
    const QList<MutationReader> readers = MutationReaders();
    const auto reader = std::find_if(readers.begin(), readers.end(),
                                     [&](const MutationReader& r) { return r.name == args[1]; });
    if (reader == readers.end()) {
        std::fprintf(stderr, "no reader %s\n", qPrintable(args[1]));
        return 2;
    }
    QTemporaryDir folder;
    qint64 slowest = 0;
    int slowestCase = -1;
    int taken = 0;
    for (int i = first; i < first + cases; ++i) {
        // Each case from its own seed: one case is run again alone by its number.
        Mutator mutator(0x5eed0000ull + uint64_t(i) * 7919u);
        const int seed = i % int(reader->seeds.size());
        const QByteArray& good = reader->seeds[seed];
        QString what;
        const QByteArray damaged = mutator.mutate(good, what);
        std::printf("case %d seed %d size %lld: %s\n", i, seed, (long long)damaged.size(),
                    qPrintable(what));
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        const bool accepted = reader->read(damaged, seed, folder.path());
        const qint64 ms = timer.elapsed();
        if (ms > slowest) {
            slowest = ms;
            slowestCase = i;
        }
        taken += accepted ? 1 : 0;
        if (accepted && reader->meaning && damaged != good &&
            reader->meaning(damaged) != reader->meaning(good)) {
            // Where the accepted change begins: the part of the format nothing guards.
            qsizetype at = 0;
            while (at < damaged.size() && at < good.size() && damaged[at] == good[at])
                ++at;
            std::printf("taken-damaged %d at byte %lld of %lld\n", i, (long long)at,
                        (long long)good.size());
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("done slowest_ms=%lld slowest_case=%d peak_kb=%ld taken=%d\n", (long long)slowest,
                slowestCase, usage.ru_maxrss, taken);
    return 0;
}

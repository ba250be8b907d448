#include "ScaleBenchData.h"

#include "DbConnection.h"
#include "DbCreator.h"
#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

QString cacheFolder() {
    QString folder = qEnvironmentVariable("ZEMRAK_SCALE_CACHE");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../scale-data"));
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

QByteArray stampOf(const ScaleSize& size) {
    return QStringLiteral("objects=%1 indicators=%2 rubrics=%3 collections=%4 tables=%5 "
                          "scripts=%6\n")
        .arg(size.objects)
        .arg(size.indicators)
        .arg(size.rubrics)
        .arg(size.collections)
        .arg(size.tables)
        .arg(QString::fromLatin1(DbCreator::scriptsDigest()))
        .toUtf8();
}

} // namespace

ScaleDatabases scaleDatabases(const QString& name, const ScaleSize& size) {
    const QDir folder(cacheFolder());
    ScaleDatabases dbs{folder.filePath(name + QStringLiteral("_fact.fdb")),
                       folder.filePath(name + QStringLiteral("_tab.fdb")), size};
    const QString stampPath = folder.filePath(name + QStringLiteral(".stamp"));
    DbCreator::Options options;
    options.forcedWrites = false; // a cache, made again when lost
    const DbCreator creator(options);
    QFile stamp(stampPath);
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == stampOf(size) &&
        QFile::exists(dbs.fact) && QFile::exists(dbs.tab)) {
        // A pair made by the tool itself syncs every commit; the benchmarks time the
        // engine, not the disk.
        creator.setForcedWrites(dbs.fact, false);
        creator.setForcedWrites(dbs.tab, false);
        return dbs;
    }
    QFile::remove(stampPath);
    QFile::remove(dbs.fact);
    QFile::remove(dbs.tab);
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "building the scale data set %s in %s\n", qPrintable(name),
                 qPrintable(folder.path()));
    creator.createPair(dbs.fact, dbs.tab, false);
    const auto progress = [&](const QString& step) {
        std::fprintf(stderr, "%.1f s: %s\n", clock.elapsed() / 1000.0, qPrintable(step));
    };
    ScaleDataSet::buildFact(creator, dbs.fact, size, progress);
    ScaleDataSet::buildTab(dbs.tab, options.user, options.password, size, progress);
    dbs.buildSeconds = clock.elapsed() / 1000.0;
    QString error;
    if (!SafeFileWriter::writeFile(stampPath, stampOf(size), &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return dbs;
}

void printPlans(DbConnection& db, const QString& table) {
    for (const QString& sql : db.preparedTexts())
        if (sql.contains(table))
            std::printf("PLAN %s\n     %s\n", qPrintable(QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                        qPrintable(db.plan(sql).replace(QLatin1Char('\n'), QStringLiteral("\n     "))));
    std::fflush(stdout);
}

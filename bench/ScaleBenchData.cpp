/*
 * Builds the fact and tab databases of the scale data set, or takes them from a cache folder, and
 * prints server plans for a benchmark's log. For each database, ensure compares a stamp file
 * beside it with a stamp built from the generator version, the sizes and the scripts digest. It
 * rebuilds through DbCreator and ScaleDataSet only when they differ. Forced writes are turned off
 * on both databases every time, whether built or cached.
 */
#include "ScaleBenchData.h"

#include "core/db/DbConnection.h"
#include "core/db/DbCreator.h"
#include "core/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

QString cacheFolder() {
    QString folder = qEnvironmentVariable("ZEMRAK_SCALE_CACHE");
    if (folder.isEmpty())
        folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../scale-data"));
    // mkpath creates the folder and any missing parents, and absolutePath resolves the "..", so
    // the returned paths are absolute.
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// What a database was made from: the scripts, the generator's version and the sizes
// its rows depend on.
QByteArray factStamp(const ScaleSize& size) {
    return QStringLiteral("fact %1 objects=%2 indicators=%3 rubrics=%4 scripts=%5\n")
        .arg(ScaleDataSet::kFactVersion)
        .arg(size.objects)
        .arg(size.indicators)
        .arg(size.rubrics)
        .arg(QString::fromLatin1(DbCreator::scriptsDigest()))
        .toUtf8();
}

QByteArray tabStamp(const ScaleSize& size) {
    return QStringLiteral("tab %1 objects=%2 indicators=%3 rubrics=%4 collections=%5 "
                          "tables=%6 scripts=%7\n")
        .arg(ScaleDataSet::kTabVersion)
        .arg(size.objects)
        .arg(size.indicators)
        .arg(size.rubrics)
        .arg(size.collections)
        .arg(size.tables)
        .arg(QString::fromLatin1(DbCreator::scriptsDigest()))
        .toUtf8();
}

bool current(const QString& path, const QString& stampPath, const QByteArray& stamp) {
    QFile file(stampPath);
    // Any change of version, size or scripts digest changes the stamp bytes and forces a rebuild,
    // and so does a missing stamp or database.
    return file.open(QIODevice::ReadOnly) && file.readAll() == stamp && QFile::exists(path);
}

// Made again unless current; the stamp is written only once the database is whole.
template <class Build>
void ensure(const QString& path, const QByteArray& stamp, const Build& build) {
    const QString stampPath = path + QStringLiteral(".stamp");
    if (current(path, stampPath, stamp))
        return;
    // The stamp is removed before the database, so a build cut short leaves no stamp and the next
    // run builds again.
    QFile::remove(stampPath);
    QFile::remove(path);
    build();
    QString error;
    // When the stamp cannot be written, the database is still used and the next run builds it
    // again.
    if (!SafeFileWriter::writeFile(stampPath, stamp, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
}

} // namespace

ScaleDatabases scaleDatabases(const QString& name, const ScaleSize& size) {
    const QDir folder(cacheFolder());
    ScaleDatabases dbs{folder.filePath(name + QStringLiteral("_fact.fdb")),
                       folder.filePath(name + QStringLiteral("_tab.fdb")), size};
    DbCreator::Options options;
    options.forcedWrites = false; // a cache, made again when lost
    const DbCreator creator(options);
    QElapsedTimer clock;
    clock.start();
    const auto progress = [&](const QString& step) {
        std::fprintf(stderr, "%s, %.1f s: %s\n", qPrintable(name), clock.elapsed() / 1000.0,
                     qPrintable(step));
    };
    ensure(dbs.fact, factStamp(size), [&] {
        creator.createFact(dbs.fact, false);
        ScaleDataSet::buildFact(creator, dbs.fact, size, progress);
        dbs.buildSeconds += clock.elapsed() / 1000.0;
    });
    // Restarted so that the tab build's seconds and progress times leave out the fact build.
    clock.restart();
    ensure(dbs.tab, tabStamp(size), [&] {
        creator.createTab(dbs.tab, false);
        ScaleDataSet::buildTab(dbs.tab, options.user, options.password, size, progress);
        dbs.buildSeconds += clock.elapsed() / 1000.0;
    });
    // A pair made by the tool itself syncs every commit; the benchmarks time the engine,
    // not the disk.
    creator.setForcedWrites(dbs.fact, false);
    creator.setForcedWrites(dbs.tab, false);
    return dbs;
}

void printPlans(DbConnection& db, const QString& table) {
    // Newlines in each statement become spaces, and each plan line is indented five spaces to sit
    // under the statement after "PLAN ".
    for (const QString& sql : db.preparedTexts())
        if (sql.contains(table))
            std::printf(
                "PLAN %s\n     %s\n",
                qPrintable(QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                qPrintable(db.plan(sql).replace(QLatin1Char('\n'), QStringLiteral("\n     "))));
    std::fflush(stdout);
}

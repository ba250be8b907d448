/*
 * Prepares the environment the Firebird client library reads when it starts, so that the embedded
 * engine can run for this user without changes to the system installation. SharedFirebirdRoot()
 * finds the system installation and keeps a per-user mirror of it: symbolic links, copied
 * character set modules and a firebird.conf of its own. When the mirror is stale it is rebuilt
 * aside and renamed into place. pointAtRootAndLocks() points FIREBIRD at that mirror, and points
 * FIREBIRD_LOCK at a private folder when the standard lock folder cannot be used.
 * PrepareFirebirdEnvironment() must run before any other client call; once it has run, the
 * engine's shutdown callback takes over termination signals.
 */
#include "core/db/FirebirdEnvironment.h"

#include "core/platform/LibraryLocation.h"
#include "core/platform/ProcessIdentity.h"
#include "core/platform/ProcessSignals.h"
#include "core/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <ibase.h>

namespace {

// On a folder the execute bit allows entering it, so writable plus executable means files can be
// made inside.
bool usableFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && info.isWritable() && info.isExecutable();
}

// rootIsCurrent() compares this text byte for byte, so any change to it makes every existing root
// look stale and get rebuilt.
const char kSharedConf[] =
    "# Made by Zemrak. The embedded engine runs in Classic mode, so that several\n"
    "# programs of this user can open one database file at the same time. Everything\n"
    "# else is linked from the system's Firebird root.\n"
    "ServerMode = Classic\n";

// A folder counts as a Firebird root when it has both a plugins folder and firebird.msg.
bool isFirebirdRoot(const QString& path) {
    return QFileInfo(QDir(path).filePath(QStringLiteral("plugins"))).isDir() &&
           QFileInfo::exists(QDir(path).filePath(QStringLiteral("firebird.msg")));
}

QString clientLibraryFolder() {
    // Finds the loaded client library through the address of one of its functions, so the search
    // for a root starts from where that library actually lives.
    const QString library = LibraryFileOf(reinterpret_cast<const void*>(&fb_interpret));
    return library.isEmpty() ? QString() : QFileInfo(library).canonicalPath();
}

// Where this user's root lives: the cache folder, else the temporary folder.
QString sharedRootPath() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() && !qEnvironmentVariableIsEmpty("HOME"))
        cache = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".cache"));
    if (!cache.isEmpty()) {
        const QString folder = QDir(cache).filePath(QStringLiteral("zemrak"));
        // The cache folder is used only when it can be made and is usable. Otherwise the temporary
        // folder is used, with the user id in the name so that different users do not share a
        // root.
        if (QDir().mkpath(folder) && usableFolder(folder))
            return QDir(folder).filePath(QStringLiteral("firebird"));
    }
    return QDir::temp().filePath(
        QStringLiteral("zemrak-firebird-%1").arg(ProcessIdentity::userId()));
}

// The engine finds the character set module by its path under the root and
// does not know it again behind a link: the modules of intl/ are copies.
bool copiedEntry(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1String("/intl")) && name.endsWith(QLatin1String(".so"));
}

bool sameCopy(const QString& copy, const QString& source) {
    const QFileInfo a(copy);
    const QFileInfo b(source);
    // A copy matches by size and modification time, which mirror() copies over from the source. A
    // link at that path never counts as a copy.
    return a.isFile() && !a.isSymLink() && a.size() == b.size() &&
           a.lastModified() == b.lastModified();
}

// Mirrors the system's folder: links, with intl/ as a folder of its own.
bool entriesCurrent(const QString& root, const QString& system, bool top) {
    const QDir source(system);
    for (const QString& name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The root's own firebird.conf is checked separately, by rootIsCurrent().
        if (top && name == QLatin1String("firebird.conf"))
            continue;
        const QString own = QDir(root).filePath(name);
        const QString theirs = source.filePath(name);
        if (top && name == QLatin1String("intl")) {
            if (!QFileInfo(own).isDir() || QFileInfo(own).isSymLink() ||
                !entriesCurrent(own, theirs, false))
                return false;
        } else if (copiedEntry(system, name) ? !sameCopy(own, theirs)
                                             : QFileInfo(own).symLinkTarget() != theirs) {
            return false;
        }
    }
    return true;
}

bool rootIsCurrent(const QString& root, const QString& system) {
    QFile conf(QDir(root).filePath(QStringLiteral("firebird.conf")));
    // A missing or unreadable file fails the check, just as a different text does.
    if (!conf.open(QIODevice::ReadOnly) || conf.readAll() != QByteArray(kSharedConf))
        return false;
    return entriesCurrent(root, system, true);
}

bool mirror(const QString& folder, const QString& system, bool top) {
    if (!QDir().mkpath(folder))
        return false;
    const QDir source(system);
    for (const QString& name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString own = QDir(folder).filePath(name);
        const QString theirs = source.filePath(name);
        bool made = true;
        if (top && name == QLatin1String("firebird.conf"))
            continue;
        if (top && name == QLatin1String("intl"))
            made = mirror(own, theirs, false);
        else if (copiedEntry(system, name))
            made = QFile::copy(theirs, own) && [&] {
                // The copy must be open before setFileTime can change its modification time, which
                // sameCopy() compares later.
                QFile copy(own);
                return copy.open(QIODevice::ReadWrite) &&
                       copy.setFileTime(QFileInfo(theirs).lastModified(),
                                        QFileDevice::FileModificationTime);
            }();
        else
            made = QFile::link(theirs, own);
        if (!made)
            return false;
    }
    return true;
}

bool buildRoot(const QString& folder, const QString& system) {
    if (!mirror(folder, system, true))
        return false;
    // The configuration is written last, so a half-built root still fails rootIsCurrent() even
    // when all its links are in place.
    return SafeFileWriter::writeFile(QDir(folder).filePath(QStringLiteral("firebird.conf")),
                                     QByteArray(kSharedConf, sizeof kSharedConf - 1));
}

} // namespace

QString SystemFirebirdRoot() {
    QStringList candidates;
    // Folders next to the client library are tried first, then common install locations. The first
    // folder that passes isFirebirdRoot() wins and is returned as a canonical path, which is the
    // form mirror() uses for link targets.
    const QString library = clientLibraryFolder();
    if (!library.isEmpty())
        candidates << library + QStringLiteral("/firebird/3.0")
                   << library + QStringLiteral("/firebird") << library + QStringLiteral("/..");
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")
               << QStringLiteral("/opt/firebird") << QStringLiteral("/usr/lib64/firebird")
               << QStringLiteral("/usr/lib/firebird");
    for (const QString& candidate : candidates)
        if (isFirebirdRoot(candidate))
            return QDir(candidate).canonicalPath();
    return {};
}

QString SharedFirebirdRoot() {
    const QString system = SystemFirebirdRoot();
    if (system.isEmpty())
        return {};
    const QString root = sharedRootPath();
    // The usual case: the existing root already matches, and nothing is written.
    if (rootIsCurrent(root, system))
        return root;
    // Made aside and moved in whole, so a program starting at the same moment
    // never sees half a root.
    const QString fresh = root + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    // Leftovers from an earlier attempt under the same process id are removed before building.
    QDir(fresh).removeRecursively();
    if (!buildRoot(fresh, system)) {
        QDir(fresh).removeRecursively();
        return {};
    }
    // rename() cannot replace a folder that is not empty, so a stale root has to go first.
    if (QFileInfo::exists(root) && !rootIsCurrent(root, system))
        QDir(root).removeRecursively(); // links only: their targets stay
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(root).constData()) != 0)
        QDir(fresh).removeRecursively(); // another program was quicker
    // Checked again because another program may have renamed its own root into place first.
    return rootIsCurrent(root, system) ? root : QString();
}

namespace {

// The engine's shutdown after a termination signal has released its shared memory: the
// tool may end now (a window program has replaced the engine's handler and never gets here).
void pointAtRootAndLocks();

int endAfterShutdown(const int reason, const int, void*) {
    // Only a shutdown caused by a signal ends the process here; any other reason does nothing in
    // this callback.
    if (reason == fb_shutrsn_signal)
        ProcessSignals::endAfterEngine();
    return 0;
}

} // namespace

void PrepareFirebirdEnvironment() {
    // Only the first call does any work; every later call returns at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    pointAtRootAndLocks();
    // Only now may the client library start: it reads the variables above once.
    ISC_STATUS_ARRAY status;
    // Termination is left to the engine only when the callback was registered, which
    // fb_shutdown_callback reports by returning 0.
    if (fb_shutdown_callback(status, endAfterShutdown, fb_shut_finish, nullptr) == 0)
        ProcessSignals::leaveTerminationToEngine();
}

namespace {

void pointAtRootAndLocks() {
    // A FIREBIRD variable the user has already set is left alone; the shared root is only a
    // default.
    if (qEnvironmentVariableIsEmpty("FIREBIRD")) {
        const QString root = SharedFirebirdRoot();
        if (!root.isEmpty())
            qputenv("FIREBIRD", QFile::encodeName(root));
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString standard = QStringLiteral("/tmp/firebird");
    // The standard lock folder serves when it is usable, or when it does not exist yet and an
    // administrator is running, since that process can create it. In every other case a private
    // folder follows.
    if (usableFolder(standard) ||
        (!QFileInfo::exists(standard) && ProcessIdentity::isAdministrator()))
        return;
    const QString own =
        QDir::temp().filePath(QStringLiteral("firebird-%1").arg(ProcessIdentity::userId()));
    QDir().mkpath(own);
    // Owner-only permissions on the private lock folder.
    QFile::setPermissions(own,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
    // Temporary files follow the locks into that folder only when the system's temporary folder is
    // not usable.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_TMP") && !usableFolder(QDir::tempPath()))
        qputenv("FIREBIRD_TMP", QFile::encodeName(own));
}

} // namespace

QString FirebirdLockFolder() {
    // The folder the engine uses for locks: the one chosen above, else the standard one.
    const QString chosen = qEnvironmentVariable("FIREBIRD_LOCK");
    return chosen.isEmpty() ? QStringLiteral("/tmp/firebird") : chosen;
}

void QuitOnTerminationSignals(QCoreApplication& app) {
    ProcessSignals::quitOnTermination(app);
}

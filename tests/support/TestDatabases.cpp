/*
 * Provides fresh fact and table-materials databases for a test suite. Locally, templateFolder
 * builds both databases once into a shared template under the system temporary folder, and each
 * TestDatabases copies the two files into its own temporary folder. Against a server, both
 * databases are created anew in that folder instead. The resulting paths, owner credentials and
 * folder then feed writeConfig, connect and openBoth.
 */
#include "support/TestDatabases.h"

#include "core/db/DbConnection.h"
#include "core/db/DbCreator.h"
#include "core/db/DbError.h"
#include "core/platform/ProcessIdentity.h"
#include "core/db/TdmMSSQL.h"
#include "core/ZemrakConfig.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <stdexcept>

namespace {

const QString kFact = QStringLiteral("FACT.FDB");
const QString kTab = QStringLiteral("TAB.FDB");

// Builds the template once; parallel test processes wait on the lock.
QString templateFolder(bool demo) {
    // The folder name carries the user id and the scripts digest, so users never share a template
    // and changed scripts get a new one; the suffix gives the demo databases their own folder.
    const QString base =
        QDir::temp().filePath(QStringLiteral("zemrak-test-db-%1").arg(ProcessIdentity::userId()));
    const QString folder = QDir(base).filePath(QString::fromLatin1(DbCreator::scriptsDigest()) +
                                               (demo ? QStringLiteral("-demo") : QString()));
    QDir().mkpath(base);
    // The lock is held until the function returns, so a second process waits here and then finds
    // the ready marker.
    QLockFile lock(folder + QStringLiteral(".lock"));
    if (!lock.lock())
        throw std::runtime_error("cannot lock the test database template");
    // The marker is written only after both databases are built, so a folder without it is an
    // unfinished attempt and is rebuilt from scratch.
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("ready"))))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    DbCreator::Options options;
    options.user = TestDatabases::user();
    options.password = TestDatabases::password();
    options.forcedWrites = false;
    const DbCreator creator(options);
    try {
        creator.createFact(QDir(folder).filePath(kFact), demo);
        creator.createTab(QDir(folder).filePath(kTab), demo);
    } catch (const DbError& e) {
        // A failed build leaves no half-made template, and the error reaches the caller as
        // std::runtime_error carrying the DbError text.
        QDir(folder).removeRecursively();
        throw std::runtime_error(e.message().toStdString());
    }
    QFile ready(QDir(folder).filePath(QStringLiteral("ready")));
    ready.open(QIODevice::WriteOnly);
    return folder;
}

void copyDatabase(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the test database template");
    // The copy is made readable and writable by its owner, whatever mode the template file has.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

TestDatabases::TestDatabases(bool demo) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_folder = m_dir.path();
    m_factPath = QDir(m_folder).filePath(kFact);
    m_tabPath = QDir(m_folder).filePath(kTab);
    // The paths are set before the template is made or found; a failure throws, and the temporary
    // folder goes away with m_dir.
    const QString source = templateFolder(demo);
    copyDatabase(QDir(source).filePath(kFact), m_factPath);
    copyDatabase(QDir(source).filePath(kTab), m_tabPath);
}

std::optional<TestDatabases::Server> TestDatabases::givenServer() {
    // An unset or empty ZEMRAK_FB_SERVER means no server; an unset password variable gives an
    // empty password.
    const QString host = qEnvironmentVariable("ZEMRAK_FB_SERVER");
    if (host.isEmpty())
        return std::nullopt;
    return Server{host, qEnvironmentVariable("ZEMRAK_FB_SERVER_USER", QStringLiteral("SYSDBA")),
                  qEnvironmentVariable("ZEMRAK_FB_SERVER_PASSWORD")};
}

TestDatabases::TestDatabases(const Server& server, bool demo)
    : m_user(server.user), m_password(server.password) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_folder = m_dir.path();
    // Sets every permission flag Qt defines on the folder, so that a server process running as
    // another user can create files in it.
    QFile::setPermissions(m_folder, QFileDevice::Permissions(0x7777));
    // The paths take the form host:path, which points the server at this local temporary folder.
    m_factPath = server.host + QLatin1Char(':') + QDir(m_folder).filePath(kFact);
    m_tabPath = server.host + QLatin1Char(':') + QDir(m_folder).filePath(kTab);
    DbCreator::Options options;
    options.user = server.user;
    options.password = server.password;
    options.forcedWrites = false;
    try {
        // No template is used here: the databases are created directly with the given credentials.
        DbCreator(options).createFact(m_factPath, demo);
        DbCreator(options).createTab(m_tabPath, demo);
    } catch (const DbError& e) {
        throw std::runtime_error(e.message().toStdString());
    }
}

TestDatabases::~TestDatabases() = default;

QString TestDatabases::writeConfig() const {
    const QString path = QDir(m_folder).filePath(ZemrakConfig::fileName());
    const ZemrakConfig config(path);
    // Both entries carry the credentials the databases were made with.
    config.save(DatabaseTag::Main, factPath(), m_user, m_password);
    config.save(DatabaseTag::Tab, tabPath(), m_user, m_password);
    return path;
}

std::unique_ptr<DbConnection> TestDatabases::connect(int tag) const {
    return connect(tag, m_user, m_password);
}

std::unique_ptr<DbConnection> TestDatabases::connect(int tag, const QString& userName,
                                                     const QString& secret) const {
    // Tag 1 opens the table-materials database under the name dbTab; any other tag opens the fact
    // database as dbMain.
    auto connection = std::make_unique<DbConnection>(
        tag == 1 ? QStringLiteral("dbTab") : QStringLiteral("dbMain"), tag);
    connection->setParams(tag == 1 ? tabPath() : factPath(), userName, secret);
    connection->open();
    return connection;
}

void TestDatabases::openBoth(TdmMSSQL& dm) const {
    // Uses the fixed user() and password(), not the owner credentials of a server-built set.
    dm.SetConnectionParams(dm.dbMain, factPath(), password(), user());
    dm.SetConnectionParams(dm.dbTab, tabPath(), password(), user());
    dm.dbMain.open();
    dm.dbTab.open();
}

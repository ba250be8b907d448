/*
 * Builds the system's Firebird databases through the ISC client API. createDatabase runs CREATE
 * DATABASE from an unattached handle, then runScript opens an Attachment and runs each statement
 * of a built-in script in its own committed transaction. The local Attachment class wraps a
 * database handle: it builds the parameter block from the options and detaches in its destructor,
 * so an early throw still lets go of the server. checkTarget runs before anything is made, and
 * createWithScripts and createPair use dropDatabase to undo what a later step failed on. Every
 * server failure becomes a DbError through fail, carrying the SQL code and the status text.
 */
#include "core/db/DbCreator.h"

#include "core/db/DatabasePath.h"
#include "core/db/DbError.h"
#include "core/db/FbClient.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/db/SqlScript.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

namespace {

// Never returns: the SQL code and the status vector's text go into the DbError, with the context,
// when given, on a line of its own below the server's words.
[[noreturn]] void fail(const ISC_STATUS* status, const QString& context) {
    const int code = fb::statusSqlCode(status);
    QString text = fb::statusText(status);
    if (!context.isEmpty())
        text += QStringLiteral("\n") + context;
    throw DbError(text, code);
}

// Returns an SQL string literal in UTF-8 with each single quote doubled, so O'Brien becomes
// 'O''Brien'.
QByteArray quoted(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + q.toUtf8() + "'";
}

class Attachment {
public:
    // forcedWrites: 0 or 1 switches the database's forced writes, -1 leaves them.
    Attachment(const QString& path, const DbCreator::Options& options, int forcedWrites) {
        // The parameter block holds the version byte, then for each item a tag, a one-byte length
        // and the value.
        QByteArray dpb;
        dpb += char(isc_dpb_version1);
        auto add = [&dpb](char tag, const QByteArray& value) {
            dpb += tag;
            dpb += char(value.size());
            dpb += value;
        };
        add(char(isc_dpb_user_name), options.user.toUtf8());
        add(char(isc_dpb_password), options.password.toUtf8());
        add(char(isc_dpb_lc_ctype), "UTF8");
        // The dialect item is written by hand: length 1, value 3.
        dpb += char(isc_dpb_sql_dialect);
        dpb += char(1);
        dpb += char(3);
        // With -1 the item is left out, so the database keeps the forced-writes setting it already
        // has.
        if (forcedWrites >= 0) {
            dpb += char(isc_dpb_force_write);
            dpb += char(1);
            dpb += char(forcedWrites);
        }
        const QByteArray name = path.toUtf8();
        ISC_STATUS_ARRAY status;
        if (isc_attach_database(status, short(name.size()), name.constData(), &m_db,
                                short(dpb.size()), dpb.constData()))
            fail(status, {});
    }
    ~Attachment() {
        ISC_STATUS_ARRAY status;
        if (m_db)
            isc_detach_database(status, &m_db);
    }
    // Deletes the database; the attachment ends with it.
    bool drop() {
        ISC_STATUS_ARRAY status;
        return isc_drop_database(status, &m_db) == 0;
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void execute(const QString& statement) {
        const QByteArray text = statement.toUtf8();
        // The length goes to the server as an unsigned 16-bit count, so longer text is refused
        // here, quoting its first 200 characters.
        if (text.size() > 65535)
            throw DbError(QStringLiteral("Слишком длинный оператор SQL:\n") + statement.left(200));
        ISC_STATUS_ARRAY status;
        isc_tr_handle tr = 0;
        if (isc_start_transaction(status, &tr, 1, &m_db, 0, nullptr))
            fail(status, {});
        if (isc_dsql_execute_immediate(status, &m_db, &tr, static_cast<unsigned short>(text.size()),
                                       text.constData(), 3, nullptr)) {
            const QString context = QStringLiteral("Оператор: ") + statement.left(300);
            // The rollback gets a status array of its own, so fail reports the execute failure and
            // not the rollback's.
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &tr);
            fail(status, context);
        }
        if (isc_commit_transaction(status, &tr)) {
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &tr);
            fail(status, QStringLiteral("Оператор: ") + statement.left(300));
        }
    }

private:
    isc_db_handle m_db = 0;
};

} // namespace

void DbCreator::checkTarget(const QString& path) const {
    if (path.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задан путь к файлу БД"));
    if (!DatabasePath::isRemote(path)) {
        // A symbolic link counts as taken even when its target is missing, since exists() follows
        // the link and would miss it.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            throw DbError(QStringLiteral("Файл %1 уже существует").arg(path));
        return;
    }
    // On a server only an attachment tells whether the database is there.
    PrepareFirebirdEnvironment();
    bool exists = true;
    try {
        // Any DbError from the probe, whatever its cause, counts as no database; a successful
        // probe detaches as soon as the block ends.
        Attachment probe(path, m_options, -1);
    } catch (const DbError&) {
        exists = false;
    }
    if (exists)
        throw DbError(QStringLiteral("БД %1 уже существует").arg(path));
}

void DbCreator::dropDatabase(const QString& path) const noexcept {
    try {
        PrepareFirebirdEnvironment();
        // A failed attach or drop falls through: for a local path the file is then deleted
        // directly, and on a server nothing more is tried.
        Attachment attachment(path, m_options, -1);
        if (attachment.drop())
            return;
    } catch (...) {
    }
    if (!DatabasePath::isRemote(path))
        QFile::remove(path);
}

void DbCreator::createDatabase(const QString& path) const {
    PrepareFirebirdEnvironment();
    checkTarget(path);
    const QByteArray sql = "CREATE DATABASE " + quoted(path) + " USER " + quoted(m_options.user) +
                           " PASSWORD " + quoted(m_options.password) +
                           " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    ISC_STATUS_ARRAY status;
    // Both handles start at zero; with CREATE DATABASE, execute immediate attaches the new
    // database into db, which is detached right after.
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, static_cast<unsigned short>(sql.size()),
                                   sql.constData(), 3, nullptr)) {
        // The file was not there before (checkTarget): what the failure left is removed,
        // or the next attempt would find it "already there".
        if (!DatabasePath::isRemote(path))
            QFile::remove(path);
        fail(status, {});
    }
    isc_detach_database(status, &db);
}

void DbCreator::runScript(const QString& path, const QString& script) const {
    PrepareFirebirdEnvironment();
    // Every statement commits; syncing the disk on each would make creation slow,
    // so writes are forced only once the script is through.
    {
        Attachment attachment(path, m_options, 0);
        for (const QString& statement : SplitSqlScript(script))
            attachment.execute(statement);
    }
    // With forcedWrites off, the database keeps the 0 set by the scripted attachment; otherwise a
    // short-lived attachment switches it to 1 and detaches at once.
    if (m_options.forcedWrites)
        Attachment(path, m_options, 1);
}

void DbCreator::setForcedWrites(const QString& path, bool on) const {
    PrepareFirebirdEnvironment();
    Attachment(path, m_options, on ? 1 : 0);
}

void DbCreator::createFact(const QString& path, bool demo) const {
    createWithScripts(path, QStringLiteral("fact"), demo);
}

void DbCreator::createTab(const QString& path, bool demo) const {
    createWithScripts(path, QStringLiteral("tab"), demo);
}

void DbCreator::createWithScripts(const QString& path, const QString& script, bool demo) const {
    createDatabase(path);
    // A failure of the main or the demo script drops the new database before rethrowing, so a
    // retry finds the target free.
    try {
        runScript(path, builtInScript(script));
        if (demo)
            runScript(path, builtInScript(QStringLiteral("demo_") + script));
    } catch (...) {
        dropDatabase(path);
        throw;
    }
}

void DbCreator::createPair(const QString& factPath, const QString& tabPath, bool demo) const {
    checkTarget(factPath);
    checkTarget(tabPath);
    const bool local = !DatabasePath::isRemote(factPath) && !DatabasePath::isRemote(tabPath);
    // Local paths are compared as absolute paths, so a.fdb and ./a.fdb count as one file; server
    // paths are compared as the text given.
    if (local ? QFileInfo(factPath).absoluteFilePath() == QFileInfo(tabPath).absoluteFilePath()
              : factPath == tabPath)
        throw DbError(QStringLiteral("Обе БД заданы одним файлом %1").arg(factPath));
    createFact(factPath, demo);
    // The fact database is complete at this point; a failure in the tab database removes it as
    // well, leaving neither.
    try {
        createTab(tabPath, demo);
    } catch (...) {
        dropDatabase(factPath);
        throw;
    }
}

QString DbCreator::builtInScript(const QString& name) {
    // Scripts are read from the Qt resource system under :/db/.
    QFile file(QStringLiteral(":/db/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Нет сценария SQL %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QByteArray DbCreator::scriptsDigest() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A missing script is skipped rather than thrown, so the digest covers only the scripts
    // present.
    for (const char* name : {"fact", "tab", "demo_fact", "demo_tab"}) {
        QFile file(QStringLiteral(":/db/%1.sql").arg(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    // The SHA-1 digest in hex, cut to its first 16 characters.
    return hash.result().toHex().left(16);
}

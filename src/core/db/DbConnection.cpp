/*
 * Wraps one Firebird attachment through the OO API: it builds the parameter block and attaches,
 * and holds a shared read transaction, an optional explicit write transaction, a cache of prepared
 * statements, and the statement and procedure objects named by component. Work goes through run,
 * which uses the caller's write transaction, a short write transaction of its own, or the read
 * transaction, and which turns server failures into DbError through failure and busy. A lost
 * connection sets m_lost and drops the attachment; ensureConnected and startTransaction attach
 * again once, but only when no explicit transaction was open at the loss. m_transactionSerial is
 * bumped whenever a write transaction starts or ends, and m_cacheEpoch whenever the cache is
 * dropped.
 */
#include "core/db/DbConnection.h"

#include "core/db/DatabasePath.h"
#include "core/db/DbConnectionOptions.h"
#include "core/db/DbError.h"
#include "core/db/DbProcedure.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTrace.h"
#include "core/db/EmbeddedSharing.h"
#include "core/db/FbClient.h"
#include "core/db/FbPrepared.h"
#include "core/db/FbRows.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/db/TransactionDescriptor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <ibase.h>

#include <atomic>

namespace {

// Kept server statements per connection; past this the cache starts afresh.
constexpr size_t kCacheLimit = 400;
// Runs of a write that met a row changed meanwhile by another transaction.
constexpr int kConflictRetries = 3;
// Seconds a server connection may take to answer at all.
constexpr int kConnectTimeout = 15;
// Seconds of silence after which the server is asked to probe this client, so that a
// workstation that lost power or its link lets go of its locks (with the server's TCP
// keepalive, which scripts/setup-firebird-server sets).
constexpr int kProbeInterval = 60;

// Process-wide switches that are read at each open, so a change applies only to the next
// attachment.
std::atomic<bool> wireCompression{false};
std::atomic<bool> wireCrypt{true};

// One DPB item: the tag, one length byte, then the UTF-8 bytes cut to 255 so the length fits in
// that byte.
void addText(QByteArray& dpb, char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8().left(255);
    dpb += tag;
    dpb += char(bytes.size());
    dpb += bytes;
}

// Integer items carry length 4 and the value with the least significant byte first; e.g. 15 gives
// the tag, 4, 0x0F, 0, 0, 0.
void addInt(QByteArray& dpb, char tag, int value) {
    dpb += tag;
    dpb += char(4);
    for (int i = 0; i < 4; ++i)
        dpb += char((value >> (8 * i)) & 0xFF);
}

// The transaction a conflict names ("concurrent transaction number is N"), or 0.
qint64 concurrentTransaction(const ISC_STATUS* v) {
    // The status vector is a series of tag/value pairs, but isc_arg_cstring carries a length and a
    // pointer and so takes three slots; the scan stops at isc_arg_end.
    for (const ISC_STATUS* p = v; *p != isc_arg_end; p += *p == isc_arg_cstring ? 3 : 2) {
        // Only the argument right after the concurrent-transaction code is read; any argument type
        // other than a number or a string gives 0.
        if (p[0] != isc_arg_gds || p[1] != isc_concurrent_transaction)
            continue;
        // Firebird 3 passes the 64-bit number as text.
        if (p[2] == isc_arg_number)
            return qint64(p[3]);
        if (p[2] == isc_arg_string)
            return QByteArray(reinterpret_cast<const char*>(p[3])).toLongLong();
        return 0;
    }
    return 0;
}

// Ends a transaction without throwing. A successful commit or rollback frees the handle itself in
// the Firebird OO API, so release is called only when that call throws; in either case the
// caller's pointer is cleared.
template <class Handle> void endQuietly(Handle*& handle, bool commit) noexcept {
    if (!handle)
        return;
    fb::Status status;
    try {
        if (commit)
            handle->commit(status.get());
        else
            handle->rollback(status.get());
    } catch (...) {
        handle->release();
    }
    handle = nullptr;
}

// "Их держит пользователь …": who holds the transaction a conflict names, where the
// server's monitoring tables tell (an administrator sees every attachment, a user his
// own); empty otherwise. Read in a transaction of its own: the monitoring tables are a
// snapshot per transaction.
QString holderOf(DbConnection& c, qint64 transaction) noexcept {
    // There is nothing to ask without a positive transaction number and an attachment.
    if (transaction <= 0 || !c.connected())
        return {};
    fb::Status own;
    Firebird::ITransaction* reader = nullptr;
    try {
        // Uses a read transaction of its own rather than m_reader, so the monitoring snapshot is
        // taken now and the caller's transactions are left untouched.
        const QByteArray& tpb = TransactionDescriptor::readBlock();
        reader = c.attachment()->startTransaction(
            own.get(), unsigned(tpb.size()),
            reinterpret_cast<const unsigned char*>(tpb.constData()));
        fb::Prepared p(own.get(), c.attachment(), reader,
                       QStringLiteral("SELECT A.MON$USER, A.MON$REMOTE_ADDRESS, A.MON$REMOTE_HOST, "
                                      "T.MON$TIMESTAMP FROM MON$TRANSACTIONS T JOIN "
                                      "MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                                      "T.MON$ATTACHMENT_ID WHERE T.MON$TRANSACTION_ID = ?"),
                       {});
        const QVariant id(transaction);
        p.bind(own.get(), c.attachment(), reader, {&id});
        fb::Rows rows;
        rows.reset(&p, 0);
        Firebird::IResultSet* cursor = p.openCursor(own.get(), reader);
        // The row is fetched into the buffer appended to rows; RESULT_OK means a row for that
        // transaction id exists.
        const bool found =
            cursor->fetchNext(own.get(), rows.append()) == Firebird::IStatus::RESULT_OK;
        cursor->close(own.get());
        QString text;
        if (found) {
            QStringList place;
            // The address comes with the client's port ("10.1.2.3/51234").
            for (int i : {1, 2})
                if (const QString part = rows.value(0, i).toString().section(u'/', 0, 0).trimmed();
                    !part.isEmpty())
                    place << part;
            text = QStringLiteral("Их держит пользователь %1")
                       .arg(rows.value(0, 0).toString().trimmed());
            if (!place.isEmpty())
                text += QStringLiteral(", рабочее место %1").arg(place.join(QStringLiteral(", ")));
            // The start time of the holding transaction, written day first.
            text += QStringLiteral(", с %1.").arg(
                rows.value(0, 3).toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        }
        // Committing this read-only snapshot changes nothing; it only ends the transaction.
        endQuietly(reader, true);
        return text;
    } catch (...) {
        // Who holds the rows is a courtesy: without the right to see it, the message says less.
        endQuietly(reader, false);
        return {};
    }
}

} // namespace

void DbConnectionOptions::setWireCompression(bool on) {
    wireCompression = on;
}

void DbConnectionOptions::setWireCrypt(bool on) {
    wireCrypt = on;
}

// Prepares the Firebird environment before any attachment; the status object is made once and kept
// for the connection's whole life.
DbConnection::DbConnection(QString componentName, int tag)
    : m_name(std::move(componentName)), m_tag(tag) {
    PrepareFirebirdEnvironment();
    m_status = std::make_unique<fb::Status>();
}

// Closes first, so statements and procedures release their server handles while the attachment
// still exists; only then are those objects destroyed.
DbConnection::~DbConnection() {
    close();
    m_statements.clear();
    m_procedures.clear();
}

void DbConnection::setParams(const QString& database, const QString& user,
                             const QString& password) {
    // Parameters cannot change while attached, so the attachment always matches m_database.
    if (connected())
        throw DbError(QStringLiteral("Соединение открыто: параметры изменить нельзя"));
    m_database = database;
    m_user = user;
    m_password = password;
}

void DbConnection::open() {
    if (connected())
        return;
    if (m_database.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задан путь к файлу БД"));
    // A missing local file would next be asked of a local server, which answers a
    // failed login only after a pause of several seconds.
    if (m_database.startsWith(QLatin1Char('/')) && !QFileInfo::exists(m_database))
        throw DbError(QStringLiteral("Файл БД не найден: %1").arg(m_database), -902);
    // DPB: the version byte, then the user, password, UTF8 character set, SQL dialect 3 and an
    // optional role.
    QByteArray dpb(1, char(isc_dpb_version1));
    addText(dpb, char(isc_dpb_user_name), m_user);
    addText(dpb, char(isc_dpb_password), m_password);
    addText(dpb, char(isc_dpb_lc_ctype), QStringLiteral("UTF8"));
    addInt(dpb, char(isc_dpb_sql_dialect), 3);
    if (!m_role.isEmpty())
        addText(dpb, char(isc_dpb_sql_role_name), m_role);
    // The connect timeout applies only to server paths: e.g. "srv:/data/x.fdb" is remote, while
    // "/data/x.fdb" and "C:\x.fdb" are local.
    if (DatabasePath::isRemote(m_database))
        addInt(dpb, char(isc_dpb_connect_timeout), kConnectTimeout);
    const bool local = !DatabasePath::isRemote(m_database);
    if (!local) {
        addInt(dpb, char(isc_dpb_dummy_packet_interval), kProbeInterval);
        QStringList config;
        if (wireCompression)
            config << QStringLiteral("WireCompression=true");
        if (!wireCrypt)
            config << QStringLiteral("WireCrypt=Disabled");
        // Both settings go into one isc_dpb_config item, separated by newlines; with compression
        // off and encryption on, no item is added.
        if (!config.isEmpty())
            addText(dpb, char(isc_dpb_config), config.join(QLatin1Char('\n')));
    }
    // Taken before attaching, for local files only, and released on the failure below and in
    // forgetAttachment.
    if (local)
        m_mark.take(m_database, FirebirdLockFolder());
    const QByteArray path = m_database.toUtf8();
    DbTrace::note("attach", m_database);
    Firebird::IProvider* provider = fb::master()->getDispatcher();
    try {
        m_attachment =
            provider->attachDatabase(m_status->get(), path.constData(), unsigned(dpb.size()),
                                     reinterpret_cast<const unsigned char*>(dpb.constData()));
        // The dispatcher is released whether the attach succeeds or throws.
        provider->release();
    } catch (const Firebird::FbException& e) {
        provider->release();
        m_mark.release();
        const ISC_STATUS* v = e.getStatus()->getErrors();
        // For a local file, an explanation from EmbeddedSharingRefusal, when it gives one,
        // replaces the server's text.
        const QString refusal = local ? EmbeddedSharingRefusal(m_database, v) : QString();
        throw DbError(refusal.isEmpty() ? fb::statusText(v) : refusal, fb::statusSqlCode(v));
    }
    // Each successful open anywhere in the process gets a new generation number, shared across all
    // connections.
    static std::atomic<int> openings{0};
    m_generation = ++openings;
    m_lost = false;
    m_lostMidTransaction = false;
}

bool DbConnection::reopenAfterLoss() noexcept {
    // A loss during an explicit transaction is not repaired here; that state clears only through
    // rollback or close.
    if (connected() || !m_lost || m_lostMidTransaction)
        return false;
    try {
        open();
    } catch (...) {
        return false;
    }
    // The hook runs after open, and a failure inside it does not undo the new attachment.
    if (m_onReopened) {
        try {
            m_onReopened();
        } catch (...) {
            // the connection itself works; what the hook could not redo waits for next time
        }
    }
    return connected();
}

void DbConnection::ensureConnected() {
    if (connected())
        return;
    // Opening on demand applies only before any loss; after a loss, reconnection goes through
    // reopenAfterLoss.
    if (m_openWhenNeeded && !m_lost) {
        try {
            open();
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Не удалось соединиться с БД: ") + e.message(),
                          e.sqlCode());
        }
        return;
    }
    if (m_lost) {
        if (reopenAfterLoss())
            return;
        throw lostError({});
    }
    // Neither set to open on demand nor lost, so the caller must call open first.
    throw DbError(QStringLiteral("Нет соединения с БД ") + m_database);
}

DbError DbConnection::lostError(const QString& server) const {
    QString text = QStringLiteral("Соединение с БД %1 потеряно: сервер БД остановлен или "
                                  "недоступен.\n"
                                  "Повторите команду, когда сервер снова будет доступен: "
                                  "программа соединится с БД сама. Другую БД можно выбрать "
                                  "в меню \"Настройка\".")
                       .arg(m_database);
    if (!server.isEmpty())
        text += QStringLiteral("\n\n") + server;
    // The lost-connection error always carries -902, whatever code the server gave.
    DbError error(text, -902);
    error.markConnectionLost();
    return error;
}

void DbConnection::close() {
    // The flags are cleared first, so a later ensureConnected does not attach again on its own.
    m_openWhenNeeded = false;
    m_lost = false;
    m_lostMidTransaction = false;
    // Statements and procedures are closed and their server handles released before the
    // transactions end and the attachment detaches.
    closeStatements();
    for (auto& [name, st] : m_statements)
        st->release();
    for (auto& [name, sp] : m_procedures)
        sp->release();
    endWork();
    if (m_attachment) {
        DbTrace::note("detach", m_database);
        try {
            // On success the pointer is cleared here; on failure it stays set and forgetAttachment
            // releases it.
            m_attachment->detach(m_status->get());
            m_attachment = nullptr;
        } catch (...) {
            // forgetAttachment lets go of what the server would not detach
        }
    }
    forgetAttachment();
}

// Drops the cached prepared statements, rolls back any explicit write transaction (bumping the
// serial) and commits the read transaction.
void DbConnection::endWork() noexcept {
    DbTrace::note("drop prepared", m_name);
    dropPrepared();
    if (m_transaction) {
        endQuietly(m_transaction, false);
        ++m_transactionSerial;
    }
    endReadTransaction();
}

void DbConnection::forgetAttachment() noexcept {
    endWork();
    if (m_attachment) {
        m_attachment->release();
        m_attachment = nullptr;
    }
    m_mark.release();
}

bool DbConnection::connected() const {
    return m_attachment != nullptr;
}

// Turns a server exception into DbError. A lost connection drops the attachment at once; a busy
// row becomes the busy message; a duplicate key is marked as a conflict.
DbError DbConnection::failure(const Firebird::FbException& e, const QString& busyWhat) {
    const ISC_STATUS* v = e.getStatus()->getErrors();
    const QString server = fb::statusText(v);
    const int code = fb::statusSqlCode(v);
    if (fb::isConnectionLost(v)) {
        // Recorded before forgetAttachment, whose endWork clears m_transaction.
        m_lostMidTransaction = m_transaction != nullptr;
        forgetAttachment();
        m_lost = true;
        return lostError(server);
    }
    if (fb::isRowBusy(v))
        return busy(e, busyWhat);
    DbError error(server, code);
    if (fb::isDuplicateKey(v))
        error.markConflict(DbError::Conflict::DuplicateKey);
    return error;
}

DbError DbConnection::busy(const Firebird::FbException& e, const QString& busyWhat,
                           DbError::Conflict conflict) {
    const ISC_STATUS* v = e.getStatus()->getErrors();
    const QString why =
        conflict == DbError::Conflict::KeptChanging
            ? QStringLiteral("их изменяли снова при каждой попытке")
            : QStringLiteral("ожидание (%1 с) истекло").arg(TransactionDescriptor::lockTimeout());
    // Looks up who holds the transaction that the status names; an empty result leaves that
    // paragraph out of the message.
    const QString holder = holderOf(*this, concurrentTransaction(v));
    return DbError(QStringLiteral("%1 заняты другим пользователем или другой копией "
                                  "программы: %2.\n\n%3%4")
                       .arg(busyWhat.isEmpty() ? QStringLiteral("Данные") : busyWhat, why,
                            holder.isEmpty() ? QString() : holder + QStringLiteral("\n\n"),
                            fb::statusText(v)),
                   fb::statusSqlCode(v))
        .markConflict(conflict);
}

Firebird::ITransaction* DbConnection::readTransaction() {
    // Started on first use and kept until endWork; every read outside a write transaction shares
    // it.
    if (!m_reader) {
        DbTrace::note("start read", m_name);
        const QByteArray& tpb = TransactionDescriptor::readBlock();
        m_reader =
            m_attachment->startTransaction(m_status->get(), unsigned(tpb.size()),
                                           reinterpret_cast<const unsigned char*>(tpb.constData()));
    }
    return m_reader;
}

Firebird::ITransaction* DbConnection::anyTransaction() {
    return m_transaction ? m_transaction : readTransaction();
}

void DbConnection::endReadTransaction() noexcept {
    if (m_reader)
        DbTrace::note("commit read", m_name);
    endQuietly(m_reader, true);
}

// Does nothing when a write transaction is already open; nesting is not counted.
void DbConnection::startTransaction() {
    if (m_transaction)
        return;
    ensureConnected();
    // The serial is bumped before the start, so even a failed start counts as a change.
    ++m_transactionSerial;
    const QByteArray& tpb = TransactionDescriptor::writeBlock();
    DbTrace::note("start write", m_name);
    for (int attempt = 0;; ++attempt) {
        try {
            m_transaction = m_attachment->startTransaction(
                m_status->get(), unsigned(tpb.size()),
                reinterpret_cast<const unsigned char*>(tpb.constData()));
            return;
        } catch (const Firebird::FbException& e) {
            // Only the first attempt may reconnect: e.g. a server that restarted between
            // statements gives one reattach and one more start, and a second failure is thrown.
            DbError error = failure(e, {});
            // The server came back since the last statement: one new attachment.
            if (!error.connectionLost() || attempt > 0 || !reopenAfterLoss())
                throw error;
        }
    }
}

void DbConnection::commit() {
    // Without a write transaction, commit does nothing; the handle is cleared only after a
    // successful commit.
    if (!m_transaction)
        return;
    DbTrace::note("commit", m_name);
    try {
        m_transaction->commit(m_status->get());
    } catch (const Firebird::FbException& e) {
        // The transaction stays active: the caller rolls it back.
        throw failure(e, {});
    }
    m_transaction = nullptr;
    ++m_transactionSerial;
    // The worked hook is told after an explicit commit, and in run after work done outside any
    // explicit transaction.
    worked();
}

void DbConnection::worked() noexcept {
    if (!m_onWorked)
        return;
    try {
        m_onWorked();
    } catch (...) {
        // said again at the next chance
    }
}

void DbConnection::rollback() {
    if (!m_transaction) {
        m_lostMidTransaction = false;
        return;
    }
    // The member is cleared before the server call, so even a failed rollback leaves no
    // transaction recorded.
    Firebird::ITransaction* transaction = m_transaction;
    m_transaction = nullptr;
    ++m_transactionSerial;
    try {
        transaction->rollback(m_status->get());
    } catch (const Firebird::FbException& e) {
        // A handle whose rollback threw is released here, since it is no longer held anywhere.
        transaction->release();
        throw failure(e, {});
    }
}

// Runs work in the caller's write transaction; failing that, in a write transaction of its own
// when writes is set; otherwise in the shared read transaction. Its own transaction is committed
// on success and rolled back on any failure, and busy rows are retried as described below.
void DbConnection::run(bool writes, const std::function<QString()>& busyWhat, const Work& work) {
    // The waits of all attempts together, so that a row changed meanwhile and then held
    // again is not waited for once more than the message says.
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        // Inside the loop, so each new run can reattach after a loss that happened outside a
        // transaction.
        ensureConnected();
        Firebird::ITransaction* own = nullptr;
        try {
            Firebird::ITransaction* transaction = m_transaction;
            if (!transaction && writes) {
                const QByteArray& tpb = TransactionDescriptor::writeBlock();
                DbTrace::note("start own write", m_name);
                own = transaction = m_attachment->startTransaction(
                    m_status->get(), unsigned(tpb.size()),
                    reinterpret_cast<const unsigned char*>(tpb.constData()));
            } else if (!transaction) {
                transaction = readTransaction();
            }
            work(transaction);
            if (own) {
                DbTrace::note("commit own", m_name);
                own->commit(m_status->get());
                own = nullptr;
            }
            // Inside an explicit transaction, the worked hook waits for the commit.
            if (!m_transaction)
                worked();
            return;
        } catch (const Firebird::FbException& e) {
            endQuietly(own, false);
            const ISC_STATUS* v = e.getStatus()->getErrors();
            // A read outside a transaction that turns out to write runs again in a
            // write transaction of its own.
            if (!writes && !m_transaction && fb::isReadOnlyRefusal(v)) {
                writes = true;
                // continue still advances attempt, so this rerun counts against kConflictRetries.
                continue;
            }
            // A row another transaction changed: when that one committed before the
            // wait ran out, the statement's own changes are undone and a new run
            // works on the new version; a wait that ran out is not repeated.
            if (writes && fb::isRowBusy(v)) {
                // The server says the same whether the holder committed or the wait ran
                // out, and it counts the wait in whole seconds of its clock: a wait may
                // end up to a second early.
                const bool waitedOut =
                    waited.elapsed() + 1050 >= TransactionDescriptor::lockTimeout() * 1000;
                // E.g. with a lock timeout of 10 s, 9 s elapsed (9000 + 1050 ≥ 10000) counts as
                // waited out, but 8.9 s (9950) does not. With attempts 0 to 3, there are at most
                // kConflictRetries + 1 runs in all.
                if (!waitedOut && attempt < kConflictRetries)
                    continue;
                throw busy(e, busyWhat ? busyWhat() : QString(),
                           waitedOut ? DbError::Conflict::WaitRanOut
                                     : DbError::Conflict::KeptChanging);
            }
            throw failure(e, {});
        } catch (...) {
            // Any other exception, such as one thrown by work itself, also rolls back the
            // transaction of its own before being passed on.
            endQuietly(own, false);
            throw;
        }
    }
}

// Keyed by the exact SQL text; reaching kCacheLimit drops the whole cache rather than one entry,
// and bumps m_cacheEpoch.
fb::Prepared& DbConnection::prepared(const QString& sql) {
    const auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it->second;
    if (m_prepared.size() >= kCacheLimit)
        dropPrepared();
    std::unique_ptr<fb::Prepared> p = prepareUncached(sql);
    // The reference is taken before the move; the object stays at the same address once the map
    // owns it.
    fb::Prepared& ref = *p;
    m_prepared.emplace(sql, std::move(p));
    return ref;
}

std::unique_ptr<fb::Prepared> DbConnection::prepareUncached(const QString& sql) {
    ensureConnected();
    QStringList names;
    // Named parameters are rewritten as positional ones, with their names kept in order for
    // binding.
    const QString positional = PositionalSql(sql, &names);
    DbTrace::note("prepare", sql);
    try {
        // Prepared in the open write transaction if there is one, otherwise in the read
        // transaction.
        return std::make_unique<fb::Prepared>(m_status->get(), m_attachment, anyTransaction(),
                                              positional, names);
    } catch (const Firebird::FbException& e) {
        throw failure(e, {});
    }
}

QStringList DbConnection::preparedTexts() const {
    QStringList texts;
    for (const auto& entry : m_prepared)
        texts << entry.first;
    // Sorted, so the listing has a fixed order.
    texts.sort();
    return texts;
}

QString DbConnection::plan(const QString& sql) {
    fb::Prepared& p = prepared(sql);
    try {
        return p.plan(m_status->get());
    } catch (const Firebird::FbException& e) {
        throw failure(e, {});
    }
}

quint64 DbConnection::affectedRows(fb::Prepared& prepared) {
    try {
        return prepared.affectedRows(m_status->get());
    } catch (const Firebird::FbException& e) {
        throw failure(e, {});
    }
}

void DbConnection::dropPrepared() {
    m_prepared.clear();
    m_ranUnprepared.clear();
    ++m_cacheEpoch;
}

// True only the first time a text not yet prepared comes up on a remote database; a repeat of that
// text, any text on a local file, and any cached text all give false.
bool DbConnection::runsUnprepared(const QString& sql) {
    if (!DatabasePath::isRemote(m_database) || m_prepared.count(sql) > 0)
        return false;
    if (m_ranUnprepared.contains(sql))
        return false;
    m_ranUnprepared.insert(sql);
    return true;
}

DbStatement& DbConnection::statement(const QString& componentName) {
    // Created on first request and owned by the connection; later calls return the same object.
    auto& slot = m_statements[componentName];
    if (!slot)
        slot = std::make_unique<DbStatement>(*this, componentName);
    return *slot;
}

DbProcedure& DbConnection::procedure(const QString& procedureName) {
    // Keys are upper-cased, so names that differ only in case share one object.
    const QString key = procedureName.toUpper();
    auto& slot = m_procedures[key];
    if (!slot)
        slot = std::make_unique<DbProcedure>(*this, key);
    return *slot;
}

void DbConnection::closeStatements() {
    for (auto& [name, st] : m_statements)
        st->close();
    for (auto& [name, sp] : m_procedures)
        sp->close();
}

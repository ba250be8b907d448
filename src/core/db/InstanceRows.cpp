#include "core/db/InstanceRows.h"

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/FbImmediate.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <QtGlobal>

namespace {

// Characters of the list of holders the mark returns; well inside one message.
constexpr int kHolderListLength = 8000;
// Characters of the list of the table's column names.
constexpr int kColumnListLength = 8000;

DbStatement& namedStatement(DbConnection& fact, const QString& name, const QString& sql) {
    DbStatement& st = fact.statement(name);
    st.close();
    st.clearParams();
    st.setSql(sql);
    return st;
}

DbStatement& rowStatement(DbConnection& fact, const QString& sql) {
    return namedStatement(fact, QStringLiteral("quInstanceRows"), sql);
}

// Reads go with the connection's kept read-only transaction, two round trips fewer than
// one of their own. Each has its own statement: a lost connection opened again while it
// runs writes the row through the writers' one.
DbStatement& readStatement(DbConnection& fact, const QString& what, const QString& sql) {
    return namedStatement(fact, QStringLiteral("quInstanceRows") + what, sql);
}

// Which columns are there is asked once per opening of the connection.
struct ColumnsKnown {
    const DbConnection* connection = nullptr;
    int generation = -1;
    bool described = false;
    bool heartbeat = false;
};

const QStringList kDescribing{QStringLiteral("ATTACHID"), QStringLiteral("USERNAME"),
                              QStringLiteral("HOSTNAME"), QStringLiteral("KODELMT"),
                              QStringLiteral("OPENED")};
const QStringList kHeartbeat{QStringLiteral("SEEN"), QStringLiteral("SINCE")};

QString columnType(const QString& column) {
    if (column == QLatin1String("ATTACHID"))
        return QStringLiteral("BIGINT");
    if (column == QLatin1String("USERNAME") || column == QLatin1String("HOSTNAME"))
        return QStringLiteral("VARCHAR(63)");
    if (column == QLatin1String("KODELMT"))
        return QStringLiteral("INTEGER");
    return QStringLiteral("TIMESTAMP");
}

// The names in one row, unprepared the first time through a server.
QStringList presentColumns(DbConnection& fact) {
    DbStatement& st =
        readStatement(fact, QStringLiteral("Columns"),
                      QStringLiteral("SELECT CAST(LIST(TRIM(RDB$FIELD_NAME)) AS VARCHAR(%1)) FROM "
                                     "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'USERS'")
                          .arg(kColumnListLength));
    st.openRow({fb::Output::text(QStringLiteral("NAMES"), kColumnListLength)});
    const QStringList names =
        st.isEmpty() ? QStringList() : st.value(0).toString().split(QLatin1Char(','));
    st.close();
    return names;
}

// Holders listed in one text, each as user, host and since, parted by unit separators
// and ended by a record separator.
std::vector<InstanceRows::Holder> holdersListed(const QString& list) {
    std::vector<InstanceRows::Holder> found;
    for (const QString& record : list.split(QChar(30), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(QChar(31));
        if (parts.size() != 3)
            continue;
        // The server writes a timestamp as "2026-12-14 13:45:12.1234".
        QDateTime since =
            QDateTime::fromString(parts[2].left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!since.isValid())
            since = QDateTime::fromString(parts[2].left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        found.push_back({parts[0], parts[1], since});
    }
    return found;
}

// The user, workstation and opening of each row read.
std::vector<InstanceRows::Holder> holdersIn(DbStatement& st) {
    std::vector<InstanceRows::Holder> found;
    for (st.first(); !st.eof(); st.next())
        found.push_back({st.value(0).toString().trimmed(), st.value(1).toString().trimmed(),
                         st.value(2).toDateTime()});
    return found;
}

bool allIn(const QStringList& wanted, const QStringList& present) {
    for (const QString& c : wanted)
        if (!present.contains(c))
            return false;
    return true;
}

ColumnsKnown& columnsOf(DbConnection& fact) {
    static ColumnsKnown known;
    if (known.connection == &fact && known.generation == fact.generation())
        return known;
    QStringList present = presentColumns(fact);
    QStringList missing;
    for (const QString& c : kDescribing + kHeartbeat)
        if (!present.contains(c))
            missing << QStringLiteral("ADD ") + c + QLatin1Char(' ') + columnType(c);
    if (!missing.isEmpty()) {
        try {
            RunInTransaction(fact, [&] {
                rowStatement(fact, QStringLiteral("ALTER TABLE USERS ") +
                                       missing.join(QStringLiteral(", ")))
                    .execute();
            });
            present = kDescribing + kHeartbeat;
        } catch (const DbError&) {
            // Not the owner, or the table is busy: the rows stay as they were.
        }
    }
    known = {&fact, fact.generation(), allIn(kDescribing, present),
             allIn(kDescribing + kHeartbeat, present)};
    return known;
}

InstanceRows::Heartbeat initialHeartbeat() {
    bool ok = false;
    const int every = qEnvironmentVariableIntValue("ZEMRAK_HEARTBEAT", &ok);
    if (!ok || every < 1)
        return {};
    return {every, every * 5};
}

InstanceRows::Heartbeat& pace() {
    static InstanceRows::Heartbeat p = initialHeartbeat();
    return p;
}

} // namespace

namespace InstanceRows {

// Every write here is set up inside its transaction: the start of a transaction may
// reconnect a lost connection, and the reconnection itself writes the row.

Heartbeat heartbeat() {
    return pace();
}

void setHeartbeat(Heartbeat p) {
    pace() = p;
}

bool ensureColumns(DbConnection& fact) {
    return columnsOf(fact).described;
}

bool heartbeatColumns(DbConnection& fact) {
    return columnsOf(fact).heartbeat;
}

namespace {

// What the row says of the program's connection, its user and workstation.
QString describingAssignments(DbConnection& fact, const QString& host) {
    return QStringLiteral("ATTACHID = CURRENT_CONNECTION, USERNAME = CURRENT_USER, HOSTNAME = ") +
           host +
           (heartbeatColumns(fact)
                ? QStringLiteral(", SEEN = CURRENT_TIMESTAMP, SINCE = CURRENT_TIMESTAMP")
                : QString());
}

} // namespace

void describe(DbConnection& fact, double key) {
    if (!ensureColumns(fact))
        return;
    RunInTransaction(fact, [&] {
        DbStatement& st = rowStatement(fact, QStringLiteral("UPDATE USERS SET ") +
                                                 describingAssignments(fact, QStringLiteral(":H")) +
                                                 QStringLiteral(" WHERE KODUSER = :K"));
        st.setParam(QStringLiteral("H"), QSysInfo::machineHostName().left(63));
        st.setParam(QStringLiteral("K"), key);
        st.executeUncounted();
    });
}

std::optional<double> insertDescribed(DbConnection& fact) {
    if (!ensureColumns(fact))
        return std::nullopt;
    std::optional<double> key;
    RunInTransaction(fact, [&] {
        // The new row and what it says in one statement: over a slow link each costs a
        // round trip of its own.
        DbStatement& st =
            rowStatement(fact, QStringLiteral("EXECUTE BLOCK (H VARCHAR(63) = ?) RETURNS (K DOUBLE "
                                              "PRECISION) AS BEGIN EXECUTE PROCEDURE INSERT_USERS "
                                              "RETURNING_VALUES :\"K\"; UPDATE USERS SET ") +
                                   describingAssignments(fact, QStringLiteral(":\"H\"")) +
                                   QStringLiteral(" WHERE KODUSER = :\"K\"; SUSPEND; END"));
        st.setPositionalParams({QSysInfo::machineHostName().left(63)});
        const std::vector<QVariant> row =
            st.executeReturningRow({fb::Output::number(QStringLiteral("K"), QMetaType::Double)});
        if (row.at(0).isNull())
            throw DbError(QStringLiteral("Процедура INSERT_USERS не вернула параметр KOD_USER"));
        key = row.at(0).toDouble();
    });
    return key;
}

bool refresh(DbConnection& fact, double key, int& sinceOpening) {
    if (!heartbeatColumns(fact))
        return rowExists(fact, key);
    int opening = -1;
    const bool exists = RunInTransaction(fact, [&] {
        // Read inside the transaction: its start may have opened a new connection.
        opening = fact.generation();
        DbStatement& st = rowStatement(
            fact, QStringLiteral("UPDATE USERS SET SEEN = CURRENT_TIMESTAMP, "
                                 "ATTACHID = CURRENT_CONNECTION") +
                      (opening != sinceOpening ? QStringLiteral(", SINCE = CURRENT_TIMESTAMP")
                                               : QString()) +
                      QStringLiteral(" WHERE KODUSER = :K"));
        st.setParam(QStringLiteral("K"), key);
        st.execute();
        return st.rowsAffected() == 1;
    });
    if (exists)
        sinceOpening = opening;
    return exists;
}

bool unname(DbConnection& fact, double key, int kodElmt) {
    return RunInTransaction(fact, [&] {
        DbStatement& st = rowStatement(fact, QStringLiteral("UPDATE USERS SET KODELMT = NULL, "
                                                            "OPENED = NULL WHERE KODUSER = :K "
                                                            "AND KODELMT = :T"));
        st.setParam(QStringLiteral("K"), key);
        st.setParam(QStringLiteral("T"), kodElmt);
        st.execute();
        return st.rowsAffected() == 1;
    });
}

bool rowExists(DbConnection& fact, double key) {
    DbStatement& st =
        readStatement(fact, QStringLiteral("Exists"),
                      QStringLiteral("SELECT COUNT(*) FROM USERS WHERE KODUSER = :K"));
    st.setParam(QStringLiteral("K"), key);
    st.open();
    const bool exists = st.value(0).toInt() > 0;
    st.close();
    return exists;
}

bool flagRaised(DbConnection& fact, double key, const QString& column) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(column).hasMatch())
        throw DbError(QStringLiteral("Неверное имя флага изменений: %1").arg(column));
    // The row's one column by its key: unprepared the first time through a server.
    DbStatement& st =
        readStatement(fact, QStringLiteral("Flag") + column,
                      QStringLiteral("SELECT %1 FROM USERS WHERE KODUSER = :KOD_USER").arg(column));
    st.setParam(QStringLiteral("KOD_USER"), key);
    st.openRow({fb::Output::number(column)});
    const bool raised = !st.isEmpty() && st.value(0).toInt() == 1;
    st.close();
    return raised;
}

std::optional<std::vector<Holder>> recordHeld(DbConnection& fact, double key, int kodElmt) {
    if (!ensureColumns(fact))
        return std::nullopt;
    if (kodElmt <= 0) {
        RunInTransaction(fact, [&] {
            DbStatement& st = rowStatement(
                fact, QStringLiteral("UPDATE USERS SET KODELMT = NULL, OPENED = NULL WHERE "
                                     "KODUSER = :K"));
            st.setParam(QStringLiteral("K"), key);
            st.executeUncounted();
        });
        return std::nullopt;
    }
    std::optional<std::vector<Holder>> others;
    RunInTransaction(fact, [&] {
        // The mark and who else holds the table in one statement, whose one row lists
        // them: the editor says so when it opens, and over a slow link a read of its own
        // costs two round trips, a statement prepared first one more.
        DbStatement& st = rowStatement(
            fact,
            QStringLiteral(
                "EXECUTE BLOCK (T INTEGER = ?, K DOUBLE PRECISION = ?) RETURNS (L VARCHAR(%1), "
                "MORE INTEGER) AS DECLARE U TYPE OF COLUMN USERS.USERNAME; DECLARE H TYPE OF "
                "COLUMN USERS.HOSTNAME; DECLARE O TYPE OF COLUMN USERS.OPENED; BEGIN UPDATE "
                "USERS SET KODELMT = :\"T\", OPENED = CURRENT_TIMESTAMP WHERE KODUSER = :\"K\"; "
                "L = ''; MORE = 0; FOR SELECT USERNAME, HOSTNAME, OPENED FROM USERS WHERE "
                "KODELMT = :\"T\" AND KODUSER <> :\"K\" ORDER BY OPENED INTO :\"U\", :\"H\", "
                ":\"O\" DO IF (CHAR_LENGTH(L) > %2) THEN MORE = 1; ELSE L = L || "
                "COALESCE(TRIM(U), '') || ASCII_CHAR(31) || COALESCE(TRIM(H), '') || "
                "ASCII_CHAR(31) || COALESCE(CAST(O AS VARCHAR(24)), '') || ASCII_CHAR(30); "
                "SUSPEND; END")
                .arg(kHolderListLength)
                .arg(kHolderListLength - 300));
        st.setPositionalParams({kodElmt, key});
        const std::vector<QVariant> row =
            st.executeReturningRow({fb::Output::text(QStringLiteral("L"), kHolderListLength),
                                    fb::Output::number(QStringLiteral("MORE"))});
        // So many that the list did not take them all: they are read when asked.
        if (row.at(1).toInt() == 0)
            others = holdersListed(row.at(0).toString());
    });
    return others;
}

std::vector<Dead> deadRows(DbConnection& fact, std::optional<double> self) {
    std::vector<Dead> dead;
    if (!heartbeatColumns(fact))
        return dead;
    // A row W heard of through a connection that had lasted the gap already proves the
    // server ran all through that gap.
    const QString where = QStringLiteral(
        " FROM USERS U WHERE U.KODUSER <> :SELF AND EXISTS (SELECT 1 FROM USERS W WHERE "
        "W.SINCE <= DATEADD(SECOND, -CAST(:GAP AS INTEGER), W.SEEN) AND U.SEEN < "
        "DATEADD(SECOND, -CAST(:GAP AS INTEGER), W.SEEN))");
    const auto bind = [&](DbStatement& st) {
        st.setParam(QStringLiteral("SELF"), self.value_or(-1.0));
        st.setParam(QStringLiteral("GAP"), heartbeat().deadAfterSeconds);
    };
    // Mostly there are none: counted in one row, which through a server goes unprepared.
    DbStatement& count =
        readStatement(fact, QStringLiteral("DeadCount"), QStringLiteral("SELECT COUNT(*)") + where);
    bind(count);
    count.openRow({fb::Output::number(QStringLiteral("N"), QMetaType::LongLong)});
    const qlonglong found = count.isEmpty() ? 0 : count.value(0).toLongLong();
    count.close();
    if (found == 0)
        return dead;
    DbStatement& st = readStatement(fact, QStringLiteral("Dead"),
                                    QStringLiteral("SELECT U.KODUSER, U.KODELMT") + where);
    bind(st);
    st.open();
    for (st.first(); !st.eof(); st.next())
        dead.push_back({st.value(0).toDouble(), st.value(1).toInt()});
    st.close();
    return dead;
}

bool removeRow(DbConnection& fact, double key) {
    return RunInTransaction(fact, [&] {
        DbStatement& st =
            rowStatement(fact, QStringLiteral("DELETE FROM USERS WHERE KODUSER = :K"));
        st.setParam(QStringLiteral("K"), key);
        st.execute();
        return st.rowsAffected() == 1;
    });
}

std::vector<Holder> holders(DbConnection& fact, int kodElmt, std::optional<double> self,
                            bool heardOnly) {
    if (!ensureColumns(fact))
        return {};
    DbStatement& st =
        readStatement(fact, QStringLiteral("Holders"),
                      QStringLiteral("SELECT USERNAME, HOSTNAME, OPENED FROM USERS WHERE KODELMT = "
                                     ":T AND KODUSER <> :SELF") +
                          (heardOnly ? QStringLiteral(" AND SEEN IS NOT NULL") : QString()) +
                          QStringLiteral(" ORDER BY OPENED"));
    st.setParam(QStringLiteral("T"), kodElmt);
    st.setParam(QStringLiteral("SELF"), self.value_or(-1.0));
    st.open();
    std::vector<Holder> found = holdersIn(st);
    st.close();
    return found;
}

QString holdersText(const std::vector<Holder>& holders) {
    if (holders.empty())
        return {};
    return QStringLiteral("Таблица открыта также: ") + holdersList(holders);
}

QString holdersList(const std::vector<Holder>& holders) {
    QStringList who;
    for (const Holder& h : holders) {
        QString one = h.user.isEmpty() ? QStringLiteral("пользователь") : h.user;
        if (!h.host.isEmpty())
            one += QStringLiteral(" (") + h.host + QLatin1Char(')');
        if (h.since.isValid())
            one += QStringLiteral(" с ") + h.since.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        who << one;
    }
    return who.join(QStringLiteral(", "));
}

} // namespace InstanceRows

#include "InstanceRows.h"

#include "DbConnection.h"
#include "DbStatement.h"
#include "DbTransaction.h"

#include <QStringList>
#include <QSysInfo>

namespace {

DbStatement& rowStatement(DbConnection& fact, const QString& sql) {
    DbStatement& st = fact.statement(QStringLiteral("quInstanceRows"));
    st.close();
    st.clearParams();
    st.setSql(sql);
    return st;
}

// Whether the columns are there is asked once per opening of the connection.
struct ColumnsKnown {
    const DbConnection* connection = nullptr;
    int generation = -1;
    bool present = false;
};

bool columnsPresent(DbConnection& fact) {
    DbStatement& st = rowStatement(
        fact, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                             "'USERS' AND RDB$FIELD_NAME = 'ATTACHID'"));
    st.open();
    const bool present = st.value(0).toInt() > 0;
    st.close();
    return present;
}

} // namespace

namespace InstanceRows {

// Every statement here is set up inside its transaction: the start of a transaction
// may reconnect a lost connection, and the reconnection itself writes the row.

bool ensureColumns(DbConnection& fact) {
    static ColumnsKnown known;
    if (known.connection == &fact && known.generation == fact.generation())
        return known.present;
    bool present = RunInTransaction(fact, [&] { return columnsPresent(fact); });
    if (!present) {
        try {
            RunInTransaction(fact, [&] {
                rowStatement(fact, QStringLiteral("ALTER TABLE USERS ADD ATTACHID BIGINT, ADD "
                                                  "USERNAME VARCHAR(63), ADD HOSTNAME "
                                                  "VARCHAR(63), ADD KODELMT INTEGER, ADD OPENED "
                                                  "TIMESTAMP"))
                    .execute();
            });
            present = true;
        } catch (const DbError&) {
            // Not the owner, or the table is busy: the rows stay as they were.
            present = false;
        }
    }
    known = {&fact, fact.generation(), present};
    return present;
}

void describe(DbConnection& fact, double key) {
    if (!ensureColumns(fact))
        return;
    RunInTransaction(fact, [&] {
        DbStatement& st =
            rowStatement(fact, QStringLiteral("UPDATE USERS SET ATTACHID = CURRENT_CONNECTION, "
                                              "USERNAME = CURRENT_USER, HOSTNAME = :H "
                                              "WHERE KODUSER = :K"));
        st.setParam(QStringLiteral("H"), QSysInfo::machineHostName().left(63));
        st.setParam(QStringLiteral("K"), key);
        st.execute();
    });
}

bool rowExists(DbConnection& fact, double key) {
    return RunInTransaction(fact, [&] {
        DbStatement& st =
            rowStatement(fact, QStringLiteral("SELECT COUNT(*) FROM USERS WHERE KODUSER = :K"));
        st.setParam(QStringLiteral("K"), key);
        st.open();
        const bool exists = st.value(0).toInt() > 0;
        st.close();
        return exists;
    });
}

void recordHeld(DbConnection& fact, double key, int kodElmt) {
    if (!ensureColumns(fact))
        return;
    RunInTransaction(fact, [&] {
        DbStatement& st = rowStatement(
            fact, kodElmt > 0 ? QStringLiteral("UPDATE USERS SET KODELMT = :T, OPENED = "
                                               "CURRENT_TIMESTAMP WHERE KODUSER = :K")
                              : QStringLiteral("UPDATE USERS SET KODELMT = NULL, OPENED = NULL "
                                               "WHERE KODUSER = :K"));
        if (kodElmt > 0)
            st.setParam(QStringLiteral("T"), kodElmt);
        st.setParam(QStringLiteral("K"), key);
        st.execute();
    });
}

std::vector<Dead> deadRows(DbConnection& fact, std::optional<double> self) {
    std::vector<Dead> dead;
    if (!ensureColumns(fact))
        return dead;
    // The server's list of attachments is taken once per transaction: a fresh one.
    RunInTransaction(fact, [&] {
        DbStatement& st = rowStatement(
            fact, QStringLiteral(
                      "SELECT U.KODUSER, U.KODELMT FROM USERS U WHERE U.ATTACHID IS NOT NULL "
                      "AND U.KODUSER <> :SELF "
                      "AND (U.USERNAME = CURRENT_USER OR CURRENT_USER = 'SYSDBA' "
                      "  OR CURRENT_ROLE = 'RDB$ADMIN' OR CURRENT_USER = (SELECT R.RDB$OWNER_NAME "
                      "  FROM RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = 'RDB$DATABASE')) "
                      "AND U.ATTACHID < (SELECT MAX(M.MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS M) "
                      "AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A "
                      "  WHERE A.MON$ATTACHMENT_ID = U.ATTACHID)"));
        st.setParam(QStringLiteral("SELF"), self.value_or(-1.0));
        st.open();
        for (st.first(); !st.eof(); st.next())
            dead.push_back({st.value(0).toDouble(), st.value(1).toInt()});
        st.close();
    });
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

std::vector<Holder> holders(DbConnection& fact, int kodElmt, std::optional<double> self) {
    std::vector<Holder> found;
    if (!ensureColumns(fact))
        return found;
    RunInTransaction(fact, [&] {
        DbStatement& st = rowStatement(
            fact, QStringLiteral("SELECT USERNAME, HOSTNAME, OPENED FROM USERS WHERE KODELMT = "
                                 ":T AND KODUSER <> :SELF ORDER BY OPENED"));
        st.setParam(QStringLiteral("T"), kodElmt);
        st.setParam(QStringLiteral("SELF"), self.value_or(-1.0));
        st.open();
        for (st.first(); !st.eof(); st.next())
            found.push_back({st.value(0).toString().trimmed(), st.value(1).toString().trimmed(),
                             st.value(2).toDateTime()});
        st.close();
    });
    return found;
}

QString holdersText(const std::vector<Holder>& holders) {
    if (holders.empty())
        return {};
    QStringList who;
    for (const Holder& h : holders) {
        QString one = h.user.isEmpty() ? QStringLiteral("пользователь") : h.user;
        if (!h.host.isEmpty())
            one += QStringLiteral(" (") + h.host + QLatin1Char(')');
        if (h.since.isValid())
            one += QStringLiteral(" с ") + h.since.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        who << one;
    }
    return QStringLiteral("Таблица открыта также: ") + who.join(QStringLiteral(", "));
}

} // namespace InstanceRows

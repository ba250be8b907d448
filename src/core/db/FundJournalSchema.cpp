/*
 * Creates and maintains a journal of changes to the four fund tables of a Firebird database.
 * Ensure() reads in one query which journal objects and triggers exist and which columns each fund
 * table has. It then creates any missing sequences, tables, indices and the JRN_OPEN procedure
 * with their grants, and regenerates every trigger whose signature line no longer matches its
 * table's columns. Each trigger writes rows into JRN_VALUE, one per group of changed value
 * columns, under a store id that JRN_OPEN takes from the transaction or the session context.
 * FundJournalCommand sets session context variables around a program command so that all its
 * changes share one store, and the remaining functions read or change the journal's settings.
 */
#include "core/db/FundJournalSchema.h"

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"

#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cmath>

namespace FundJournalSchema {

namespace {

// Every helper here reuses the one named statement quJournalSchema, closing it and clearing its
// parameters first. Only one query of this file can therefore be open at a time, so column(),
// readState() and set() close it before returning.
DbStatement& statement(DbConnection& fact, const QString& sql) {
    DbStatement& st = fact.statement(QStringLiteral("quJournalSchema"));
    st.close();
    st.clearParams();
    st.setSql(sql);
    return st;
}

void run(DbConnection& fact, const QString& sql) {
    // Each statement goes through its own RunInTransaction call.
    RunInTransaction(fact, [&] { statement(fact, sql).execute(); });
}

QStringList column(DbConnection& fact, const QString& sql) {
    DbStatement& st = statement(fact, sql);
    st.open();
    QStringList out;
    // Values are trimmed because CHAR columns of the system tables arrive padded with spaces.
    for (st.first(); !st.eof(); st.next())
        out << st.value(0).toString().trimmed();
    st.close();
    return out;
}

// The definitions of the journal, in the order they are made; each is made only when
// its object is missing.
struct Definition {
    // The name looked up in SchemaState::objects to decide whether sql must run.
    QString object;
    QString sql;
};

// One row per fund row changed (per group of its value columns): the columns
// (",1,2,3,"), then their old values O1.. and their new values N1.. in that order;
// NULL where the row or the value was not there.
QString valueTableSql() {
    // Example: with kGroupColumns of 3 the value columns are O1, O2, O3, N1, N2 and N3, each
    // VARCHAR(250), so any value type is stored as text.
    QStringList columns;
    for (const char* side : {"O", "N"})
        for (int i = 1; i <= kGroupColumns; ++i)
            columns << QStringLiteral("%1%2 VARCHAR(250)").arg(QLatin1String(side)).arg(i);
    return QStringLiteral("CREATE TABLE JRN_VALUE (JID BIGINT NOT NULL, KODZAGR BIGINT NOT NULL, "
                          "VREMYA TIMESTAMP NOT NULL, FUND SMALLINT NOT NULL, "
                          "KODPOK INTEGER NOT NULL, KODPOK1 INTEGER NOT NULL, "
                          "KODPOK2 INTEGER NOT NULL, OBJKEY VARCHAR(500) NOT NULL, "
                          "GOD INTEGER NOT NULL, FIELDS VARCHAR(200) NOT NULL, ") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const QList<Definition>& definitions() {
    // The order matters: sequences and tables come before the indices and the procedure that use
    // them, and Ensure() creates the missing ones in this order.
    static const QList<Definition> list{
        {QStringLiteral("GET_KOD_JRN"), QStringLiteral("CREATE SEQUENCE GET_KOD_JRN")},
        {QStringLiteral("GET_KOD_JRNV"), QStringLiteral("CREATE SEQUENCE GET_KOD_JRNV")},
        {QStringLiteral("JRN_STORE"),
         QStringLiteral("CREATE TABLE JRN_STORE (KODZAGR BIGINT NOT NULL PRIMARY KEY, "
                        "VREMYA TIMESTAMP NOT NULL, USERNAME VARCHAR(63), HOSTNAME VARCHAR(63), "
                        "KODELMT INTEGER, OTMENA BIGINT)")},
        {QStringLiteral("JRN_VALUE"), valueTableSql()},
        {QStringLiteral("JRN_VALUE_CELL"),
         QStringLiteral("CREATE INDEX JRN_VALUE_CELL ON JRN_VALUE "
                        "(KODPOK, OBJKEY, GOD, KODPOK1, KODPOK2, FUND)")},
        {QStringLiteral("JRN_VALUE_STORE"),
         QStringLiteral("CREATE INDEX JRN_VALUE_STORE ON JRN_VALUE (KODZAGR)")},
        {QStringLiteral("JRN_NAST"), QStringLiteral("CREATE TABLE JRN_NAST (KEEPMONTHS INTEGER)")},
        {QStringLiteral("JRN_OPEN"),
         QStringLiteral(
             "CREATE OR ALTER PROCEDURE JRN_OPEN RETURNS (S BIGINT) AS\n"
             "DECLARE D INTEGER;\n"
             "BEGIN\n"
             "  S = RDB$GET_CONTEXT('USER_TRANSACTION', 'JRN_STORE');\n"
             "  IF (S IS NOT NULL) THEN EXIT;\n"
             // A command of the program keeps one store over its transactions.
             "  S = RDB$GET_CONTEXT('USER_SESSION', 'JRN_STORE');\n"
             "  IF (S IS NULL) THEN\n"
             "  BEGIN\n"
             "    S = GEN_ID(GET_KOD_JRN, 1);\n"
             "    IF (RDB$GET_CONTEXT('USER_SESSION', 'JRN_COMMAND') IS NOT NULL) THEN\n"
             "      D = RDB$SET_CONTEXT('USER_SESSION', 'JRN_STORE', S);\n"
             "  END\n"
             "  D = RDB$SET_CONTEXT('USER_TRANSACTION', 'JRN_STORE', S);\n"
             "  IF (NOT EXISTS (SELECT 1 FROM JRN_STORE WHERE KODZAGR = :\"S\")) THEN\n"
             "    INSERT INTO JRN_STORE (KODZAGR, VREMYA, USERNAME, HOSTNAME, KODELMT, OTMENA)\n"
             "    VALUES (:\"S\", CURRENT_TIMESTAMP, CURRENT_USER,\n"
             "      LEFT(COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'JRN_HOST'),\n"
             "                    RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), ''), 63),\n"
             "      RDB$GET_CONTEXT('USER_SESSION', 'JRN_TABLE'),\n"
             "      RDB$GET_CONTEXT('USER_SESSION', 'JRN_UNDO'));\n"
             "END")},
    };
    return list;
}

// Rights that JRN_OPEN needs for its own work. Ensure() runs them only in a call that created some
// definition.
const QStringList kGrantsToOpen{
    QStringLiteral("GRANT SELECT, INSERT ON JRN_STORE TO PROCEDURE JRN_OPEN"),
    QStringLiteral("GRANT USAGE ON SEQUENCE GET_KOD_JRN TO PROCEDURE JRN_OPEN")};

QString triggerName(const QString& table) {
    return QStringLiteral("JRN_") + table;
}

int numberIn(const QString& name) {
    // The number starting at the first digit. Example: "D12" gives 12 and "KOD3" gives 3.
    // "KODFOLDER" has no digit, so indexOf gives -1, mid(-1) returns the whole name, and its
    // toInt() is 0.
    return name.mid(name.indexOf(QRegularExpression(QStringLiteral("\\d")))).toInt();
}

struct Columns {
    QStringList keys;   // KODFOLDER, or KOD1..KODn
    QStringList values; // D1..Dk
};

// What the journal's upkeep needs to know of the database, read without a transaction of
// its own in one statement: at the start of a database whose journal is up to date this
// is all the work, so a slow link pays a few round trips for it.
struct SchemaState {
    QStringList objects;               // the journal's own tables, sequences, indices, procedures
    QMap<QString, Columns> columns;    // of each fund table
    QMap<QString, QString> signatures; // each journal trigger's signature line
};

SchemaState readState(DbConnection& fact) {
    SchemaState state;
    // A table of neither keys nor values yet still gets its trigger: columns come later.
    for (const QString& table : FundTables())
        state.columns[table];
    // The signature line of each trigger is cut out by the server: no trigger text travels.
    // A fund table's columns come listed in one row, and the texts as bytes (the names
    // are the server's UTF-8): few and narrow rows come in one fetch.
    DbStatement& st = statement(
        fact,
        QStringLiteral(
            "SELECT 'O', CAST(TRIM(RDB$RELATION_NAME) AS VARCHAR(63)), CAST(NULL AS "
            "VARCHAR(2000) CHARACTER SET OCTETS) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
            "STARTING WITH 'JRN_' "
            "UNION ALL SELECT 'O', TRIM(RDB$GENERATOR_NAME), NULL FROM RDB$GENERATORS WHERE "
            "RDB$GENERATOR_NAME STARTING WITH 'GET_KOD_JRN' "
            "UNION ALL SELECT 'O', TRIM(RDB$INDEX_NAME), NULL FROM RDB$INDICES WHERE "
            "RDB$INDEX_NAME STARTING WITH 'JRN_' "
            "UNION ALL SELECT 'O', TRIM(RDB$PROCEDURE_NAME), NULL FROM RDB$PROCEDURES WHERE "
            "RDB$PROCEDURE_NAME STARTING WITH 'JRN_' "
            "UNION ALL SELECT 'C', TRIM(RDB$RELATION_NAME), CAST(LIST(TRIM(RDB$FIELD_NAME)) AS "
            "VARCHAR(2000) CHARACTER SET OCTETS) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME "
            "IN ('FD_OPERAGR', 'FD_DOLGAGR', 'FD_OPERELM', 'FD_DOLGELM') GROUP BY "
            "RDB$RELATION_NAME "
            "UNION ALL SELECT 'T', TRIM(RDB$TRIGGER_NAME), CAST(IIF(POSITION('-- journal of' IN "
            "RDB$TRIGGER_SOURCE) > 0, SUBSTRING(RDB$TRIGGER_SOURCE FROM POSITION('-- journal of' "
            "IN RDB$TRIGGER_SOURCE) FOR 2000), '') AS VARCHAR(2000) CHARACTER SET OCTETS) FROM "
            "RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'JRN_FD_'"));
    // Only D followed by nothing but digits is a value column; KODn and KODFOLDER are key columns,
    // and every other column is ignored.
    static const QRegularExpression value(QStringLiteral("^D\\d+$"));
    static const QRegularExpression node(QStringLiteral("^KOD\\d+$"));
    st.open();
    for (st.first(); !st.eof(); st.next()) {
        // Kind 'O' names a journal object, 'T' a trigger with its text from the signature marker
        // onward, and 'C' a fund table with its columns separated by commas.
        const QString kind = st.value(0).toString();
        const QString name = st.value(1).toString();
        const QString text = st.value(2).toString();
        // For a trigger only the first line from the marker is kept, which is the line signature()
        // wrote. A trigger without the marker gets an empty text and so never matches.
        if (kind == QLatin1String("O"))
            state.objects << name;
        else if (kind == QLatin1String("T"))
            state.signatures.insert(name, text.left(text.indexOf(QLatin1Char('\n'))));
        else
            for (const QString& column : text.split(QLatin1Char(',')))
                if (value.match(column).hasMatch())
                    state.columns[name].values << column;
                else if (node.match(column).hasMatch() || column == QLatin1String("KODFOLDER"))
                    state.columns[name].keys << column;
    }
    st.close();
    // Sorting by number puts D10 after D9 instead of wherever LIST() placed it, so signatures and
    // groups stay stable. KODFOLDER, numbered 0, sorts ahead of KOD1.
    for (Columns& c : state.columns) {
        const auto byNumber = [](const QString& a, const QString& b) {
            return numberIn(a) < numberIn(b);
        };
        std::sort(c.values.begin(), c.values.end(), byNumber);
        std::sort(c.keys.begin(), c.keys.end(), byNumber);
    }
    return state;
}

// Example: values D1 and D2 with key KOD1 give "-- journal of D1,D2|KOD1". triggerText() puts this
// line into the trigger body as an SQL comment, and readState() cuts it back out to notice a
// change of columns.
QString signature(const Columns& c) {
    return QStringLiteral("-- journal of ") + c.values.join(QLatin1Char(',')) + QLatin1Char('|') +
           c.keys.join(QLatin1Char(','));
}

// Builds one SQL expression that joins the code text of each key column with '/'. A table without
// keys gets the empty string literal.
QString keyText(const QStringList& keys, const QString& row) {
    if (keys.isEmpty())
        return QStringLiteral("''");
    QStringList parts;
    for (const QString& key : keys)
        parts << CodeTextSql(row + QLatin1Char('.') + key);
    return parts.join(QStringLiteral(" || '/' || "));
}

QList<QStringList> groups(const QStringList& values) {
    QList<QStringList> out;
    // Example: with kGroupColumns of 3, seven value columns give groups of 3, 3 and 1.
    for (qsizetype i = 0; i < values.size(); i += kGroupColumns)
        out << values.mid(i, kGroupColumns);
    return out;
}

// ",1,2,3," of a group.
QString fieldList(const QStringList& group) {
    QStringList numbers;
    for (const QString& d : group)
        numbers << d.mid(1);
    return QLatin1Char(',') + numbers.join(QLatin1Char(',')) + QLatin1Char(',');
}

// Whether something of the group changed: a value differs (same key), or is there at all.
QString changed(const QStringList& group, const QString& row, bool compare) {
    QStringList parts;
    // With compare, the update case under an unchanged key, a row is written when any value IS
    // DISTINCT FROM its old one, where two NULLs count as equal. Otherwise, the inserted or
    // deleted side, a row is written when any value of that side is not NULL.
    for (const QString& d : group)
        parts << (compare ? QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(d)
                          : QStringLiteral("%1.%2 IS NOT NULL").arg(row, d));
    return parts.join(QStringLiteral(" OR "));
}

// The journal rows of one branch: per group, when something changed, one row under the
// key of `row` (OLD or NEW) with the old values of oldRow and the new ones of newRow
// (empty: none).
QString journalRows(int fund, const Columns& c, bool operational, const QString& row,
                    const QString& key, const QString& oldRow, const QString& newRow, bool compare,
                    const QString& indent) {
    QStringList out;
    for (const QStringList& group : groups(c.values)) {
        QStringList names{QStringLiteral("JID"),     QStringLiteral("KODZAGR"),
                          QStringLiteral("VREMYA"),  QStringLiteral("FUND"),
                          QStringLiteral("KODPOK"),  QStringLiteral("KODPOK1"),
                          QStringLiteral("KODPOK2"), QStringLiteral("OBJKEY"),
                          QStringLiteral("GOD"),     QStringLiteral("FIELDS")};
        // JID comes from its own sequence, and S and T are the trigger's store id and timestamp.
        // The KODPOK columns and GOD come from row; tables other than FD_OPER* have no GOD and
        // store 0.
        QStringList values{QStringLiteral("GEN_ID(GET_KOD_JRNV, 1)"),
                           QStringLiteral(":\"S\""),
                           QStringLiteral(":\"T\""),
                           QString::number(fund),
                           row + QStringLiteral(".KODPOK"),
                           row + QStringLiteral(".KODPOK1"),
                           row + QStringLiteral(".KODPOK2"),
                           QStringLiteral(":\"%1\"").arg(key),
                           operational ? row + QStringLiteral(".GOD") : QStringLiteral("0"),
                           QLatin1Char('\'') + fieldList(group) + QLatin1Char('\'')};
        // O1.. and N1.. are numbered by position within the group, not by the D number; the FIELDS
        // text records which D columns they are.
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (!oldRow.isEmpty()) {
                names << QStringLiteral("O%1").arg(i + 1);
                values << oldRow + QLatin1Char('.') + group[i];
            }
            if (!newRow.isEmpty()) {
                names << QStringLiteral("N%1").arg(i + 1);
                values << newRow + QLatin1Char('.') + group[i];
            }
        }
        out << indent + QStringLiteral("IF (") + changed(group, row, compare) +
                   QStringLiteral(") THEN INSERT INTO JRN_VALUE (") + names.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) +
                   QStringLiteral(");");
    }
    if (out.isEmpty())
        out << indent + QStringLiteral("S = S;");
    return out.join(QLatin1Char('\n'));
}

QString triggerText(int fund, const QString& table, const Columns& c) {
    // Only the FD_OPER tables have GOD, which then becomes part of the key.
    const bool operational = table.startsWith(QLatin1String("FD_OPER"));
    const QString oldRow = QStringLiteral("OLD"), newRow = QStringLiteral("NEW");
    // An update is journalled as a change of one row only when every key part is equal. Any other
    // update becomes the old row leaving and the new row arriving, through the ELSE branch that
    // inserts and deletes also take.
    const QString sameKey =
        QStringLiteral("OLD.KODPOK = NEW.KODPOK AND OLD.KODPOK1 = NEW.KODPOK1 AND "
                       "OLD.KODPOK2 = NEW.KODPOK2 AND KO = KN") +
        (operational ? QStringLiteral(" AND OLD.GOD = NEW.GOD") : QString());
    // POSITION 32000 makes the trigger fire after the table's AFTER triggers that have lower
    // positions.
    return QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR "
                          "DELETE POSITION 32000 AS\n")
               .arg(triggerName(table), table) +
           QStringLiteral("DECLARE S BIGINT;\nDECLARE T TIMESTAMP;\n"
                          "DECLARE KO VARCHAR(500);\nDECLARE KN VARCHAR(500);\n"
                          "BEGIN\n") +
           signature(c) +
           QStringLiteral(
               "\n  S = RDB$GET_CONTEXT('USER_TRANSACTION', 'JRN_STORE');\n"
               "  IF (S IS NULL) THEN EXECUTE PROCEDURE JRN_OPEN RETURNING_VALUES :\"S\";\n"
               "  T = CURRENT_TIMESTAMP;\n"
               "  IF (NOT INSERTING) THEN KO = ") +
           keyText(c.keys, oldRow) + QStringLiteral(";\n  IF (NOT DELETING) THEN KN = ") +
           keyText(c.keys, newRow) + QStringLiteral(";\n  IF (UPDATING AND ") + sameKey +
           QStringLiteral(") THEN\n  BEGIN\n") +
           journalRows(fund, c, operational, newRow, QStringLiteral("KN"), oldRow, newRow, true,
                       QStringLiteral("    ")) +
           QStringLiteral("\n  END\n  ELSE\n  BEGIN\n    IF (NOT INSERTING) THEN\n    BEGIN\n") +
           journalRows(fund, c, operational, oldRow, QStringLiteral("KO"), oldRow, {}, false,
                       QStringLiteral("      ")) +
           QStringLiteral("\n    END\n    IF (NOT DELETING) THEN\n    BEGIN\n") +
           journalRows(fund, c, operational, newRow, QStringLiteral("KN"), {}, newRow, false,
                       QStringLiteral("      ")) +
           QStringLiteral("\n    END\n  END\nEND");
}

// Each trigger needs its own rights to insert journal rows, take ids and call JRN_OPEN. These
// grants run again every time the trigger is recreated.
QStringList triggerGrants(const QString& table) {
    const QString to = QStringLiteral(" TO TRIGGER ") + triggerName(table);
    return {QStringLiteral("GRANT INSERT ON JRN_VALUE") + to,
            QStringLiteral("GRANT USAGE ON SEQUENCE GET_KOD_JRNV") + to,
            QStringLiteral("GRANT EXECUTE ON PROCEDURE JRN_OPEN") + to};
}

// The triggers whose text no longer fits the columns, with their new text.
QMap<QString, QString> staleTriggers(const SchemaState& state) {
    QMap<QString, QString> stale;
    // The index into FundTables() is the FUND number the trigger writes, so that list's order must
    // stay fixed.
    for (int fund = 0; fund < FundTables().size(); ++fund) {
        const QString& table = FundTables()[fund];
        const Columns& c = state.columns[table];
        // A missing trigger has an empty signature, so it is created here as well.
        if (state.signatures.value(triggerName(table)) != signature(c))
            stale.insert(table, triggerText(fund, table, c));
    }
    return stale;
}

bool complete(const SchemaState& state) {
    for (const Definition& d : definitions())
        if (!state.objects.contains(d.object))
            return false;
    return true;
}

} // namespace

const QStringList& FundTables() {
    static const QStringList tables{QStringLiteral("FD_OPERAGR"), QStringLiteral("FD_DOLGAGR"),
                                    QStringLiteral("FD_OPERELM"), QStringLiteral("FD_DOLGELM")};
    return tables;
}

bool Present(DbConnection& fact) {
    try {
        // True when both journal tables exist; any database error counts as absent.
        return column(fact, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                           "RDB$RELATION_NAME IN ('JRN_STORE', 'JRN_VALUE')"))
                   .size() == 2;
    } catch (const DbError&) {
        return false;
    }
}

bool Ensure(DbConnection& fact) {
    try {
        SchemaState state = readState(fact);
        // Fast path: one query, and nothing is written.
        if (complete(state) && staleTriggers(state).isEmpty())
            return true;
        // The grants and the default JRN_NAST row are run only when this call created some
        // definition.
        bool made = false;
        for (const Definition& d : definitions())
            if (!state.objects.contains(d.object)) {
                run(fact, d.sql);
                made = true;
            }
        if (made) {
            for (const QString& grant : kGrantsToOpen)
                run(fact, grant);
            // Adds the single settings row with 0 only when the table is empty, so running it
            // again never duplicates the row.
            run(fact, QStringLiteral("INSERT INTO JRN_NAST (KEEPMONTHS) SELECT 0 FROM "
                                     "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM JRN_NAST)"));
        }
        // Uses the state read at the start; creating journal objects does not change the columns
        // of the fund tables.
        const QMap<QString, QString> stale = staleTriggers(state);
        for (auto it = stale.cbegin(); it != stale.cend(); ++it) {
            run(fact, it.value());
            for (const QString& grant : triggerGrants(it.key()))
                run(fact, grant);
        }
    } catch (const DbError&) {
        // Not the owner, or the tables are in use: the journal is kept as far as it is.
        RollbackQuietly(fact);
    }
    // The result tells only whether both tables exist, even when a trigger could not be updated.
    return Present(fact);
}

void SetActive(DbConnection& fact, bool active) {
    // Each of the four triggers is switched by its own ALTER TRIGGER, each in its own run() call.
    for (const QString& table : FundTables())
        run(fact, QStringLiteral("ALTER TRIGGER %1 %2")
                      .arg(triggerName(table),
                           active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

QString WholeCodeText(double code) {
    // The same test that CodeTextSql() makes in SQL, so the program and the triggers write a whole
    // code alike. Example: 12.0 gives "12", while 12.5 or 1e15 give an empty string.
    if (std::fabs(code) < 1e15 && code == std::round(code))
        return QString::number(qint64(std::llround(code)));
    return {};
}

QString CodeTextSql(const QString& x) {
    // The SQL counterpart: whole codes below 1E15 print without a decimal part, and all others as
    // their VARCHAR(40) cast.
    return QStringLiteral("IIF(ABS(%1) < 1E15 AND %1 = CAST(%1 AS BIGINT), "
                          "CAST(CAST(%1 AS BIGINT) AS VARCHAR(20)), CAST(%1 AS VARCHAR(40)))")
        .arg(x);
}

int KeepMonths(DbConnection& fact) {
    return RunInTransaction(fact, [&] {
        const QStringList rows = column(fact, QStringLiteral("SELECT KEEPMONTHS FROM JRN_NAST"));
        // With no row the result is 0, the same default Ensure() inserts.
        return rows.isEmpty() ? 0 : rows.first().toInt();
    });
}

void SetKeepMonths(DbConnection& fact, int months) {
    RunInTransaction(fact, [&] {
        DbStatement& st = statement(fact, QStringLiteral("UPDATE JRN_NAST SET KEEPMONTHS = :M"));
        // A negative number of months is stored as 0.
        st.setParam(QStringLiteral("M"), std::max(0, months));
        st.execute();
        // No row to update, because JRN_NAST is empty, so a row is inserted instead.
        if (st.rowsAffected() == 0) {
            DbStatement& ins =
                statement(fact, QStringLiteral("INSERT INTO JRN_NAST (KEEPMONTHS) VALUES (:M)"));
            ins.setParam(QStringLiteral("M"), std::max(0, months));
            ins.execute();
        }
    });
}

} // namespace FundJournalSchema

// Marks a command in the session: JRN_COMMAND is set, any store is cleared, and the table and undo
// ids are recorded only when they are positive. A DbError here is swallowed.
FundJournalCommand::FundJournalCommand(DbConnection& fact, int kodElmt, qint64 undoOf)
    : m_fact(fact) {
    try {
        set(true, kodElmt > 0 ? QVariant(QString::number(kodElmt)) : QVariant(),
            undoOf > 0 ? QVariant(QString::number(undoOf)) : QVariant());
    } catch (const DbError&) {
        // The command's own statements will say what is wrong with the connection.
    }
}

// Clears the command marks and the session store, so that later changes outside a command get one
// store per transaction again.
FundJournalCommand::~FundJournalCommand() {
    try {
        set(false, {}, {});
    } catch (...) {
        // A connection that went away took its context with it.
    }
}

qint64 FundJournalCommand::storeId() {
    // The store of the current command, which JRN_OPEN saved in the session the first time a
    // trigger ran; 0 when no store has been taken yet.
    const QStringList id = FundJournalSchema::column(
        m_fact, QStringLiteral("SELECT RDB$GET_CONTEXT('USER_SESSION', 'JRN_STORE') FROM "
                               "RDB$DATABASE"));
    return id.value(0).toLongLong();
}

void FundJournalCommand::set(bool command, const QVariant& table, const QVariant& undo) {
    // One statement for the start and the end of a command, prepared once. The session's
    // context is no data: the connection's read transaction serves, no round trips to
    // start and commit one of its own.
    DbStatement& st = FundJournalSchema::statement(
        m_fact,
        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'JRN_COMMAND', :C), "
                       "RDB$SET_CONTEXT('USER_SESSION', 'JRN_STORE', NULL), "
                       "RDB$SET_CONTEXT('USER_SESSION', 'JRN_HOST', :H), "
                       "RDB$SET_CONTEXT('USER_SESSION', 'JRN_TABLE', :T), "
                       "RDB$SET_CONTEXT('USER_SESSION', 'JRN_UNDO', :U) FROM RDB$DATABASE"));
    // C is NULL at the end of a command, and JRN_OPEN reads NULL as no command.
    st.setParam(QStringLiteral("C"), command ? QVariant(QStringLiteral("1")) : QVariant());
    // The host name is cut to 63 characters, the width of JRN_STORE.HOSTNAME.
    st.setParam(QStringLiteral("H"), QSysInfo::machineHostName().left(63));
    st.setParam(QStringLiteral("T"), table);
    st.setParam(QStringLiteral("U"), undo);
    st.open();
    st.close();
}

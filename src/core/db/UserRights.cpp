/*
 * Works out and applies the server privileges for one user. Each database's schema is read from
 * its system tables, and the procedure and trigger sources are scanned for the tables they change
 * and the generators they draw from. From these and the level, per-database lists of GRANT and
 * REVOKE statements are made. Apply reads both schemas before it runs anything, then runs the
 * stages in order, each in its own transaction.
 */
#include "core/db/UserRights.h"

#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "core/db/TdmMSSQL.h"

#include <QRegularExpression>
#include <QSet>

namespace UserRights {

namespace {

// Of the fact database, what a user who may not change the directories and data
// funds still changes: the running instances and the object lists.
const QStringList kFactKeptByEveryone{QStringLiteral("USERS"), QStringLiteral("SPIS"),
                                      QStringLiteral("SPISELMT")};

// Plain upper-case names go in bare; any other name is double-quoted with inner quotes doubled,
// which also keeps its case: My"T becomes "My""T".
QString Sql(const QString& object) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(object).hasMatch())
        return object;
    return QLatin1Char('"') + QString(object).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The distinct captures in the order they first appear; a table changed twice is listed once.
QStringList Matches(const QRegularExpression& re, const QString& text, int group) {
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(group);
        if (!out.contains(found))
            out << found;
    }
    return out;
}

// A dynamic routine is checked against every table, since it may change any of them. Names a
// routine changes that are not tables of this schema are skipped.
bool MayRun(const Routine& routine, int tag, const QStringList& tables, Level level) {
    for (const QString& table : routine.dynamic ? tables : routine.changes)
        if (tables.contains(table) && !MayChange(tag, table, level))
            return false;
    return true;
}

// Procedures and generators that may not be used are revoked outright rather than left alone. This
// is so that moving a user to the lower level takes away what the higher level granted.
QStringList Grants(int tag, const Schema& schema, const QString& user, Level level) {
    const QString to = QStringLiteral(" TO ") + user;
    const QString from = QStringLiteral(" FROM ") + user;
    QStringList out;
    QSet<QString> usable;
    for (const QString& table : schema.tables)
        out << (MayChange(tag, table, level) ? QStringLiteral("GRANT ALL ON ")
                                             : QStringLiteral("GRANT SELECT ON ")) +
                   Sql(table) + to;
    // A trigger's name is its table's name, because ReadSchema selects RDB$RELATION_NAME for it.
    for (const Routine& trigger : schema.triggers)
        if (MayChange(tag, trigger.name, level))
            for (const QString& generator : trigger.generators)
                usable.insert(generator);
    for (const Routine& procedure : schema.procedures) {
        if (MayRun(procedure, tag, schema.tables, level)) {
            out << QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + Sql(procedure.name) + to;
            for (const QString& generator : procedure.generators)
                usable.insert(generator);
        } else {
            out << QStringLiteral("REVOKE EXECUTE ON PROCEDURE ") + Sql(procedure.name) + from;
        }
    }
    // Comes after both loops because `usable` must be complete before any generator is granted or
    // revoked.
    for (const QString& generator : schema.generators)
        out << (usable.contains(generator)
                    ? QStringLiteral("GRANT USAGE ON GENERATOR ") + Sql(generator) + to
                    : QStringLiteral("REVOKE USAGE ON GENERATOR ") + Sql(generator) + from);
    return out;
}

QList<QStringList> Rows(DbStatement& st, const QString& sql, int columns) {
    QList<QStringList> rows;
    // The shared statement may still be open from an earlier read, so it is closed and cleared
    // before the new SQL is set.
    st.close();
    st.clearParams();
    st.setSql(sql);
    st.open();
    for (st.first(); !st.eof(); st.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << st.value(i).toString().trimmed();
        rows << row;
    }
    st.close();
    return rows;
}

} // namespace

bool IsValidUserName(const QString& name) {
    // Allows one to 31 characters. PUBLIC is refused in any letter case.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    // PUBLIC is every user of the server at once.
    return identifier.match(name).hasMatch() && name.toUpper() != QLatin1String("PUBLIC");
}

QString QuotedUserName(const QString& name) {
    // Upper-cased because a quoted identifier is case-sensitive: bob becomes "BOB", the name the
    // server stored unquoted.
    return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
}

Routine ReadRoutine(const QString& name, const QString& source) {
    // Comments go first so that a commented-out statement is not counted. Block comments match
    // lazily and may span lines.
    static const QRegularExpression comments(QStringLiteral("--[^\\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // At one position the alternatives are tried in order, so UPDATE OR INSERT INTO is tried
    // before plain UPDATE, which would otherwise capture OR as the table. For example, insert into
    // "SBR" captures SBR.
    static const QRegularExpression changes(
        QStringLiteral("\\b(?:UPDATE\\s+OR\\s+INSERT\\s+INTO|INSERT\\s+INTO|UPDATE|DELETE\\s+"
                       "FROM|MERGE\\s+INTO)\\s+\"?([A-Z0-9_$]+)"));
    static const QRegularExpression generators(
        QStringLiteral("\\b(?:GEN_ID\\s*\\(|NEXT\\s+VALUE\\s+FOR\\s)\\s*\"?([A-Z0-9_$]+)"));
    static const QRegularExpression dynamic(QStringLiteral("\\bEXECUTE\\s+STATEMENT\\b"));
    // Upper-casing after comment removal lets the upper-case patterns match source written in any
    // case.
    const QString text = QString(source).remove(comments).toUpper();
    return {name, Matches(changes, text, 1), Matches(generators, text, 1),
            dynamic.match(text).hasMatch()};
}

Schema ReadSchema(DbConnection& c) {
    Schema schema;
    DbStatement& st = c.statement(QStringLiteral("quRightsSchema"));
    // Only user objects: a system flag of 0 or NULL.
    const QString own = QStringLiteral(" WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    auto names = [&](const QString& sql) {
        QStringList out;
        for (const QStringList& row : Rows(st, sql, 1))
            out << row[0];
        return out;
    };
    auto routines = [&](const QString& sql) {
        QList<Routine> out;
        for (const QStringList& row : Rows(st, sql, 2))
            out << ReadRoutine(row[0], row[1]);
        return out;
    };
    // All four reads share one transaction, so they see the same state of the schema.
    RunInTransaction(c, [&] {
        schema.tables = names(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS") + own +
                              QStringLiteral(" ORDER BY 1"));
        schema.generators = names(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS") +
                                  own + QStringLiteral(" ORDER BY 1"));
        schema.procedures = routines(
            QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES") +
            own + QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL ORDER BY 1"));
        // Triggers that belong to no table are left out.
        schema.triggers = routines(
            QStringLiteral("SELECT RDB$RELATION_NAME, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS") + own +
            QStringLiteral(" AND RDB$RELATION_NAME IS NOT NULL ORDER BY 1"));
    });
    return schema;
}

bool MayChange(int tag, const QString& table, Level level) {
    // In the table materials every table is changeable; the level matters only for the fact
    // database.
    return tag == 1 || level == Level::All || kFactKeptByEveryone.contains(table);
}

QList<Stage> Stages(const Schema& fact, const Schema& tab, const QString& name, Level level) {
    const QString user = QuotedUserName(name);
    // What the other level may have left behind goes first.
    Stage revoke{0, {}};
    // Every fact table except USERS, SPIS and SPISELMT is revoked, whatever the level. For level
    // All, the third stage then grants ALL on them again.
    for (const QString& table : fact.tables)
        if (!MayChange(0, table, Level::ReadOnlyDirectories))
            revoke.statements << QStringLiteral("REVOKE ALL ON ") + Sql(table) +
                                     QStringLiteral(" FROM ") + user;
    return {revoke, {1, Grants(1, tab, user, level)}, {0, Grants(0, fact, user, level)}};
}

Result Apply(TdmMSSQL& dm, const QString& name, Level level) {
    Schema schemas[2];
    for (int tag : {0, 1}) {
        try {
            schemas[tag] = ReadSchema(tag == 1 ? dm.dbTab : dm.dbMain);
        } catch (const DbError& e) {
            // A schema that cannot be read stops everything before any statement runs; the result
            // names the database and leaves the statement empty.
            return {false, tag, QString(), e.message()};
        }
    }
    for (const Stage& stage : Stages(schemas[0], schemas[1], name, level)) {
        DbConnection& c = stage.tag == 1 ? dm.dbTab : dm.dbMain;
        DbStatement& st = dm.query(stage.tag == 1 ? QStringLiteral("quCommonTAB")
                                                  : QStringLiteral("quCommonMAIN"));
        // Holds the statement last started, so a failure reports the one the server refused.
        QString current;
        try {
            RunInTransaction(c, [&] {
                for (const QString& sql : stage.statements) {
                    current = sql;
                    st.close();
                    st.clearParams();
                    st.setSql(sql);
                    st.execute();
                }
            });
        } catch (const DbError& e) {
            // Stages committed before this one are not undone.
            return {false, stage.tag, current, e.message()};
        }
    }
    // A default Result reports success.
    return {};
}

} // namespace UserRights

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class TdmMSSQL;

// The privileges the program's commands rely on, granted to one server user by
// the administrator: collections and tables always, the directories and data funds
// either fully or for reading only.
//
// The grants are not a list kept beside the program: they follow from the schema
// each database holds. Every table may be read, since some command of the program
// reads each of them (start-up alone reads SBR of the fact database). A level may
// change some tables; a procedure is executable when every table its statements
// change is one of them, and a generator is usable when a granted procedure or a
// trigger of such a table draws from it.
namespace UserRights {

enum class Level { All = 0, ReadOnlyDirectories = 1 };

// A user name is put into GRANT and REVOKE only as a plain identifier (Latin letter
// first, then Latin letters, digits, "_" or "$", at most 31 characters); anything
// else could carry SQL of its own. PUBLIC, which names every user, is refused too.
bool IsValidUserName(const QString& name);
// The name as it goes into a statement: upper-cased, as the server stores an
// unquoted name, and quoted.
QString QuotedUserName(const QString& name);

// What the grants are derived from: one database's tables, procedures and
// generators, with the tables each procedure changes and the generators it and
// the triggers of each table draw from.
struct Routine {
    QString name;
    QStringList changes;    // tables its INSERT, UPDATE, DELETE, MERGE statements name
    QStringList generators; // generators it draws from
    bool dynamic = false;   // runs statements built at run time: may change anything
};
struct Schema {
    QStringList tables;
    QStringList generators;
    QList<Routine> procedures;
    QList<Routine> triggers; // name = the table the trigger belongs to
};
// Reads the schema of one open database (the system tables).
Schema ReadSchema(DbConnection& c);
// The tables, generators and changes named in the text of a procedure or trigger.
Routine ReadRoutine(const QString& name, const QString& source);

// The tables of a database a user of `level` may change: every table of the table
// materials; of the fact database all with full rights, otherwise only the running
// instances and the object lists.
bool MayChange(int tag, const QString& table, Level level);

// The statements of one stage, run in one transaction of one database.
struct Stage {
    int tag = 0; // 0 = fact database, 1 = table materials
    QStringList statements;
};
// Revoking on the fact database, granting on the table materials, granting on the
// fact database by level.
QList<Stage> Stages(const Schema& fact, const Schema& tab, const QString& name, Level level);

struct Result {
    bool ok = true;
    int tag = 0;        // the database whose statement failed
    QString statement;  // that statement
    QString serverText; // the server's words
};
// Reads both schemas, then runs the stages one after another, each committed before
// the next starts; the first failure rolls its own stage back and stops.
Result Apply(TdmMSSQL& dm, const QString& name, Level level);

} // namespace UserRights

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// What an instance row of USERS tells beyond the change flags: the server connection
// of the running program (its attachment id), who runs it and where, and the table it
// holds open. Databases made before these columns get them at the first start by a
// user who may alter USERS; until then rows carry only the flags and nothing here
// judges or tells anything.
namespace InstanceRows {

struct Holder {
    QString user;
    QString host;
    QDateTime since;
};

// True when USERS has the columns (adding them when it can).
bool ensureColumns(DbConnection& fact);
// Fills the running program's details into its row (in the caller's transaction).
void describe(DbConnection& fact, double key);
bool rowExists(DbConnection& fact, double key);
// Records the table the instance holds open (0: none).
void recordHeld(DbConnection& fact, double key, int kodElmt);

// A row is dead when its attachment id is not among the server's attachments
// (MON$ATTACHMENTS). A user who is not the database owner, SYSDBA or RDB$ADMIN sees
// only the attachments of the same user there, so only those rows are judged. Only
// ids below the newest attachment seen count: a program that attached after the
// server's list was taken is never mistaken for a dead one.
struct Dead {
    double key;
    int heldTable;
};
std::vector<Dead> deadRows(DbConnection& fact, std::optional<double> self);
// Removes one dead row; false when another program removed it first.
bool removeRow(DbConnection& fact, double key);

// The other instances that hold the table open.
std::vector<Holder> holders(DbConnection& fact, int kodElmt, std::optional<double> self);
// "Таблица открыта также: …" for the status bar; empty when nobody else holds it.
QString holdersText(const std::vector<Holder>& holders);

} // namespace InstanceRows

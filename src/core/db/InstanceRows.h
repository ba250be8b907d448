#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// What an instance row of USERS tells beyond the change flags: the server connection
// of the running program (its attachment), who runs it and where, the table it holds
// open, and when it was last heard of. Databases made before these columns get them
// at the first start by a user who may alter USERS; until then rows carry only the
// flags and nothing here judges or tells anything.
namespace InstanceRows {

struct Holder {
    QString user;
    QString host;
    QDateTime since;
};

// How often a live program says it is there, and how long a row may go unheard of
// while the server runs before its program counts as ended. A live program reconnects
// and speaks well within that time (a connection attempt and a lock wait included).
struct Heartbeat {
    int everySeconds = 30;
    int deadAfterSeconds = 150;
};
// ZEMRAK_HEARTBEAT (seconds between two) chooses another pace; dead after five missed.
Heartbeat heartbeat();
void setHeartbeat(Heartbeat pace);

// True when USERS has the columns that describe a program (adding them when it can).
bool ensureColumns(DbConnection& fact);
// True when it also has those of the heartbeat.
bool heartbeatColumns(DbConnection& fact);
// Fills the running program's details into its row (in the caller's transaction); the
// connection's stretch starts there.
void describe(DbConnection& fact, double key);
// Registers the program through INSERT_USERS and describes its row in one statement: its
// key; nothing when the rows cannot describe the program (the caller registers it alone).
std::optional<double> insertDescribed(DbConnection& fact);
bool rowExists(DbConnection& fact, double key);
// The program is there: its row says so with the server's time, and since when the
// connection it speaks through has lasted. `sinceOpening` is the opening of the
// connection (DbConnection::generation) the row's start was last written for; a new
// opening starts the stretch anew. False when the row is gone (another program took
// this one for ended).
bool refresh(DbConnection& fact, double key, int& sinceOpening);
// Whether the program's row has its change flag `column` (PSBR, PCAT, ...) raised: other
// programs raise it when they change what the column stands for.
bool flagRaised(DbConnection& fact, double key, const QString& column);
// Records the table the instance holds open (0: none). With a table, the other programs
// holding it come back from the same statement (nothing when the rows do not tell, or
// when more hold it than one answer lists).
std::optional<std::vector<Holder>> recordHeld(DbConnection& fact, double key, int kodElmt);
// The row stops naming the table; true when it did name it (whoever takes the name
// away lowers the table's in-use count).
bool unname(DbConnection& fact, double key, int kodElmt);

// A program has ended when its row went unheard of all through a stretch of
// deadAfterSeconds in which the server ran without a break. A connection does not
// outlive a restart, so a row heard of through a connection that had lasted that long
// already proves such a stretch. Neither attachment numbers (they start again with
// the server) nor the server's list of connections (a program that died may keep a
// local engine waiting for it) are asked. Rows of programs that never
// said when they were heard of are not judged. Any user may judge any row: no list of
// the server's connections is needed.
struct Dead {
    double key;
    int heldTable;
};
std::vector<Dead> deadRows(DbConnection& fact, std::optional<double> self);
// Removes one dead row; false when another program removed it first.
bool removeRow(DbConnection& fact, double key);

// The other instances that hold the table open; `heardOnly`: only those whose rows
// say when they were heard of (the others cannot be told from ended ones).
std::vector<Holder> holders(DbConnection& fact, int kodElmt, std::optional<double> self,
                            bool heardOnly = false);
// "Таблица открыта также: …" for the status bar; empty when nobody else holds it.
QString holdersText(const std::vector<Holder>& holders);
// "SYSDBA (host) с 01.02.2026 10:00, …".
QString holdersList(const std::vector<Holder>& holders);

} // namespace InstanceRows

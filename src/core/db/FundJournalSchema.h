#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

// The journal of the data funds in the fact database: every change of a fund value,
// whoever makes it (this program, the batch tool, SQL of another program), is written by
// a trigger on each fund table into JRN_VALUE, one row per value column changed, with
// the store it belongs to in JRN_STORE (who, where, when, which table). A store of this
// program spans its transactions: it names itself in the connection's context
// (FundJournalCommand); any other writer gets one store per transaction.
//
// The triggers name the fund tables' columns, which grow with the long-term years and
// the aggregation directories: they are written anew whenever the columns they were made
// for differ from the tables' own. Databases made before the journal get it at the first
// start by a user who may define it (the owner, SYSDBA); until then nothing is journalled
// and everything else works as before.
namespace FundJournalSchema {

// The value columns one journal row holds at most (O1.., N1..): a fund row with more
// is journalled in several rows.
inline constexpr int kGroupColumns = 24;

// The fund tables in the order of their codes in JRN_VALUE.FUND.
const QStringList& FundTables();

// True when the journal's tables are there (nothing is created).
bool Present(DbConnection& fact);
// Creates what is missing and brings the triggers up to the fund tables' columns, when
// the user may; true when the journal is kept afterwards. Never throws.
bool Ensure(DbConnection& fact);
// Switches the journal's triggers on or off (the owner; benchmarks compare both).
void SetActive(DbConnection& fact, bool active);

// A code of an object or node as the triggers write it into the key text when it is a
// whole number; empty otherwise (then the server's own text is asked for).
QString WholeCodeText(double code);
// The expression of the key text of one code, as the triggers form it.
QString CodeTextSql(const QString& operand);

// The months each journal row is kept (0: all); read and written by the owner's command.
int KeepMonths(DbConnection& fact);
void SetKeepMonths(DbConnection& fact, int months);

} // namespace FundJournalSchema

// The store of one command of this program: while it lives, whatever the command
// writes into the funds through the connection, over any number of transactions, is
// one store of the journal, naming the table it came from and the workstation (and,
// taking back a store, the store taken back). Harmless where no journal is kept.
class FundJournalCommand {
public:
    FundJournalCommand(DbConnection& fact, int kodElmt, qint64 undoOf = 0);
    ~FundJournalCommand();
    FundJournalCommand(const FundJournalCommand&) = delete;
    FundJournalCommand& operator=(const FundJournalCommand&) = delete;

    // The store's id once something was written (0 before).
    qint64 storeId();

private:
    // The session context of the journal: a command of this program or none.
    void set(bool command, const QVariant& table, const QVariant& undo);

    DbConnection& m_fact;
};

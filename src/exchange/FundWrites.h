#pragma once

#include "exchange/CellRequest.h"

#include <QList>
#include <QVariant>

#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class DbConnection;
class DbStatement;

// The INSERTs and UPDATEs of fund rows, sent several rows (of one fund table or more) per
// statement (EXECUTE BLOCK), so that a sheet costs a few round trips to the server
// whatever its size. A block the server refuses for a reason other than a conflict is
// undone by the server and its rows are written one by one, so that the cell named in
// the message is the one that failed.
class FundWrites {
public:
    struct Write {
        bool update = false;
        FundTable table = FundTable::OperAgr;
        QList<int> columns; // value columns, ascending
        // An insert's key then values; an update's values then key.
        std::vector<QVariant> params;
        // The cell, for the messages; its sheet when several are written together.
        CellRequest request;
        std::pair<int, int> cell;
        int sheet = 0;
    };
    // at is told of each write before it runs alone, and of a block's first.
    FundWrites(DbConnection& db, int aggrCount, std::function<void(const Write&)> at)
        : m_db(db), m_aggrCount(aggrCount), m_at(std::move(at)) {}

    void add(Write write) { m_pending.push_back(std::move(write)); }
    // Writes what was added, in the running transaction.
    void flush();
    // The text of a block of writes, its value texts at most valueLength, ASCII alone
    // when ascii.
    static QString blockText(std::span<const Write> writes, int aggrCount, int valueLength,
                             bool ascii);

private:
    void writeBlock(std::span<const Write> writes, int valueLength, bool ascii);
    void writeOne(const Write& write);

    DbConnection& m_db;
    int m_aggrCount;
    std::function<void(const Write&)> m_at;
    std::vector<Write> m_pending;
    struct Single {
        DbStatement* statement = nullptr;
        QList<int> columns;
    };
    std::array<Single, 8> m_singles{}; // inserts, then updates, of the four tables
};

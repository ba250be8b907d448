#pragma once

#include "exchange/CellRequest.h"
#include "exchange/ExchangeStatements.h"
#include "exchange/FundStructure.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <span>
#include <vector>

class DbConnection;
class DbStatement;

// The fund rows that many cell requests name, read with one statement per fund table
// over the bounds of their keys and matched in memory, so that a sheet costs a few
// round trips whatever its size. The statements are kept by the connection and reused
// for the whole run.
class FundRows {
public:
    struct Row {
        int count = 0; // rows the funds hold for the key
        int first = 0; // where the first of them is kept: its row
        int part = 0;  // and the statement of its table that read it
    };

    FundRows(DbConnection& db, int aggrCount) : m_db(db), m_aggrCount(aggrCount) {}

    // The value columns every fund table has now and which tables have a unique index,
    // read in the running transaction.
    void readStructure();
    // The same from rows read before in the same transaction.
    void useStructure(const FundStructure& rows);
    // Whether a unique index keeps a second row of one key out of the table: without
    // one (the aggregation tables before the first aggregation directory) two programs
    // inserting the same new key at once would both succeed.
    bool uniqueKeys(FundTable table) const { return m_unique[size_t(table)]; }
    // Whether the funds have every value column the request names.
    bool hasColumns(const CellRequest& request) const;
    // Runs the request's own statement, so that the server says which column it
    // lacks; when the column has come meanwhile the columns are read again.
    void raiseMissingColumn(const CellRequest& request);

    // Reads the rows the requests name; with values, also their value columns. groupOf,
    // when given, names the group (the sheet) of each request: each group's keys are
    // bounded apart, as they would be read alone, in one statement with the others.
    void read(std::span<const CellRequest> requests, bool withValues,
              std::span<const int> groupOf = {});
    // nullptr when the funds hold no row for the request's key.
    const Row* find(const CellRequest& request) const;
    // The text of value column k of a row found for a request of the same table; the
    // rows read stay in the server's form until a value is asked for.
    QString value(FundTable table, const Row& row, int k) const;
    // Value column k as a number when the funds hold it in the plain form, read from
    // the server's bytes; false leaves it to value().
    bool plainNumber(FundTable table, const Row& row, int k, double& number) const;
    // Storing keeps the counts as it changes the funds.
    void setCount(const CellRequest& request, int count);

    // The key's bytes, for the look-ups; raw, the bytes stay the key's own.
    static QByteArray keyBytes(const FundKey& key);
    static QByteArray rawKeyBytes(const FundKey& key);

private:
    struct Run;
    struct Group;
    // The runs of every group (a fund table and the value columns it wants) in one
    // statement, each row led by the number of its group's part, the values as bytes of
    // the code page; false when the funds cannot be read so (value columns of another
    // type or length), the rows read meanwhile forgotten.
    bool readAcrossTables(const std::vector<Group>& groups,
                          const std::function<bool(DbStatement&, size_t, int, int, int)>& keep);

    // How each key column of a run bounds its statement (ExchangeStatements::KeyBound).
    QList<ExchangeStatements::KeyBound> keyBounds(FundTable table, const std::vector<double>& lows,
                                                  const std::vector<double>& highs) const;

    // A statement that read rows of a table, and where each value column is in its rows:
    // colIndex places after valueOffset; as the bytes of the database's code page where
    // codePageBytes.
    struct Part {
        DbStatement* statement = nullptr;
        QHash<int, int> colIndex;
        int valueOffset = 0;
        bool codePageBytes = false;
    };
    struct Table {
        int keyCount = 0;
        std::vector<Part> parts;
        QHash<QByteArray, Row> rows;
    };

    DbConnection& m_db;
    int m_aggrCount;
    // The directories' sizes, read with the structure, against which a run's bounds are
    // weighed.
    double m_objectCount = 0;
    double m_indicatorCount = 0;
    std::array<QSet<int>, 4> m_existing;
    std::array<bool, 4> m_unique{};
    // Per table, its unique index that begins with the first two key columns, if any.
    std::array<QString, 4> m_keyIndex;
    std::array<Table, 4> m_tables;
};

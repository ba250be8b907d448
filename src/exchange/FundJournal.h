#pragma once

#include "exchange/CellRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class DbConnection;

// Reading the journal of the data funds and taking a store back. Values are texts; a
// null QVariant is "no value" (the row or the column held none).
class FundJournal {
public:
    struct Store {
        qint64 id = 0;
        QDateTime time;
        QString user;
        QString host;
        int kodElmt = 0;   // the table it came from; 0 when unknown (another program)
        qint64 undoOf = 0; // the store it took back
        int values = 0;    // values it changed
    };
    // One change of one value.
    struct Change {
        Store store;
        QDateTime time;
        QVariant oldValue;
        QVariant newValue;
    };
    // Where a change was made: the fund table and the key as the journal writes them.
    struct Place {
        int fund = 0; // FundTable
        int kodpok = 0;
        int kodpok1 = 0;
        int kodpok2 = 0;
        QString objKey; // codes of the object or nodes, '/' between them
        int god = 0;
        int field = 0; // k of Dk
        bool operator==(const Place&) const = default;
    };
    struct Value {
        Place place;
        QVariant oldValue;
        QVariant newValue;
    };
    // A value taking back left as it was: someone changed it after the store.
    struct Left {
        Value value;
        QVariant current;
    };
    struct Undo {
        qint64 store = 0; // the store the taking back made; 0 when nothing was written
        int restored = 0;
        std::vector<Left> left;
    };

    FundJournal(DbConnection& fact, int aggrCount) : m_fact(fact), m_aggrCount(aggrCount) {}

    // The place of a cell request's first value column.
    Place placeOf(const CellRequest& request);
    // The changes of one value, newest first.
    std::vector<Change> history(const Place& place);
    // The stores, newest first; with places, only those that changed one of them.
    std::vector<Store> stores(const std::vector<Place>* places = nullptr);
    std::optional<Store> store(qint64 id);
    // The store that took this one back and was not taken back itself (the newest such).
    std::optional<qint64> takenBackBy(qint64 id);
    // What a store changed, in the order it changed it; a value changed twice in the
    // store appears once, from its first old to its last new value.
    std::vector<Value> values(qint64 id);
    // Puts back the values the store wrote that still hold what it wrote; the others
    // are left and listed. One transaction: a failure changes nothing. The taking back
    // is itself a store of the journal.
    Undo undo(qint64 id);
    // Removes the stores made before `before` and their changes; their number.
    int purge(const QDateTime& before);

    // "(нет)" for no value, else the text.
    static QString shown(const QVariant& value);
    static QString fundTableName(int fund);

private:
    std::vector<Store> readStores(const QString& where, const std::vector<QVariant>& params);
    // Key columns and their values of a place, as the fund table has them now.
    void keyOf(const Place& place, QStringList& columns, std::vector<QVariant>& values);

    DbConnection& m_fact;
    int m_aggrCount;
};

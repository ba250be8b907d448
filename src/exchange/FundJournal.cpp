/*
 * Reads the journal of the data funds and takes a store back. JRN_STORE has one row per store.
 * JRN_VALUE rows name a place in a fund table and carry a FIELDS list with old (O) and new (N)
 * value columns for each field. Every query goes through the one shared statement that statement()
 * resets, so each query must be read out before the next is built. Places are compared through the
 * text placeHash makes of them. Values are handled as text, with null meaning no value.
 */
#include "exchange/FundJournal.h"

#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/FundJournalSchema.h"
#include "exchange/ExchangeStatements.h"

#include <QHash>
#include <QSet>

#include <map>

namespace {

// FUND holds a FundTable cast to int. The casts in operational, keyOf and placeOf depend on the
// journal's codes matching this enum order.
static_assert(int(FundTable::OperAgr) == 0 && int(FundTable::DolgAgr) == 1 &&
                  int(FundTable::OperElm) == 2 && int(FundTable::DolgElm) == 3,
              "the journal's fund codes are the order of FundTable");

// Every caller gets the same named statement. Calling this closes whatever cursor the previous
// caller left open and replaces its SQL and parameters.
DbStatement& statement(DbConnection& fact, const QString& sql, std::vector<QVariant> params) {
    DbStatement& st = fact.statement(QStringLiteral("quJournal"));
    st.close();
    st.clearParams();
    st.setSql(sql);
    st.setPositionalParams(std::move(params));
    return st;
}

// Non-null values become text, so comparisons and results are textual; null stays null.
QVariant textOrNull(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

// Null equals only null, and other values compare as text. For example, old NULL and new "" count
// as a change, while 5 and "5" do not.
bool same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// Joins all seven fields with '|' into one text, e.g. fund 0, kodpok 5, objKey "12/7", field 3
// gives "0|5|0|0|12/7|0|3". Two places with the same text are the same place.
QString placeHash(const FundJournal::Place& p) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(p.fund)
        .arg(p.kodpok)
        .arg(p.kodpok1)
        .arg(p.kodpok2)
        .arg(p.objKey)
        .arg(p.god)
        .arg(p.field);
}

// One journal row's value columns and their old and new values: the columns ",1,2,3,",
// then O1.. and N1.. (NULL where the row or the value was not there).
struct RowValues {
    // The field numbers parsed from FIELDS. Entry i pairs with olds[i] and news[i].
    QList<int> fields;
    QList<QVariant> olds;
    QList<QVariant> news;

    bool changed(qsizetype i) const { return !same(olds[i], news[i]); }
};

// FIELDS, O1.., N1.. of the journal row alias V.
QString valueColumns() {
    // The order here is what rowValues relies on: FIELDS at `from`, O(i+1) at from+1+i, N(i+1) at
    // from+1+kGroupColumns+i.
    QStringList columns{QStringLiteral("V.FIELDS")};
    for (const char* side : {"O", "N"})
        for (int i = 1; i <= FundJournalSchema::kGroupColumns; ++i)
            columns << QStringLiteral("V.%1%2").arg(QLatin1String(side)).arg(i);
    return columns.join(QStringLiteral(", "));
}

// The values of valueColumns() read from column `from` on.
// The columns that say which value a journal row is of, as storedPlace reads them.
const QString kPlaceColumns =
    QStringLiteral("V.FUND, V.KODPOK, V.KODPOK1, V.KODPOK2, V.OBJKEY, V.GOD, ");

// Reads the six columns of kPlaceColumns starting at `from`. The field is left 0 for the caller to
// set per value column.
FundJournal::Place storedPlace(const DbStatement& st, int from) {
    return {st.value(from).toInt(),
            st.value(from + 1).toInt(),
            st.value(from + 2).toInt(),
            st.value(from + 3).toInt(),
            st.value(from + 4).toString(),
            st.value(from + 5).toInt(),
            0};
}

RowValues rowValues(const DbStatement& st, int from) {
    RowValues r;
    // FIELDS is a list such as ",1,2,3,". Skipping the empty parts yields 1, 2, 3.
    for (const QString& k : st.value(from).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        r.fields << k.toInt();
    // Fields beyond the number of group columns are dropped, so no index runs past the O/N
    // columns.
    const int n = std::min(int(r.fields.size()), FundJournalSchema::kGroupColumns);
    r.fields.resize(n);
    for (int i = 0; i < n; ++i) {
        r.olds << textOrNull(st.value(from + 1 + i));
        r.news << textOrNull(st.value(from + 1 + FundJournalSchema::kGroupColumns + i));
    }
    return r;
}

// How many values the journal rows of store S changed.
QString changedCountSql() {
    // IS DISTINCT FROM treats two NULLs as equal, so only real changes count. The subquery is
    // correlated to the outer alias S, and COALESCE gives 0 for a store without value rows.
    QStringList parts;
    for (int i = 1; i <= FundJournalSchema::kGroupColumns; ++i)
        parts << QStringLiteral("IIF(V.O%1 IS DISTINCT FROM V.N%1, 1, 0)").arg(i);
    return QStringLiteral("(SELECT COALESCE(SUM(") + parts.join(QStringLiteral(" + ")) +
           QStringLiteral("), 0) FROM JRN_VALUE V WHERE V.KODZAGR = S.KODZAGR)");
}

// Only operational funds have GOD in their key. keyOf adds that column only for these funds.
bool operational(int fund) {
    return fund == int(FundTable::OperAgr) || fund == int(FundTable::OperElm);
}

const QString kStoreColumns =
    QStringLiteral("S.KODZAGR, S.VREMYA, S.USERNAME, S.HOSTNAME, S.KODELMT, S.OTMENA");

// Reads the columns in the order of kStoreColumns, starting at `from`.
FundJournal::Store storeAt(const DbStatement& st, int from) {
    FundJournal::Store s;
    s.id = st.value(from).toLongLong();
    s.time = st.value(from + 1).toDateTime();
    s.user = st.value(from + 2).toString().trimmed();
    s.host = st.value(from + 3).toString().trimmed();
    s.kodElmt = st.value(from + 4).toInt();
    s.undoOf = st.value(from + 5).toLongLong();
    return s;
}

} // namespace

QString FundJournal::shown(const QVariant& value) {
    return value.isNull() ? QStringLiteral("(нет)") : value.toString();
}

QString FundJournal::fundTableName(int fund) {
    return FundJournalSchema::FundTables().value(fund);
}

FundJournal::Place FundJournal::placeOf(const CellRequest& request) {
    Place p;
    p.fund = int(request.table());
    p.kodpok = request.kodpok;
    p.kodpok1 = request.kodpok1;
    p.kodpok2 = request.kodpok2;
    // Only operational requests keep the year; other places hold 0, as keyOf expects.
    p.god = request.operational() ? request.god : 0;
    // With no value columns, QList::value yields 0.
    p.field = request.valueCols.value(0);
    const FundKey key = FundKeyValues(request, m_aggrCount);
    // Object tables are keyed by one code; aggregate tables have m_aggrCount codes.
    const int codes = request.objectTable() ? 1 : m_aggrCount;
    QStringList parts;
    for (int i = 0; i < codes; ++i) {
        QString text = FundJournalSchema::WholeCodeText(key[i]);
        // An empty text marks a code with a fraction. The server formats it so the text matches
        // the one stored in OBJKEY. The code is bound once per placeholder.
        if (text.isEmpty()) {
            // A code with a fraction: written as the server writes it.
            DbStatement& st = statement(m_fact,
                                        QStringLiteral("SELECT %1 FROM RDB$DATABASE")
                                            .arg(FundJournalSchema::CodeTextSql(
                                                QStringLiteral("CAST(? AS DOUBLE PRECISION)"))),
                                        {key[i], key[i], key[i], key[i]});
            RunInTransaction(m_fact, [&] {
                st.open();
                text = st.value(0).toString().trimmed();
                st.close();
            });
        }
        parts << text;
    }
    // For example, codes 12 and 7 give "12/7".
    p.objKey = parts.join(QLatin1Char('/'));
    return p;
}

std::vector<FundJournal::Change> FundJournal::history(const Place& p) {
    std::vector<Change> out;
    // CONTAINING ",k," relies on the commas around every field, so field 1 does not match a FIELDS
    // of ",11,".
    DbStatement& st = statement(
        m_fact,
        QStringLiteral("SELECT V.VREMYA, ") + kStoreColumns + QStringLiteral(", ") +
            valueColumns() +
            QStringLiteral(" FROM JRN_VALUE V JOIN JRN_STORE S ON S.KODZAGR = V.KODZAGR "
                           "WHERE V.KODPOK = ? AND V.OBJKEY = ? AND V.GOD = ? AND V.KODPOK1 = ? "
                           "AND V.KODPOK2 = ? AND V.FUND = ? AND V.FIELDS CONTAINING ? "
                           "ORDER BY V.JID DESC"),
        {p.kodpok, p.objKey, p.god, p.kodpok1, p.kodpok2, p.fund,
         QStringLiteral(",%1,").arg(p.field)});
    RunInTransaction(m_fact, [&] {
        st.open();
        for (st.first(); !st.eof(); st.next()) {
            // Column 0 is V.VREMYA and columns 1–6 are the store, so the value columns start at 7.
            const RowValues r = rowValues(st, 7);
            const qsizetype at = r.fields.indexOf(p.field);
            // Rows whose field was dropped by the column limit, or whose value did not change, are
            // skipped.
            if (at < 0 || !r.changed(at))
                continue;
            out.push_back({storeAt(st, 1), st.value(0).toDateTime(), r.olds[at], r.news[at]});
        }
        st.close();
    });
    return out;
}

// `where` is pasted into the SQL as-is, with its parameters bound positionally. Column 6 is the
// changed-value count. Ties in time are ordered by id, newest first.
std::vector<FundJournal::Store> FundJournal::readStores(const QString& where,
                                                        const std::vector<QVariant>& params) {
    std::vector<Store> out;
    DbStatement& st =
        statement(m_fact,
                  QStringLiteral("SELECT ") + kStoreColumns + QStringLiteral(", ") +
                      changedCountSql() + QStringLiteral(" FROM JRN_STORE S ") + where +
                      QStringLiteral(" ORDER BY S.VREMYA DESC, S.KODZAGR DESC"),
                  params);
    RunInTransaction(m_fact, [&] {
        st.open();
        for (st.first(); !st.eof(); st.next()) {
            Store s = storeAt(st, 0);
            s.values = st.value(6).toInt();
            out.push_back(s);
        }
        st.close();
    });
    return out;
}

std::vector<FundJournal::Store> FundJournal::stores(const std::vector<Place>* places) {
    // All stores are read first. With places given, the list is then narrowed by matching journal
    // rows.
    std::vector<Store> all = readStores({}, {});
    if (!places)
        return all;
    QSet<QString> wanted;
    QSet<int> indicators;
    // A non-null but empty list leaves `wanted` empty, so every store is erased and the result is
    // empty.
    for (const Place& p : *places) {
        wanted.insert(placeHash(p));
        indicators.insert(p.kodpok);
    }
    // The journal of each indicator the cells name, matched here: one statement per
    // indicator instead of one per cell.
    QSet<qint64> touching;
    RunInTransaction(m_fact, [&] {
        // Each indicator's query reuses the shared statement, which is closed before the next
        // indicator is read.
        for (int kodpok : indicators) {
            DbStatement& st =
                statement(m_fact,
                          QStringLiteral("SELECT V.KODZAGR, ") + kPlaceColumns + valueColumns() +
                              QStringLiteral(" FROM JRN_VALUE V WHERE V.KODPOK = ?"),
                          {kodpok});
            st.open();
            for (st.first(); !st.eof(); st.next()) {
                // The same Place is reused per value column, with only `field` changed before
                // hashing.
                Place p = storedPlace(st, 1);
                const RowValues r = rowValues(st, 7);
                for (qsizetype i = 0; i < r.fields.size(); ++i) {
                    p.field = r.fields[i];
                    if (r.changed(i) && wanted.contains(placeHash(p)))
                        touching.insert(st.value(0).toLongLong());
                }
            }
            st.close();
        }
    });
    std::erase_if(all, [&](const Store& s) { return !touching.contains(s.id); });
    return all;
}

std::optional<FundJournal::Store> FundJournal::store(qint64 id) {
    std::vector<Store> found = readStores(QStringLiteral("WHERE S.KODZAGR = ?"), {id});
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Stores whose OTMENA is id took it back. The first of them that no store took back in turn is
// returned; since readStores orders newest first, this is the newest such store.
std::optional<qint64> FundJournal::takenBackBy(qint64 id) {
    for (const Store& s : readStores(QStringLiteral("WHERE S.OTMENA = ?"), {id}))
        if (readStores(QStringLiteral("WHERE S.OTMENA = ?"), {s.id}).empty())
            return s.id;
    return std::nullopt;
}

// `at` maps a place's hash to its index in `out`. A later change of the same place only updates
// newValue. For example, "a"→"b" then "b"→"c" gives a single "a"→"c". A change back, such as
// "a"→"b" then "b"→"a", gives "a"→"a", which undo skips.
std::vector<FundJournal::Value> FundJournal::values(qint64 id) {
    std::vector<Value> out;
    QHash<QString, size_t> at;
    DbStatement& st =
        statement(m_fact,
                  QStringLiteral("SELECT ") + kPlaceColumns + valueColumns() +
                      QStringLiteral(" FROM JRN_VALUE V WHERE V.KODZAGR = ? ORDER BY V.JID"),
                  {id});
    RunInTransaction(m_fact, [&] {
        st.open();
        for (st.first(); !st.eof(); st.next()) {
            Place p = storedPlace(st, 0);
            const RowValues r = rowValues(st, 6);
            for (qsizetype i = 0; i < r.fields.size(); ++i) {
                if (!r.changed(i))
                    continue;
                p.field = r.fields[i];
                const QString hash = placeHash(p);
                const auto found = at.constFind(hash);
                if (found != at.constEnd()) {
                    out[found.value()].newValue = r.news[i];
                    continue;
                }
                at.insert(hash, out.size());
                out.push_back({p, r.olds[i], r.news[i]});
            }
        }
        st.close();
    });
    return out;
}

// Rebuilds the key columns from a place. For example, objKey "12/7" with m_aggrCount 3 gives
// KOD1=12, KOD2=7, KOD3=0. An empty objKey gives all zeros.
void FundJournal::keyOf(const Place& p, QStringList& columns, std::vector<QVariant>& values) {
    const bool objects = p.fund == int(FundTable::OperElm) || p.fund == int(FundTable::DolgElm);
    const QStringList parts = p.objKey.isEmpty() ? QStringList() : p.objKey.split(QLatin1Char('/'));
    if (objects) {
        columns << QStringLiteral("KODFOLDER");
        values.emplace_back(parts.value(0).toDouble());
    } else {
        // Directories added after the change hold 0 in the rows that were there.
        for (int i = 0; i < std::max(m_aggrCount, int(parts.size())); ++i) {
            columns << QStringLiteral("KOD%1").arg(i + 1);
            values.emplace_back(i < parts.size() ? parts[i].toDouble() : 0.0);
        }
    }
    columns << QStringLiteral("KODPOK") << QStringLiteral("KODPOK1") << QStringLiteral("KODPOK2");
    values.emplace_back(p.kodpok);
    values.emplace_back(p.kodpok1);
    values.emplace_back(p.kodpok2);
    if (operational(p.fund)) {
        columns << QStringLiteral("GOD");
        values.emplace_back(p.god);
    }
}

FundJournal::Undo FundJournal::undo(qint64 id) {
    Undo out;
    const std::optional<Store> taken = store(id);
    const std::vector<Value> changed = values(id);
    // Built before the transaction with the taken store's table, or 0 when that store is not
    // found. Its storeId is asked for only when a value was restored.
    FundJournalCommand command(m_fact, taken ? taken->kodElmt : 0, id);
    RunInTransaction(m_fact, [&] {
        out = {};
        for (const Value& v : changed) {
            if (same(v.oldValue, v.newValue))
                continue;
            QStringList keys;
            std::vector<QVariant> key;
            keyOf(v.place, keys, key);
            const QString table = fundTableName(v.place.fund);
            const QString column = QStringLiteral("D%1").arg(v.place.field);
            // For example, "KOD1 = ? AND KOD2 = ? AND KODPOK = ? AND KODPOK1 = ? AND KODPOK2 = ?".
            const QString where = keys.join(QStringLiteral(" = ? AND ")) + QStringLiteral(" = ?");
            // The parameters follow the placeholders: old value for SET, then the key, then new
            // value. The update therefore hits only a cell that still holds what the store wrote,
            // with nulls matching nulls.
            std::vector<QVariant> params{v.oldValue};
            params.insert(params.end(), key.begin(), key.end());
            params.push_back(v.newValue);
            DbStatement& update = statement(
                m_fact,
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 AND %2 IS NOT DISTINCT FROM ?")
                    .arg(table, column, where),
                params);
            update.execute();
            if (update.rowsAffected() > 0) {
                ++out.restored;
                continue;
            }
            // Nothing was updated, so the current value is read to tell a missing row from a
            // changed value.
            DbStatement& read = statement(
                m_fact, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where),
                key);
            read.open();
            const bool rowThere = !read.eof();
            const QVariant current = rowThere ? textOrNull(read.value(0)) : QVariant();
            read.close();
            // A missing row whose written value was null counts as deleted by the store and is
            // inserted back with its key and old value. A missing row with a non-null new value is
            // listed as left, with a null current value.
            if (!rowThere && v.newValue.isNull()) {
                // The row the store deleted comes back with the value.
                std::vector<QVariant> row = key;
                row.push_back(v.oldValue);
                QStringList marks;
                for (size_t i = 0; i < row.size(); ++i)
                    marks << QStringLiteral("?");
                statement(m_fact,
                          QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                              .arg(table, keys.join(QLatin1Char(',')), column,
                                   marks.join(QLatin1Char(','))),
                          row)
                    .execute();
                ++out.restored;
                continue;
            }
            // The row is there but someone changed the value after the store; it is left and
            // listed with what it holds now.
            out.left.push_back({v, current});
        }
    });
    if (out.restored > 0)
        out.store = command.storeId();
    return out;
}

int FundJournal::purge(const QDateTime& before) {
    return RunInTransaction(m_fact, [&] {
        // The ids are collected before deleting anything, because each delete resets the shared
        // statement and would close the select's cursor.
        std::vector<qint64> old;
        DbStatement& st = statement(
            m_fact, QStringLiteral("SELECT KODZAGR FROM JRN_STORE WHERE VREMYA < ?"), {before});
        st.open();
        for (st.first(); !st.eof(); st.next())
            old.push_back(st.value(0).toLongLong());
        st.close();
        // Value rows are deleted before their store, all inside one transaction. The count
        // returned is the number of stores removed.
        for (qint64 id : old) {
            statement(m_fact, QStringLiteral("DELETE FROM JRN_VALUE WHERE KODZAGR = ?"), {id})
                .execute();
            statement(m_fact, QStringLiteral("DELETE FROM JRN_STORE WHERE KODZAGR = ?"), {id})
                .execute();
        }
        return int(old.size());
    });
}

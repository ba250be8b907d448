#include "exchange/FundRows.h"

#include "book/io/TextEncoding.h"
#include "core/db/DatabasePath.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "exchange/CellValues.h"
#include "exchange/ExchangeStatements.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

using ExchangeStatements::KeyBound;

QByteArray FundRows::keyBytes(const FundKey& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()),
                      key.size() * qsizetype(sizeof(double)));
}

QByteArray FundRows::rawKeyBytes(const FundKey& key) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()),
                                   key.size() * qsizetype(sizeof(double)));
}

void FundRows::readStructure() {
    // The structure and the directories' sizes in one statement: over a slow link every
    // statement counts. A user allowed the funds alone may not read the directories:
    // the structure is then read alone and the bounds stay as they are.
    DbStatement& q = m_db.statement(QStringLiteral("quFundColumns"));
    try {
        q.setSql(FundStructureText(true));
        q.open();
    } catch (const DbError&) {
        q.close();
        q.setSql(FundStructureText(false));
        q.open();
    }
    const FundStructure rows = FundStructureRows(q);
    q.close();
    useStructure(rows);
}

void FundRows::useStructure(const FundStructure& rows) {
    m_objectCount = m_indicatorCount = 0;
    for (QSet<int>& s : m_existing)
        s.clear();
    m_unique.fill(false);
    for (QString& name : m_keyIndex)
        name.clear();
    static const QRegularExpression valueColumn(QStringLiteral("^D(\\d+)$"));
    for (const FundStructureRow& row : rows) {
        if (row.kind == QLatin1String("E") || row.kind == QLatin1String("P")) {
            (row.kind == QLatin1String("E") ? m_objectCount : m_indicatorCount) = row.number;
            continue;
        }
        if (row.kind == QLatin1String("C")) {
            const auto m = valueColumn.match(row.name);
            if (!m.hasMatch())
                continue;
            for (int t = 0; t < 4; ++t)
                if (row.table == ExchangeStatements::tableName(FundTable(t)))
                    m_existing[size_t(t)].insert(m.captured(1).toInt());
            continue;
        }
        for (int t = 0; t < 4; ++t) {
            const FundTable ft = FundTable(t);
            if (row.table != ExchangeStatements::tableName(ft))
                continue;
            m_unique[size_t(t)] = true;
            const QStringList keys = ExchangeStatements::keyColumnNames(ft, m_aggrCount);
            if (row.number == 0 && keys.size() >= 2 && row.first == keys[0] &&
                row.second == keys[1])
                m_keyIndex[size_t(t)] = row.name;
        }
    }
}

bool FundRows::hasColumns(const CellRequest& request) const {
    const QSet<int>& existing = m_existing[size_t(request.table())];
    return std::all_of(request.valueCols.begin(), request.valueCols.end(),
                       [&](int k) { return existing.contains(k); });
}

void FundRows::raiseMissingColumn(const CellRequest& request) {
    DbStatement& q = m_db.statement(ExchangeStatements::readName(request.table()));
    QStringList lines = ExchangeStatements::readLines(request.table(), m_aggrCount);
    lines[0] = ExchangeStatements::selectLine(request);
    q.setSql(lines);
    q.clearParams();
    BindFundKeys(q, request, m_aggrCount);
    q.open();
    q.close();
    readStructure();
}

namespace {

// Keys further apart in their leading column (KODFOLDER or KOD1) are read in separate
// runs: one range over objects 1 and 90 000 would bring every fund row between.
constexpr int kLeadingGap = 64;

} // namespace

QList<KeyBound> FundRows::keyBounds(FundTable table, const std::vector<double>& lows,
                                    const std::vector<double>& highs) const {
    QList<KeyBound> bounds;
    for (size_t i = 0; i < lows.size(); ++i)
        bounds << (lows[i] == highs[i] ? KeyBound::Single : KeyBound::Range);
    // The object tables lead with KODFOLDER, KODPOK, each with a foreign-key index of its
    // own: of a range over both, the one covering the smaller share of its directory
    // leads alone.
    const bool objectTable = table == FundTable::OperElm || table == FundTable::DolgElm;
    if (!objectTable || bounds[0] == KeyBound::Single || m_objectCount <= 0 ||
        m_indicatorCount <= 0)
        return bounds;
    const auto share = [&](size_t i, double count) {
        return std::min(1.0, (highs[i] - lows[i] + 1) / count);
    };
    const double objects = share(0, m_objectCount);
    const double indicators = share(1, m_indicatorCount);
    constexpr double kClearlyFewer = 4;
    if (indicators * kClearlyFewer < objects)
        bounds[0] = KeyBound::Unindexed;
    else if (objects * kClearlyFewer < indicators && bounds[1] == KeyBound::Range)
        bounds[1] = KeyBound::Unindexed;
    return bounds;
}

namespace {

// Runs of several tables read in one statement when only their keys are wanted, at most
// this many at once (the server's limit on a statement's text and its branches).
constexpr size_t kRunsPerStatement = 16;
// The length of the funds' value columns (VARCHAR in the code page of the database).
constexpr int kValueLength = 250;

} // namespace

namespace {

// A run's box of keys: the low and high of each key column.
struct Box {
    std::vector<double> lows, highs;
    QSet<int> cols; // the value columns its group wants
    bool meets(const Box& other) const {
        for (size_t i = 0; i < lows.size(); ++i)
            if (highs[i] < other.lows[i] || other.highs[i] < lows[i])
                return false;
        return true;
    }
    void take(const Box& other) {
        for (size_t i = 0; i < lows.size(); ++i) {
            lows[i] = std::min(lows[i], other.lows[i]);
            highs[i] = std::max(highs[i], other.highs[i]);
        }
        cols.unite(other.cols);
    }
};

// The boxes of the keys of one group (sorted by their leading column here): keys
// further apart in the leading column go in boxes of their own.
void addBoxes(std::vector<FundKey>& keys, const QSet<int>& cols, std::vector<Box>& boxes) {
    const auto byLeading = [](const FundKey& a, const FundKey& b) { return a[0] < b[0]; };
    // A sheet of one object, or of objects in row order, comes sorted.
    if (!std::is_sorted(keys.begin(), keys.end(), byLeading))
        std::sort(keys.begin(), keys.end(), byLeading);
    const size_t width = keys.front().size();
    for (size_t from = 0; from < keys.size();) {
        size_t to = from + 1;
        while (to < keys.size() && keys[to][0] - keys[to - 1][0] <= kLeadingGap)
            ++to;
        Box box{std::vector<double>(keys[from].begin(), keys[from].end()),
                std::vector<double>(keys[from].begin(), keys[from].end()), cols};
        for (size_t k = from + 1; k < to; ++k)
            for (size_t i = 0; i < width; ++i) {
                box.lows[i] = std::min(box.lows[i], keys[k][i]);
                box.highs[i] = std::max(box.highs[i], keys[k][i]);
            }
        boxes.push_back(std::move(box));
        from = to;
    }
}

// Boxes that share keys become one, so that no fund row is read twice. Only boxes whose
// leading ranges overlap can meet: in order of their leading low, each is held against
// those that begin before it ends (a sheet's own boxes never overlap there).
void mergeMeeting(std::vector<Box>& boxes) {
    const auto byLeading = [](const Box& a, const Box& b) { return a.lows[0] < b.lows[0]; };
    for (bool merged = true; merged;) {
        merged = false;
        std::sort(boxes.begin(), boxes.end(), byLeading);
        std::vector<Box> kept;
        std::vector<bool> taken(boxes.size(), false);
        for (size_t a = 0; a < boxes.size(); ++a) {
            if (taken[a])
                continue;
            Box box = std::move(boxes[a]);
            for (size_t b = a + 1; b < boxes.size() && boxes[b].lows[0] <= box.highs[0]; ++b)
                if (!taken[b] && box.meets(boxes[b])) {
                    box.take(boxes[b]);
                    taken[b] = true;
                    merged = true;
                }
            kept.push_back(std::move(box));
        }
        boxes = std::move(kept);
    }
}

} // namespace

// One statement branch for a box of keys of one table: its bounds and their values.
struct FundRows::Run {
    size_t table;
    QList<KeyBound> bounds;
    std::vector<QVariant> params;
    QSet<int> cols;
};

// The runs of a table that want the same value columns.
struct FundRows::Group {
    size_t table;
    QList<int> wants;
    std::vector<const Run*> runs;
};

void FundRows::read(std::span<const CellRequest> requests, bool withValues,
                    std::span<const int> groupOf) {
    for (Table& t : m_tables)
        t = Table{};
    // Per table, the keys of each group (a sheet) in the order the groups come.
    std::array<std::vector<std::vector<FundKey>>, 4> keys;
    std::array<std::vector<QSet<int>>, 4> groupCols;
    std::array<int, 4> lastGroup;
    lastGroup.fill(-1);
    for (size_t r = 0; r < requests.size(); ++r) {
        const CellRequest& q = requests[r];
        const size_t t = size_t(q.table());
        const int group = groupOf.empty() ? 0 : groupOf[r];
        if (keys[t].empty() || lastGroup[t] != group) {
            keys[t].emplace_back();
            groupCols[t].emplace_back();
        }
        lastGroup[t] = group;
        // The cells of a row name one fund row, each its own value column.
        FundKey key = FundKeyValues(q, m_aggrCount);
        std::vector<FundKey>& groupKeys = keys[t].back();
        if (groupKeys.empty() || groupKeys.back() != key)
            groupKeys.push_back(std::move(key));
        if (withValues)
            for (int k : q.valueCols)
                groupCols[t].back().insert(k);
    }
    // Each group's boxes keep the bounds of its own keys, so that a sheet of one object
    // goes down the key index as it would alone.
    std::vector<Run> runs;
    std::array<QSet<QByteArray>, 4> wanted;
    for (size_t t = 0; t < 4; ++t) {
        if (keys[t].empty())
            continue;
        Table& table = m_tables[t];
        table.keyCount = int(keys[t].front().front().size());
        std::vector<Box> boxes;
        for (size_t g = 0; g < keys[t].size(); ++g) {
            for (const FundKey& key : keys[t][g])
                wanted[t].insert(keyBytes(key));
            addBoxes(keys[t][g], groupCols[t][g], boxes);
        }
        mergeMeeting(boxes);
        for (const Box& box : boxes) {
            Run run{t, keyBounds(FundTable(t), box.lows, box.highs), {}, box.cols};
            for (int i = 0; i < table.keyCount; ++i) {
                run.params.emplace_back(box.lows[size_t(i)]);
                if (run.bounds[i] != KeyBound::Single)
                    run.params.emplace_back(box.highs[size_t(i)]);
            }
            runs.push_back(std::move(run));
        }
    }
    // With values, the runs of a table that want the same value columns share a
    // statement (a row's size is that of all its columns); with keys alone, the runs of
    // every table do. The rows stay in their statement until they are placed.
    const bool together = !withValues && runs.size() > 1;

    // A row of table t from statement part, its key from column offset on.
    const auto keep = [&](DbStatement& q, size_t t, int part, int offset, int r) {
        Table& table = m_tables[t];
        FundKey key(table.keyCount);
        for (int i = 0; i < table.keyCount; ++i) {
            const QVariant v = q.rowValue(r, offset + i);
            const double d = v.toDouble();
            if (v.isNull() || !std::isfinite(d))
                return false;
            key[i] = d + 0.0; // -0 and 0 are one key
        }
        const QByteArray bytes = rawKeyBytes(key);
        if (!wanted[t].contains(bytes))
            return false;
        Row& row = table.rows[keyBytes(key)];
        if (row.count++ > 0)
            return false;
        row.first = r;
        row.part = part;
        return true;
    };
    if (!together) {
        std::vector<Group> groups;
        for (size_t t = 0; t < 4; ++t) {
            // The runs of the table by the value columns they want.
            std::map<QList<int>, std::vector<const Run*>> byColumns;
            for (const Run& run : runs)
                if (run.table == t) {
                    QList<int> wants(run.cols.begin(), run.cols.end());
                    std::sort(wants.begin(), wants.end());
                    byColumns[wants].push_back(&run);
                }
            for (auto& [wants, ofColumns] : byColumns)
                groups.push_back({t, wants, std::move(ofColumns)});
        }
        // Through a server the fund tables are read in one statement: each costs round
        // trips of its own, where on the embedded engine it costs nothing.
        if (!groups.empty() && DatabasePath::isRemote(m_db.database()) &&
            readAcrossTables(groups, keep))
            return;
        for (const Group& g : groups) {
            const size_t t = g.table;
            const FundTable ft = FundTable(t);
            for (size_t from = 0; from < g.runs.size(); from += kRunsPerStatement) {
                const size_t to = std::min(g.runs.size(), from + kRunsPerStatement);
                QStringList branches;
                std::vector<QVariant> params;
                for (size_t i = from; i < to; ++i) {
                    branches << ExchangeStatements::bulkReadText(
                        ft, m_aggrCount, g.wants, g.runs[i]->bounds, m_keyIndex[t]);
                    params.insert(params.end(), g.runs[i]->params.begin(),
                                  g.runs[i]->params.end());
                }
                Table& table = m_tables[t];
                const int part = int(table.parts.size());
                DbStatement& q =
                    m_db.statement(QStringLiteral("Bulk") + ExchangeStatements::readName(ft) +
                                   (part > 0 ? QStringLiteral("#%1").arg(part) : QString()));
                Part p{&q, {}, table.keyCount};
                for (int c = 0; c < g.wants.size(); ++c)
                    p.colIndex.insert(g.wants[c], c);
                table.parts.push_back(std::move(p));
                q.setSql(branches.join(QStringLiteral(" UNION ALL ")));
                q.setPositionalParams(std::move(params));
                q.open([&](int r) { return keep(q, t, part, 0, r); });
            }
        }
        return;
    }
    // Only the keys are wanted: the runs of every table in one statement, each row led by
    // its table's number, the keys as many as the longest.
    int widest = 0;
    for (const Run& run : runs)
        widest = std::max(widest, m_tables[run.table].keyCount);
    DbStatement& q = m_db.statement(QStringLiteral("BulkquFFDKeys"));
    for (size_t from = 0; from < runs.size(); from += kRunsPerStatement) {
        const size_t to = std::min(runs.size(), from + kRunsPerStatement);
        QStringList branches;
        std::vector<QVariant> params;
        for (size_t i = from; i < to; ++i) {
            const Run& run = runs[i];
            const FundTable ft = FundTable(run.table);
            QStringList selected{QString::number(run.table)};
            for (const QString& key : ExchangeStatements::keyColumnNames(ft, m_aggrCount))
                selected << QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(key);
            while (selected.size() <= widest)
                selected << QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
            branches << ExchangeStatements::bulkReadText(ft, m_aggrCount, {}, run.bounds,
                                                         m_keyIndex[run.table],
                                                         selected.join(QLatin1Char(',')));
            params.insert(params.end(), run.params.begin(), run.params.end());
            if (m_tables[run.table].parts.empty())
                m_tables[run.table].parts.push_back({&q, {}, 1});
        }
        q.setSql(branches.join(QStringLiteral(" UNION ALL ")));
        q.setPositionalParams(std::move(params));
        q.open([&](int r) {
            const size_t t = size_t(q.rowValue(r, 0).toInt());
            return t < 4 && keep(q, t, 0, 1, r);
        });
    }
}

bool FundRows::readAcrossTables(
    const std::vector<Group>& groups,
    const std::function<bool(DbStatement&, size_t, int, int, int)>& keep) {
    int widest = 0;
    qsizetype columns = 0;
    for (const Group& g : groups) {
        widest = std::max(widest, m_tables[g.table].keyCount);
        columns = std::max(columns, g.wants.size());
    }
    // The values travel as the bytes of their code page: as text of the connection's
    // UTF-8 each would be declared four times as long, and the server sends as few rows
    // a fetch as the longest row allows. Every branch gives as many value columns as the
    // group wanting most, the others padded with nulls.
    const QString value = QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET OCTETS)");
    const QString padding = value.arg(QStringLiteral("NULL")).arg(kValueLength);
    std::vector<std::pair<const Run*, size_t>> all; // a run and its group
    for (size_t i = 0; i < groups.size(); ++i)
        for (const Run* run : groups[i].runs)
            all.emplace_back(run, i);
    try {
        for (size_t from = 0, chunk = 0; from < all.size(); from += kRunsPerStatement, ++chunk) {
            const size_t to = std::min(all.size(), from + kRunsPerStatement);
            DbStatement& q =
                m_db.statement(QStringLiteral("BulkquFFDValues") +
                               (chunk > 0 ? QStringLiteral("#%1").arg(chunk) : QString()));
            // Per leading number of a row: its table and the part that reads it.
            std::vector<std::pair<size_t, int>> leads;
            std::map<size_t, int> leadOfGroup;
            QStringList branches;
            std::vector<QVariant> params;
            for (size_t i = from; i < to; ++i) {
                const auto [run, gi] = all[i];
                const Group& g = groups[gi];
                const FundTable ft = FundTable(g.table);
                auto lead = leadOfGroup.find(gi);
                if (lead == leadOfGroup.end()) {
                    Table& table = m_tables[g.table];
                    Part p{&q, {}, 1 + widest, true};
                    for (int c = 0; c < g.wants.size(); ++c)
                        p.colIndex.insert(g.wants[c], c);
                    leads.emplace_back(g.table, int(table.parts.size()));
                    table.parts.push_back(std::move(p));
                    lead = leadOfGroup.emplace(gi, int(leads.size()) - 1).first;
                }
                QStringList selected{QString::number(lead->second)};
                for (const QString& key : ExchangeStatements::keyColumnNames(ft, m_aggrCount))
                    selected << QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(key);
                while (selected.size() <= widest)
                    selected << QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
                for (int k : g.wants)
                    selected << value.arg(QStringLiteral("D%1").arg(k)).arg(kValueLength);
                for (qsizetype c = g.wants.size(); c < columns; ++c)
                    selected << padding;
                branches << ExchangeStatements::bulkReadText(ft, m_aggrCount, {}, run->bounds,
                                                             m_keyIndex[g.table],
                                                             selected.join(QLatin1Char(',')));
                params.insert(params.end(), run->params.begin(), run->params.end());
            }
            q.setSql(branches.join(QStringLiteral(" UNION ALL ")));
            q.setPositionalParams(std::move(params));
            q.open([&](int r) {
                const int lead = q.rowValue(r, 0).toInt();
                if (lead < 0 || size_t(lead) >= leads.size())
                    return false;
                return keep(q, leads[size_t(lead)].first, leads[size_t(lead)].second, 1, r);
            });
        }
    } catch (const DbError& e) {
        // A site whose value columns are longer or of another type: table by table.
        if (e.connectionLost())
            throw;
        for (Table& t : m_tables) {
            t.parts.clear();
            t.rows.clear();
        }
        return false;
    }
    return true;
}

const FundRows::Row* FundRows::find(const CellRequest& request) const {
    const Table& table = m_tables[size_t(request.table())];
    const FundKey key = FundKeyValues(request, m_aggrCount);
    const auto it = table.rows.constFind(rawKeyBytes(key));
    return it == table.rows.constEnd() ? nullptr : &it.value();
}

bool FundRows::plainNumber(FundTable table, const Row& row, int k, double& number) const {
    const Table& t = m_tables[size_t(table)];
    if (row.part < 0 || size_t(row.part) >= t.parts.size())
        return false;
    const Part& p = t.parts[size_t(row.part)];
    const int c = p.colIndex.value(k, -1);
    if (c < 0)
        return false;
    const std::optional<QByteArrayView> bytes = p.statement->rowBytes(row.first, p.valueOffset + c);
    return bytes && CellValues::plainNumber(*bytes, number);
}

QString FundRows::value(FundTable table, const Row& row, int k) const {
    const Table& t = m_tables[size_t(table)];
    if (row.part < 0 || size_t(row.part) >= t.parts.size())
        return {};
    const Part& p = t.parts[size_t(row.part)];
    const int c = p.colIndex.value(k, -1);
    if (c < 0)
        return {};
    const QVariant v = p.statement->rowValue(row.first, p.valueOffset + c);
    if (p.codePageBytes && v.typeId() == QMetaType::QByteArray)
        return TextEncoding::decode(v.toByteArray(), TextEncoding::Encoding::Windows1251);
    return v.toString();
}

void FundRows::setCount(const CellRequest& request, int count) {
    m_tables[size_t(request.table())].rows[keyBytes(FundKeyValues(request, m_aggrCount))].count =
        count;
}

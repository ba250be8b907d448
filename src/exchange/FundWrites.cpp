#include "exchange/FundWrites.h"

#include "core/db/DatabasePath.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "exchange/ExchangeStatements.h"

#include <algorithm>

namespace {

// A block's statement text and its parameter message stay well inside the server's
// 64 KB for each.
constexpr qsizetype kTextBudget = 40000;
constexpr qsizetype kMessageBudget = 40000;
constexpr int kMaxRows = 200;

// The declared length of a write's value texts: one of a few, so that blocks of the same
// rows share their prepared statement.
int valueLength(const FundWrites::Write& w, int keyCount) {
    qsizetype longest = 0;
    const size_t valuesFrom = w.update ? 0 : size_t(keyCount);
    for (size_t i = valuesFrom; i < valuesFrom + size_t(w.columns.size()); ++i)
        longest = std::max(longest, w.params[i].toString().size());
    for (int length : {32, 250})
        if (longest <= length)
            return length;
    return int(longest);
}

// Whether a write's value texts are plain ASCII (numbers, mostly): their parameters then
// take a quarter of the message that UTF-8 ones do, and a block carries more rows.
bool asciiValues(const FundWrites::Write& w, int keyCount) {
    const size_t valuesFrom = w.update ? 0 : size_t(keyCount);
    for (size_t i = valuesFrom; i < valuesFrom + size_t(w.columns.size()); ++i) {
        const QString text = w.params[i].toString();
        for (const QChar c : text)
            if (c.unicode() >= 0x80)
                return false;
    }
    return true;
}

int keyCount(FundTable table, int aggrCount) {
    return int(ExchangeStatements::keyColumnNames(table, aggrCount).size());
}

QString param(int i) {
    return QStringLiteral(":\"P%1\"").arg(i);
}

} // namespace

QString FundWrites::blockText(std::span<const Write> writes, int aggrCount, int length,
                              bool ascii) {
    const QString text = QStringLiteral("VARCHAR(%1) CHARACTER SET %2")
                             .arg(length)
                             .arg(ascii ? QStringLiteral("ASCII") : QStringLiteral("UTF8"));
    const QString number = QStringLiteral("DOUBLE PRECISION");
    QStringList declared, body;
    int p = 0;
    const auto next = [&](const QString& type) {
        ++p;
        declared << QStringLiteral("P%1 %2 = ?").arg(p).arg(type);
        return param(p);
    };
    for (const Write& w : writes) {
        const QStringList keys = ExchangeStatements::keyColumnNames(w.table, aggrCount);
        const QString table = ExchangeStatements::tableName(w.table);
        QStringList values, keyValues;
        if (w.update) {
            for (int k : w.columns)
                values << QStringLiteral("D%1=").arg(k) + next(text);
            for (const QString& key : keys)
                keyValues << key + QLatin1Char('=') + next(number);
            body << QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                        .arg(table, values.join(QLatin1Char(',')),
                             keyValues.join(QStringLiteral(" and ")));
        } else {
            QStringList names = keys;
            for (int i = 0; i < keys.size(); ++i)
                keyValues << next(number);
            for (int k : w.columns) {
                names << QStringLiteral("D%1").arg(k);
                keyValues << next(text);
            }
            body << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                        .arg(table, names.join(QLatin1Char(',')), keyValues.join(QLatin1Char(',')));
        }
    }
    return QStringLiteral("EXECUTE BLOCK (") + declared.join(QLatin1Char(',')) +
           QStringLiteral(") AS BEGIN\n") + body.join(QLatin1Char('\n')) + QStringLiteral("\nEND");
}

void FundWrites::flush() {
    // Rows of different tables are different rows: each table's writes keep their order.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Write& a, const Write& b) { return int(a.table) < int(b.table); });
    const std::vector<Write> pending = std::move(m_pending);
    m_pending.clear();
    // The embedded engine has no round trips to save, and compiling a block costs more
    // than the rows it carries: there rows go one by one through their kept statements.
    if (!DatabasePath::isRemote(m_db.database())) {
        for (const Write& w : pending)
            writeOne(w);
        return;
    }
    size_t from = 0;
    while (from < pending.size()) {
        // As many rows as the budgets take, of one table or several: each block is a
        // round trip.
        size_t to = from;
        qsizetype text = 0, params = 0;
        int length = 0;
        bool ascii = true;
        while (to < pending.size() && int(to - from) < kMaxRows) {
            const Write& w = pending[to];
            const int keys = keyCount(w.table, m_aggrCount);
            const int longer = std::max(length, valueLength(w, keys));
            const bool stillAscii = ascii && asciiValues(w, keys);
            const qsizetype more = params + qsizetype(w.params.size());
            const qsizetype longerText = text + 120 + qsizetype(w.params.size()) * 48;
            const qsizetype message = more * (longer * (stillAscii ? 1 : 4) + 4);
            if (to > from && (longerText > kTextBudget || message > kMessageBudget))
                break;
            length = longer;
            ascii = stillAscii;
            params = more;
            text = longerText;
            ++to;
        }
        const std::span<const Write> block(pending.data() + from, to - from);
        if (block.size() == 1)
            writeOne(block.front());
        else
            writeBlock(block, length, ascii);
        from = to;
    }
}

void FundWrites::writeBlock(std::span<const Write> writes, int valueLength, bool ascii) {
    DbStatement& st = m_db.statement(QStringLiteral("quFundBlock"));
    st.setSql(blockText(writes, m_aggrCount, valueLength, ascii));
    std::vector<QVariant> params;
    for (const Write& w : writes)
        params.insert(params.end(), w.params.begin(), w.params.end());
    st.setPositionalParams(std::move(params));
    m_at(writes.front());
    try {
        // A block's text seldom comes twice: unprepared it costs a round trip less.
        st.executeUncounted();
    } catch (const DbError& e) {
        if (e.connectionLost())
            throw;
        if (e.conflict() != DbError::Conflict::None) {
            // Said of the tables, as a write of one row says it of its table.
            QStringList tables;
            for (const Write& w : writes)
                if (!tables.contains(ExchangeStatements::tableName(w.table)))
                    tables << ExchangeStatements::tableName(w.table);
            QString text = e.message();
            const QString block = QStringLiteral("Данные запроса quFundBlock");
            if (text.startsWith(block))
                text.replace(0, block.size(),
                             (tables.size() == 1 ? QStringLiteral("Записи таблицы ")
                                                 : QStringLiteral("Записи таблиц ")) +
                                 tables.join(QStringLiteral(", ")));
            throw DbError(text, e.sqlCode(), e.className()).markConflict(e.conflict());
        }
        for (const Write& w : writes)
            writeOne(w);
    }
}

void FundWrites::writeOne(const Write& w) {
    m_at(w);
    // Rows of one shape follow each other: the text is made only when the columns change.
    Single& s = m_singles[size_t(w.update ? 4 : 0) + size_t(w.table)];
    if (!s.statement) {
        s.statement = &m_db.statement(
            w.update ? QStringLiteral("BulkUpdate") + ExchangeStatements::updateName(w.table)
                     : QStringLiteral("BulkInsert") + ExchangeStatements::insertName(w.table));
        s.columns.clear();
    }
    if (s.columns != w.columns || s.statement->sql().isEmpty()) {
        s.statement->setSql(
            w.update ? ExchangeStatements::bulkUpdateText(w.table, m_aggrCount, w.columns)
                     : ExchangeStatements::bulkInsertText(w.table, m_aggrCount, w.columns));
        s.columns = w.columns;
    }
    s.statement->setPositionalParams(w.params);
    s.statement->execute();
}

/*
 * Runs a named SQL text over the connection and keeps what it returns. Text is kept as lines
 * joined by newlines; the server statement comes from the connection's cache and is trusted only
 * while the connection's cacheEpoch is unchanged. open() reads every row into fb::Rows at once,
 * execute() runs without keeping rows, and where the connection allows it the text runs unprepared
 * through executeImmediate after PositionalSql turns ":NAME" marks into "?". Values are bound by
 * name or by position and checked against Windows-1251 when set. rowsAffected() asks the server
 * later, only if the same prepared execution is still the last one.
 */
#include "core/db/DbStatement.h"

#include "core/CodePages.h"
#include "core/db/DatabasePath.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbTrace.h"
#include "core/db/FbClient.h"
#include "core/db/FbImmediate.h"
#include "core/db/FbPrepared.h"
#include "core/db/FbRows.h"

#include <QRegularExpression>

namespace {

// Latin and Russian letters need no look-up in the code page.
bool plainlyWin1251(const QString& text) {
    // Any code unit from 0x80 up that is outside the Cyrillic block 0x410–0x44F and is neither Ё
    // (0x401) nor ё (0x451) ends the fast path. For example, "Ёж" passes, while "é" (0xE9) returns
    // false and goes on to CanEncode.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0x410 || u > 0x44F) && u != 0x401 && u != 0x451)
            return false;
    }
    // Empty text passes.
    return true;
}

} // namespace

void CheckWin1251(const QVariant& value) {
    // Only strings are checked; numbers, dates, nulls and bytes pass untouched.
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    // The cheap scan goes first, so the code page is consulted only for text with other
    // characters.
    if (plainlyWin1251(text) || CanEncode(CodePage::Win1251, text))
        return;
    QString bad;
    // Gathers each character that does not encode, once each, in order of first appearance. A
    // surrogate pair is joined into one code point, so an emoji is named whole rather than as two
    // halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text[i], text[i + 1])
                               : char32_t(text[i].unicode());
        const QString one = QString::fromUcs4(&c, 1);
        // Skips the low surrogate already joined into c.
        if (c > 0xFFFF)
            ++i;
        if (!CanEncode(CodePage::Win1251, one) && !bad.contains(one))
            bad += one;
    }
    // Only the first 60 characters of the text are quoted in the message.
    throw DbError(QStringLiteral("Текст \"%1\" содержит символы, которых нет в кодировке "
                                 "Windows-1251: %2")
                      .arg(text.left(60), bad));
}

namespace {

// Calls found(start, end) for every ":NAME" outside quotes and comments.
template <class Found> void scanPlaceholders(const QString& sql, Found found) {
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Jumps to the next quote of the same kind; an unclosed quote swallows the rest. A doubled
        // quote inside a literal reads as a close and a reopen, so its text stays skipped.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // i lands on the newline, and the loop's ++ steps past it.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // end + 1 is the closing '/', which the loop's ++ steps past; an unclosed comment
            // swallows the rest.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // from is the colon and to is one past the last name character.
            found(i, j);
            // The loop's ++ resumes at j, just after the name.
            i = j - 1;
        }
    }
}

} // namespace

// Names keep their colon and spelling, and repeats are dropped case-sensitively: "A = :id OR B =
// :id" gives [":id"].
QStringList PlaceholderNames(const QString& sql) {
    QStringList names;
    scanPlaceholders(sql, [&](qsizetype from, qsizetype to) {
        const QString name = sql.mid(from, to - from);
        if (!names.contains(name))
            names << name;
    });
    return names;
}

// Every occurrence becomes its own "?" and its own entry, without the colon and upper-cased: "A =
// :id OR B = :Id" gives "A = ? OR B = ?" and ["ID", "ID"].
QString PositionalSql(const QString& sql, QStringList* names) {
    QString out;
    qsizetype copied = 0;
    scanPlaceholders(sql, [&](qsizetype from, qsizetype to) {
        out += QStringView(sql).mid(copied, from - copied);
        out += QLatin1Char('?');
        names->append(sql.mid(from + 1, to - from - 1).toUpper());
        copied = to;
    });
    // No placeholder was found, since one at position 0 would still move copied past 0; the text
    // is returned as it is.
    if (copied == 0)
        return sql;
    // The text after the last placeholder.
    out += QStringView(sql).mid(copied);
    return out;
}

DbStatement::DbStatement(DbConnection& connection, QString componentName)
    : m_connection(connection), m_name(std::move(componentName)),
      m_rows(std::make_unique<fb::Rows>()) {}

DbStatement::~DbStatement() = default;

void DbStatement::setSql(const QStringList& lines) {
    // Equal lines keep the prepared statement and any open rows. Other lines close the rows and
    // drop the pointer, so the next prepare() fetches a statement for the new text.
    if (lines == m_lines)
        return;
    close();
    m_lines = lines;
    m_text = m_lines.join(QLatin1Char('\n'));
    m_prepared = nullptr;
}

void DbStatement::appendSql(const QString& line) {
    // Closes and drops the prepared statement even when the appended line is empty.
    close();
    m_lines.append(line);
    m_text = m_lines.join(QLatin1Char('\n'));
    m_prepared = nullptr;
}

void DbStatement::setParam(const QString& name, const QVariant& value) {
    // A value that fails the check throws before anything is stored. Names match without regard to
    // case, and a rebind keeps the first spelling.
    CheckWin1251(value);
    for (auto& [key, v] : m_params)
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    m_params.emplace_back(name, value);
}

void DbStatement::setPositionalParams(std::vector<QVariant> values) {
    // Every value is checked before any is kept, so one failure leaves the previous positional
    // values in place.
    for (const QVariant& v : values)
        CheckWin1251(v);
    m_positional = std::move(values);
}

fb::Prepared& DbStatement::prepare() {
    m_connection.ensureConnected();
    // The pointer is reused only within the epoch it was obtained in.
    if (!m_prepared || m_preparedEpoch != m_connection.cacheEpoch()) {
        // Cleared first, so a throwing prepared() leaves no old pointer behind.
        m_prepared = nullptr;
        fb::Prepared& p = m_connection.prepared(m_text);
        m_prepared = &p;
        m_preparedEpoch = m_connection.cacheEpoch();
    }
    return *m_prepared;
}

void DbStatement::prepareAhead() noexcept {
    // Works only for a connected, remote database. A failure is swallowed and leaves no prepared
    // statement behind.
    if (!m_connection.connected() || !DatabasePath::isRemote(m_connection.database()))
        return;
    try {
        prepare();
    } catch (...) {
        m_prepared = nullptr;
    }
}

std::vector<const QVariant*> DbStatement::boundValues(const fb::Prepared& prepared) const {
    return valuesOfMarks(prepared.paramNames());
}

QString DbStatement::busyWhat() const {
    // Compiled once. "UPDATE OR INSERT INTO" is tried before "UPDATE" so its target is not read as
    // "OR". For example, "update orders set ..." gives "Записи таблицы ORDERS"; any other text
    // falls back to the component name.
    static const QRegularExpression target(
        QStringLiteral(
            "^\\s*(?:UPDATE\\s+OR\\s+INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|INSERT\\s+INTO|"
            "MERGE\\s+INTO)\\s+\"?([\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = target.match(m_text);
    if (m.hasMatch())
        return QStringLiteral("Записи таблицы %1").arg(m.captured(1).toUpper());
    return QStringLiteral("Данные запроса %1").arg(m_name);
}

void DbStatement::open() {
    open(RowFilter());
}

QVariant DbStatement::rowValue(int row, int column) const {
    // Out-of-range indices give a null value.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows->columnCount())
        return {};
    return m_rows->value(row, column);
}

std::optional<QByteArrayView> DbStatement::rowBytes(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows->columnCount())
        return std::nullopt;
    return m_rows->varyingBytes(row, column);
}

void DbStatement::open(const RowFilter& keep) {
    m_connection.repeatOnceAfterLoss([&] { openOnce(keep); });
}

void DbStatement::openOnce(const RowFilter& keep) {
    // Values are gathered before the run, as pointers into the bound parameters.
    close();
    fb::Prepared& p = prepare();
    const std::vector<const QVariant*> values = boundValues(p);
    fb::Rows& rows = *m_rows;
    rows.reset(&p, m_connection.cacheEpoch());
    // The first argument is the flag that runUnprepared calls writes: set for statements that
    // return no rows.
    m_connection.run(
        !p.returnsRows(), [this] { return busyWhat(); },
        [&](Firebird::ITransaction* transaction) {
            // Cleared at the start of every run of the callback, so no rows are left from an
            // earlier attempt.
            rows.clear();
            auto* status = m_connection.status().get();
            Firebird::IAttachment* attachment = m_connection.attachment();
            p.bind(status, attachment, transaction, values);
            DbTrace::note("open", m_text);
            if (!p.returnsRows()) {
                // Without output columns there is no buffer. With them (for example a RETURNING
                // clause), a single appended row receives the outputs.
                if (rows.columnCount() == 0) {
                    p.execute(status, transaction, nullptr);
                    return;
                }
                p.execute(status, transaction, rows.append());
                rows.readBlobs(status, attachment, transaction);
                return;
            }
            Firebird::IResultSet* cursor = p.openCursor(status, transaction);
            try {
                // Each fetch first appends a slot. A row that keep rejects is dropped at once, so
                // only kept rows stay in memory.
                while (cursor->fetchNext(status, rows.append()) == Firebird::IStatus::RESULT_OK) {
                    rows.readBlobs(status, attachment, transaction);
                    if (keep && !keep(rows.count() - 1))
                        rows.dropLast();
                }
                // Removes the slot appended for the final fetch, which found no row.
                rows.dropLast();
                cursor->close(status);
            } catch (...) {
                // On an error the cursor is released instead of closed, and the error goes on.
                cursor->release();
                throw;
            }
        });
    m_fields = rows.names();
    m_open = true;
    m_pos = 0;
}

void DbStatement::execute() {
    m_connection.repeatOnceAfterLoss([&] { executeOnce(); });
}

void DbStatement::executeOnce() {
    close();
    fb::Prepared& p = prepare();
    // DDL takes its own path through runDdl.
    if (p.isDdl()) {
        runDdl();
        return;
    }
    const std::vector<const QVariant*> values = boundValues(p);
    m_connection.run(
        true, [this] { return busyWhat(); },
        [&](Firebird::ITransaction* transaction) {
            auto* status = m_connection.status().get();
            p.bind(status, m_connection.attachment(), transaction, values);
            DbTrace::note("execute", m_text);
            // Any rows or outputs are fetched into nothing and discarded.
            if (p.returnsRows()) {
                p.openCursor(status, transaction)->close(status);
            } else if (!p.outputs().empty()) {
                std::vector<unsigned char> out(p.outputLength());
                p.execute(status, transaction, out.data());
            } else {
                p.execute(status, transaction, nullptr);
            }
        });
    // Zero unless the statement changes data. In that case the count is unknown, and the
    // statement, its run count and the epoch are recorded so rowsAffected() can tell whether
    // anything has run it since.
    m_rowsAffected = 0;
    if (p.changesData()) {
        m_rowsAffected.reset();
        m_counted = &p;
        m_countedRun = p.runs();
        m_countedEpoch = m_connection.cacheEpoch();
    }
}

void DbStatement::executeUncounted() {
    // Falls back to a prepared execute() when the unprepared path declines.
    if (!runUnprepared(true, {}, nullptr))
        execute();
}

std::vector<QVariant> DbStatement::executeReturning(const std::vector<QMetaType::Type>& types) {
    std::vector<fb::Output> outputs;
    // Each type becomes an unnamed numeric output.
    for (const QMetaType::Type t : types)
        outputs.push_back(fb::Output::number({}, t));
    return executeReturningRow(outputs);
}

std::vector<QVariant> DbStatement::executeReturningRow(const std::vector<fb::Output>& outputs) {
    fb::Row got;
    if (fb::describableOutputs(outputs) && runUnprepared(true, outputs, &got))
        return fb::valuesOf(got);
    // Prepared fallback: the first row's columns are copied by position, and an empty result
    // leaves every value null.
    open();
    std::vector<QVariant> row(outputs.size());
    if (!isEmpty())
        for (size_t i = 0; i < outputs.size(); ++i)
            row[i] = value(int(i));
    close();
    return row;
}

void DbStatement::openRow(const std::vector<fb::Output>& columns) {
    fb::Row got;
    try {
        // A DbError other than a lost connection is swallowed here, and the text then runs through
        // open().
        if (fb::describableOutputs(columns) && runUnprepared(false, columns, &got)) {
            m_rows->take(got);
            m_fields = m_rows->names();
            m_open = true;
            m_pos = 0;
            return;
        }
    } catch (const DbError& e) {
        // The text is prepared from now on, and tells what it finds as it is.
        if (e.connectionLost())
            throw;
    }
    open();
}

bool DbStatement::runUnprepared(bool writes, const std::vector<fb::Output>& outputs, fb::Row* row) {
    QStringList names;
    // The text never has its own "?" marks when a name could be bound, because those take their
    // values from m_positional.
    const QString positional = PositionalSql(m_text, &names);
    const std::vector<const QVariant*> values = valuesOfMarks(names);
    // Marks of its own the text would leave unbound: as execute() binds them.
    const bool unboundMarks = m_positional.empty() && m_text.contains(QLatin1Char('?'));
    if (unboundMarks || !fb::describable(values) || !m_connection.runsUnprepared(m_text))
        return false;
    close();
    m_connection.repeatOnceAfterLoss([&] {
        // ensureConnected runs inside the repeated callback, so a second attempt reconnects first.
        m_connection.ensureConnected();
        m_connection.run(
            writes, [this] { return busyWhat(); },
            [&](Firebird::ITransaction* transaction) {
                DbTrace::note("execute unprepared", m_text);
                fb::Row got =
                    fb::executeImmediate(m_connection.status().get(), m_connection.attachment(),
                                         transaction, positional, values, outputs);
                if (row)
                    *row = std::move(got);
            });
    });
    // No prepared statement is left to ask, so a later rowsAffected() throws.
    m_rowsAffected.reset();
    m_counted = nullptr;
    return true;
}

std::vector<const QVariant*> DbStatement::valuesOfMarks(const QStringList& names) const {
    std::vector<const QVariant*> values;
    // Positional values win outright, and the names are then ignored.
    if (!m_positional.empty()) {
        for (const QVariant& v : m_positional)
            values.push_back(&v);
        return values;
    }
    for (const QString& name : names) {
        const QVariant* value = nullptr;
        for (const auto& [key, v] : m_params)
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                value = &v;
                break;
            }
        // An unbound name gives a null pointer in its place. The pointers stay valid only until
        // the parameters change.
        values.push_back(value);
    }
    return values;
}

void DbStatement::runDdl() {
    // A kept statement holds the tables it reads; a change of metadata must not
    // find them in use, so every kept statement goes first.
    m_connection.dropPrepared();
    // Every kept statement was just dropped, so this pointer must go too.
    m_prepared = nullptr;
    // Owned here and freed when runDdl returns; the cache never sees it.
    std::unique_ptr<fb::Prepared> p = m_connection.prepareUncached(m_text);
    const std::vector<const QVariant*> values = boundValues(*p);
    m_connection.run(
        true, [this] { return busyWhat(); },
        [&](Firebird::ITransaction* transaction) {
            auto* status = m_connection.status().get();
            p->bind(status, m_connection.attachment(), transaction, values);
            p->execute(status, transaction, nullptr);
        });
    m_rowsAffected = 0;
}

int DbStatement::rowsAffected() {
    // Once asked, the count is cached until the next run.
    if (m_rowsAffected)
        return *m_rowsAffected;
    if (!m_counted)
        throw DbError(
            QStringLiteral("Запрос %1 выполнен без подсчета измененных записей").arg(m_name));
    // Example: execute() sets m_countedRun to runs(); any later run of the same text moves runs()
    // on, and the count is refused.
    if (m_countedEpoch != m_connection.cacheEpoch() || m_counted->runs() != m_countedRun)
        throw DbError(QStringLiteral("Запрос %1 выполнен снова: число измененных записей "
                                     "прежнего выполнения неизвестно")
                          .arg(m_name));
    m_rowsAffected = int(m_connection.affectedRows(*m_counted));
    return *m_rowsAffected;
}

void DbStatement::close() {
    // The prepared statement and parameters are kept; only the rows and the position are reset.
    m_open = false;
    m_rows->clear();
    m_fields.clear();
    m_pos = 0;
}

int DbStatement::describedLength(const QString& field) const {
    const int column = fieldIndex(field);
    // An unknown field gives 0 without touching the rows.
    return column < 0 ? 0 : fb::characterLength(m_rows->field(column));
}

int DbStatement::rowCount() const {
    return m_rows->count();
}

bool DbStatement::seek(int row) {
    // An out-of-range row leaves the position unchanged.
    if (row < 0 || row >= rowCount())
        return false;
    m_pos = row;
    return true;
}

int DbStatement::fieldIndex(const QString& field) const {
    // A linear search without regard to case; with duplicate names the first wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DbStatement::value(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(field));
    return value(i);
}

QVariant DbStatement::value(int column) const {
    // Past the last row, or with a bad column, the value is null.
    if (eof() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows->value(m_pos, column);
}

bool DbStatement::locate(const QString& field, const QVariant& value) {
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    const int n = rowCount();
    for (int r = 0; r < n; ++r) {
        const QVariant v = m_rows->value(r, col);
        // Numeric values compare as doubles, so a stored int 5 matches QVariant(5.0). Strings and
        // nulls compare with QVariant equality.
        const bool equal = (v.canConvert<double>() && value.canConvert<double>() && !v.isNull() &&
                            v.typeId() != QMetaType::QString)
                               ? v.toDouble() == value.toDouble()
                               : v == value;
        if (equal) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

void DbStatement::release() {
    // The next open or execute prepares again.
    close();
    m_prepared = nullptr;
}

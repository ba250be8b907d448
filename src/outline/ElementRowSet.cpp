/*
 * Keeps a query's rows in memory as a Qt table model, with one current row and a one-row edit
 * buffer. open binds the saved parameters, reads every row, closes the query, resets the model and
 * puts the cursor on the first row, or on -1 when there are none. edit writes into a copy of the
 * current row and records which fields changed. post hands the stored and edited rows to the
 * applier and then stores the edit; cancel or a move to another row drops it. setData does edit
 * and post in one step for the grid. KeyedUpdateApplier supplies an applier that writes the
 * changed fields as a keyed UPDATE.
 */
#include "outline/ElementRowSet.h"

#include "core/Helpers.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"

ElementRowSet::ElementRowSet(DbStatement& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {}

void ElementRowSet::setParam(const QString& name, const QVariant& value) {
    m_params.insert(name, value);
}

void ElementRowSet::open() {
    // Every saved parameter is bound again on each open, so a value given once to setParam holds
    // for every later reopen.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        m_query.setParam(it.key(), it.value());
    // Closing first makes open run the query again even when it was still open.
    m_query.close();
    m_query.open();
    // The reset begins only after the query has opened, so when open throws, the model keeps its
    // old rows and views see no reset.
    beginResetModel();
    m_editing = false;
    m_fields = m_query.fieldNames();
    m_described.clear();
    // Described lengths are keyed by the upper-case field name, as the length lookups expect.
    for (const QString& field : m_fields)
        m_described.insert(field.toUpper(), m_query.describedLength(field));
    m_rows.clear();
    m_rows.reserve(size_t(m_query.rowCount()));
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        Row row;
        row.reserve(m_fields.size());
        for (int c = 0; c < m_fields.size(); ++c)
            row << m_query.value(c);
        m_rows.push_back(std::move(row));
    }
    m_query.close();
    m_open = true;
    // An empty result leaves no current row (-1), so value(field) then returns a null QVariant.
    m_current = m_rows.empty() ? -1 : 0;
    endResetModel();
    emit currentRowChanged(m_current);
}

void ElementRowSet::close() {
    beginResetModel();
    m_open = false;
    m_editing = false;
    m_rows.clear();
    m_current = -1;
    endResetModel();
    emit currentRowChanged(m_current);
}

void ElementRowSet::setColumns(const QList<Column>& columns) {
    // Each folder opened sets them again; the view is reset only when they change.
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ElementRowSet::setCurrentRow(int row) {
    moveTo(row);
}

bool ElementRowSet::moveTo(int row) {
    // An index out of range leaves the current row as it was and returns false. A real move
    // cancels a pending edit, so values typed and not posted are lost.
    if (row < 0 || row >= count())
        return false;
    if (row != m_current) {
        cancel();
        m_current = row;
        emit currentRowChanged(row);
    }
    return true;
}

void ElementRowSet::setFieldLength(const QString& field, int length) {
    m_lengths.insert(field.toUpper(), length);
}

int ElementRowSet::fieldLength(const QString& field) const {
    // Names are upper-cased, so "name" and "NAME" find the same entry; a field never set gives 0.
    return m_lengths.value(field.toUpper(), 0);
}

int ElementRowSet::describedLength(const QString& field) const {
    return m_described.value(field.toUpper(), 0);
}

int ElementRowSet::columnLength(int column) const {
    // A column outside the grid gives 0, the same as no known limit.
    return column >= 0 && column < m_columns.size() ? fieldLength(m_columns[column].field) : 0;
}

int ElementRowSet::fieldIndex(const QString& field) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ElementRowSet::value(int row, const QString& field) const {
    const int c = fieldIndex(field);
    if (row < 0 || row >= count() || c < 0)
        return {};
    // While an edit is pending, the current row is read from the buffer, so the grid shows typed
    // values before they are posted.
    if (m_editing && row == m_current)
        return m_editRow[c];
    return m_rows[size_t(row)][c];
}

bool ElementRowSet::locate(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0 || value.isNull())
        return false;
    for (int r = 0; r < count(); ++r) {
        const QVariant& v = m_rows[size_t(r)][c];
        // Two values compare as numbers only when neither is a string. For example, int 3 and
        // double 3.0 match, while QString "3" against int 3 compares the texts "3" and "3". A null
        // search value never matches.
        const bool numeric =
            v.typeId() != QMetaType::QString && value.typeId() != QMetaType::QString;
        if (numeric ? v.toDouble() == value.toDouble() : v.toString() == value.toString())
            return moveTo(r);
    }
    return false;
}

void ElementRowSet::edit(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0 || m_current < 0)
        return;
    // The first edit copies the stored row. Later edits add to that copy, and each changed field
    // is listed once, in the order it was first edited.
    if (!m_editing) {
        m_editRow = m_rows[size_t(m_current)];
        m_changed.clear();
        m_editing = true;
    }
    m_editRow[c] = value;
    if (!m_changed.contains(m_fields[c]))
        m_changed << m_fields[c];
}

void ElementRowSet::post() {
    if (!m_editing)
        return;
    // The applier runs only when some field changed. If it throws, the cache keeps the stored
    // values and the edit stays pending, because the assignment below is never reached.
    if (m_applier && !m_changed.isEmpty())
        m_applier(*this, m_rows[size_t(m_current)], m_editRow, m_changed);
    m_rows[size_t(m_current)] = m_editRow;
    m_editing = false;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

void ElementRowSet::cancel() {
    if (!m_editing)
        return;
    m_editing = false;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

int ElementRowSet::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ElementRowSet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ElementRowSet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = value(index.row(), m_columns[index.column()].field);
    // A null shows as an empty text in both the display and edit roles.
    if (v.isNull())
        return QString();
    // Codes are shown in full as typed, never as "3E+09".
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
        return CodeText(v.toDouble());
    return v;
}

QVariant ElementRowSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ElementRowSet::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly && index.column() < m_columns.size() &&
        !m_columns[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ElementRowSet::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || m_readOnly ||
        index.column() >= m_columns.size() || m_columns[index.column()].readOnly)
        return false;
    // Moving first cancels any edit still pending on another row before this one starts.
    moveTo(index.row());
    edit(m_columns[index.column()].field, value);
    try {
        post();
        return true;
    } catch (const std::exception& e) {
        // The failed edit is dropped before the handler and the signal run, so they see the row
        // with its stored values.
        cancel();
        if (m_onFailure)
            m_onFailure(e);
        emit editRefused(index, value);
        return false;
    }
}

// Placeholders follow the order of the changed fields. For example, changed {NAME, NPP} gives
// "UPDATE t SET NAME = :V0, NPP = :V1 WHERE key = :OLD_KEY". The row is matched by its stored key,
// so an edit of the key field itself still reaches the row. The connection is captured by
// reference and must outlive the applier.
ElementRowSet::Applier KeyedUpdateApplier(DbConnection& connection, const QString& table,
                                          const QString& keyField) {
    return [&connection, table,
            keyField](const ElementRowSet& set, const ElementRowSet::Row& stored,
                      const ElementRowSet::Row& edited, const QStringList& changed) {
        // Only our own field names reach the text; values are bound.
        QStringList assignments;
        for (int i = 0; i < changed.size(); ++i)
            assignments << QStringLiteral("%1 = :V%2").arg(changed[i]).arg(i);
        // One named statement per table is reused; its SQL and parameters are set again on every
        // call.
        DbStatement& st = connection.statement(QStringLiteral("apply_") + table);
        st.setSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_KEY")
                      .arg(table, assignments.join(QStringLiteral(", ")), keyField));
        st.clearParams();
        for (int i = 0; i < changed.size(); ++i)
            st.setParam(QStringLiteral("V%1").arg(i), edited[set.fieldIndex(changed[i])]);
        st.setParam(QStringLiteral("OLD_KEY"), stored[set.fieldIndex(keyField)]);
        RunInTransaction(connection, [&] { st.execute(); });
    };
}

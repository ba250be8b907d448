/*
 * Shows and edits a DBF table in a Qt view. The constructor records the physical numbers of the
 * table's records once, so records added later do not appear in it. Each data and setData call
 * first moves the table's shared cursor to the row's record, which keeps a view row tied to the
 * same record wherever the cursor was left.
 */
#include "medstat/ui/DbfGridModel.h"

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "core/Prompter.h"
#include "book/format/BookLocale.h"

DbfGridModel::DbfGridModel(DbfTable& table, Prompter& prompter, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_prompter(prompter) {
    for (bool more = m_table.first(); more; more = m_table.next())
        m_records.push_back(m_table.physicalRecord());
}

int DbfGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_records.size());
}

int DbfGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.fieldCount();
}

QVariant DbfGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Reading moves the cursor, so the const table has to be used as non-const here.
    auto& t = const_cast<DbfTable&>(m_table);
    t.goToPhysical(m_records[size_t(index.row())]);
    QString text = t.text(index.column()).trimmed();
    // Numbers are shown with the locale's decimal separator, while the stored text uses a point.
    if (m_table.field(index.column()).isNumeric())
        text.replace(u'.', BookLocale::decimalSeparator());
    return text;
}

QVariant DbfGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return m_table.field(section).name;
    // The vertical header shows row numbers starting at 1.
    return section + 1;
}

Qt::ItemFlags DbfGridModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool DbfGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_table.goToPhysical(m_records[size_t(index.row())]);
    try {
        QString text = value.toString().trimmed();
        const DbfField& field = m_table.field(index.column());
        // Both the locale's separator and a comma become a point, so "1,5" is accepted under any
        // locale.
        if (field.isNumeric())
            text.replace(BookLocale::decimalSeparator(), u'.').replace(u',', u'.');
        // A text is refused as a number is: cutting it would lose what was typed.
        else if (field.type == 'C' && EncodeText(m_table.codePage(), text).size() > field.length)
            throw DbfError(QStringLiteral("Текст \"%1\" не помещается в поле %2 (ширина %3)")
                               .arg(text, field.name)
                               .arg(field.length));
        // An empty text is stored as a null value.
        m_table.setValue(index.column(), text.isEmpty() ? QVariant() : QVariant(text));
        m_table.post();
    } catch (const DbfError& e) {
        // cancel discards the pending change, so a failed edit leaves the record as it was.
        m_table.cancel();
        m_prompter.error(e.message());
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

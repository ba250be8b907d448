/*
 * Reads report records into tables keyed by year, object, form and table, each keeping its rows in
 * first-seen order with an index by row code. load parses the key fields and counts records whose
 * keys are not numbers as skipped; find looks a table up and returns null when it is absent.
 */
#include "medstat/ReportTree.h"

#include "dbf/DbfTable.h"

void ReportTree::add(int year, int object, int form, int table, const QString& rowCode,
                     const std::array<double, kReportColumns>& values) {
    // operator[] creates an empty table for a new key.
    ReportTable& t = m_tables[Key{year, object, form, table}];
    // Every record added is counted, including one that replaces an existing row.
    ++m_records;
    const auto it = t.index.constFind(rowCode);
    // A repeated row code replaces the earlier values but keeps the row's place.
    if (it != t.index.constEnd()) {
        t.rows[size_t(*it)].values = values;
        return;
    }
    ReportRow row;
    row.code = rowCode;
    // For a code such as "1a", numeric is false and number is 0.
    row.number = rowCode.trimmed().toInt(&row.numeric);
    row.values = values;
    t.index.insert(rowCode, int(t.rows.size()));
    t.rows.push_back(std::move(row));
}

void ReportTree::load(DbfTable& file) {
    const int a1 = file.fieldByName(QStringLiteral("A1"));
    const int a2 = file.fieldByName(QStringLiteral("A2"));
    const int a4 = file.fieldByName(QStringLiteral("A4"));
    const int a5 = file.fieldByName(QStringLiteral("A5"));
    const int a6 = file.fieldByName(QStringLiteral("A6"));
    // Fields 0 … 4 are taken as the keys, so values start at field 5; a file with fewer value
    // fields leaves the remaining values at 0.
    const int values = std::min(kReportColumns, file.fieldCount() - 5);
    for (bool more = file.first(); more; more = file.next()) {
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        const int year = file.text(a1).trimmed().toInt(&ok1);
        const int object = file.text(a2).trimmed().toInt(&ok2);
        // Form is the first three characters of A4 and table the last four of A5: "0300100" gives
        // form 30, and "001002" gives table 1002.
        const int form = file.text(a4).trimmed().left(3).toInt(&ok3);
        const int table = file.text(a5).trimmed().right(4).toInt(&ok4);
        if (!(ok1 && ok2 && ok3 && ok4)) {
            ++m_skipped;
            continue;
        }
        std::array<double, kReportColumns> v{};
        for (int c = 0; c < values; ++c)
            v[size_t(c)] = file.number(c + 5);
        add(year, object, form, table, file.text(a6).trimmed(), v);
    }
}

const ReportTable* ReportTree::find(int year, int object, int form, int table) const {
    const auto it = m_tables.find(Key{year, object, form, table});
    return it == m_tables.end() ? nullptr : &it->second;
}

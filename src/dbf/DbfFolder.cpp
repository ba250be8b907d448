/*
 * Whole-file helpers over DbfTable that open the table by path for a single operation.
 */
#include "dbf/DbfFolder.h"

#include "dbf/DbfTable.h"

// An empty table gives 0; otherwise the first record seeds the maximum, so all-negative values are
// handled.
double DbfFolder::MaxOfField(const QString& path, const QString& field) {
    DbfTable t = DbfTable::open(path);
    const int f = t.fieldByName(field);
    bool any = false;
    double best = 0;
    for (t.first(); !t.eof(); t.next()) {
        const double v = t.number(f);
        if (!any || v > best)
            best = v;
        any = true;
    }
    return best;
}

// Deleted records reach the file only through the save that follows.
void DbfFolder::DeleteAll(const QString& path) {
    DbfTable t = DbfTable::open(path);
    t.deleteAll();
    t.save();
}

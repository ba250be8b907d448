#pragma once

#include <QString>

#include <vector>

class DbStatement;

// The fund tables' value columns and unique indexes and the directories' sizes as the
// server lists them, before they are weighed against the aggregation directories: read
// by a statement of their own, or with the storage periods at the start of a batch run.
struct FundStructureRow {
    QString kind; // C: a column, I: a unique index, E/P: the size of ELM/POK
    QString table;
    QString name;
    double number = 0; // an index inactive; a directory's size
    QString first, second; // an index's first two columns
};
using FundStructure = std::vector<FundStructureRow>;

// The statement listing them, six columns a row; withSizes adds the directories' sizes,
// which a user allowed the funds alone may not read.
QString FundStructureText(bool withSizes);
// The rows of those kinds of an open statement with the same columns.
FundStructure FundStructureRows(DbStatement& q);

#pragma once

#include "exchange/CellRequest.h"

#include <QString>
#include <QVariant>

#include <vector>

// One fund row as the references name it, written out plainly: its table, the
// comparison of its key columns and the values those compare with.
struct FundCell {
    QString table;
    QString where;
    std::vector<QVariant> keyValues;
    QStringList keyColumns;

    FundCell(const CellRequest& request, int aggrCount);
};

// A text of the funds read as a number: either decimal point, blanks around.
bool FundNumber(const QString& text, double& value);
// Firebird's words for a column or table added or dropped by another program.
bool NamesChangedStructure(const QString& serverText);

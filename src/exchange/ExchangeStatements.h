#pragma once

#include "exchange/CellRequest.h"

#include <QStringList>

#include <array>

// The statement texts of filling and storing, line by line: lines are replaced one
// at a time so that requests of the same shape keep their prepared statement.
namespace ExchangeStatements {

// " and KOD1=:KO1 and KOD2=:KO2 …"; empty for n = 0.
QString koList(int n);

// The reading statement of a table with "SELECT D1" as its first line.
QStringList readLines(FundTable table, int n);
// The first line for the request's value columns.
QString selectLine(const CellRequest& request);

struct StoreTexts {
    QStringList update;
    QStringList check;
    QStringList insert;
};
// The three storing statements of every table.
std::array<StoreTexts, 4> PrepareQueries(int n);

// Line 2 of an update and lines 3 and 5 of an insert for value column Dk.
QString updateValueLine(int k);
QString insertColumnLine(int k);
QString insertValueLine(int k);

// The statements of many cells at once. Their parameters follow the marks in order: for
// a read the bounds of each key column (low, high), for an insert the key then the
// values, for an update the values then the key.
QString tableName(FundTable table);
// KODFOLDER or KOD1..KODn, then KODPOK, KODPOK1, KODPOK2 and, operational, GOD.
QStringList keyColumnNames(FundTable table, int n);
// How a key column bounds the rows read: between two "?" marks, equal to one (an
// equality lets the server go down the unique key index past its first column), or
// between two without the column's own index (+0), when the other key column names
// far fewer rows: the server would otherwise join both foreign-key indexes, and one
// range over a thousand objects costs it every one of their fund rows.
enum class KeyBound { Range, Single, Unindexed };
// The key columns and the value columns cols of the rows within the bounds (a column
// without a bound given is a Range). keyIndex, the unique index over the key columns,
// is named in the statement's plan when the first key column is Single: a server whose
// index statistics were never computed (a database filled after it was made) would
// otherwise go down a foreign-key index over the second column and read the rows of
// every object in its range.
// selected, when given, stands for the key and value columns (the keys of several
// tables read in one statement).
QString bulkReadText(FundTable table, int n, const QList<int>& cols,
                     const QList<KeyBound>& bounds = {}, const QString& keyIndex = {},
                     const QString& selected = {});
QString bulkInsertText(FundTable table, int n, const QList<int>& cols);
QString bulkUpdateText(FundTable table, int n, const QList<int>& cols);

// The names the data module gives the statements.
QString readName(FundTable table);
QString updateName(FundTable table);
QString checkName(FundTable table);
QString insertName(FundTable table);

} // namespace ExchangeStatements

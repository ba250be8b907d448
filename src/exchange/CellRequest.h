#pragma once

#include "exchange/TableIdentification.h"

class Sheet;

#include <QList>
#include <QVarLengthArray>

#include <functional>
#include <optional>
#include <vector>

// The four tables of the data funds.
enum class FundTable { OperAgr, DolgAgr, OperElm, DolgElm };

// What one data cell asks of (or gives to) the funds.
struct CellRequest {
    int kodpok = 0;
    int kodpok1 = 0;
    int kodpok2 = 0;
    ElementRef object;
    std::array<ElementRef, 4> cuts{};
    int god = 0;          // 0 for the long-term fund
    QList<int> valueCols; // k of the Dk columns, in reading order
    bool range = false;   // several columns whose values are summed
    QString value;        // storing only

    bool operational() const { return god >= 1; }
    bool objectTable() const { return object.type >= kObjectsDirectoryType; }
    FundTable table() const;
};

// The identification of a cell without its period; nullopt when the cell is skipped.
std::optional<CellRequest> CellIdentification(const IdentVector& row, const IdentVector& col);

// The period the identification's bounds name. The row's period wins when its begin
// year is set.
PeriodBounds CellPeriod(const IdentVector& row, const IdentVector& col);

// Fills god and valueCols; false when the cell is skipped.
bool ResolvePeriodForRead(const PeriodBounds& period, const StoragePeriods& lists,
                          CellRequest& request);
bool ResolvePeriodForStore(const PeriodBounds& period, const StoragePeriods& lists,
                           CellRequest& request);

// Each data cell of an instance sheet that may name a fund value: not in a special
// column, not a crossed-out "X", identified; with its period, not yet resolved. step is
// told of every cell looked at, for the progress.
void ForEachIdentifiedCell(const Sheet& sheet, const TableIdentification& ident,
                           const std::vector<IdentVector>& cols,
                           const std::function<void(int row, int col, CellRequest& cell,
                                                    const PeriodBounds& period)>& visit,
                           const std::function<void()>& step = {});

// KO1..KOn, then KODPOK, KODPOK1, KODPOK2 and, operational, GOD.
QList<double> BuildKoVector(const CellRequest& request, int n);

// The key of the fund row a request names, as the statements compare it: KODFOLDER
// or KO1..KOn, then KODPOK, KODPOK1, KODPOK2 and, operational, GOD.
// Doubles: object and node codes need not be whole.
using FundKey = QVarLengthArray<double, 16>;
FundKey FundKeyValues(const CellRequest& request, int aggrCount);

// Binds the key of a fund row (object or KO vector, indicator, attributes and, for the
// operational funds, the year) to a prepared fund statement.
class DbStatement;
void BindFundKeys(DbStatement& q, const CellRequest& request, int aggrCount);

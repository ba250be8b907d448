#pragma once

#include "exchange/CellRequest.h"
#include "exchange/ExchangeContext.h"

#include <optional>
#include <vector>

// The fund values a table's cells name, as storing would write them: what the journal
// is asked about for one cell or for a whole table.
namespace JournalPlaces {

// The value body cell (row, col) of an instance sheet names; nullopt when it names none
// (not a data cell, a special column, a period storing would not write).
std::optional<CellRequest> At(ExchangeContext& ctx, int sheet, int row, int col);
// The values every instance sheet names.
std::vector<CellRequest> OfTable(ExchangeContext& ctx);

} // namespace JournalPlaces

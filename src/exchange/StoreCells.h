#pragma once

#include "exchange/CellRequest.h"
#include "exchange/ExchangeContext.h"

#include <utility>
#include <vector>

// What a store writes of one instance sheet: every visible data cell that names a fund
// value and holds something to store (empty and zero cells too when storeEmpty), in row
// order. The progress steps once per cell looked at.
struct StoreCells {
    std::vector<CellRequest> requests;
    std::vector<std::pair<int, int>> cells; // row and column of each request
};

StoreCells CollectStoreCells(ExchangeContext& ctx, int sheet, const TableIdentification& ident,
                             bool storeEmpty);

/*
 * Finds the fund values a table's cells name by reading the sheet geometry and identification and
 * resolving each cell's row and column vectors into a CellRequest with a period storing would
 * write. At handles one cell with the same bounds and special-column checks storing applies;
 * OfTable reuses CollectStoreCells for every instance sheet with storeEmpty set, so empty and zero
 * cells count too.
 */
#include "exchange/JournalPlaces.h"

#include "book/model/Workbook.h"
#include "exchange/StoreCells.h"

using namespace TableLayout;

namespace JournalPlaces {

std::optional<CellRequest> At(ExchangeContext& ctx, int sheet, int row, int col) {
    IdentModel& model = ctx.model;
    model.readGeometry();
    if (!model.isInstanceSheet(sheet))
        return std::nullopt;
    const TableIdentification ident = ReadIdentification(model, false);
    if (row < ident.firstBodyRow() || row > ident.lastRow || col < kFirstDataCol ||
        col > ident.lastCol || ident.colKind(col) != SpecialKind::None)
        return std::nullopt;
    const std::vector<IdentVector> cols = EffectiveColumns(model, ident, sheet);
    // The effective columns start at kFirstDataCol, so that column is index 0.
    const IdentVector& colVector = cols[size_t(col - kFirstDataCol)];
    auto request = CellIdentification(ident.row(row), colVector);
    if (!request ||
        !ResolvePeriodForStore(CellPeriod(ident.row(row), colVector), ctx.lists, *request))
        return std::nullopt;
    return request;
}

std::vector<CellRequest> OfTable(ExchangeContext& ctx) {
    IdentModel& model = ctx.model;
    model.readGeometry();
    const TableIdentification ident = ReadIdentification(model, false);
    std::vector<CellRequest> out;
    if (ident.hasBody())
        for (int s = 1; s <= model.instanceCount(); ++s) {
            StoreCells found = CollectStoreCells(ctx, s, ident, true);
            std::move(found.requests.begin(), found.requests.end(), std::back_inserter(out));
        }
    return out;
}

} // namespace JournalPlaces

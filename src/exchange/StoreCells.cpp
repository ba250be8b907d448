/*
 * Scans one instance sheet's body, row by row and column by column, and collects a CellRequest
 * with its value for each cell storing would write, together with the cell's row and column. A
 * cell is skipped when hidden, in a special column, empty or "0" without storeEmpty, not
 * identified, holding "X", or with a period that does not resolve. The requests and cells vectors
 * stay in step index by index.
 */
#include "exchange/StoreCells.h"

#include "exchange/CellValues.h"
#include "table/ExchangeView.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

StoreCells CollectStoreCells(ExchangeContext& ctx, int sheet, const TableIdentification& ident,
                             bool storeEmpty) {
    const std::vector<IdentVector> cols = EffectiveColumns(ctx.model, ident, sheet);
    const Sheet& sh = ctx.model.book().sheet(sheet);
    StoreCells found;
    for (int r = ident.firstBodyRow(); r <= ident.lastRow; ++r) {
        for (int c = kFirstDataCol; c <= ident.lastCol; ++c) {
            ctx.view.stepProgress();
            if (sh.rowHidden(r) || sh.colHidden(c) || ident.colKind(c) != SpecialKind::None)
                continue;
            const QString value = CellValues::storeText(sh, r, c);
            if ((value.isEmpty() || value == QLatin1String("0")) && !storeEmpty)
                continue;
            const IdentVector& colVector = cols[size_t(c - kFirstDataCol)];
            auto request = CellIdentification(ident.row(r), colVector);
            if (!request || value == QLatin1String("X"))
                continue;
            if (!ResolvePeriodForStore(CellPeriod(ident.row(r), colVector), ctx.lists, *request))
                continue;
            request->value = value;
            found.requests.push_back(std::move(*request));
            found.cells.emplace_back(r, c);
        }
    }
    return found;
}

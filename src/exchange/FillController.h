#pragma once

#include "exchange/CellRequest.h"
#include "exchange/ExchangeContext.h"

class FundRows;

// Fills the data cells of one or all instance sheets with the values the data
// funds hold for their identification. Reads the funds only: the rows a sheet needs
// of the sheets are read together (FundRows), then placed cell by cell.
class FillController {
public:
    explicit FillController(ExchangeContext& ctx) : m_ctx(ctx) {}

    // The tender allocation fills the active sheet only and asks nothing.
    void setTenderMode(bool on) { m_tender = on; }

    // False when the command was cancelled or ended with an error.
    bool fill();
    // The instance sheets the last command filled (empty when it did not run).
    const QList<int>& filledSheets() const { return m_filled; }

private:
    struct Place {
        int sheet = 0;
        int row = 0;
        int col = 0;
    };
    // The cells of the sheets to fill and what each names in the funds.
    struct SheetCells {
        std::vector<CellRequest> requests;
        std::vector<Place> places;
    };
    void reportError(const QString& text);
    void gatherSheet(int sheet, const TableIdentification& ident, SheetCells& into);
    // sheets: those being filled, for the status line.
    void fillCells(const SheetCells& all, FundRows& funds, const QList<int>& sheets);
    // The cells [begin, end) of all.
    void fillPart(const SheetCells& all, size_t begin, size_t end, const std::vector<int>& sheetOf,
                  FundRows& funds);
    void fillCell(int sheet, int row, int col, const CellRequest& request, const FundRows& funds);
    void zeroBlankCells(int sheet);

    ExchangeContext& m_ctx;
    bool m_tender = false;
    QList<int> m_filled;
};

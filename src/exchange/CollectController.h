#pragma once

#include "exchange/CollectSums.h"
#include "exchange/ExchangeContext.h"

// "Собрать с подчиненных": the data cells that name aggregation nodes get the sum of
// the values the objects attached to those nodes hold in the object funds. Reads the
// funds only; the cells are chosen by the rules of filling, and a sheet's sums are
// read together (CollectSums).
class CollectController {
public:
    explicit CollectController(ExchangeContext& ctx) : m_ctx(ctx) {}

    // False when the command was cancelled or a sheet ended with an error.
    bool collect();
    // The instance sheets the last command went over (empty when it did not run).
    const QList<int>& collectedSheets() const { return m_collected; }

    // The cells of a sheet that are collected, in the order they are written.
    std::vector<CollectRequest> requestsOf(int sheet, const TableIdentification& ident,
                                           const std::vector<IdentVector>& cols) const;

private:
    bool namesPeriodEnd(const PeriodBounds& period) const;
    void collectSheet(int sheet, const TableIdentification& ident);
    void reportError(const QString& text);

    ExchangeContext& m_ctx;
    QList<int> m_collected;
};

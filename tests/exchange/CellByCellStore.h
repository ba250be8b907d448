#pragma once

#include "exchange/ExchangeContext.h"

#include <QStringList>

struct CellRequest;
struct TableIdentification;

// What storing every instance sheet must leave in the funds, worked out one cell at a
// time with plain statements: a count of the cell's fund rows, then an UPDATE of the one
// row or an INSERT of a new one. A sheet that fails is rolled back and the rest is not
// stored. Nothing is asked; messages() holds what the user must be told.
class CellByCellStore {
public:
    CellByCellStore(ExchangeContext& ctx, bool storeEmpty) : m_ctx(ctx), m_storeEmpty(storeEmpty) {}

    bool run();
    const QStringList& messages() const { return m_messages; }

private:
    bool storeSheet(int sheet, const TableIdentification& ident);
    void storeCell(const CellRequest& request, const QString& value);
    QString failure(int sheet, int row, int col, const CellRequest& request,
                    const QString& serverText);

    ExchangeContext& m_ctx;
    bool m_storeEmpty;
    QStringList m_messages;
};

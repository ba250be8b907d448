#pragma once

#include "exchange/ExchangeContext.h"

#include <QStringList>

struct CellRequest;
struct TableIdentification;

// What filling every instance sheet must show, worked out one cell at a time with a
// plain SELECT of the cell's fund row: one row gives its value (a range the sum of its
// values), none or several clear a value the cell held. The first sheet that fails ends
// the fill; the active sheet's blank body cells then read 0. Nothing is asked;
// messages() holds what the user must be told.
class CellByCellFill {
public:
    explicit CellByCellFill(ExchangeContext& ctx) : m_ctx(ctx) {}

    bool run();
    const QStringList& messages() const { return m_messages; }

private:
    bool fillSheet(int sheet, const TableIdentification& ident);
    void fillCell(int sheet, int row, int col, const CellRequest& request);

    ExchangeContext& m_ctx;
    QStringList m_messages;
};

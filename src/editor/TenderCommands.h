#pragma once

#include "editor/EditorContext.h"

class ExchangeCommands;
class TenderController;

// "Тендер": the consolidated order, its analysis, the orders per supplier and the allocation;
// a right click in the consolidated order replaces a supplier.
class TenderCommands : public EditorCommands {
public:
    TenderCommands(EditorContext& ctx, ExchangeCommands& exchange);

    void addTo(QMenu* tender);
    // Opens "Замена поставщика" when the row is one of the consolidated order's; true
    // when the click was taken.
    bool replaceSupplierAt(int row);

private:
    void run(bool (TenderController::*command)());
    void fitResultColumns();

    ExchangeCommands& m_exchange;
};

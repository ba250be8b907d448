#pragma once

#include "editor/EditorContext.h"

#include <functional>
#include <optional>

class CalcCommands;
class EditCommands;
class ExchangeView;
struct ExchangeContext;

// "Данные": filling the table from the database, storing it there and collecting over
// subordinate objects. None of them can be undone.
class ExchangeCommands : public EditorCommands {
public:
    ExchangeCommands(EditorContext& ctx, CalcCommands& calc, EditCommands& edit);

    void addTo(QMenu* data);

    // The tender allocation fills the active sheet only, without the question.
    void fill(bool tenderMode = false);
    void store();
    void collect();

private:
    std::optional<ExchangeContext> exchangeContext(ExchangeView& view);
    // The one course of the three: the context, the work with undo suspended, the undo
    // steps forgotten.
    void exchange(const QString& command, const std::function<void(ExchangeContext&)>& work);

    CalcCommands& m_calc;
    EditCommands& m_edit;
};

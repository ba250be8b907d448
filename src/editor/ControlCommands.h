#pragma once

#include "editor/EditorContext.h"

enum class ControlLine;

// Control conditions: their entry over a row or a column, the control run and the list
// of conditions, whose findings go to the protocol window; a rule met while typing.
class ControlCommands : public EditorCommands {
public:
    explicit ControlCommands(EditorContext& ctx);

    void addTo(QMenu* calc);
    void runControl();

private:
    void enterCondition(ControlLine line);
    void listConditions();
    void validationFailed(const QString& message, bool* showMessage, int* action);
};

#pragma once

#include "editor/EditorContext.h"
#include "table/ident/IdentCommands.h"

#include <memory>

// "Идентификация": the mode switches of the menu and the tool bar, the hide commands, the
// options, special identification, the internal codes and the identification test.
// Which commands each mode leaves enabled is IdentCommands' to say.
class IdentMenuCommands : public EditorCommands {
public:
    explicit IdentMenuCommands(EditorContext& ctx);
    ~IdentMenuCommands();

    void addModes(QMenu* ident);
    void addCommands(QMenu* ident);
    // The switches, the hide commands and the title kind box, once every action exists.
    void wire();

    IdentCommands& switches() { return *m_commands; }
    // "Тестирование": the findings go to the protocol window.
    void testIdentification();

private:
    void switchMode(IdentMode mode);
    void hideRows();
    void hideCols();
    void hideSubordinate();
    void titleKindChosen(const QString& name, int id);
    void showSpecial();

    std::unique_ptr<CommandSet> m_commandSet;
    std::unique_ptr<IdentCommands> m_commands;
};

#pragma once

#include "editor/EditorContext.h"

// "Листы": inserting, deleting and choosing sheets, the accompanying text, protection and
// the hidden column-count command.
class SheetCommands : public EditorCommands {
public:
    explicit SheetCommands(EditorContext& ctx);

    // `edit` shows the text tick too, as it opens.
    void addTo(QMenu* sheets, QMenu* edit);
    // sbMaxCol: hidden, as miMaxCol is.
    void addColumnCount(QToolBar* bar);

private:
    void insertSheet();
    void deleteSheet();
    void listSheets();
    void showText(bool shown);
    void lockSheet();
    void setColumnCount();
};

#pragma once

#include "table/EditingCommands.h"
#include "editor/EditorContext.h"

// "Правка" with undo and redo, sorting on the tool bar, and the editing parts of "Вид":
// zeros and empty lines, the headings, freezing and the zoom box.
class EditCommands : public EditorCommands {
public:
    explicit EditCommands(EditorContext& ctx);

    void addTo(QMenu* edit);
    // imZero … imHideCol; the identification commands wire the last three.
    void addShowCommands(QMenu* view);
    void addHeadings(QMenu* view);
    void addSorting(QToolBar* bar);
    void addZoom(QToolBar* bar);

    // "Отменить" and "Повторить" name the steps they would take.
    void showUndo();
    // A command that cannot be taken back (it talks to the database) clears the steps.
    void forgetUndo(const QString& command);

private:
    void insertDelete(bool insert);
    void undo(bool redo);
    void showEmptyRows(bool on);
    void showEmptyCols(bool on);

    EditingCommands m_editing;
};

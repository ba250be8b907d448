/*
 * Builds a table editor on the stack, runs its modal edit of the given table, and returns once the
 * window closes.
 */
#include "editor/TableEditorLauncher.h"

#include "core/Prompter.h"
#include "table/TableRef.h"
#include "editor/TfmKisTabl.h"

void OpenTable(TdmMSSQL& dm, Prompter& prompter, const TableRef& table, QWidget* parent) {
    TfmKisTabl editor(dm, prompter, parent);
    editor.editTable(table);
}

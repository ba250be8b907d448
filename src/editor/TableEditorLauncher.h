#pragma once

class Prompter;
class QWidget;
class TdmMSSQL;
struct TableRef;

// What the collections window calls to edit a table it has read: shows the table editor
// modally. Raising and lowering the in-use count stays with the caller.
void OpenTable(TdmMSSQL& dm, Prompter& prompter, const TableRef& table,
               QWidget* parent = nullptr);

#pragma once

#include "editor/EditorContext.h"

class PrintCommands;

// "Открыть внешний файл", "Сохранить " and "Сохранить как .." of "Файл".
class FileCommands : public EditorCommands {
public:
    FileCommands(EditorContext& ctx, PrintCommands& print);

    void addTo(QMenu* file);
    void save();

private:
    void saveAs();
    void openOutside();

    PrintCommands& m_print;
};

#pragma once

#include "editor/EditorContext.h"

#include <memory>

class QMenu;
class TfmValueHistory;

// The body cell's right-click menu with "История значения": who changed the value the
// cell names, when, and from what.
class JournalCommands : public EditorCommands {
public:
    explicit JournalCommands(EditorContext& ctx);
    ~JournalCommands();

    // True when the click was on a body cell of an instance sheet and the menu opened.
    bool rightClick(int row, int col);
    // The window of the value the cell names.
    void showHistory(int row, int col);

private:
    QMenu* m_menu = nullptr;
    int m_row = 0;
    int m_col = 0;
    std::unique_ptr<TfmValueHistory> m_window;
};

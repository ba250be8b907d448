#pragma once

class QKeyEvent;
class TBook;

// The control's keyboard outside the cell editor: arrows, pages, Home and End move the
// active cell (with Shift the selection's far corner, with Ctrl to the edge of the data),
// Ctrl+Page Up/Down change sheets, the clipboard keys, F2, Delete and typing start or
// clear an entry.
class KeyboardInput {
public:
    explicit KeyboardInput(TBook& view) : m_view(view) {}

    // False when the key is not the control's (the widget's own handling follows).
    bool press(QKeyEvent* e);
    // The moving keys alone, also for an edit ended by an arrow.
    bool navigate(QKeyEvent* e);

private:
    TBook& m_view;
};

#pragma once

#include "table/pick/PickedEntry.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QToolBar;

// What the directory pickers of the editor share: a caption and a help context, and a
// tool bar led by "Перенести в таблицу", which hands the choice to the editor; a
// transfer the editor takes closes the window.
class PickerDialog : public QDialog {
    Q_OBJECT
public:
    using Transfer = std::function<bool(const QList<PickedEntry>&)>;
    void setTransfer(Transfer transfer) { m_transfer = std::move(transfer); }

    QAction* SBtable;

protected:
    PickerDialog(int helpContext, const char* name, const QString& caption, QWidget* parent);

    // A command of the tool bar, after those added before.
    QAction* addCommand(const char* name, const QString& hint);
    // The tool bar above the picker's widgets (each with its stretch), the window at the
    // given size or wide enough for every command.
    void layOut(std::initializer_list<std::pair<QWidget*, int>> widgets, int width, int height);
    // Hands the choice to the editor; false when there is no one to take it or it refused.
    bool transfer(const QList<PickedEntry>& chosen);

private:
    QToolBar* m_bar;
    Transfer m_transfer;
};

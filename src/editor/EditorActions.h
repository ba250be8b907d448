#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

// The table editor's actions: children of the window, so that they are found by name,
// and wired through the one door of every command: an entry still being typed is part
// of what the command works on (Ctrl+S saves it); one the control will not take stops
// the command, and a tick it set goes back.
class EditorActions {
public:
    EditorActions(QWidget* window, std::function<bool()> finishEntry,
                  std::function<void()> refused);

    QWidget* window() const { return m_window; }
    QAction* find(const QString& name) const;
    QAction* find(const char* name) const { return find(QString::fromLatin1(name)); }

    // A new action of the window, in `menu` when one is given.
    QAction* add(QMenu* menu, const QString& name, const QString& caption, bool enabled = true);
    // A new action wired to `run`.
    QAction* command(QMenu* menu, const QString& name, const QString& caption,
                     std::function<void()> run);
    // A new checkable action wired to `run`, which is told the new tick.
    QAction* toggle(QMenu* menu, const QString& name, const QString& caption,
                    std::function<void(bool)> run);
    // A submenu of `menu` with its component name.
    QMenu* submenu(QMenu* menu, const QString& name, const QString& caption);
    // A button of `bar` with its own action.
    QAction* button(QToolBar* bar, const QString& name, const QString& caption,
                    const QString& hint = {});
    void wire(QAction* action, std::function<void()> run);
    void wire(const char* name, std::function<void()> run) { wire(find(name), std::move(run)); }

private:
    QWidget* m_window;
    std::function<bool()> m_finishEntry;
    std::function<void()> m_refused;
};

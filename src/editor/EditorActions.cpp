/*
 * Creates the table editor's actions as children of the window, named so that find can look them
 * up later. Every command runs through wire, which first asks finishEntry to commit the cell being
 * typed. Only when it agrees does the command run; otherwise a checkable action's tick is put back
 * and refused is called. command and toggle wire what they create, while add and button leave the
 * wiring to the caller.
 */
#include "editor/EditorActions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

EditorActions::EditorActions(QWidget* window, std::function<bool()> finishEntry,
                             std::function<void()> refused)
    : m_window(window), m_finishEntry(std::move(finishEntry)), m_refused(std::move(refused)) {}

QAction* EditorActions::find(const QString& name) const {
    // findChild searches the window's whole child tree and returns one match, or nullptr when no
    // object has the name.
    return m_window->findChild<QAction*>(name);
}

QAction* EditorActions::add(QMenu* menu, const QString& name, const QString& caption,
                            bool enabled) {
    auto* a = new QAction(caption, m_window);
    a->setObjectName(name);
    a->setEnabled(enabled);
    if (menu)
        menu->addAction(a);
    return a;
}

QAction* EditorActions::command(QMenu* menu, const QString& name, const QString& caption,
                                std::function<void()> run) {
    QAction* a = add(menu, name, caption);
    wire(a, std::move(run));
    return a;
}

QAction* EditorActions::toggle(QMenu* menu, const QString& name, const QString& caption,
                               std::function<void(bool)> run) {
    QAction* a = add(menu, name, caption);
    a->setCheckable(true);
    // Qt has already flipped the tick when triggered fires, so run receives the new state.
    wire(a, [a, run = std::move(run)] { run(a->isChecked()); });
    return a;
}

QMenu* EditorActions::submenu(QMenu* menu, const QString& name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->menuAction()->setObjectName(name);
    return sub;
}

QAction* EditorActions::button(QToolBar* bar, const QString& name, const QString& caption,
                               const QString& hint) {
    QAction* a = bar->addAction(caption);
    a->setObjectName(name);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

void EditorActions::wire(QAction* action, std::function<void()> run) {
    QObject::connect(action, &QAction::triggered, m_window, [this, action, run = std::move(run)] {
        if (!m_finishEntry()) {
            // Flipping the tick back leaves the control as it was before the refused click.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            m_refused();
            return;
        }
        run();
    });
}

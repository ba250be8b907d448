/*
 * Builds and refreshes the "Справочники" menu of the collections window. The constructor adds the
 * menu with a fixed first entry, "Показатели", which opens TfmKisPok0. rebuild() keeps that first
 * entry, drops every later one and adds new ones from the controller's readDirectoryMenu(): a
 * "Независимые объекты" sub-menu with one action per directory name, then an optional objects
 * entry. The objects window is held through a QPointer, so it is reused across openings until
 * forgetObjects() deletes it.
 */
#include "catalogue/DirectoriesMenu.h"

#include "catalogue/CollectionsController.h"
#include "core/db/DbError.h"
#include "core/ui/MenuColumns.h"
#include "core/Prompter.h"
#include "directories/TfmKisAgr0.h"
#include "directories/TfmKisElm0.h"
#include "directories/TfmKisPok0.h"

#include <QMenu>
#include <QMenuBar>

DirectoriesMenu::DirectoriesMenu(const CollectionsMenuContext& context, QMenuBar* bar)
    : QObject(context.window), m_context(context) {
    m_menu = bar->addMenu(QStringLiteral("Справочники"));
    QAction* indicators = m_menu->addAction(QStringLiteral("Показатели"));
    connect(indicators, &QAction::triggered, this,
            [this] { TfmKisPok0::run(m_context.dm, m_context.prompter, m_context.window); });
}

void DirectoriesMenu::rebuild() {
    const QList<QAction*> entries = m_menu->actions();
    // Starts at 1 so the "Показатели" action from the constructor survives. The list was taken
    // before any removal, so the indexes stay valid.
    for (int i = 1; i < entries.size(); ++i) {
        m_menu->removeAction(entries[i]);
        // A sub-menu belongs to the menu, not to its action.
        if (QMenu* sub = entries[i]->menu())
            sub->deleteLater();
        // deleteLater hands the deletion to the event loop instead of destroying the action at
        // once.
        entries[i]->deleteLater();
    }
    // The old entries are already gone here, so if this read throws, the menu keeps only
    // "Показатели".
    const DirectoryMenuModel menu = m_context.controller->readDirectoryMenu();
    if (!menu.names.isEmpty()) {
        QMenu* independent = m_menu->addMenu(QStringLiteral("Независимые объекты"));
        independent->setObjectName(QStringLiteral("miIndependent"));
        QList<QAction*> directories;
        for (int i = 0; i < menu.names.size(); ++i) {
            directories << new QAction(menu.names[i], independent);
            const QString caption = menu.names[i];
            // The index is captured by value, so each action opens the directory at its position
            // plus one; the third name opens directory 3.
            connect(directories.last(), &QAction::triggered, this, [this, i, caption] {
                TfmKisAgr0::run(m_context.dm, m_context.prompter, i + 1, caption, m_context.window);
            });
        }
        MenuColumns::addTo(independent, directories, menu.columnBreaks);
    }
    if (menu.objectsEnabled) {
        QAction* objects = m_menu->addAction(menu.objectsCaption);
        const QString caption = menu.objectsCaption;
        // The caption is copied when the menu is built, so each objects action opens with the text
        // it shows.
        connect(objects, &QAction::triggered, this, [this, caption] { showObjects(caption); });
    }
}

void DirectoriesMenu::rebuildOrTell() {
    try {
        rebuild();
    } catch (const std::exception& e) {
        m_context.prompter.error(
            QStringLiteral("Не удалось прочитать список справочников\r\n\r\n") +
            ExceptionMessage(e));
    }
}

void DirectoriesMenu::forgetObjects() {
    // Deleting the window nulls the QPointer, so the next showObjects() makes a new one. When
    // nothing is held, this deletes a null pointer, which does nothing.
    delete m_objects.data();
}

void DirectoriesMenu::showObjects(const QString& caption) {
    // The window is created only on the first opening; its title is set again on every opening.
    if (!m_objects)
        m_objects = new TfmKisElm0(m_context.dm, m_context.prompter, caption, m_context.window);
    m_objects->setWindowTitle(caption);
    m_objects->showModal();
}

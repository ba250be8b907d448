/*
 * Builds the "Защита" menu with two sub-menus, "Сборник таблиц" and "Таблица". Each holds "Ввести
 * пароль" and "Посмотреть пароль", and each entry forwards to the collections controller. The
 * sub-menus' own actions and both view entries are kept, so the window can enable and disable them
 * through the setters.
 */
#include "catalogue/ProtectionMenu.h"

#include "catalogue/CollectionsController.h"
#include "catalogue/TfmPswdCAT.h"

#include <QMenu>
#include <QMenuBar>

ProtectionMenu::ProtectionMenu(const CollectionsMenuContext& context, QMenuBar* bar)
    : QObject(context.window) {
    QWidget* window = context.window;
    QMenu* protect = bar->addMenu(QStringLiteral("Защита"));
    QMenu* sbr = protect->addMenu(QStringLiteral("Сборник таблиц"));
    m_collection = sbr->menuAction();
    QAction* sbrPassword = sbr->addAction(QStringLiteral("Ввести пароль"));
    connect(sbrPassword, &QAction::triggered, this,
            [&controller = context.controller] { controller->enterCollectionPassword(); });
    m_viewCollection = sbr->addAction(QStringLiteral("Посмотреть пароль"));
    connect(m_viewCollection, &QAction::triggered, this,
            [&controller = context.controller] { controller->showCollectionPassword(); });
    QMenu* cat = protect->addMenu(QStringLiteral("Таблица"));
    m_table = cat->menuAction();
    // The table sub-menu starts disabled and stays so until setTableEnabled(true); the collection
    // sub-menu starts enabled.
    m_table->setEnabled(false);
    QAction* catPassword = cat->addAction(QStringLiteral("Ввести пароль"));
    connect(catPassword, &QAction::triggered, this, [&controller = context.controller, window] {
        // The controller supplies the current password, the two flags and the store callback. This
        // menu only supplies the dialog, parented to the window.
        controller->enterTablePassword(
            [window](const QString& parol, bool onOpen, bool onSave,
                     const CollectionsController::TablePasswordStore& store) {
                return TfmPswdCAT::run(window, parol, onOpen, onSave, store);
            });
    });
    m_viewTable = cat->addAction(QStringLiteral("Посмотреть пароль"));
    connect(m_viewTable, &QAction::triggered, this,
            [&controller = context.controller] { controller->showTablePassword(); });
}

void ProtectionMenu::setCollectionEnabled(bool enabled) {
    m_collection->setEnabled(enabled);
}

void ProtectionMenu::setTableEnabled(bool enabled) {
    m_table->setEnabled(enabled);
}

// One switch covers both "Посмотреть пароль" entries.
void ProtectionMenu::setViewEnabled(bool enabled) {
    m_viewCollection->setEnabled(enabled);
    m_viewTable->setEnabled(enabled);
}

#pragma once

#include "catalogue/CollectionsMenuContext.h"

#include <QObject>

class QAction;
class QMenuBar;

// The "Защита" menu of the collections window: the password of the selected collection
// and of the current table, entered or, by the administrator, looked at.
class ProtectionMenu : public QObject {
public:
    ProtectionMenu(const CollectionsMenuContext& context, QMenuBar* bar);

    // "Сборник таблиц" and "Таблица" as sub-menus.
    void setCollectionEnabled(bool enabled);
    void setTableEnabled(bool enabled);
    // What the opened collection's elements turn on and off.
    QAction* tableMenu() const { return m_table; }
    // "Посмотреть пароль" in both sub-menus.
    void setViewEnabled(bool enabled);

private:
    QAction* m_collection = nullptr;
    QAction* m_table = nullptr;
    QAction* m_viewCollection = nullptr;
    QAction* m_viewTable = nullptr;
};

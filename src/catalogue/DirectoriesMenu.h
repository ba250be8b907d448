#pragma once

#include "catalogue/CollectionsMenuContext.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QMenuBar;
class TfmKisElm0;

// The "Справочники" menu of the collections window: the indicators, the directories of
// independent objects as the fact database lists them, and the objects directory, whose
// window is kept between openings (with its filter) until the directories change.
class DirectoriesMenu : public QObject {
public:
    DirectoriesMenu(const CollectionsMenuContext& context, QMenuBar* bar);

    // The entries read again from the fact database (throws).
    void rebuild();
    // The same; a failure is told.
    void rebuildOrTell();
    // The objects window is made anew at its next opening.
    void forgetObjects();

private:
    void showObjects(const QString& caption);

    CollectionsMenuContext m_context;
    QMenu* m_menu = nullptr;
    QPointer<TfmKisElm0> m_objects;
};

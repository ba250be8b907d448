#pragma once

#include "catalogue/CollectionsController.h"
#include "catalogue/CollectionsMenuContext.h"
#include "catalogue/CopyPasteController.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "core/db/MainWindowConnections.h"
#include "outline/ui/OutlineTreeController.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TMyDBGrid;

// The collections window, the hub of the program: the tree of collections, the
// tables of the opened one, and the menu leading to everything else.
class TfmKisMain0 : public QMainWindow {
    Q_OBJECT
public:
    TfmKisMain0(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);
    ~TfmKisMain0() override;

    // The creation's connection steps: directory menu, settings and the tree.
    // False when the program must not go on.
    bool connectDatabases();

    static QString mainCaption() { return CollectionsController::mainCaption(); }
    CollectionsController& controller() { return *m_controller; }
    CopyPasteController& copyPaste() { return *m_copyPaste; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenu();
    QToolButton* toolButton(const QString& hint, QStyle::StandardPixmap pixmap);
    QAction* item(QMenu* menu, const QString& caption, const QKeySequence& key = {},
                  bool enabled = true);
    void afterTreeBuilt();

    void enterTree();
    void openCollection();
    void openTable();
    void afterTablesChanged();
    // "Копировать" and "Вставить" by the mode, what is shown and what is held.
    void updateCopyPaste();
    void copyByMode();
    void pasteByMode();
    void showRights();
    void addByMode();
    void deleteByMode();
    void toggleKod(bool on);
    // edKod shows the selected collection's identifier, except while it is typed.
    void showIdentifier();
    void startIdentifier();
    void storeIdentifier();
    void showPeriods();
    // The composition of the aggregation directories, a directory's tree, the objects.
    void showComposition();
    // "HTML": the index page of the selected collection.
    void writeHtmlIndex();
    void showAbout();
    void switchDatabase(int tag);
    void changeUser(int tag);
    void applyConnectionState();
    bool treeKey(QKeyEvent* key);
    bool gridKey(QKeyEvent* key);

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    MainWindowConnections m_connections;
    bool m_connected = false;

    OutlineTreeWidget* trvMaster = nullptr;
    TMyDBGrid* dgSlave = nullptr;
    QLabel* lbKod = nullptr;
    QLineEdit* edKod = nullptr;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_toolPanel = nullptr;
    QWidget* paMedstat = nullptr;
    QToolButton* sbFileMZ = nullptr;
    QToolButton* sbViewMZ = nullptr;
    QToolButton* sbCtrlMZ = nullptr;
    QToolButton *sbAdd = nullptr, *sbDelete = nullptr, *sbUp = nullptr, *sbDown = nullptr,
                *sbLeft = nullptr, *sbRight = nullptr, *sbAdds = nullptr, *sbDeletes = nullptr;

    class DirectoriesMenu* m_directories = nullptr;
    class ProtectionMenu* m_protection = nullptr;
    QAction *m_copy = nullptr, *m_paste = nullptr, *m_add = nullptr, *m_delete = nullptr;
    QAction *m_down = nullptr, *m_up = nullptr, *m_left = nullptr, *m_right = nullptr;
    QAction *m_kod = nullptr, *m_html = nullptr, *m_rights = nullptr;
    QAction *m_userMain = nullptr, *m_userTab = nullptr;

    OutlineCommandSet m_treeCommands;
    ElementCommandSet m_elementCommands;
    OutlineState& m_state;
    std::unique_ptr<OutlineTreeController<int>> m_tree;
    ElementRowSet m_rows;
    ElementOperations m_elements;
    std::unique_ptr<CollectionsController> m_controller;
    CollectionsMenuContext m_menuContext{m_dm, m_prompter, m_controller, this};
    std::unique_ptr<CopyPasteController> m_copyPaste;
    // While edKod has focus: the tree commands are held, and the key of the
    // collection the identifier is typed for (the tree may be rebuilt meanwhile).
    bool m_kodTyping = false;
    // edKod's length is NAMEID's, read before the first identifier is typed.
    bool m_kodWidthRead = false;
    std::optional<int> m_kodKey;
};

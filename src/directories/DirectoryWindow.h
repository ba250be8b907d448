#pragma once

#include <QDialog>
#include <QStyle>

#include <functional>

class QAction;
class QHBoxLayout;
class QMenu;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

// The skeleton of a directory window: a modal dialog with its name, help page and least
// size; the tree and list windows add the "Операции" menu over a panel of flat tool
// buttons, and the progress bar of an import below their contents.
class DirectoryWindow : public QDialog {
    Q_OBJECT
public:
    // An item of the "Операции" menu by its caption.
    QAction* action(const QString& caption) const;

    QProgressBar* pbImport = nullptr;

protected:
    DirectoryWindow(const QString& objectName, int helpContext, QSize least, QWidget* parent);

    // The menu bar and the tool panel; the window's contents go below them.
    QVBoxLayout* buildFrame();
    QToolButton* toolButton(const QString& hint, QStyle::StandardPixmap pixmap);
    QAction* item(const QString& caption, const QKeySequence& key = {});
    // "Экспорт" and "Импорт" between separators.
    void addExchangeItems(QAction*& exportItem, QAction*& importItem);
    // "Выход", which closes the window.
    void addExitItem();
    // The bar below the contents, hidden until an import reports its progress.
    void addProgressBar();
    std::function<void(int done, int total)> progressShower();

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_toolPanel = nullptr;
    QHBoxLayout* m_panel = nullptr;
    QMenu* m_ops = nullptr;
};

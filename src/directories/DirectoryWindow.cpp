/*
 * Base dialog for directory windows. buildFrame lays out the operations menu and the tool panel,
 * and the helpers then add buttons and menu items to them, so buildFrame must run first.
 * addProgressBar adds a hidden bar that progressShower drives during imports.
 */
#include "directories/DirectoryWindow.h"
#include "directories/DirectoryWindowParts.h"

#include "help/HelpKey.h"
#include "core/ui/WindowFit.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

DirectoryWindow::DirectoryWindow(const QString& objectName, int helpContext, QSize least,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    SetHelpContext(this, helpContext);
    WindowFit::manage(this, least);
}

// The operations menu goes into the layout before the tool panel, and the frame has no outer
// margins.
QVBoxLayout* DirectoryWindow::buildFrame() {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("paTop"));
    m_panel = new QHBoxLayout(m_toolPanel);
    m_panel->setContentsMargins(2, 2, 2, 2);
    m_ops = DirectoryWindowParts::operationsMenu(this, m_layout);
    m_layout->addWidget(m_toolPanel);
    return m_layout;
}

QToolButton* DirectoryWindow::toolButton(const QString& hint, QStyle::StandardPixmap pixmap) {
    return DirectoryWindowParts::addToolButton(m_toolPanel, hint, pixmap);
}

QAction* DirectoryWindow::item(const QString& caption, const QKeySequence& key) {
    return DirectoryWindowParts::addItem(m_ops, caption, key);
}

void DirectoryWindow::addExchangeItems(QAction*& exportItem, QAction*& importItem) {
    m_ops->addSeparator();
    exportItem = item(QStringLiteral("Экспорт"));
    importItem = item(QStringLiteral("Импорт"));
    m_ops->addSeparator();
}

void DirectoryWindow::addExitItem() {
    connect(item(QStringLiteral("Выход")), &QAction::triggered, this, &QDialog::reject);
}

// Finds a menu item by exact caption, first match first. Returns null before buildFrame or when no
// item matches.
QAction* DirectoryWindow::action(const QString& caption) const {
    if (!m_ops)
        return nullptr;
    for (QAction* a : m_ops->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void DirectoryWindow::addProgressBar() {
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->hide();
    m_layout->addWidget(pbImport);
}

// Needs addProgressBar first. A total of 0 hides the bar, and the maximum is at least 1, so (0, 0)
// never sets an empty range.
std::function<void(int, int)> DirectoryWindow::progressShower() {
    return [this](int done, int total) {
        pbImport->setVisible(total > 0);
        pbImport->setMaximum(qMax(total, 1));
        pbImport->setValue(done);
    };
}

/*
 * Builds the shared parts of directory windows: the "Операции" menu bar, menu items with
 * shortcuts, flat tool buttons, the modal import protocol, the catalogue tree and element grid,
 * and the four tree-move commands. The functions only create and attach widgets; wiring the moves
 * to an engine is left to wireTreeMoves in the header.
 */
#include "directories/DirectoryWindowParts.h"

#include "outline/ui/OutlineTreeWidget.h"
#include "core/ui/StandardIcon.h"
#include "outline/ui/TMyDBGrid.h"
#include "protocol/ui/TfmProtocol.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace DirectoryWindowParts {

QMenu* operationsMenu(QWidget* window, QVBoxLayout* layout) {
    auto* bar = new QMenuBar(window);
    // The bar goes into the layout's menu-bar slot, so it sits above whatever the layout holds.
    layout->setMenuBar(bar);
    return bar->addMenu(QStringLiteral("Операции"));
}

QAction* addItem(QMenu* menu, const QString& caption, const QKeySequence& key) {
    QAction* a = menu->addAction(caption);
    a->setShortcut(key);
    return a;
}

QToolButton* addToolButton(QWidget* panel, const QString& hint, QStyle::StandardPixmap pixmap) {
    auto* b = new QToolButton(panel);
    b->setToolTip(hint);
    // The icon is taken at the button's own icon size.
    b->setIcon(StandardIcon(*b, pixmap, b->iconSize()));
    // Auto-raise keeps the button flat until the pointer is over it.
    b->setAutoRaise(true);
    // The panel must already have a layout.
    panel->layout()->addWidget(b);
    return b;
}

RecodingProtocol::Shower protocolShower(Prompter& prompter, QWidget* window) {
    // The prompter is captured by reference, so it must outlive every call to the shower.
    return [&prompter, window](const QString& caption, const QString& text) {
        TfmProtocol protocol(prompter, window);
        ProtocolText p;
        p.start(caption, text);
        protocol.setProtocol(p);
        // Blocks until the protocol window is closed; the dialog and its text are locals of this
        // call.
        protocol.exec();
    };
}

OutlineTreeWidget* addCatalogueTree(QWidget* parent) {
    auto* tree = new OutlineTreeWidget(parent);
    tree->setObjectName(QStringLiteral("trvMaster"));
    tree->setHeaderHidden(true);
    return tree;
}

TMyDBGrid* addElementGrid(QWidget* parent) {
    auto* grid = new TMyDBGrid(parent);
    grid->setObjectName(QStringLiteral("dgSlave"));
    grid->setEnabled(false);
    return grid;
}

void addTreeMoves(QWidget* panel, QMenu* menu, OutlineCommandSet& commands) {
    // Each move gets a button and a menu item with the same caption; the pair is stored as button,
    // then item.
    const auto move = [&](const QString& caption, QStyle::StandardPixmap pixmap) {
        return CommandPair{addToolButton(panel, caption, pixmap), addItem(menu, caption)};
    };
    commands.moveUp = move(QStringLiteral("Сместить вверх"), QStyle::SP_ArrowUp);
    commands.moveDown = move(QStringLiteral("Сместить вниз"), QStyle::SP_ArrowDown);
    commands.levelUp = move(QStringLiteral("На один уровень вверх"), QStyle::SP_ArrowLeft);
    commands.levelDown = move(QStringLiteral("На один уровень вниз"), QStyle::SP_ArrowRight);
}

} // namespace DirectoryWindowParts

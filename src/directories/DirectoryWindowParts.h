#pragma once

#include "outline/ui/OutlineCommandSet.h"
#include "outline/OutlineEngine.h"
#include "directories/RecodingProtocol.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QStyle>

class OutlineTreeWidget;
class Prompter;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TMyDBGrid;

// The pieces every directory window is built of: the "Операции" menu over the window and
// the flat buttons of its tool panel.
namespace DirectoryWindowParts {

QMenu* operationsMenu(QWidget* window, QVBoxLayout* layout);
QAction* addItem(QMenu* menu, const QString& caption, const QKeySequence& key = {});
QToolButton* addToolButton(QWidget* panel, const QString& hint, QStyle::StandardPixmap pixmap);

// An import's protocol shown modally over the window.
RecodingProtocol::Shower protocolShower(Prompter& prompter, QWidget* window);

// The tree of a catalogue window (trvMaster) and the grid of a folder's elements
// (dgSlave), disabled until a folder is opened.
OutlineTreeWidget* addCatalogueTree(QWidget* parent);
TMyDBGrid* addElementGrid(QWidget* parent);

// The four moves of a tree window as buttons on the panel and items of the menu, in the
// order up, down, one level up, one level down.
void addTreeMoves(QWidget* panel, QMenu* menu, OutlineCommandSet& commands);

// Each move's menu item clicks its button; the buttons run their engine command after
// the change check (a window that asks more before a level changes wires those itself).
template <class Key>
void wireTreeMoves(QObject* window, OutlineEngine<Key>& engine, const OutlineCommandSet& commands,
                   bool withLevels = true) {
    const auto wire = [&](const CommandPair& move, bool (OutlineEngine<Key>::*command)(),
                          bool byEngine) {
        QObject::connect(move.action, &QAction::triggered, move.button, &QAbstractButton::click);
        if (byEngine)
            QObject::connect(move.button, &QAbstractButton::clicked, window, [&engine, command] {
                if (engine.BeginCommand())
                    (engine.*command)();
            });
    };
    wire(commands.moveUp, &OutlineEngine<Key>::MoveNodeUp, true);
    wire(commands.moveDown, &OutlineEngine<Key>::MoveNodeDown, true);
    wire(commands.levelUp, &OutlineEngine<Key>::PromoteNode, withLevels);
    wire(commands.levelDown, &OutlineEngine<Key>::DemoteNode, withLevels);
}

} // namespace DirectoryWindowParts

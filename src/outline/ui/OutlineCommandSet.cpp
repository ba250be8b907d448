#include "outline/ui/OutlineCommandSet.h"

#include "outline/ElementOperations.h"
#include "outline/OutlineEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QLayout>

#include <vector>

void CommandPair::setEnabled(bool enabled) const {
    if (button)
        button->setEnabled(enabled);
    if (action)
        action->setEnabled(enabled);
}

void CommandPair::setVisible(bool visible) const {
    if (button)
        button->setVisible(visible);
}

void OutlineCommandSet::apply(const OutlineCommandState& state, bool withAddRemove) const {
    if (withAddRemove) {
        add.setEnabled(state.add);
        remove.setEnabled(state.remove);
    }
    moveUp.setEnabled(state.moveUp);
    moveDown.setEnabled(state.moveDown);
    levelUp.setEnabled(state.levelUp);
    levelDown.setEnabled(state.levelDown);
}

void ElementCommandSet::apply(const ElementCommandState& state) const {
    remove.setEnabled(state.remove);
}

static void showSide(const OutlineCommandSet& tree, const ElementCommandSet& elements,
                     bool treeSide) {
    // A button shown in a shown panel lays out at once the panel and every widget
    // around it up to the window. Their layouts are held instead: the changes ask for
    // a layout, which the window makes once, before it paints, as it does for a hide.
    std::vector<QLayout*> held;
    for (QWidget* w = tree.add.button ? tree.add.button->parentWidget() : nullptr; w;
         w = w->parentWidget())
        if (QLayout* layout = w->layout(); layout && layout->isEnabled()) {
            layout->setEnabled(false);
            held.push_back(layout);
        }
    for (const CommandPair* c :
         {&tree.add, &tree.remove, &tree.moveUp, &tree.moveDown, &tree.levelUp, &tree.levelDown})
        c->setVisible(treeSide);
    elements.add.setVisible(!treeSide);
    elements.remove.setVisible(!treeSide);
    for (QLayout* layout : held)
        layout->setEnabled(true);
}

void ShowTreeButtons(const OutlineCommandSet& tree, const ElementCommandSet& elements) {
    showSide(tree, elements, true);
}

void ShowElementButtons(const OutlineCommandSet& tree, const ElementCommandSet& elements) {
    showSide(tree, elements, false);
}

/*
 * Mirrors an OutlineTree in a QTreeWidget and turns the widget's user signals into callbacks. Two
 * hashes map each node to its item and back. The tree's observer calls (reset, insert, remove,
 * move, change, current, edit request) update the items, while selection, expanding, caption edits
 * and drops in the widget are passed on to onSelect, onExpandedChanged, onEdited and onDrop.
 * m_syncing is set while the binding changes the widget itself, so the signals those changes cause
 * are not reported back as user actions. outlineReset builds both hashes, and the incremental
 * calls rely on them to find parents and items.
 */
#include "outline/ui/OutlineTreeBinding.h"

#include "outline/ui/OutlineTreeWidget.h"
#include "core/ui/StandardIcon.h"

OutlineTreeBinding::OutlineTreeBinding(OutlineTreeWidget& view, OutlineTree& tree,
                                       QList<QIcon> icons)
    : m_view(view), m_tree(tree), m_icons(std::move(icons)) {
    // With fewer than three icons given, the whole list is replaced by the style's three folder
    // pictures, in the order the header names: closed, open, without sub-folders.
    if (m_icons.size() < 3) {
        m_icons = {StandardIcon(view, QStyle::SP_DirClosedIcon, view.iconSize()),
                   StandardIcon(view, QStyle::SP_DirOpenIcon, view.iconSize()),
                   StandardIcon(view, QStyle::SP_DirIcon, view.iconSize())};
    }
    // From here on the tree reports its changes to this binding; the destructor passes null so the
    // tree is not left pointing at a destroyed binding.
    m_tree.setObserver(this);
    connect(&view, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Items the binding does not map, such as the null item after the view is cleared, are not
        // reported. Changes made by currentChanged run under m_syncing, so only the user's clicks
        // and keys reach onSelect.
        if (!m_syncing && onSelect && m_nodes.contains(item))
            onSelect(m_nodes.value(item));
    });
    // Shared by the expand and collapse handlers. The tree stores the new state before
    // onExpandedChanged runs, so the callback sees the node's new expanded() value.
    const auto expandedChanged = [this](QTreeWidgetItem* item, bool expanded) {
        OutlineNode* node = m_nodes.value(item);
        if (m_syncing || !node)
            return;
        m_tree.setExpanded(node, expanded);
        if (onExpandedChanged)
            onExpandedChanged(node);
    };
    connect(&view, &QTreeWidget::itemExpanded, this,
            [expandedChanged](QTreeWidgetItem* item) { expandedChanged(item, true); });
    connect(&view, &QTreeWidget::itemCollapsed, this,
            [expandedChanged](QTreeWidgetItem* item) { expandedChanged(item, false); });
    connect(&view, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        OutlineNode* node = m_nodes.value(item);
        // itemChanged also fires for icon changes and for captions set by show. Comparing the
        // caption with the stored text lets only a real edit through.
        if (m_syncing || !node || item->text(0) == node->text())
            return;
        const QString typed = item->text(0);
        // The caption shows what is stored until the window has stored the new one.
        m_syncing = true;
        item->setText(0, node->text());
        m_syncing = false;
        // If the window stores the typed text, the tree reports nodeChanged and show puts the new
        // caption into the item.
        if (onEdited)
            onEdited(node, typed);
    });
    connect(&view, &OutlineTreeWidget::itemDropped, this,
            [this](QTreeWidgetItem* target, DropZone zone) {
                // A drop below all items gives a null target, so onDrop receives a null node.
                if (onDrop)
                    onDrop(m_nodes.value(target), zone);
            });
    outlineReset();
}

OutlineTreeBinding::~OutlineTreeBinding() {
    m_tree.setObserver(nullptr);
}

void OutlineTreeBinding::show(OutlineNode* node, QTreeWidgetItem* item) {
    // Restoring the earlier flag instead of clearing it keeps any surrounding suppression in
    // force.
    const bool was = m_syncing;
    m_syncing = true;
    item->setText(0, node->text());
    // QList::value gives an empty QIcon for an index out of range. For example, icon() of 5 with
    // three icons shows no picture.
    const QIcon& icon = m_icons.value(node->icon());
    // The selected state shows the same picture as the normal one.
    item->setIcon(0, icon);
    item->setExpanded(node->expanded());
    m_syncing = was;
}

QTreeWidgetItem* OutlineTreeBinding::makeItem(OutlineNode* node) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    // Both hashes are filled together, so every item made has an entry in each direction until
    // forget removes them.
    m_items.insert(node, item);
    m_nodes.insert(item, node);
    return item;
}

void OutlineTreeBinding::place(OutlineNode* node, QTreeWidgetItem* item) {
    // The parent's item is looked up in m_items, so the parent must already be mapped. The index
    // comes from the tree, which already holds the node at its new place.
    OutlineNode* parent = m_tree.parentOf(node);
    const int index = node->indexInParent();
    if (parent)
        m_items.value(parent)->insertChild(index, item);
    else
        m_view.insertTopLevelItem(index, item);
}

void OutlineTreeBinding::outlineReset() {
    m_syncing = true;
    m_view.setUpdatesEnabled(false);
    m_view.clear();
    m_items.clear();
    m_nodes.clear();
    // Filled before they join the view, which then takes them in one step instead of
    // telling itself of every item, every caption and every icon.
    const std::vector<OutlineNode*> nodes = m_tree.preorder();
    m_items.reserve(qsizetype(nodes.size()));
    m_nodes.reserve(qsizetype(nodes.size()));
    QList<QTreeWidgetItem*> topLevel;
    for (OutlineNode* node : nodes) {
        QTreeWidgetItem* item = makeItem(node);
        item->setText(0, node->text());
        item->setIcon(0, m_icons.value(node->icon()));
        if (OutlineNode* parent = m_tree.parentOf(node))
            m_items.value(parent)->addChild(item);
        else
            topLevel << item;
    }
    m_view.addTopLevelItems(topLevel);
    // Expanding needs the view; every item is collapsed until then.
    for (OutlineNode* node : nodes)
        if (node->expanded())
            m_items.value(node)->setExpanded(true);
    m_view.setUpdatesEnabled(true);
    m_syncing = false;
    // Reports the tree's current node to the view and to onCurrentShown, as after any other change
    // of the current node.
    currentChanged(m_tree.current());
}

void OutlineTreeBinding::nodeInserted(OutlineNode* node) {
    QTreeWidgetItem* item = makeItem(node);
    m_syncing = true;
    // Inserting into the view can emit currentItemChanged, which the flag keeps from reaching
    // onSelect.
    place(node, item);
    m_syncing = false;
    show(node, item);
}

void OutlineTreeBinding::forget(OutlineNode* node) {
    // Removes the map entries of every node that m_tree.subtree(node) lists, so signals raised
    // while the items are deleted find no node.
    for (OutlineNode* n : m_tree.subtree(node)) {
        m_nodes.remove(m_items.value(n));
        m_items.remove(n);
    }
}

void OutlineTreeBinding::nodeAboutToBeRemoved(OutlineNode* node) {
    QTreeWidgetItem* item = m_items.value(node);
    // Deleting an item also deletes its child items. The entries are removed first, while the tree
    // can still list the subtree, so neither hash keeps pointers to deleted items.
    forget(node);
    m_syncing = true;
    delete item;
    m_syncing = false;
}

void OutlineTreeBinding::nodeMoved(OutlineNode* node) {
    QTreeWidgetItem* item = m_items.value(node);
    m_syncing = true;
    // Takes the item out of its old place and then inserts it at the tree's new index. For
    // example, a node moved from index 3 to 0 under the same parent is taken out and then inserted
    // at 0.
    if (QTreeWidgetItem* parent = item->parent())
        parent->takeChild(parent->indexOfChild(item));
    else
        m_view.takeTopLevelItem(m_view.indexOfTopLevelItem(item));
    place(node, item);
    m_syncing = false;
    // Taking an item out forgets the expanded state of its subtree and the current item.
    for (OutlineNode* n : m_tree.subtree(node))
        show(n, m_items.value(n));
    // When the current node lies in the moved subtree, the view lost its current item when that
    // item was taken out, so it is set again.
    if (m_tree.current() == node || node->isAncestorOf(m_tree.current()))
        currentChanged(m_tree.current());
}

void OutlineTreeBinding::nodeChanged(OutlineNode* node) {
    if (QTreeWidgetItem* item = m_items.value(node))
        show(node, item);
}

void OutlineTreeBinding::currentChanged(OutlineNode* node) {
    m_syncing = true;
    // A node without an item gives null, which clears the view's current item.
    m_view.setCurrentItem(m_items.value(node));
    m_syncing = false;
    if (onCurrentShown)
        onCurrentShown(node);
}

void OutlineTreeBinding::editRequested(OutlineNode* node) {
    if (QTreeWidgetItem* item = m_items.value(node)) {
        // Scrolls first so the editor opens where the user can see it. A node without an item does
        // nothing.
        m_view.scrollToItem(item);
        m_view.editItem(item, 0);
    }
}

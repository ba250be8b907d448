/*
 * Keeps the outline as an owned tree under a hidden root, each node holding its children through
 * unique pointers, so a raw node pointer stays valid until that node is removed. Positions are
 * preorder indices over all nodes except the root, counted from 0, and position, at, subtree and
 * preorder all follow that one order. Changes made through the tree are reported to the observer,
 * when there is one, after they happen; a removal is reported before it. Between beginBuilding and
 * finishBuilding nodes are cleared and added without a reset, and finishBuilding then sends one.
 */
#include "outline/OutlineTree.h"

#include <algorithm>

// A linear search of the parent's children; the root, which has no parent, gives -1.
int OutlineNode::indexInParent() const {
    if (!m_parent)
        return -1;
    const auto& list = m_parent->m_children;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

OutlineNode* OutlineNode::prevSibling() const {
    const int i = indexInParent();
    return i > 0 ? m_parent->child(i - 1) : nullptr;
}

OutlineNode* OutlineNode::nextSibling() const {
    // Testing i first lets the root, with no parent, give null without reaching m_parent.
    const int i = indexInParent();
    return i >= 0 && i + 1 < m_parent->childCount() ? m_parent->child(i + 1) : nullptr;
}

// Counts the ancestors above the node: the root gives -1, a top-level node 0 and its child 1.
int OutlineNode::level() const {
    int level = -1;
    for (const OutlineNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

// Counts every node below this one, not itself, using an explicit stack instead of recursion.
int OutlineNode::descendantCount() const {
    int n = 0;
    std::vector<const OutlineNode*> stack{this};
    while (!stack.empty()) {
        const OutlineNode* node = stack.back();
        stack.pop_back();
        for (const auto& c : node->m_children) {
            ++n;
            stack.push_back(c.get());
        }
    }
    return n;
}

// Strict: a node is not its own ancestor, and a null other gives false. The hidden root is an
// ancestor of every node.
bool OutlineNode::isAncestorOf(const OutlineNode* other) const {
    for (const OutlineNode* p = other ? other->m_parent : nullptr; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

OutlineTree::OutlineTree() = default;

int OutlineTree::position(const OutlineNode* node) const {
    if (!node || node == &m_root)
        return -1;
    // Everything before the node: each ancestor-or-self's earlier siblings with
    // their subtrees, plus the ancestors themselves.
    int pos = 0;
    // Example: the root holds A, with children A1 and A2, then B. For B, A's block adds 3, giving
    // 3. For A2, A1 adds 1 and its parent A adds 1, giving 2. This matches the preorder A, A1, A2,
    // B.
    for (const OutlineNode* n = node; n->m_parent; n = n->m_parent) {
        const int index = n->indexInParent();
        for (int i = 0; i < index; ++i)
            pos += 1 + n->m_parent->child(i)->descendantCount();
        if (n->m_parent != &m_root)
            pos += 1;
    }
    return pos;
}

// Walks down from the root, skipping each sibling subtree whose size is at most the remaining
// count and spending one step on each node it enters; a position past the end gives null. In the
// tree above, at(2) enters A (skip 1), passes A1 (skip 0) and returns A2.
OutlineNode* OutlineTree::at(int position) const {
    if (position < 0)
        return nullptr;
    const OutlineNode* node = &m_root;
    int skip = position;
    while (true) {
        bool descended = false;
        for (const auto& c : node->m_children) {
            const int size = 1 + c->descendantCount();
            if (skip < size) {
                if (skip == 0)
                    return c.get();
                --skip;
                node = c.get();
                descended = true;
                break;
            }
            skip -= size;
        }
        if (!descended)
            return nullptr;
    }
}

// Gives the preorder of node and its descendants, node first. Children are pushed in reverse so
// that the first child is popped first.
std::vector<OutlineNode*> OutlineTree::subtree(OutlineNode* node) const {
    std::vector<OutlineNode*> out;
    std::vector<OutlineNode*> stack{node};
    while (!stack.empty()) {
        OutlineNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

// Lists the whole tree in position order, with the root left out.
std::vector<OutlineNode*> OutlineTree::preorder() const {
    std::vector<OutlineNode*> out;
    for (const auto& c : m_root.m_children) {
        const auto part = subtree(c.get());
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Finds the last node in preorder by always taking the last child; null when the root has no
// children.
OutlineNode* OutlineTree::lastNode() const {
    const OutlineNode* n = &m_root;
    while (n->hasChildren())
        n = n->lastChild();
    return n == &m_root ? nullptr : const_cast<OutlineNode*>(n);
}

// Like lastNode, but descends only through expanded nodes, so it gives the bottom row a view
// shows.
OutlineNode* OutlineTree::lastVisibleNode() const {
    OutlineNode* n = m_root.lastChild();
    while (n && n->m_expanded && n->hasChildren())
        n = n->lastChild();
    return n;
}

// Top-level nodes and null give null, so callers never get the hidden root.
OutlineNode* OutlineTree::parentOf(const OutlineNode* node) const {
    return node && node->m_parent != &m_root ? node->m_parent : nullptr;
}

void OutlineTree::clear() {
    // Current is dropped before the nodes are destroyed, so it never points at a freed node.
    m_current = nullptr;
    m_root.m_children.clear();
    if (observer())
        observer()->outlineReset();
}

OutlineNode* OutlineTree::append(OutlineNode* parent, const QString& text) {
    OutlineNode* p = realParent(parent);
    auto node = std::make_unique<OutlineNode>();
    node->m_parent = p;
    node->m_text = text;
    OutlineNode* raw = node.get();
    // The vector owns the node. The returned pointer survives reallocation, because only the
    // unique pointer moves.
    p->m_children.push_back(std::move(node));
    if (observer())
        observer()->nodeInserted(raw);
    return raw;
}

OutlineNode* OutlineTree::insertBefore(OutlineNode* sibling, const QString& text) {
    OutlineNode* p = sibling->m_parent;
    auto node = std::make_unique<OutlineNode>();
    node->m_parent = p;
    node->m_text = text;
    OutlineNode* raw = node.get();
    // The new node takes the sibling's index and pushes the sibling one place later.
    p->m_children.insert(p->m_children.begin() + sibling->indexInParent(), std::move(node));
    if (observer())
        observer()->nodeInserted(raw);
    return raw;
}

void OutlineTree::remove(OutlineNode* node) {
    // Reported before the erase, so the observer can still read the node and its subtree.
    if (observer())
        observer()->nodeAboutToBeRemoved(node);
    // Current is cleared when it lies in the removed subtree, because the erase destroys that
    // whole subtree.
    if (m_current && (m_current == node || node->isAncestorOf(m_current)))
        m_current = nullptr;
    OutlineNode* p = node->m_parent;
    p->m_children.erase(p->m_children.begin() + node->indexInParent());
}

void OutlineTree::move(OutlineNode* node, OutlineNode* newParent, int index) {
    OutlineNode* old = node->m_parent;
    auto it = old->m_children.begin() + node->indexInParent();
    std::unique_ptr<OutlineNode> owned = std::move(*it);
    old->m_children.erase(it);
    OutlineNode* p = realParent(newParent);
    owned->m_parent = p;
    // The index counts children after the node was taken out. Within one parent [X, Y, Z], moving
    // X to 2 gives [Y, Z, X]. A negative or too large index appends.
    if (index < 0 || index > p->childCount())
        index = p->childCount();
    p->m_children.insert(p->m_children.begin() + index, std::move(owned));
    if (observer())
        observer()->nodeMoved(node);
}

void OutlineTree::moveBefore(OutlineNode* node, OutlineNode* sibling) {
    OutlineNode* old = node->m_parent;
    auto it = old->m_children.begin() + node->indexInParent();
    std::unique_ptr<OutlineNode> owned = std::move(*it);
    old->m_children.erase(it);
    OutlineNode* p = sibling->m_parent;
    owned->m_parent = p;
    // The sibling's index is read after the node has left, so in [X, Y, Z] putting X before Z
    // gives [Y, X, Z].
    p->m_children.insert(p->m_children.begin() + sibling->indexInParent(), std::move(owned));
    if (observer())
        observer()->nodeMoved(node);
}

// Unlike clear, this sends no reset; finishBuilding sends one when the nodes are in.
void OutlineTree::beginBuilding() {
    m_building = true;
    m_current = nullptr;
    m_root.m_children.clear();
}

void OutlineTree::finishBuilding() {
    m_building = false;
    if (m_observer)
        m_observer->outlineReset();
}

void OutlineTree::setText(OutlineNode* node, const QString& text) {
    node->m_text = text;
    if (observer())
        observer()->nodeChanged(node);
}

void OutlineTree::setIcon(OutlineNode* node, int icon) {
    // An unchanged icon returns early, so the observer hears only real changes, while setText
    // notifies even for the same text.
    if (node->m_icon == icon)
        return;
    node->m_icon = icon;
    if (observer())
        observer()->nodeChanged(node);
}

void OutlineTree::setExpanded(OutlineNode* node, bool expanded) {
    if (node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    if (observer())
        observer()->nodeChanged(node);
}

void OutlineTree::setCurrent(OutlineNode* node) {
    // Notifies every time, even when the node is already current.
    m_current = node;
    if (observer())
        observer()->currentChanged(node);
}

void OutlineTree::requestEdit(OutlineNode* node) {
    if (observer())
        observer()->editRequested(node);
}

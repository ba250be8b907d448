// Expanding and collapsing collections that hold sub-collections.
#include "catalogue/CollectionsController.h"

namespace {

// Null nodes and nodes without children are not folders, so every method below returns false for
// them, except mayCollapse, which lets them through.
bool IsFolder(const OutlineNode* node) {
    return node && node->hasChildren();
}

} // namespace

bool CollectionsController::collapseFolder(OutlineNode* node) {
    if (!IsFolder(node) || !node->expanded())
        return false;
    m_engine.tree().setExpanded(node, false);
    m_engine.RefreshFolderIcons(node);
    return true;
}

bool CollectionsController::expandFolder(OutlineNode* node) {
    if (!IsFolder(node) || node->expanded())
        return false;
    m_engine.tree().setExpanded(node, true);
    m_engine.RefreshFolderIcons(node);
    return true;
}

// Null, leaf and collapsed nodes pass without a prompt. Only an expanded folder asks its password.
bool CollectionsController::mayCollapse(OutlineNode* node) {
    return !IsFolder(node) || !node->expanded() || askCollectionPassword(node);
}

bool CollectionsController::toggleFolder(OutlineNode* node) {
    if (!IsFolder(node))
        return false;
    if (!node->expanded())
        return expandFolder(node);
    // Expanding never asks for a password. Collapsing runs only once askCollectionPassword
    // succeeds.
    return askCollectionPassword(node) && collapseFolder(node);
}

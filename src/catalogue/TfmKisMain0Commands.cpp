// What the collections window does on its commands and keys: the mode switches
// and the hand-over to the controller.
#include "catalogue/TfmKisMain0.h"

#include "core/AppContext.h"
#include "medstat/MedstatGenerator.h"
#include "outline/ui/OpenFolderElements.h"
#include "core/Prompter.h"
#include "catalogue/ProtectionMenu.h"
#include "outline/ui/TMyDBGrid.h"
#include "editor/TableEditorLauncher.h"
#include "core/db/TdmMSSQL.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <utility>

// Runs after the tree of collections is built or rebuilt. Held copies are dropped. The protection
// menus follow whether the tree has any node and whether the user is an administrator. The
// Settings items are synced, and the window returns to the tree mode with focus on the tree.
void TfmKisMain0::afterTreeBuilt() {
    const bool any = !m_tree->tree().isEmpty();
    m_copyPaste->clear();
    m_protection->setCollectionEnabled(any);
    // The database may be another one: its NAMEID is asked when an identifier is typed.
    m_kodWidthRead = false;
    const bool admin = m_controller->isAdministrator();
    m_protection->setViewEnabled(admin);
    applyConnectionState();
    enterTree();
    trvMaster->setFocus();
    // Over a slow link the list of a collection's tables is prepared while the user looks
    // at the tree: opening a collection then waits a round trip less.
    QTimer::singleShot(0, this, [this] { m_rows.query().prepareAhead(); });
}

// Runs on every focus-in of the tree (see eventFilter), so each step must be harmless when the
// window is already in the tree mode. The grid block runs only while the grid is still writable,
// that is, on the first return from the tables; a row edit not yet posted is cancelled, not saved.
void TfmKisMain0::enterTree() {
    paMedstat->hide();
    setWindowTitle(mainCaption());
    // The grid is writable only while it shows the tables of a collection.
    if (!dgSlave->readOnly()) {
        if (m_rows.editing())
            m_rows.cancel();
        dgSlave->setReadOnly(true);
        dgSlave->setEnabled(false);
        edKod->setEnabled(true);
    }
    m_controller->enterTree();
    m_protection->setCollectionEnabled(!m_tree->tree().isEmpty());
    m_protection->setTableEnabled(false);
    ShowTreeButtons(m_treeCommands, m_elementCommands);
    updateCopyPaste();
    // While an identifier is typed in edKod, the tree's commands stay held; storeIdentifier
    // releases them.
    if (!m_kodTyping)
        m_tree->engine().holdCommands(CommandHold::None);
}

// When the controller refuses, nothing changes. When filling the grid throws, the error is shown
// and the controller goes back to the tree mode.
void TfmKisMain0::openCollection() {
    if (!m_controller->openCollection())
        return;
    edKod->setEnabled(false);
    try {
        OpenFolderElements(m_tree->engine(), m_elements, *dgSlave, m_treeCommands,
                           m_elementCommands, m_protection->tableMenu());
    } catch (const std::exception& e) {
        m_prompter.error(QString::fromUtf8(e.what()));
        m_controller->enterTree();
        return;
    }
    m_add->setEnabled(true);
    setWindowTitle(m_controller->tablesCaption());
    // Files written by DOS programs may be named in any case.
    paMedstat->setVisible(
        !FindMedstatFile(AppContext::medstatFolder(), QStringLiteral("MEDCTAT.DBF")).isEmpty());
    dgSlave->setEnabled(true);
    updateCopyPaste();
    dgSlave->setFocus();
}

// Called after each add, delete or paste in the tables mode: the table protection items, the
// remove command and copy and paste depend on whether the collection has any table.
void TfmKisMain0::afterTablesChanged() {
    const bool any = !m_rows.isEmpty();
    m_protection->setTableEnabled(any);
    m_elementCommands.remove.setEnabled(any);
    dgSlave->setEnabled(true);
    updateCopyPaste();
}

void TfmKisMain0::updateCopyPaste() {
    const bool tables = m_controller->mode() == CollectionsController::Mode::Tables;
    // In the tables mode copying needs an open, non-empty row set; in the collections mode it
    // needs a non-empty tree. Paste depends only on what the copy-paste controller holds.
    m_copy->setEnabled(tables ? m_rows.isOpen() && !m_rows.isEmpty() : !m_tree->tree().isEmpty());
    m_paste->setEnabled(m_copyPaste->mayPaste());
}

void TfmKisMain0::copyByMode() {
    m_copyPaste->copy();
    updateCopyPaste();
}

void TfmKisMain0::pasteByMode() {
    if (m_controller->mode() == CollectionsController::Mode::Tables) {
        m_copyPaste->paste();
        afterTablesChanged();
        return;
    }
    m_copyPaste->paste();
    m_protection->setCollectionEnabled(!m_tree->tree().isEmpty());
    updateCopyPaste();
}

// Nothing happens outside the tables mode or while a row is being edited. The controller hands the
// chosen table to OpenTable, and the grid is repainted afterwards.
void TfmKisMain0::openTable() {
    if (m_controller->mode() != CollectionsController::Mode::Tables || m_rows.editing())
        return;
    m_controller->openTable(
        [this](const TableRef& table) { OpenTable(m_dm, m_prompter, table, this); });
    dgSlave->viewport()->update();
}

void TfmKisMain0::addByMode() {
    if (m_controller->mode() == CollectionsController::Mode::Collections) {
        if (m_controller->addCollection())
            m_protection->setCollectionEnabled(true);
        updateCopyPaste();
        return;
    }
    // The mode is read again after addTable, because the controller may have left the tables mode.
    m_controller->addTable();
    if (m_controller->mode() == CollectionsController::Mode::Collections) {
        // The collection was deleted by another user; the tree shows what is left.
        enterTree();
        trvMaster->setFocus();
        return;
    }
    afterTablesChanged();
}

void TfmKisMain0::deleteByMode() {
    if (m_controller->mode() == CollectionsController::Mode::Collections) {
        if (m_controller->deleteCollection())
            m_copyPaste->afterCollectionsDeleted();
        m_protection->setCollectionEnabled(!m_tree->tree().isEmpty());
        updateCopyPaste();
        return;
    }
    // Key and order number are read before deleting, while the row still exists; on an empty set
    // both are 0. They reach the copy-paste controller only when the deletion succeeded.
    const int key = m_rows.isEmpty() ? 0 : m_rows.value(QStringLiteral("KODELMT")).toInt();
    const int npp = m_rows.isEmpty() ? 0 : m_rows.value(QStringLiteral("NPP")).toInt();
    if (m_controller->deleteTable())
        m_copyPaste->afterTableDeleted(key, npp);
    afterTablesChanged();
}

void TfmKisMain0::toggleKod(bool on) {
    lbKod->setVisible(on);
    edKod->setVisible(on);
    // Identifiers are typed for collections, so the box is editable only in the collections mode.
    edKod->setEnabled(on && m_controller->mode() == CollectionsController::Mode::Collections);
}

void TfmKisMain0::showIdentifier() {
    if (m_kodTyping)
        return;
    const OutlineNode* node = m_tree->tree().current();
    // p is -1 with no current node. An index outside the identifiers array shows an empty box,
    // e.g. p = 5 with 3 identifiers.
    const int p = node ? m_tree->tree().position(node) : -1;
    const std::vector<QString>& ids = m_tree->engine().arrays().identifiers;
    edKod->setText(p >= 0 && p < int(ids.size()) ? ids[size_t(p)] : QString());
    edKod->setModified(false);
}

// Runs on edKod's focus-in. The maximum length is asked once per built tree (afterTreeBuilt clears
// the flag). The node's key is taken now because the tree may be rebuilt while typing, and every
// tree command is held until storeIdentifier.
void TfmKisMain0::startIdentifier() {
    if (m_kodTyping)
        return;
    m_kodTyping = true;
    if (!m_kodWidthRead) {
        edKod->setMaxLength(m_controller->identifierWidth());
        m_kodWidthRead = true;
    }
    m_kodKey.reset();
    if (const OutlineNode* node = m_tree->tree().current())
        m_kodKey = m_tree->engine().keyOf(node);
    m_tree->engine().holdCommands(CommandHold::All);
}

void TfmKisMain0::storeIdentifier() {
    if (!m_kodTyping)
        return;
    m_kodTyping = false;
    // The key is taken and cleared at once. Only a modified text is stored, trimmed, and only when
    // a node was current at focus-in.
    const std::optional<int> key = std::exchange(m_kodKey, std::nullopt);
    if (key && edKod->isModified())
        m_controller->storeIdentifier(*key, edKod->text().trimmed());
    m_tree->engine().holdCommands(CommandHold::None);
    // Replaces the typed text with the identifier of the node that is current now.
    showIdentifier();
}

// Returns true when the key was handled and must not reach the tree. Enter toggles a folder or
// opens a leaf; Down on the last visible node adds a collection; Escape closes the window; Tab is
// swallowed.
bool TfmKisMain0::treeKey(QKeyEvent* key) {
    // Enter in the caption editor stores the name; it does not open the collection.
    if (trvMaster->captionEditing())
        return false;
    OutlineNode* node = m_tree->tree().current();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (node && node->hasChildren())
            m_controller->toggleFolder(node);
        else
            openCollection();
        return true;
    // Otherwise the view moves to the parent or the first sub-collection.
    case Qt::Key_Left:
        return m_controller->collapseFolder(node);
    case Qt::Key_Right:
        return m_controller->expandFolder(node);
    case Qt::Key_F2:
        if (QTreeWidgetItem* it = node ? m_tree->binding().itemOf(node) : nullptr)
            trvMaster->editItem(it);
        return true;
    case Qt::Key_Down:
        if (node && node == m_tree->tree().lastVisibleNode()) {
            m_controller->addCollection();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

bool TfmKisMain0::gridKey(QKeyEvent* key) {
    // Enter in a cell editor finishes the cell; it does not open the table.
    if (dgSlave->cellEditing())
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A pending row edit is posted first, so one Enter finishes the row and the next opens the
        // table.
        if (m_rows.editing()) {
            m_rows.post();
            return true;
        }
        openTable();
        return true;
    case Qt::Key_F12:
        m_controller->releaseTable();
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Down:
        // Down adds a row only on the last row or on an empty set; otherwise the grid just moves.
        // Insert is swallowed when currentRow is 0 or less, and otherwise steps to the prior row
        // before adding.
        if (key->key() == Qt::Key_Down && !m_rows.isLast() && !m_rows.isEmpty())
            return false;
        if (key->key() == Qt::Key_Insert && m_rows.currentRow() <= 0)
            return true;
        if (key->key() == Qt::Key_Insert)
            m_rows.prior();
        addByMode();
        return true;
    case Qt::Key_Tab:
        // The tree's focus-in then switches the window back to the tree mode through eventFilter.
        trvMaster->setFocus();
        return true;
    case Qt::Key_Escape:
        if (m_rows.editing())
            m_rows.cancel();
        else
            close();
        return true;
    default:
        return false;
    }
}

// A focus-in on the tree re-enters the tree mode, and edKod's focus changes start or store an
// identifier. Key presses go to treeKey or gridKey by the watched widget, and their result decides
// whether the event is consumed.
bool TfmKisMain0::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == trvMaster)
        enterTree();
    // A menu opened over the box leaves the typing where it is.
    if (watched == edKod &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (event->type() == QEvent::FocusIn)
            startIdentifier();
        else
            storeIdentifier();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == trvMaster)
            return treeKey(key);
        if (watched == dgSlave)
            return gridKey(key);
        if (watched == edKod && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                 key->key() == Qt::Key_Tab)) {
            // Storing before moving focus clears m_kodTyping. The tree's focus-in then runs
            // enterTree with it false, and the tree commands are released.
            storeIdentifier();
            trvMaster->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

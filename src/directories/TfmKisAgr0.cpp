/*
 * Shows one aggregation directory as an editable outline tree with a code box for the current
 * node, passing all data work to AggregationController and to the outline engine owned by
 * OutlineTreeController. The constructor builds the frame and commands first, then the tree
 * controller, then the aggregation controller on that tree's engine, and finally reads the outline
 * and selects the first top-level node. The tree and the code box are coordinated through
 * m_codeEntered: focusing the box holds every engine command, and Enter, Tab, Escape or a mouse
 * click elsewhere ends the edit and releases them.
 */
#include "directories/TfmKisAgr0.h"
#include "directories/DirectoryWindowParts.h"

#include "help/HelpContexts.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TfmKisAgr0::TfmKisAgr0(TdmMSSQL& dm, Prompter& prompter, int numAgr, const QString& caption,
                       QWidget* parent)
    : DirectoryWindow(QStringLiteral("fmKisAgr0"), HelpContexts::AggregationTree, QSize(520, 560),
                      parent),
      m_state(ProcessOutlineState()) {
    setWindowTitle(caption);
    QVBoxLayout* layout = buildFrame();
    buildCommands();
    trvMaster = DirectoryWindowParts::addCatalogueTree(this);
    layout->addWidget(trvMaster, 1);
    addProgressBar();

    // The tree controller must exist before m_controller, which is built on its engine; m_state is
    // passed in so the engine and the window work on the same outline state.
    m_tree = std::make_unique<OutlineTreeController<double>>(
        dm, AggregationController::Descriptor(numAgr, dm.dbMain.userName()), *trvMaster, m_commands,
        prompter, m_state);
    m_controller = std::make_unique<AggregationController>(dm, prompter, m_tree->engine(), numAgr);
    m_controller->setProgress(progressShower());
    m_controller->setProtocolShower(DirectoryWindowParts::protocolShower(prompter, this));
    // Whenever the tree shows another current node the code box is reloaded; showCode ignores this
    // while a code is being typed.
    m_tree->binding().onCurrentShown = [this](OutlineNode*) { showCode(); };

    OutlineEngine<double>& e = m_tree->engine();
    connect(sbAdd, &QToolButton::clicked, this, [&e] {
        // A node is added only when BeginCommand returns true.
        if (e.BeginCommand())
            e.AddOutlineNode();
    });
    connect(sbDelete, &QToolButton::clicked, this, [this] {
        m_controller->deleteNode();
        // A delete can change the current node, so the box is reloaded afterwards.
        showCode();
    });
    DirectoryWindowParts::wireTreeMoves(this, e, m_commands);
    // Tree keys and code-box focus and keys all pass through eventFilter below.
    trvMaster->installEventFilter(this);
    edKod->installEventFilter(this);
    // A failure while reading the outline is reported and the window still opens.
    try {
        e.BuildOutline();
        if (!m_tree->tree().isEmpty())
            e.selectNode(m_tree->tree().topLevel(0));
    } catch (const std::exception& ex) {
        prompter.error(QString::fromUtf8(ex.what()));
    }
    showCode();
    trvMaster->setFocus();
}

TfmKisAgr0::~TfmKisAgr0() {
    // The destructor body runs before the members are destroyed, so m_tree is still alive here.
    m_tree->engine().closeDataset();
}

void TfmKisAgr0::run(TdmMSSQL& dm, Prompter& prompter, int numAgr, const QString& caption,
                     QWidget* parent) {
    // The window lives on the stack, so its destructor closes the dataset as soon as exec returns.
    TfmKisAgr0 window(dm, prompter, numAgr, caption, parent);
    window.exec();
}

void TfmKisAgr0::buildCommands() {
    sbAdd = toolButton(QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    sbDelete = toolButton(QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    m_add = item(QStringLiteral("Добавить"), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_delete = item(QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D));
    m_ops->addSeparator();
    m_commands.add = {sbAdd, m_add};
    m_commands.remove = {sbDelete, m_delete};
    DirectoryWindowParts::addTreeMoves(m_toolPanel, m_ops, m_commands);
    m_panel->addSpacing(12);
    auto* label = new QLabel(QStringLiteral("Код"), m_toolPanel);
    m_panel->addWidget(label);
    edKod = new QLineEdit(m_toolPanel);
    edKod->setObjectName(QStringLiteral("edKod"));
    edKod->setMaximumWidth(140);
    label->setBuddy(edKod);
    m_panel->addWidget(edKod);
    m_panel->addStretch(1);
    addExchangeItems(m_export, m_import);
    addExitItem();
    // The menu items click the tool buttons, so both paths run the same handlers from the
    // constructor.
    connect(m_add, &QAction::triggered, this, [this] { sbAdd->click(); });
    connect(m_delete, &QAction::triggered, this, [this] { sbDelete->click(); });
    connect(m_export, &QAction::triggered, this, [this] { m_controller->exportNodes(); });
    // After an import, the code box is refreshed and focus goes back to the tree.
    connect(m_import, &QAction::triggered, this, [this] {
        m_controller->importNodes();
        showCode();
        trvMaster->setFocus();
    });
}

void TfmKisAgr0::showCode() {
    // While a code is being edited the box keeps the user's text; a refresh here would overwrite
    // the edit.
    if (m_codeEntered)
        return;
    // The box is enabled only when the tree has nodes and one of them is current; otherwise it is
    // disabled and cleared.
    const bool any = !m_tree->tree().isEmpty() && m_tree->tree().current();
    edKod->setEnabled(any);
    edKod->setText(any ? m_controller->codeText() : QString());
    // Clearing the flag makes endCodeEdit treat the loaded code as unchanged.
    edKod->setModified(false);
}

void TfmKisAgr0::leaveCodeBox() {
    m_codeEntered = false;
    // Releases the hold that was set on focus-in, then recomputes the move buttons for the current
    // node.
    m_tree->engine().holdCommands(CommandHold::None);
    if (OutlineNode* node = m_tree->tree().current())
        m_tree->engine().UpdateMoveButtons(node);
    showCode();
    // m_codeEntered is already false, so the focus-out caused here does not start endCodeEdit
    // again.
    trvMaster->setFocus();
}

bool TfmKisAgr0::endCodeEdit() {
    if (!edKod->isModified()) {
        leaveCodeBox();
        return true;
    }
    using E = AggregationController::CodeEdit;
    // On Invalid, focus stays in the box, m_codeEntered stays true and commands stay held; any
    // other result ends the edit.
    if (m_controller->changeCode(edKod->text()) == E::Invalid) {
        edKod->setFocus();
        return false;
    }
    leaveCodeBox();
    return true;
}

bool TfmKisAgr0::eventFilter(QObject* watched, QEvent* event) {
    // The m_codeEntered guard means only the first focus-in of an edit sets the hold and clears
    // the modified flag.
    if (watched == edKod && event->type() == QEvent::FocusIn && !m_codeEntered) {
        // While a code is typed no other command runs.
        m_codeEntered = true;
        edKod->setModified(false);
        m_tree->engine().holdCommands(CommandHold::All);
        return false;
    }
    // Only a mouse click elsewhere saves on focus loss; Enter and Tab are handled as key presses
    // below.
    if (watched == edKod && event->type() == QEvent::FocusOut && m_codeEntered &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        endCodeEdit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edKod) {
        // Escape discards the typed code: with the flag cleared, leaveCodeBox reloads the node's
        // current code.
        if (key->key() == Qt::Key_Escape) {
            edKod->setModified(false);
            leaveCodeBox();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Tab) {
            endCodeEdit();
            return true;
        }
        return false;
    }
    // Keys on the tree are handled here only when no node caption is being edited.
    if (watched == trvMaster && !trvMaster->captionEditing()) {
        // Tab is swallowed so focus never leaves the tree through it.
        if (key->key() == Qt::Key_Tab)
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (QTreeWidgetItem* it = trvMaster->currentItem(); it && it->childCount() > 0)
                it->setExpanded(!it->isExpanded());
            return true;
        }
        // Down on an empty tree or on the last visible node adds a new node instead of moving.
        if (key->key() == Qt::Key_Down &&
            (m_tree->tree().isEmpty() ||
             m_tree->tree().current() == m_tree->tree().lastVisibleNode())) {
            sbAdd->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

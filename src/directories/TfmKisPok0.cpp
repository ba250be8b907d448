/*
 * Builds the modal window that shows the rubric tree beside the indicators of one rubric, and
 * routes each button, menu item, double click, grid drop and key to IndicatorsController. The
 * constructor switches the shared OutlineState to the rubric catalogue, and the destructor puts
 * the earlier catalogue back, so the window should live only while it is shown, as run arranges.
 * Add and delete choose their target by the controller's mode: in Rubrics mode they act on the
 * tree, in Indicators mode on the rows in m_rows. enterTree returns control to the tree and
 * disables the grid, and openRubric loads the current rubric's elements into the grid.
 */
#include "directories/TfmKisPok0.h"
#include "directories/DirectoryWindowParts.h"

#include "help/HelpContexts.h"
#include "outline/ui/OpenFolderElements.h"
#include "core/Prompter.h"
#include "outline/ui/TMyDBGrid.h"
#include "core/db/TdmMSSQL.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// m_rows and m_state are declared before m_elements, so both are ready when m_elements is built
// from them. m_tree and m_controller are made in the body because they need trvMaster, which
// exists only once the splitter is built.
TfmKisPok0::TfmKisPok0(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : DirectoryWindow(QStringLiteral("fmKisPok0"), HelpContexts::Indicators, QSize(760, 520),
                      parent),
      m_dm(dm), m_prompter(prompter), m_state(ProcessOutlineState()),
      m_rows(dm.query(QStringLiteral("quPOK"))),
      m_elements(dm, IndicatorsController::Descriptor(dm.dbMain.userName()), m_rows, prompter,
                 m_state) {
    // Saved so the destructor can restore the catalogue that was current before this window
    // opened.
    m_catalogueBefore = m_state.currentCatalogue;
    m_state.currentCatalogue = OutlineState::Catalogue::Rubrics;
    QVBoxLayout* layout = buildFrame();
    // Fills m_treeCommands and m_elementCommands, which the tree controller and the show and hide
    // calls below take.
    buildCommands();

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splSprav"));
    trvMaster = DirectoryWindowParts::addCatalogueTree(splitter);
    dgSlave = DirectoryWindowParts::addElementGrid(splitter);
    // With stretch factors of 1 and 2, the grid gets two thirds of any extra width and the tree
    // one third.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    addProgressBar();

    // The tree controller keeps the command set filled by buildCommands and the tree widget made
    // just above.
    m_tree = std::make_unique<OutlineTreeController<int>>(
        dm, OutlineDescriptor::Rubrics(), *trvMaster, m_treeCommands, prompter, m_state);
    // The indicators controller takes the tree's engine, so m_tree has to be created first.
    m_controller =
        std::make_unique<IndicatorsController>(dm, prompter, m_tree->engine(), m_elements);
    m_controller->attachGridEditing();
    m_controller->setProtocolShower(DirectoryWindowParts::protocolShower(prompter, this));
    m_controller->setProgress(progressShower());

    connect(sbAdd, &QToolButton::clicked, this, [this] { m_controller->addRubric(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { m_controller->deleteRubric(); });
    DirectoryWindowParts::wireTreeMoves(this, m_tree->engine(), m_treeCommands);
    connect(sbAdds, &QToolButton::clicked, this, [this] { addByMode(); });
    connect(sbDeletes, &QToolButton::clicked, this, [this] { deleteByMode(); });
    // A double click on a rubric opens its indicators, the same as Enter on a rubric without
    // children.
    connect(trvMaster, &QTreeWidget::itemDoubleClicked, this, [this] { openRubric(); });
    connect(dgSlave, &TMyDBGrid::rowDropped, this,
            [this](int source, int target) { m_controller->moveIndicator(source, target); });
    // Both widgets report to eventFilter, which handles focus changes and the keys that switch
    // modes or add rows.
    trvMaster->installEventFilter(this);
    dgSlave->installEventFilter(this);

    // If the outline cannot be built, the error is shown and the window still opens in tree mode.
    try {
        m_tree->engine().BuildOutline();
    } catch (const std::exception& e) {
        m_prompter.error(QString::fromUtf8(e.what()));
    }
    enterTree();
    trvMaster->setFocus();
}

// The row set is cancelled and closed, then the tree's dataset is closed, and last the catalogue
// saved in the constructor goes back into the shared state.
TfmKisPok0::~TfmKisPok0() {
    m_rows.cancel();
    m_rows.close();
    m_tree->engine().closeDataset();
    m_state.currentCatalogue = m_catalogueBefore;
}

// The window lives on the stack: exec blocks until it closes, and the destructor restores the
// shared state on return.
void TfmKisPok0::run(TdmMSSQL& dm, Prompter& prompter, QWidget* parent) {
    TfmKisPok0 window(dm, prompter, parent);
    window.exec();
}

// The tool buttons for rubrics and for indicators share the menu items m_add and m_delete, and
// addByMode and deleteByMode decide by mode which one is meant.
void TfmKisPok0::buildCommands() {
    sbAdd = toolButton(QStringLiteral("Добавить раздел"), QStyle::SP_FileDialogNewFolder);
    sbDelete = toolButton(QStringLiteral("Удалить раздел"), QStyle::SP_TrashIcon);
    m_add = item(QStringLiteral("Добавить"), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_delete = item(QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D));
    m_copy = item(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste = item(QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_ops->addSeparator();
    m_treeCommands.add = {sbAdd, m_add};
    m_treeCommands.remove = {sbDelete, m_delete};
    DirectoryWindowParts::addTreeMoves(m_toolPanel, m_ops, m_treeCommands);
    sbAdds = toolButton(QStringLiteral("Добавить показатель"), QStyle::SP_FileIcon);
    sbDeletes = toolButton(QStringLiteral("Удалить показатель"), QStyle::SP_DialogDiscardButton);
    m_panel->addStretch(1);
    // Each command pair joins a tool button to its menu item, so ShowTreeButtons can switch the
    // tree set and the element set together.
    m_elementCommands = {{sbAdds, m_add}, {sbDeletes, m_delete}};
    addExchangeItems(m_export, m_import);
    QAction* toolbar = item(QStringLiteral("Панель инструментов"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    addExitItem();
    // Copy and paste start disabled; menuAboutToShow decides again each time the menu opens, and a
    // successful copy enables paste at once.
    m_copy->setEnabled(false);
    m_paste->setEnabled(false);
    connect(m_add, &QAction::triggered, this, [this] { addByMode(); });
    connect(m_delete, &QAction::triggered, this, [this] { deleteByMode(); });
    connect(m_copy, &QAction::triggered, this, [this] {
        if (m_controller->copyIndicator())
            m_paste->setEnabled(true);
    });
    connect(m_paste, &QAction::triggered, this, [this] { m_controller->pasteIndicator(); });
    connect(m_export, &QAction::triggered, this, [this] { m_controller->exportRubric(); });
    connect(m_import, &QAction::triggered, this, [this] {
        m_controller->importRubric();
        // Import leaves focus back on the tree.
        trvMaster->setFocus();
    });
    // The checkable item shows or hides the tool panel; it starts checked, matching the visible
    // panel.
    connect(toolbar, &QAction::toggled, m_toolPanel, &QWidget::setVisible);
    connect(m_ops, &QMenu::aboutToShow, this, [this] { menuAboutToShow(); });
}

// Export and import act on rubrics, so they are available only outside Indicators mode. Copy needs
// a current row in a non-empty set, and paste needs something the controller is holding.
void TfmKisPok0::menuAboutToShow() {
    const bool indicators = m_controller->mode() == IndicatorsController::Mode::Indicators;
    m_export->setEnabled(!indicators);
    m_import->setEnabled(!indicators);
    m_copy->setEnabled(indicators && !m_rows.isEmpty() && m_rows.currentRow() >= 0);
    m_paste->setEnabled(indicators && m_controller->holding());
}

// Returns to Rubrics mode: the caption follows the controller, the grid is disabled, the tree
// commands are shown and no tree command is held back.
void TfmKisPok0::enterTree() {
    m_controller->enterTree();
    setWindowTitle(m_controller->caption());
    dgSlave->setEnabled(false);
    ShowTreeButtons(m_treeCommands, m_elementCommands);
    m_tree->engine().holdCommands(CommandHold::None);
}

// Nothing happens when the controller declines to open the rubric. If its elements cannot be
// loaded, the error is shown and the window falls back to the tree.
void TfmKisPok0::openRubric() {
    if (!m_controller->openRubric())
        return;
    try {
        OpenFolderElements(m_tree->engine(), m_elements, *dgSlave, m_treeCommands,
                           m_elementCommands);
    } catch (const std::exception& e) {
        m_prompter.error(QString::fromUtf8(e.what()));
        enterTree();
        return;
    }
    // Add becomes available for the indicators of the opened rubric.
    m_add->setEnabled(true);
    setWindowTitle(m_controller->caption());
}

// In Rubrics mode this adds a rubric. Otherwise a successful new indicator enables the grid and
// its delete command and moves focus there.
void TfmKisPok0::addByMode() {
    if (m_controller->mode() == IndicatorsController::Mode::Rubrics) {
        m_controller->addRubric();
        return;
    }
    if (m_controller->addIndicator()) {
        dgSlave->setEnabled(true);
        m_elementCommands.remove.setEnabled(true);
        dgSlave->setFocus();
    } else if (m_controller->mode() == IndicatorsController::Mode::Rubrics) {
        enterTree();
    }
}

// Once an indicator is deleted, the grid and its delete command stay enabled only while rows
// remain, and paste follows whatever the controller still holds.
void TfmKisPok0::deleteByMode() {
    if (m_controller->mode() == IndicatorsController::Mode::Rubrics) {
        m_controller->deleteRubric();
        return;
    }
    m_controller->deleteIndicator();
    const bool any = !m_rows.isEmpty();
    dgSlave->setEnabled(any);
    m_elementCommands.remove.setEnabled(any);
    m_paste->setEnabled(m_controller->holding());
}

bool TfmKisPok0::eventFilter(QObject* watched, QEvent* event) {
    // Focus coming back to the tree while indicators are open switches to tree mode; false lets
    // the focus change go on as usual.
    if (event->type() == QEvent::FocusIn && watched == trvMaster &&
        m_controller->mode() == IndicatorsController::Mode::Indicators) {
        enterTree();
        return false;
    }
    // Only key presses are handled below; other events take the usual dialog path.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The Enter that ends renaming a rubric reaches the tree too: it only ends the edit.
    if (watched == trvMaster && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !trvMaster->captionEditing()) {
        // Enter on a rubric that has children folds or unfolds it, and on a rubric without
        // children opens its indicators; in both cases the key is consumed.
        OutlineNode* node = m_tree->tree().current();
        if (node && node->hasChildren()) {
            QTreeWidgetItem* it = trvMaster->currentItem();
            if (it)
                it->setExpanded(!it->isExpanded());
        } else {
            openRubric();
        }
        return true;
    }
    // Down on the last visible rubric adds a new rubric instead of moving the cursor.
    if (watched == trvMaster && key->key() == Qt::Key_Down &&
        m_tree->tree().current() == m_tree->tree().lastVisibleNode()) {
        m_controller->addRubric();
        return true;
    }
    // Grid keys are handled only while no cell is being edited, so the cell editor keeps its own
    // Tab, Down and Insert.
    if (watched == dgSlave && !dgSlave->cellEditing()) {
        if (key->key() == Qt::Key_Tab) {
            enterTree();
            trvMaster->setFocus();
            return true;
        }
        // Down on the last row, or in an empty set, appends an indicator.
        if (key->key() == Qt::Key_Down && (m_rows.isEmpty() || m_rows.isLast())) {
            addByMode();
            return true;
        }
        // Insert: a new indicator before the current one, that is after the previous one.
        if (key->key() == Qt::Key_Insert) {
            // On the first row (row 0) there is no row before it, so Insert is consumed and does
            // nothing.
            if (m_rows.currentRow() > 0) {
                m_rows.prior();
                addByMode();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

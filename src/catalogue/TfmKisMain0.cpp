/*
 * The main collections window: a collections tree and an element grid side by side, a tool panel,
 * and the menus. The constructor's order matters. buildWidgets() creates the buttons that the
 * command maps pair with commands. The tree controller's engine is needed by
 * CollectionsController, and both are needed by CopyPasteController. The password dialogs are
 * supplied to the controller as callbacks parented to this window. connectDatabases() hands the
 * connection helper two callbacks, one rebuilding the directories menu and one building the
 * outline. Only after a successful connection does the tree get afterTreeBuilt() and the
 * destructor shut the connections down.
 */
#include "catalogue/TfmKisMain0.h"

#include "core/AppContext.h"
#include "catalogue/DirectoriesMenu.h"
#include "directories/DirectoryWindowParts.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "medstat/ui/MedstatCommands.h"
#include "core/Prompter.h"
#include "core/ui/StandardIcon.h"
#include "outline/ui/TMyDBGrid.h"
#include "outline/ui/TableGridWidths.h"
#include "core/db/TdmMSSQL.h"
#include "table/ui/TfmParol.h"
#include "catalogue/TfmPswdSBR.h"
#include "core/ui/WindowFit.h"
#include "book/format/BookLocale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

TfmKisMain0::TfmKisMain0(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_prompter(prompter), m_connections(dm),
      m_state(ProcessOutlineState()), m_rows(dm.query(QStringLiteral("quCAT"))),
      m_elements(dm, ElementDescriptor::Tables(), m_rows, prompter, m_state) {
    SetHelpContext(this, HelpContexts::Collections);
    setObjectName(QStringLiteral("fmKisMain0"));
    setWindowTitle(mainCaption());
    WindowFit::manage(this, QSize(800, 600));
    // The system date separator is remembered before BookLocale is given it.
    AppContext::rememberSystemDateSeparator();
    BookLocale::setDateSeparator(AppContext::systemDateSeparator());
    BookLocale::adoptProgramLocale();
    m_state.nppStep = 100;
    m_state.currentCatalogue = OutlineState::Catalogue::Collections;

    buildWidgets();
    buildMenu();
    // Add and delete appear in both maps, so the same commands drive the tree buttons and the
    // element buttons.
    m_treeCommands = {{sbAdd, m_add},   {sbDelete, m_delete}, {sbUp, m_up},
                      {sbDown, m_down}, {sbLeft, m_left},     {sbRight, m_right}};
    m_elementCommands = {{sbAdds, m_add}, {sbDeletes, m_delete}};
    // Built after the command maps it takes and before the controllers that use its engine.
    m_tree = std::make_unique<OutlineTreeController<int>>(
        dm, OutlineDescriptor::Collections(), *trvMaster, m_treeCommands, prompter, m_state);
    m_controller =
        std::make_unique<CollectionsController>(dm, prompter, m_tree->engine(), m_elements);
    m_copyPaste = std::make_unique<CopyPasteController>(dm, prompter, m_tree->engine(), m_elements,
                                                        *m_controller);
    // A level changes only after the collection's password is given.
    DirectoryWindowParts::wireTreeMoves(this, m_tree->engine(), m_treeCommands, false);
    // The shown node is ignored; the identifier is refreshed for whatever is current.
    m_tree->binding().onCurrentShown = [this](OutlineNode*) { showIdentifier(); };
    m_controller->attachGridEditing();
    m_controller->setPasswordReader([this](const QString& caption, const QString& label,
                                           const std::function<bool(const QString&)>& check) {
        return TfmParol::run(this, caption, label, check);
    });
    m_controller->setCollectionPasswordDialog(
        [this](const QString& current, const std::function<bool(const QString&)>& store) {
            return TfmPswdSBR::run(this, current, store);
        });
}

TfmKisMain0::~TfmKisMain0() {
    // Shutdown runs only when connectDatabases() succeeded.
    if (m_connected)
        m_connections.shutdown();
}

bool TfmKisMain0::connectDatabases() {
    // The helper decides when to call the two callbacks. The menu rebuild used here throws rather
    // than reporting its own errors.
    m_connected = m_connections.connectAtCreation([this] { m_directories->rebuild(); },
                                                  [this] { m_tree->engine().BuildOutline(); });
    if (m_connected)
        afterTreeBuilt();
    return m_connected;
}

QToolButton* TfmKisMain0::toolButton(const QString& hint, QStyle::StandardPixmap pixmap) {
    return DirectoryWindowParts::addToolButton(m_toolPanel, hint, pixmap);
}

void TfmKisMain0::buildWidgets() {
    // The title is what the bar's context menu shows; the name is how code finds it.
    m_toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMovable(false);
    // One panel in the bar, so that its buttons can be hidden one by one.
    m_toolPanel = new QWidget(m_toolBar);
    auto* panel = new QHBoxLayout(m_toolPanel);
    panel->setContentsMargins(2, 0, 2, 0);
    panel->setSpacing(2);
    sbAdd = toolButton(QStringLiteral("Добавить новый сборник"), QStyle::SP_FileDialogNewFolder);
    sbDelete = toolButton(QStringLiteral("Удалить сборник"), QStyle::SP_TrashIcon);
    sbUp = toolButton(QStringLiteral("Сместить вверх"), QStyle::SP_ArrowUp);
    sbDown = toolButton(QStringLiteral("Сместить вниз "), QStyle::SP_ArrowDown);
    sbLeft = toolButton(QStringLiteral("На один уровень вверх"), QStyle::SP_ArrowLeft);
    sbRight = toolButton(QStringLiteral("На один уровень вниз"), QStyle::SP_ArrowRight);
    sbAdds = toolButton(QStringLiteral("Создать новую таблицу"), QStyle::SP_FileIcon);
    sbDeletes = toolButton(QStringLiteral("Удалить таблицу"), QStyle::SP_DialogDiscardButton);
    // The table buttons start hidden while the tree buttons stay visible.
    sbAdds->hide();
    sbDeletes->hide();
    connect(sbAdd, &QToolButton::clicked, this, [this] { m_controller->addCollection(); });
    // Both delete buttons go through deleteByMode(), so the window's mode picks what is deleted.
    connect(sbDelete, &QToolButton::clicked, this, [this] { deleteByMode(); });
    connect(sbLeft, &QToolButton::clicked, this, [this] { m_controller->levelUp(); });
    connect(sbRight, &QToolButton::clicked, this, [this] { m_controller->levelDown(); });
    connect(sbAdds, &QToolButton::clicked, this, [this] { addByMode(); });
    connect(sbDeletes, &QToolButton::clicked, this, [this] { deleteByMode(); });

    panel->addSpacing(12);
    lbKod = new QLabel(QStringLiteral("Код"), m_toolPanel);
    edKod = new QLineEdit(m_toolPanel);
    edKod->setToolTip(QStringLiteral("Идентификатор сборника"));
    edKod->setMaximumWidth(160);
    panel->addWidget(lbKod);
    panel->addWidget(edKod);
    lbKod->hide();
    edKod->hide();
    // Key events of the code edit pass through this window's eventFilter first.
    edKod->installEventFilter(this);

    paMedstat = new QWidget(m_toolPanel);
    paMedstat->setObjectName(QStringLiteral("paMedstat"));
    auto* medLayout = new QHBoxLayout(paMedstat);
    medLayout->setContentsMargins(0, 0, 0, 0);
    medLayout->addWidget(new QLabel(QStringLiteral("   Медстатистика:"), paMedstat));
    // Each Medstat button gets its object name, a tooltip decoded from UTF-8, and a standard icon
    // sized to the button.
    auto medButton = [&](const char* name, const char* hint, QStyle::StandardPixmap pixmap) {
        auto* b = new QToolButton(paMedstat);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(StandardIcon(*b, pixmap, b->iconSize()));
        medLayout->addWidget(b);
        return b;
    };
    sbFileMZ = medButton("sbFileMZ", "Файл для Минздрава", QStyle::SP_FileDialogNewFolder);
    sbViewMZ = medButton("sbViewMZ", "Просмотр файла МЗ", QStyle::SP_FileDialogDetailedView);
    sbCtrlMZ = medButton("sbCtrlMZ", "Контроль файла МЗ", QStyle::SP_DialogApplyButton);
    connect(sbFileMZ, &QToolButton::clicked, this, [this] {
        // The collection passed is whichever one is current at the moment of the click.
        MedstatCommands::sbFileMZClick(this, m_dm, m_prompter, m_controller->currentCollection());
    });
    connect(sbViewMZ, &QToolButton::clicked, this,
            [this] { MedstatCommands::sbViewMZClick(this, m_prompter); });
    connect(sbCtrlMZ, &QToolButton::clicked, this,
            [this] { MedstatCommands::sbCtrlMZClick(this, m_prompter); });
    panel->addWidget(paMedstat);
    panel->addStretch(1);
    // The Medstat panel starts hidden.
    paMedstat->hide();
    m_toolBar->addWidget(m_toolPanel);

    auto* splitter = new QSplitter(this);
    trvMaster = DirectoryWindowParts::addCatalogueTree(splitter);
    dgSlave = DirectoryWindowParts::addElementGrid(splitter);
    dgSlave->setReadOnly(true);
    // The grid's columns follow its width only while it shows tables.
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        if (dgSlave->isEnabled())
            FitTableColumns(*dgSlave);
    });
    // When the window is resized, the tree takes one part of the extra width and the grid two.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    trvMaster->installEventFilter(this);
    dgSlave->installEventFilter(this);
    connect(trvMaster, &QTreeWidget::itemDoubleClicked, this, [this] { openCollection(); });
    trvMaster->setCollapseGuard([this](QTreeWidgetItem* it) {
        // Each item is mapped to its outline node before the controller decides whether it may
        // collapse.
        return m_controller->mayCollapse(m_tree->binding().nodeOf(it));
    });
    connect(dgSlave, &QAbstractItemView::doubleClicked, this, [this] { openTable(); });
    connect(dgSlave, &TMyDBGrid::rowDropped, this,
            [this](int source, int target) { m_controller->moveTable(source, target); });
}

/*
 * Shows one tab per fund, Dolg and Oper, each a flat single-column QTreeWidget listing the years
 * that PeriodController supplies. Every change goes through the controller: adding, F2 and the end
 * of an in-place edit each call it, and fillTree then rebuilds the list from it, so the items
 * never hold state of their own. m_editing remembers for each fund the row an edit began on, or
 * -1, so editFinished can pass the typed text to the controller. run checks access and loads the
 * lists before the dialog is shown.
 */
#include "directories/TfmPeriod.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "core/db/TdmMSSQL.h"
#include "core/ui/WindowFit.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmPeriod::TfmPeriod(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_controller(dm, prompter) {
    SetHelpContext(this, HelpContexts::Periods);
    setWindowTitle(QStringLiteral("Настройка периодов хранения данных"));
    pcFund = new QTabWidget(this);
    // Both tabs read whole: the window is never narrower than they are.
    pcFund->setUsesScrollButtons(false);
    trvDolg = makeTree();
    trvOper = makeTree();
    pcFund->addTab(trvDolg, QStringLiteral("Долговременный ФД"));
    pcFund->addTab(trvOper, QStringLiteral("    Оперативный ФД    "));
    sbAddS = new QPushButton(QStringLiteral("Добавить"), this);
    // Without auto-default, Enter in the dialog, for instance to end an edit, does not press
    // "Добавить".
    sbAddS->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbAddS);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcFund);
    layout->addLayout(buttons);
    WindowFit::manage(this, QSize(320, 420));

    connect(sbAddS, &QPushButton::clicked, this, &TfmPeriod::sbAddSClick);
    connect(pcFund, &QTabWidget::currentChanged, this, &TfmPeriod::pageChanged);
    // The tree has taken the typed text and let go of its editor by the time this
    // runs (its own connections come first), so the edit is finished at once and
    // a click on "Добавить" that ended it finds the page already settled.
    for (Fund fund : {Fund::Dolg, Fund::Oper})
        connect(tree(fund)->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this, fund] { editFinished(fund); });
    // Both trees are filled from the controller as it stands; prepare fills them again once the
    // lists are loaded.
    fillTree(Fund::Dolg);
    fillTree(Fund::Oper);
}

TfmPeriod::~TfmPeriod() {
    // An editor closed while the trees go must not reach the controller, which goes first.
    for (Fund fund : {Fund::Dolg, Fund::Oper})
        tree(fund)->itemDelegate()->disconnect(this);
}

// When mayOpen refuses, nothing opens. When prepare fails, its message has already been shown and
// the dialog is not run.
void TfmPeriod::run(TdmMSSQL& dm, Prompter& prompter, QWidget* parent) {
    if (!PeriodController::mayOpen(dm.dbMain.userName(), prompter))
        return;
    TfmPeriod window(dm, prompter, parent);
    if (window.prepare())
        window.exec();
}

// With no edit triggers, a year can be edited only through startEdit, which is reached from
// "Добавить" or F2; the event filter catches that F2.
QTreeWidget* TfmPeriod::makeTree() {
    auto* tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->installEventFilter(this);
    return tree;
}

bool TfmPeriod::prepare() {
    if (!m_controller.load())
        return false;
    fillTree(Fund::Dolg);
    fillTree(Fund::Oper);
    return true;
}

// Tab index 1 is Oper, and any other index counts as Dolg.
TfmPeriod::Fund TfmPeriod::activeFund() const {
    return pcFund->currentIndex() == 1 ? Fund::Oper : Fund::Dolg;
}

// Every item is made editable so startEdit can open it. A negative selected index leaves no
// current item, and the controller decides whether the tree is enabled.
void TfmPeriod::fillTree(Fund fund) {
    QTreeWidget* t = tree(fund);
    t->clear();
    for (const QString& text : m_controller.nodes(fund)) {
        auto* item = new QTreeWidgetItem(t, QStringList{text});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    const int selected = m_controller.selected(fund);
    if (selected >= 0)
        t->setCurrentItem(t->topLevelItem(selected));
    t->setEnabled(m_controller.treeEnabled(fund));
}

// A disabled tree cannot take focus, so focus goes to "Добавить" instead.
void TfmPeriod::placeFocus(Fund fund) {
    if (m_controller.treeEnabled(fund))
        tree(fund)->setFocus();
    else
        sbAddS->setFocus();
}

// Each showing starts on the Dolg tab with a fresh list.
void TfmPeriod::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    pcFund->setCurrentIndex(0);
    fillTree(Fund::Dolg);
    placeFocus(Fund::Dolg);
}

void TfmPeriod::pageChanged() {
    const Fund fund = activeFund();
    tree(fund)->setEnabled(m_controller.treeEnabled(fund));
    placeFocus(fund);
}

// add gives the row to edit, or a negative value when there is none. Both trees are refilled first
// so that row refers to the new list.
void TfmPeriod::sbAddSClick() {
    const Fund fund = activeFund();
    const int node = m_controller.add(fund);
    // The other page may show years another user changed: refill both.
    fillTree(Fund::Dolg);
    fillTree(Fund::Oper);
    if (node >= 0)
        startEdit(fund, node);
    else
        placeFocus(fund);
}

// The current row, or -1 when there is none, goes to the controller. The controller returns the
// row to edit after it removes blank years, and only that row is edited.
void TfmPeriod::treeEditKey(Fund fund) {
    QTreeWidget* t = tree(fund);
    const int current = t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
    const int node = m_controller.dropBlankNodes(fund, current);
    fillTree(fund);
    if (node >= 0)
        startEdit(fund, node);
}

// The tree is enabled before editing, since a disabled tree cannot edit. The row is recorded
// before editItem because closing the editor calls editFinished, which reads it.
void TfmPeriod::startEdit(Fund fund, int node) {
    QTreeWidget* t = tree(fund);
    QTreeWidgetItem* item = t->topLevelItem(node);
    if (!item)
        return;
    t->setEnabled(true);
    t->setCurrentItem(item);
    t->setFocus();
    m_editing[int(fund)] = node;
    t->editItem(item, 0);
}

void TfmPeriod::editFinished(Fund fund) {
    // The row is cleared before use, so a second closeEditor for the same edit finds -1 and stops.
    const int node = m_editing[int(fund)];
    m_editing[int(fund)] = -1;
    QTreeWidgetItem* item = node >= 0 ? tree(fund)->topLevelItem(node) : nullptr;
    if (!item)
        return;
    // The controller gets the row and its typed text. The list is then rebuilt from the
    // controller's result.
    m_controller.endEdit(fund, node, item->text(0));
    fillTree(fund);
    placeFocus(fund);
}

// F2 in either tree starts an edit and is consumed; other events take the usual dialog path.
bool TfmPeriod::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        for (Fund fund : {Fund::Dolg, Fund::Oper})
            if (watched == tree(fund)) {
                treeEditKey(fund);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

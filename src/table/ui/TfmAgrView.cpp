/*
 * Shows the nodes of one aggregation directory as a tree with check marks, where the marks
 * themselves live in a NodeMarks model and the tree only mirrors them. Row i of m_items always
 * belongs to node i of the model, so every handler turns a tree item into a model index with
 * indexOf and back with m_items[i]. A read goes from activate or SBrefr into reload, then into the
 * model, then into buildTree. Each marking action changes the model first, then repaints every
 * check box with showMarks and refreshes the enabled commands with updateCommands.
 */
#include "table/ui/TfmAgrView.h"

#include "core/db/DbError.h"
#include "help/HelpContexts.h"
#include "core/Prompter.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTreeWidget>

TfmAgrView::TfmAgrView(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : PickerDialog(HelpContexts::NodePicker, "fmAgrView", QStringLiteral("Справочник объектов"),
                   parent),
      TrvMaster(new QTreeWidget(this)), m_dm(dm), m_prompter(prompter),
      pbKod(new QProgressBar(this)) {
    // SBtable, which is used below, is not created here, so it belongs to PickerDialog; these four
    // commands are added next to it.
    SBtree1 = addCommand("SBtree1", QStringLiteral("Весь справочник объектов"));
    SBtree2 = addCommand("SBtree2", QStringLiteral("Убрать отметки"));
    sbKod = addCommand("sbKod", QStringLiteral("Показать код объекта"));
    // Being checkable makes toggled(bool) fire, so sbKodClick receives the new state instead of
    // reading it back.
    sbKod->setCheckable(true);
    SBrefr = addCommand("SBrefr", QStringLiteral("Обновить справочник из базы данных"));
    TrvMaster->setObjectName(QStringLiteral("TrvMaster"));
    TrvMaster->setHeaderHidden(true);
    // With a custom menu policy, a right click emits customContextMenuRequested instead of opening
    // a menu, and the handler below uses it to toggle a mark.
    TrvMaster->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches Space and Enter before the tree's own key handling runs; see eventFilter.
    TrvMaster->installEventFilter(this);
    pbKod->setObjectName(QStringLiteral("pbKod"));
    // The bar is shown only while showTexts rebuilds the texts with codes, so it starts hidden.
    pbKod->setVisible(false);
    layOut({{TrvMaster, 1}, {pbKod, 0}}, 520, 520);

    connect(SBtree1, &QAction::triggered, this, &TfmAgrView::SBtree1Click);
    connect(SBtree2, &QAction::triggered, this, &TfmAgrView::SBtree2Click);
    connect(sbKod, &QAction::toggled, this, &TfmAgrView::sbKodClick);
    connect(SBrefr, &QAction::triggered, this, &TfmAgrView::reload);
    connect(SBtable, &QAction::triggered, this, &TfmAgrView::SBtableClick);
    // The marks follow what is shown, so the model learns every opening and closing.
    connect(TrvMaster, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* it) { m_marks.setExpanded(indexOf(it), true); });
    connect(TrvMaster, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* it) { m_marks.setExpanded(indexOf(it), false); });
    // A right click on empty space gives a null item and is ignored.
    connect(TrvMaster, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* it = TrvMaster->itemAt(pos))
            toggleNode(indexOf(it));
    });
}

void TfmAgrView::activate(int numAgr, const QString& caption) {
    // A blank or all-space caption falls back to the default title.
    setWindowTitle(caption.trimmed().isEmpty() ? QStringLiteral("Справочник объектов")
                                               : caption.trimmed());
    // The directory is read again only when it changed or when the last read failed. The empty
    // load first stores the new number in the model, because reload takes numAgr from m_marks.
    if (!m_loaded || numAgr != m_marks.numAgr()) {
        m_marks.load(numAgr, {});
        reload();
    }
}

void TfmAgrView::reload() {
    const int numAgr = m_marks.numAgr();
    QList<AgrNode> nodes;
    try {
        nodes = ReadAgrNodes(m_dm, numAgr);
        m_loaded = true;
    } catch (const DbError& e) {
        m_loaded = false;
        m_prompter.error(QStringLiteral("Не удалось прочитать справочник объектов\r\n") +
                         e.message());
    }
    m_marks.load(numAgr, nodes);
    buildTree();
    // The empty notice follows only a successful read; a failed one has already shown its error.
    if (m_loaded && nodes.isEmpty())
        m_prompter.info(QStringLiteral("Справочник пуст"));
}

// Items are built in model order, and a child is hung under m_items[p]. That item must already
// exist, so the model has to list every parent before its children.
void TfmAgrView::buildTree() {
    TrvMaster->clear();
    m_items.clear();
    for (int i = 0; i < m_marks.size(); ++i) {
        const int p = m_marks.parent(i);
        auto* it = p >= 0 ? new QTreeWidgetItem(m_items[p]) : new QTreeWidgetItem(TrvMaster);
        // Marks change only through the marking rule, never by the box alone.
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        m_items << it;
    }
    // Texts and marks are filled only after every item exists, and the first node becomes current
    // so the keys have a target.
    showTexts();
    showMarks();
    if (!m_items.isEmpty())
        TrvMaster->setCurrentItem(m_items.first());
    updateCommands();
}

void TfmAgrView::toggleNode(int i) {
    if (i < 0 || i >= m_marks.size())
        return;
    // toggle returns the node that should become current. All items are repainted from the model,
    // not only item i.
    const int next = m_marks.toggle(i);
    showMarks();
    TrvMaster->setCurrentItem(m_items[next]);
    updateCommands();
}

void TfmAgrView::SBtree1Click() {
    // expandAll makes the tree emit itemExpanded for each branch it opens, and the connections
    // above forward each of those to the model.
    m_marks.markAll();
    TrvMaster->expandAll();
    showMarks();
    updateCommands();
}

void TfmAgrView::SBtree2Click() {
    m_marks.clearMarks();
    showMarks();
    updateCommands();
}

void TfmAgrView::sbKodClick(bool withCodes) {
    sbKod->setToolTip(withCodes ? QStringLiteral("Убрать код объекта")
                                : QStringLiteral("Показать код объекта"));
    showTexts();
}

void TfmAgrView::SBtableClick() {
    if (m_marks.markedCount() != 0)
        transfer(m_marks.chosen());
}

// The marks are cleared on every close, so the next showing starts with none.
void TfmAgrView::done(int result) {
    m_marks.clearMarks();
    showMarks();
    updateCommands();
    QDialog::done(result);
}

bool TfmAgrView::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidgetItem* it = TrvMaster->currentItem();
    // Only key presses on the tree that come while an item is current are handled. Space and Enter
    // are swallowed by returning true, so the tree's own reaction to them never runs.
    if (watched == TrvMaster && it && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            toggleNode(indexOf(it));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            it->setExpanded(!it->isExpanded());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmAgrView::showTexts() {
    const bool withCodes = sbKod->isChecked();
    // The blanks after the codes line the names up only where every letter is as wide.
    TrvMaster->setFont(withCodes ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
    // The progress range is the node count, and the value advances by one per item, e.g. 3 nodes
    // step through 1, 2, 3.
    pbKod->setRange(0, m_marks.size());
    pbKod->setVisible(withCodes && m_marks.size() > 0);
    for (int i = 0; i < m_items.size(); ++i) {
        // With codes the model supplies the prefixed text; without them, only the node name is
        // shown.
        m_items[i]->setText(0, withCodes ? m_marks.prefixedText(i) : m_marks.node(i).name);
        pbKod->setValue(i + 1);
    }
    pbKod->setVisible(false);
}

void TfmAgrView::showMarks() {
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setCheckState(0, m_marks.isMarked(i) ? Qt::Checked : Qt::Unchecked);
}

// With no nodes, the three tree commands are disabled. Transfer also needs at least one mark.
void TfmAgrView::updateCommands() {
    const bool any = m_marks.size() > 0;
    SBtree1->setEnabled(any);
    SBtree2->setEnabled(any);
    sbKod->setEnabled(any);
    SBtable->setEnabled(m_marks.markedCount() > 0);
}

// Returns -1 for an item not in m_items, and toggleNode rejects that.
int TfmAgrView::indexOf(QTreeWidgetItem* item) const {
    return int(m_items.indexOf(item));
}

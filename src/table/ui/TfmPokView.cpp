/*
 * Picks indicators in two panes: a rubric tree read from RUB, and a list of the indicators of one
 * leaf rubric read from POK. Both reads go through the same "quCommonMAIN" statement of the data
 * module. m_listed holds the listed indicators in lvSlave's row order, so row i always means
 * m_listed[i]. Marks are kept by entry in IndicatorMarks, not by row, so they survive a switch to
 * another rubric, and showMarks reflects them onto whichever rows are listed. SBtableClick hands
 * the marked entries, in marking order, to transfer.
 */
#include "table/ui/TfmPokView.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "help/HelpContexts.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QTreeWidget>

#include <vector>

TfmPokView::TfmPokView(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : PickerDialog(HelpContexts::IndicatorPicker, "fmPokView",
                   QStringLiteral("Просмотр справочника показателей"), parent),
      m_dm(dm), m_prompter(prompter), trvMaster(new QTreeWidget(this)),
      lvSlave(new QTreeWidget(this)) {
    SBgetpok = addCommand("SBgetpok", QStringLiteral("Отобрать все показатели раздела"));
    SBclearpok = addCommand("SBclearpok", QStringLiteral("Снять отбор показателей"));
    SBrefr = addCommand("SBrefr", QStringLiteral("Обновить каталог из базы данных"));
    trvMaster->setObjectName(QStringLiteral("trvMaster"));
    trvMaster->setHeaderHidden(true);
    lvSlave->setObjectName(QStringLiteral("lvSlave"));
    lvSlave->setHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Ед. изм."), QStringLiteral("Код")});
    lvSlave->setRootIsDecorated(false);
    auto* split = new QSplitter(this);
    split->addWidget(trvMaster);
    split->addWidget(lvSlave);
    layOut({{split, 0}}, 760, 480);

    connect(SBgetpok, &QAction::triggered, this, &TfmPokView::SBgetpokClick);
    connect(SBclearpok, &QAction::triggered, this, &TfmPokView::SBclearpokClick);
    connect(SBrefr, &QAction::triggered, this, &TfmPokView::rebuildTree);
    connect(SBtable, &QAction::triggered, this, &TfmPokView::SBtableClick);
    // Only a leaf opens its rubric; the rubric code was stored in the item's UserRole by
    // rebuildTree.
    connect(trvMaster, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->childCount() == 0)
            openRubric(item->data(0, Qt::UserRole).toInt());
    });
    connect(lvSlave, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { toggleRow(lvSlave->indexOfTopLevelItem(item)); });
    rebuildTree();
}

void TfmPokView::rebuildTree() {
    // Both panes and m_listed are cleared first, so indicators of a rubric from the old tree never
    // stay listed.
    trvMaster->clear();
    lvSlave->clear();
    m_listed.clear();
    try {
        DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
        q.clearParams();
        q.setSql(QStringLiteral("SELECT KODFOLDER, NAMEFOLDER, NLEVEL FROM RUB ORDER BY NPP"));
        q.open();
        // Built by levels: a row hangs under the last row of the level above it.
        std::vector<QTreeWidgetItem*> last;
        for (q.first(); !q.eof(); q.next()) {
            // Levels below 1 count as 1. For levels 1, 2, 2, 3, 1, the rows go as follows: the
            // first is a root and last=[A]; the second hangs under A, last=[A,B]; the third hangs
            // under A, last=[A,C]; the fourth hangs under C, last=[A,C,D]; the fifth is a root
            // again, last=[E].
            const int level = std::max(1, q.value(2).toInt());
            QTreeWidgetItem* parent =
                level >= 2 && size_t(level - 1) <= last.size() ? last[size_t(level - 2)] : nullptr;
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvMaster);
            item->setText(0, q.value(1).toString());
            item->setData(0, Qt::UserRole, q.value(0).toInt());
            // Shrinking drops the deeper slots, so a later deeper row cannot hang under an item
            // from an earlier branch.
            last.resize(size_t(level));
            last[size_t(level - 1)] = item;
        }
        q.close();
    } catch (const DbError& e) {
        m_prompter.error(QStringLiteral("Не удалось прочитать разделы показателей\r\n") +
                         e.message());
    }
    // The notice also appears when the read failed before its first row, because the tree is then
    // empty.
    if (trvMaster->topLevelItemCount() == 0)
        m_prompter.info(QStringLiteral("Справочник пуст"));
    updateCommands();
}

void TfmPokView::openRubric(int kodFolder) {
    lvSlave->clear();
    m_listed.clear();
    try {
        DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
        q.clearParams();
        q.setSql({QStringLiteral("SELECT KODELMT, NAMEFOLDER, NPP, KODALT, EIZ"),
                  QStringLiteral("FROM POK WHERE KodFolder = ") + QString::number(kodFolder) +
                      QStringLiteral(" ORDER BY NPP")});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            PickedEntry e;
            e.code = q.value(0).toInt();
            e.name = q.value(1).toString().trimmed();
            // The shown code is derived from the element code together with KODALT.
            e.shown = PickedEntry::displayedCode(q.value(0).toInt(), q.value(3).toString());
            e.unit = q.value(4).toString().trimmed();
            m_listed << e;
        }
        q.close();
    } catch (const DbError& e) {
        m_prompter.error(QStringLiteral("Не удалось прочитать показатели раздела\r\n") +
                         e.message());
    }
    // The rows are built from whatever was collected, so after a failed read they show the entries
    // read before the error.
    for (const PickedEntry& e : m_listed) {
        auto* item = new QTreeWidgetItem(lvSlave);
        item->setText(0, e.name);
        item->setText(1, e.unit);
        item->setText(2, e.shown);
    }
    showMarks();
    if (lvSlave->topLevelItemCount() > 0)
        lvSlave->setCurrentItem(lvSlave->topLevelItem(0));
    updateCommands();
}

void TfmPokView::toggleRow(int row) {
    if (row < 0 || row >= m_listed.size())
        return;
    // The mark is toggled by entry, so the same indicator keeps its mark when it is listed again
    // under another visit.
    m_marks.toggle(m_listed[row]);
    showMarks();
    updateCommands();
}

void TfmPokView::SBgetpokClick() {
    m_marks.markAll(m_listed);
    showMarks();
    updateCommands();
}

void TfmPokView::SBclearpokClick() {
    m_marks.clear();
    showMarks();
    updateCommands();
}

void TfmPokView::SBtableClick() {
    if (!m_marks.isEmpty())
        transfer(m_marks.chosen());
}

void TfmPokView::done(int result) {
    // The choice lives until the window closes.
    m_marks.clear();
    showMarks();
    QDialog::done(result);
}

void TfmPokView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && lvSlave->hasFocus()) {
        // With no current item, row is -1: toggleRow ignores it and the cursor lands on row 0.
        // Otherwise, the cursor steps to the next row, so Space can run down the list.
        const int row = lvSlave->indexOfTopLevelItem(lvSlave->currentItem());
        toggleRow(row);
        if (row + 1 < lvSlave->topLevelItemCount())
            lvSlave->setCurrentItem(lvSlave->topLevelItem(row + 1));
        return;
    }
    // Enter on a branch opens or closes it, and on a leaf it lists the rubric. Both keys are
    // consumed even when no item is current.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        trvMaster->hasFocus()) {
        if (QTreeWidgetItem* item = trvMaster->currentItem()) {
            if (item->childCount() > 0)
                item->setExpanded(!item->isExpanded());
            else
                openRubric(item->data(0, Qt::UserRole).toInt());
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// A marked indicator shows its place in the marking order.
void TfmPokView::showMarks() {
    for (int i = 0; i < lvSlave->topLevelItemCount() && i < m_listed.size(); ++i) {
        QTreeWidgetItem* item = lvSlave->topLevelItem(i);
        // The order is the 1-based position in the marking order, e.g. with chosen [X, Y] the row
        // of Y gets order 2 and the tooltip "2". Each row scans the whole chosen list.
        int order = 0;
        for (int j = 0; j < m_marks.chosen().size(); ++j)
            if (m_marks.chosen()[j].code == m_listed[i].code)
                order = j + 1;
        item->setCheckState(0, order > 0 ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::ToolTipRole, order > 0 ? QString::number(order) : QString());
    }
}

void TfmPokView::updateCommands() {
    // Marking all needs listed indicators, and transfer needs at least one mark, whichever rubric
    // it came from.
    SBgetpok->setEnabled(!m_listed.isEmpty());
    SBtable->setEnabled(!m_marks.isEmpty());
}

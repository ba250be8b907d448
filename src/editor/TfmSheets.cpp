/*
 * Shows the table's instance sheets as a tree built by SheetTree and rebuilt at every showing.
 * Double click or Enter stores the item's sheet number and accepts. The totals button runs
 * SheetTotals and closes with reject when that succeeds, so chosenSheet() is 0 after the dialog
 * closes.
 */
#include "editor/TfmSheets.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/IdentModel.h"
#include "table/SheetTotals.h"
#include "table/SheetTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

TfmSheets::TfmSheets(IdentModel& model, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_model(model), m_prompter(prompter), m_trvObj(new QTreeWidget(this)) {
    SetHelpContext(this, HelpContexts::SheetList);
    setObjectName(QStringLiteral("fmSheets"));
    setWindowTitle(QStringLiteral("Список листов (экземпляров таблицы)"));
    m_trvObj->setObjectName(QStringLiteral("trvObj"));
    m_trvObj->setHeaderHidden(true);
    auto* totals = new QPushButton(QStringLiteral("Подсчет итогов"), this);
    totals->setObjectName(QStringLiteral("imCalcItog"));
    // Without autoDefault, Enter is not taken by this button and reaches keyPressEvent, which
    // picks the current tree item.
    totals->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_trvObj);
    layout->addWidget(totals);
    resize(420, 480);
    connect(m_trvObj, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { choose(item); });
    connect(totals, &QPushButton::clicked, this, &TfmSheets::calcTotals);
}

void TfmSheets::showEvent(QShowEvent* event) {
    rebuild();
    QDialog::showEvent(event);
}

void TfmSheets::rebuild() {
    m_trvObj->clear();
    // The last choice is cleared, so a window closed without a new choice reports 0.
    m_chosen = 0;
    const SheetTree model = SheetTree::build(m_model);
    std::vector<QTreeWidgetItem*> items;
    for (const SheetTree::Node& node : model.nodes()) {
        // Each node's parent index must point to a node listed earlier, because items[parent] has
        // to exist already. A negative parent makes a top-level item.
        QTreeWidgetItem* item = node.parent < 0 ? new QTreeWidgetItem(m_trvObj)
                                                : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, node.caption);
        // The sheet number is kept in the item for choose to read back.
        item->setData(0, Qt::UserRole, node.sheet);
        items.push_back(item);
    }
    // Expansion is set in a second pass, once the whole tree exists.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setExpanded(model.nodes()[int(i)].expanded);
    if (!items.empty())
        m_trvObj->setCurrentItem(items.front());
}

void TfmSheets::choose(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_chosen = item->data(0, Qt::UserRole).toInt();
    accept();
}

void TfmSheets::keyPressEvent(QKeyEvent* event) {
    // Return and Enter choose the current item instead of going to the dialog's default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(m_trvObj->currentItem());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmSheets::calcTotals() {
    // After a successful run the window closes with reject, so no sheet is reported as chosen.
    if (SheetTotals(m_model, m_prompter).run())
        reject();
}

/*
 * Offers storage periods to pick in three lists: years of the operational fund, its months, and
 * years of the long-term fund. All the rules live in a PeriodPicker. Every list event is forwarded
 * to the picker, and OK is then set from applyEnabled. Each time the code changes a list itself, a
 * QSignalBlocker keeps that change from re-entering the handlers. apply passes the picked entries
 * to the transfer callback set by the editor and closes only if that callback takes them.
 */
#include "table/ui/TfmTime.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "directories/StoragePeriods.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

TfmTime::TfmTime(Prompter& prompter, QWidget* parent)
    : QDialog(parent), lbOperG(new QListWidget), lbOperM(new QListWidget), lbDolg(new QListWidget),
      bOK(new QPushButton(QStringLiteral("Применить"))),
      bCancel(new QPushButton(QStringLiteral("Отменить"))), pages(new QTabWidget(this)),
      m_picker(prompter) {
    SetHelpContext(this, HelpContexts::PeriodPicker);
    setObjectName(QStringLiteral("fmTime"));
    setWindowTitle(QStringLiteral("Периоды хранения в фондах данных"));
    lbOperG->setObjectName(QStringLiteral("lbOperG"));
    lbOperM->setObjectName(QStringLiteral("lbOperM"));
    lbDolg->setObjectName(QStringLiteral("lbDolg"));
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    // MultiSelection toggles an item on a plain click, so several months can be picked without
    // modifier keys.
    lbOperM->setSelectionMode(QAbstractItemView::MultiSelection);
    // Top-to-bottom flow with wrapping lays the items out in columns.
    lbOperM->setFlow(QListView::TopToBottom);
    lbOperM->setWrapping(true);
    lbOperM->addItems(PeriodPicker::monthNames());
    lbDolg->setSelectionMode(QAbstractItemView::MultiSelection);
    lbDolg->setFlow(QListView::TopToBottom);
    lbDolg->setWrapping(true);

    auto* oper = new QWidget;
    auto* operLayout = new QHBoxLayout(oper);
    operLayout->addWidget(lbOperG, 1);
    operLayout->addWidget(lbOperM, 2);
    pages->addTab(oper, QStringLiteral("Оперативный фонд"));
    auto* dolg = new QWidget;
    (new QVBoxLayout(dolg))->addWidget(lbDolg);
    pages->addTab(dolg, QStringLiteral("  Долговременный фонд"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    resize(460, 320);

    // The lists' selections count, whatever made them: a click, the arrow keys, Space.
    connect(lbOperG, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, meaning no current row, is no year choice.
        if (row >= 0)
            operYearChosen();
    });
    // Clicking the year that is already current emits no currentRowChanged, so itemClicked
    // reapplies it as well.
    connect(lbOperG, &QListWidget::itemClicked, this, [this] { operYearChosen(); });
    connect(lbOperM, &QListWidget::itemSelectionChanged, this, [this] { monthsClicked(); });
    connect(lbDolg, &QListWidget::itemSelectionChanged, this, [this] { dolgClicked(); });
    connect(bOK, &QPushButton::clicked, this, &TfmTime::apply);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTime::fillYears() {
    // The blocker keeps clear and addItem from firing currentRowChanged, which would choose a year
    // on its own.
    const QSignalBlocker quiet(lbOperG);
    lbOperG->clear();
    for (int y : m_picker.operYears())
        lbOperG->addItem(QString::number(y));
}

void TfmTime::activate(const StoragePeriods& periods) {
    // The picker is activated first, because the year lists are read from it.
    m_picker.activate(periods);
    fillYears();
    {
        const QSignalBlocker quietDolg(lbDolg);
        const QSignalBlocker quietMonths(lbOperM);
        lbDolg->clear();
        for (int y : m_picker.dolgYears())
            lbDolg->addItem(QString::number(y));
        lbOperM->clearSelection();
    }
    bOK->setEnabled(false);
}

void TfmTime::operYearChosen() {
    m_picker.chooseOperYear(lbOperG->currentRow());
    const QSignalBlocker quietDolg(lbDolg);
    const QSignalBlocker quietMonths(lbOperM);
    // Picking an operational year drops any long-term selection, and the months are cleared only
    // when the picker holds none.
    lbDolg->clearSelection();
    if (m_picker.months().isEmpty())
        lbOperM->clearSelection();
    bOK->setEnabled(m_picker.applyEnabled());
}

namespace {

// The rows selected in a list, counted from `first`.
QList<int> selectedRows(const QListWidget* list, int first) {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i + first;
    return rows;
}

} // namespace

void TfmTime::monthsClicked() {
    // When the picker refuses the months, their selection is undone and focus returns to the year
    // list, so a year can be chosen first.
    if (!m_picker.monthsClicked(selectedRows(lbOperM, 1))) {
        const QSignalBlocker quiet(lbOperM);
        lbOperM->clearSelection();
        lbOperG->setFocus();
    }
    bOK->setEnabled(m_picker.applyEnabled());
}

void TfmTime::dolgClicked() {
    // The selection is read before fillYears, which only touches the operational list. A long-term
    // choice resets the operational year and its months.
    const QList<int> chosen = selectedRows(lbDolg, 0);
    fillYears();
    {
        const QSignalBlocker quiet(lbOperM);
        lbOperM->clearSelection();
    }
    m_picker.dolgClicked(chosen);
    bOK->setEnabled(m_picker.applyEnabled());
}

void TfmTime::apply() {
    const QList<PickedEntry> entries = m_picker.entries();
    // Without entries, or without a transfer set, the button does nothing. The dialog closes only
    // when the transfer reports success.
    if (entries.isEmpty() || !m_transfer)
        return;
    if (m_transfer(entries))
        accept();
}

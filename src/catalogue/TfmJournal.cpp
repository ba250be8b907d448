/*
 * The store journal window. The constructor lays out a six-column read-only list of stores, a spin
 * box for how many months to keep, "Удалить старые записи", "Отменить загрузку" and "Закрыть".
 * reload() copies the controller's stores into m_stores and fills one row per store, so row r
 * always stands for m_stores[r]; chosenStore() relies on that. Undo and purge reload the list only
 * when the controller reports success.
 */
#include "catalogue/TfmJournal.h"

#include "exchange/JournalTexts.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TfmJournal::TfmJournal(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_controller(dm, prompter) {
    setObjectName(QStringLiteral("fmJournal"));
    setWindowTitle(QStringLiteral("Журнал загрузок"));
    SetHelpContext(this, HelpContexts::StoreJournal);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 6, this);
    m_list->setObjectName(QStringLiteral("dgStores"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Загрузка"), QStringLiteral("Дата и время"), QStringLiteral("Пользователь"),
         QStringLiteral("Рабочее место"), QStringLiteral("Значений"), QStringLiteral("Таблица")});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list);

    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(new QLabel(QStringLiteral("Хранить журнал, месяцев (0 - весь):"), this));
    m_keep = new QSpinBox(this);
    m_keep->setObjectName(QStringLiteral("seKeepMonths"));
    // The label calls 0 the whole journal; the spin box allows up to 1200.
    m_keep->setRange(0, 1200);
    keepRow->addWidget(m_keep);
    auto* purge = new QPushButton(QStringLiteral("Удалить старые записи"), this);
    purge->setObjectName(QStringLiteral("bPurge"));
    // Enter in the list or the months never removes anything.
    purge->setAutoDefault(false);
    keepRow->addWidget(purge);
    keepRow->addStretch(1);
    layout->addLayout(keepRow);

    auto* buttons = new QHBoxLayout;
    m_undo = new QPushButton(QStringLiteral("Отменить загрузку"), this);
    m_undo->setObjectName(QStringLiteral("bUndoStore"));
    // Like the purge button, undo never fires from Enter.
    m_undo->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("bClose"));
    buttons->addWidget(m_undo);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_undo, &QPushButton::clicked, this, [this] { undoChosen(); });
    connect(purge, &QPushButton::clicked, this, [this] { this->purge(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The term is stored on editingFinished (Enter or losing focus), not on every step of the
    // arrows.
    connect(m_keep, &QSpinBox::editingFinished, this, [this] { keepChanged(); });
    connect(m_list, &QTableWidget::itemSelectionChanged, this,
            [this] { m_undo->setEnabled(chosenStore() > 0); });
    resize(820, 420);
}

bool TfmJournal::reload() {
    const auto stores = m_controller.stores();
    // An empty result leaves the list and m_stores as they were.
    if (!stores)
        return false;
    m_stores = *stores;
    const QHash<int, QString>& names = m_controller.tableNames();
    // The row count follows the store count; setItem then replaces every cell of each row.
    m_list->setRowCount(int(m_stores.size()));
    for (int r = 0; r < int(m_stores.size()); ++r) {
        const FundJournal::Store& s = m_stores[size_t(r)];
        const QString table = JournalTexts::storeTableText(s, names);
        const QStringList texts{QString::number(s.id),
                                JournalTexts::timeText(s.time),
                                s.user,
                                s.host,
                                QString::number(s.values),
                                table};
        for (int k = 0; k < texts.size(); ++k)
            m_list->setItem(r, k, new QTableWidgetItem(texts[k]));
    }
    m_list->resizeColumnsToContents();
    // The first row is selected, so "Отменить загрузку" applies to it without a click.
    if (!m_stores.empty())
        m_list->selectRow(0);
    m_undo->setEnabled(chosenStore() > 0);
    // When the term cannot be read, the spin box keeps its value.
    if (const auto months = m_controller.keepMonths()) {
        // The blocker silences the spin box's signals while the stored term is shown.
        const QSignalBlocker quiet(m_keep);
        m_keep->setValue(*months);
    }
    return true;
}

qint64 TfmJournal::chosenStore() const {
    const int row = m_list->currentRow();
    // A current row can remain after the selection is cleared, so an empty selection also counts
    // as none.
    if (row < 0 || row >= int(m_stores.size()) || m_list->selectedItems().isEmpty())
        return 0;
    return m_stores[size_t(row)].id;
}

void TfmJournal::undoChosen() {
    const qint64 id = chosenStore();
    // An id of 0 skips the controller; the list is reloaded only after a successful undo.
    if (id > 0 && m_controller.undo(id))
        reload();
}

void TfmJournal::keepChanged() {
    // A term the database refused shows what it keeps.
    if (!m_controller.setKeepMonths(m_keep->value()))
        if (const auto months = m_controller.keepMonths()) {
            const QSignalBlocker quiet(m_keep);
            m_keep->setValue(*months);
        }
}

void TfmJournal::purge() {
    // The shown term is stored first. If the database refuses it, the spin box shows the stored
    // term again, and the purge still runs.
    keepChanged();
    if (m_controller.purge())
        reload();
}

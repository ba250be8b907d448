/*
 * Shows, without blocking, a read-only list of journal changes for one cell. One row is built per
 * change, in the order given, with five texts from JournalTexts. Calling showChanges again on the
 * same window replaces the title and the rows and brings the window to the front.
 */
#include "editor/TfmValueHistory.h"

#include "exchange/JournalTexts.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmValueHistory::TfmValueHistory(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmValueHistory"));
    SetHelpContext(this, HelpContexts::ValueHistory);
    auto* layout = new QVBoxLayout(this);
    // Five columns, whose order must match the header labels and the texts list in showChanges.
    m_list = new QTableWidget(0, 5, this);
    m_list->setObjectName(QStringLiteral("dgHistory"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Дата и время"),
                                       QStringLiteral("Пользователь"),
                                       QStringLiteral("Рабочее место"), QStringLiteral("Таблица"),
                                       QStringLiteral("Было → стало")});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 300);
}

void TfmValueHistory::showChanges(const QString& cell,
                                  const std::vector<FundJournal::Change>& changes,
                                  const QHash<int, QString>& tableNames) {
    setWindowTitle(QStringLiteral("История значения ") + cell);
    // The row count is set to the new list, and setItem replaces any item left from an earlier
    // call.
    m_list->setRowCount(int(changes.size()));
    for (int r = 0; r < int(changes.size()); ++r) {
        const FundJournal::Change& c = changes[size_t(r)];
        const QStringList texts{JournalTexts::timeText(c.time), c.store.user, c.store.host,
                                JournalTexts::storeTableText(c.store, tableNames),
                                JournalTexts::changeText(c.oldValue, c.newValue)};
        for (int k = 0; k < texts.size(); ++k)
            m_list->setItem(r, k, new QTableWidgetItem(texts[k]));
    }
    m_list->resizeColumnsToContents();
    // show rather than exec: the call returns at once, and raise and activateWindow bring an
    // already open window forward.
    QDialog::show();
    raise();
    activateWindow();
}

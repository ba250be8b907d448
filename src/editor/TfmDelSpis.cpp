/*
 * Lists the names of the object lists and deletes the chosen one by its combo index through
 * ObjectLists::remove. The names are reloaded each time the dialog is shown and after every
 * successful removal, which keeps the combo's indices matched to the order of lists(). The dialog
 * stays open after a deletion, so several lists can be removed in one visit.
 */
#include "editor/TfmDelSpis.h"

#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/ObjectLists.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfmDelSpis::TfmDelSpis(ObjectLists& lists, QWidget* parent)
    : QDialog(parent), cbName(new QComboBox),
      bOK(NamedButton(QStringLiteral("Удалить"), "bOK", nullptr, true)),
      bCancel(NamedButton(QStringLiteral("Выйти"), "bCancel")), m_lists(lists) {
    SetHelpContext(this, HelpContexts::ObjectListDelete);
    setObjectName(QStringLiteral("fmDelSpis"));
    setWindowTitle(QStringLiteral("Удаление списка"));
    cbName->setObjectName(QStringLiteral("cbName"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите удаляемый список:")));
    layout->addWidget(cbName);
    layout->addLayout(ButtonRow({bOK, bCancel}));
    connect(bOK, &QPushButton::clicked, this, &TfmDelSpis::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDelSpis::refill() {
    cbName->clear();
    for (const ObjectLists::ListRow& row : m_lists.lists())
        cbName->addItem(row.name);
    // Selects the first name when there is any, otherwise none (-1). bOKClick treats -1 as nothing
    // to delete.
    cbName->setCurrentIndex(cbName->count() > 0 ? 0 : -1);
}

void TfmDelSpis::showEvent(QShowEvent* event) {
    refill();
    QDialog::showEvent(event);
    // The popup is posted to the event loop so that it opens after the dialog has been shown.
    QTimer::singleShot(0, cbName, [this] { cbName->showPopup(); });
}

void TfmDelSpis::bOKClick() {
    if (cbName->currentIndex() < 0)
        return;
    // The combo index is passed as the list index. This holds only because refill adds the names
    // in lists() order.
    if (m_lists.remove(cbName->currentIndex()))
        refill();
}

/*
 * Asks for a new list's name and passes it, with the identification mode, to ObjectLists::create.
 * The create button stays disabled while the name is blank. The dialog closes only when create
 * reports success, so after a failed create it stays open with the typed name.
 */
#include "editor/TfmCrtSpis.h"

#include "core/Helpers.h"
#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/ObjectLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmCrtSpis::TfmCrtSpis(ObjectLists& lists, IdentMode mode, QWidget* parent)
    : QDialog(parent), edName(new QLineEdit),
      bOK(NamedButton(QStringLiteral("Создать"), "bOK", nullptr, true)),
      bCancel(NamedButton(QStringLiteral("Выйти"), "bCancel")), m_lists(lists), m_mode(mode) {
    SetHelpContext(this, HelpContexts::ObjectListCreate);
    setObjectName(QStringLiteral("fmCrtSpis"));
    setWindowTitle(QStringLiteral("Создание списка"));
    edName->setObjectName(QStringLiteral("edName"));
    // The button starts disabled because the edit starts empty, and textChanged has not fired yet.
    bOK->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите название нового списка:")));
    layout->addWidget(edName);
    layout->addLayout(ButtonRow({bOK, bCancel}));
    connect(edName, &QLineEdit::textChanged, this,
            [this](const QString& text) { bOK->setEnabled(!IsBlank(text)); });
    connect(bOK, &QPushButton::clicked, this, &TfmCrtSpis::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmCrtSpis::bOKClick() {
    if (m_lists.create(m_mode, edName->text()))
        accept();
}

/*
 * A modal dialog for a collection's password, prefilled by run. Apply passes the text to the Store
 * callback and accepts only when it returns true; otherwise the dialog stays open with focus on
 * the field. run reports whether the dialog was accepted.
 */
#include "catalogue/TfmPswdSBR.h"
#include "catalogue/PasswordField.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPswdSBR::TfmPswdSBR(const QString& parol, Store store, QWidget* parent)
    : QDialog(parent), m_store(std::move(store)) {
    SetHelpContext(this, HelpContexts::Passwords);
    setObjectName(QStringLiteral("fmPswdSBR"));
    setWindowTitle(QStringLiteral("Пароль сборника"));
    auto* layout = new QVBoxLayout(this);
    m_parol = AddPasswordField(this, layout, QStringLiteral("Введите пароль сборника"));
    m_parol->setText(parol);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("Применить"), this);
    apply->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &TfmPswdSBR::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPswdSBR::apply() {
    if (m_store(m_parol->text()))
        accept();
    else
        m_parol->setFocus();
}

// The dialog lives on the stack and is destroyed when run returns.
bool TfmPswdSBR::run(QWidget* parent, const QString& parol, const Store& store) {
    TfmPswdSBR dialog(parol, store, parent);
    return dialog.exec() == QDialog::Accepted;
}

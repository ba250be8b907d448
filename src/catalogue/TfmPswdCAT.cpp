/*
 * A modal dialog for a table's password and the boxes choosing whether it applies on opening, on
 * saving or both. run fills the field and boxes, sets the enabled states and reports whether the
 * dialog was accepted. Apply hands the text and both flags to the Store callback. The dialog
 * closes only when the callback returns true; otherwise focus returns to the password field.
 */
#include "catalogue/TfmPswdCAT.h"
#include "catalogue/PasswordField.h"

#include "core/Helpers.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPswdCAT::TfmPswdCAT(Store store, QWidget* parent) : QDialog(parent), m_store(std::move(store)) {
    SetHelpContext(this, HelpContexts::Passwords);
    setObjectName(QStringLiteral("fmPswdCAT"));
    setWindowTitle(QStringLiteral("Защита таблицы"));
    auto* layout = new QVBoxLayout(this);
    m_parol = AddPasswordField(this, layout, QStringLiteral("Пароль таблицы"));
    m_scope = new QGroupBox(QStringLiteral(" Область действия пароля "), this);
    auto* scope = new QHBoxLayout(m_scope);
    m_open = new QCheckBox(QStringLiteral("Открытие"), m_scope);
    m_save = new QCheckBox(QStringLiteral("Сохранение"), m_scope);
    scope->addWidget(m_open);
    scope->addWidget(m_save);
    layout->addWidget(m_scope);
    auto* buttons = new QHBoxLayout;
    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    m_apply->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &TfmPswdCAT::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_parol, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        updateState();
    });
}

// A blank password clears and disables both scope boxes. Opened with no password, Apply stays
// disabled until any edit. After that m_typed keeps it enabled, even when the text is erased back
// to blank.
void TfmPswdCAT::updateState() {
    const bool blank = IsBlank(m_parol->text());
    if (blank) {
        m_open->setChecked(false);
        m_save->setChecked(false);
    }
    m_scope->setEnabled(!blank);
    // Without a password nothing can be applied until something is typed.
    m_apply->setEnabled(!blank || m_typed);
}

void TfmPswdCAT::apply() {
    if (m_store(m_parol->text(), m_open->isChecked(), m_save->isChecked()))
        accept();
    else
        m_parol->setFocus();
}

bool TfmPswdCAT::run(QWidget* parent, const QString& parol, bool onOpen, bool onSave,
                     const Store& store) {
    TfmPswdCAT dialog(store, parent);
    dialog.m_parol->setText(parol);
    dialog.m_open->setChecked(onOpen);
    dialog.m_save->setChecked(onSave);
    dialog.updateState();
    return dialog.exec() == QDialog::Accepted;
}

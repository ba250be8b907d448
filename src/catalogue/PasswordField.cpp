/*
 * Adds a caption label and a masked, 8-character password edit to a dialog's layout, both owned by
 * the dialog, and returns the edit.
 */
#include "catalogue/PasswordField.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit* AddPasswordField(QWidget* dialog, QBoxLayout* layout, const QString& caption) {
    layout->addWidget(new QLabel(caption, dialog));
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("edParol"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(8);
    layout->addWidget(edit);
    return edit;
}

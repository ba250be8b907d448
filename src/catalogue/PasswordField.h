#pragma once

#include <QString>

class QBoxLayout;
class QLineEdit;
class QWidget;

// A password's caption and edit as the protection dialogs show them: typed as dots and
// no longer than the stored column (CAT.PAROL and SBR.PAROL hold 8 characters).
QLineEdit* AddPasswordField(QWidget* dialog, QBoxLayout* layout, const QString& caption);

/*
 * Offers five cell operations as radio buttons, plus a number field. It passes the checked id, the
 * field text and the prompter to CellOperations::apply. Pressing Return in the field and clicking
 * the apply button both run it, and the dialog closes only when apply reports true. The number
 * field is disabled while the Share operation is checked.
 */
#include "editor/TfmGlobOp.h"

#include "table/CellOperations.h"
#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmGlobOp::TfmGlobOp(CellOperations& operations, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_ops(operations), m_prompter(prompter) {
    setObjectName(QStringLiteral("fmGlobOp"));
    setWindowTitle(QStringLiteral("Операции"));
    SetHelpContext(this, HelpContexts::Operations);
    auto* box = new QGroupBox(QStringLiteral("Операции над ячейками"), this);
    auto* boxLayout = new QVBoxLayout(box);
    group = new QButtonGroup(this);
    const QStringList names{QStringLiteral("Умножение на число"),
                            QStringLiteral("Деление на число"), QStringLiteral("Сложить с числом"),
                            QStringLiteral("Отнять число"), QStringLiteral("Удельный вес")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], box);
        // Each button's id is its position in names, 0 to 4, and apply casts that id to
        // CellOperations::Op. A name's position is therefore the operation it sends.
        group->addButton(b, i);
        boxLayout->addWidget(b);
    }
    // One button starts checked, and an exclusive group cannot be left with none, so checkedId is
    // a real id at apply.
    group->button(0)->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPushButton* ok = NamedButton(QStringLiteral("Применить"), "bOk", this);
    QPushButton* cancel = NamedButton(QStringLiteral("Отмена"), "BCans", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("Число"), this));
    layout->addWidget(Edit1);
    layout->addLayout(ButtonRow({ok, cancel}));
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Only the toggled-on signal acts, so each switch is handled once. The typed text is kept
        // while the field is disabled.
        if (on)
            Edit1->setEnabled(id != CellOperations::Share);
    });
    connect(Edit1, &QLineEdit::returnPressed, this, &TfmGlobOp::apply);
    connect(ok, &QPushButton::clicked, this, &TfmGlobOp::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmGlobOp::apply() {
    // The text is passed as typed, unparsed. A false result keeps the dialog open.
    if (m_ops.apply(CellOperations::Op(group->checkedId()), Edit1->text(), m_prompter))
        accept();
}

/*
 * Dialog for entering a control condition and its error message. applyClick hands both texts and
 * the draft to ControlConditions::apply, and the dialog closes only when the result is Stored.
 * Otherwise it stays open and puts focus on the field that needs correcting.
 */
#include "calc/ui/TfmControl.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmControl::TfmControl(ControlConditions& conditions, const ConditionDraft& draft, QWidget* parent)
    : QDialog(parent), m_conditions(conditions), m_draft(draft) {
    setObjectName(QStringLiteral("fmControl"));
    SetHelpContext(this, HelpContexts::ControlConditions);
    // The draft's caption replaces the default title when it is not empty.
    setWindowTitle(draft.caption.isEmpty() ? QStringLiteral("Установка условий контроля")
                                           : draft.caption);
    edCondition = new QLineEdit(draft.condition, this);
    edCondition->setObjectName(QStringLiteral("edCondition"));
    edCondition->setToolTip(QStringLiteral("Введите условие контроля для текущей графоклетки"));
    edText = new QLineEdit(draft.message, this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setToolTip(
        QStringLiteral("Введите текст сообщения об ошибке при невыполнении условия"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Условие:"), edCondition);
    form->addRow(QStringLiteral("Текст:"), edText);

    auto* apply = new QPushButton(QStringLiteral("Применить"), this);
    apply->setObjectName(QStringLiteral("btApply"));
    // Default button, so Enter in either field applies.
    apply->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(apply, &QPushButton::clicked, this, &TfmControl::applyClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Fixed width of 520 with the height the layout asks for.
    resize(520, sizeHint().height());
}

void TfmControl::applyClick() {
    // NoMessage sends focus to the message field and BadCondition to the condition field; neither
    // closes the dialog.
    switch (m_conditions.apply(m_draft, edCondition->text(), edText->text())) {
    case ControlConditions::Applied::Stored:
        accept();
        break;
    case ControlConditions::Applied::NoMessage:
        edText->setFocus();
        break;
    case ControlConditions::Applied::BadCondition:
        edCondition->setFocus();
        break;
    }
}

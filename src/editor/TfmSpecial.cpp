/*
 * Lets the user pick a special identification kind for one header row or body column. The radio
 * buttons come from kindCaptions and take their list positions as ids. The step box is enabled
 * only when the numbering kind is checked. The window opens on the line's stored kind and step.
 * "Применить" applies the checked kind and step to the line; "Убрать" clears the choice and
 * applies -1. Both close with accept.
 */
#include "editor/TfmSpecial.h"

#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmSpecial::TfmSpecial(SpecialIdentification& special, const SpecialLine& line, QWidget* parent)
    : QDialog(parent), m_special(special), m_line(line) {
    SetHelpContext(this, HelpContexts::SpecialIdent);
    setObjectName(QStringLiteral("fmSpecial"));
    setWindowTitle(SpecialIdentification::dialogCaption(line));

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("rgSpIdent"));
    auto* groupLayout = new QVBoxLayout(group);
    rgSpIdent = new QButtonGroup(this);
    const QStringList kinds = SpecialIdentification::kindCaptions();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* b = new QRadioButton(kinds[i]);
        rgSpIdent->addButton(b, i);
        groupLayout->addWidget(b);
    }
    layout->addWidget(group);

    auto* stepRow = new QHBoxLayout;
    auto* stepLabel = new QLabel(QStringLiteral("Шаг"));
    SpEdit = new QSpinBox;
    SpEdit->setObjectName(QStringLiteral("SpEdit"));
    // The step is held between 1 and kMaxStep.
    SpEdit->setRange(1, SpecialIdentification::kMaxStep);
    stepLabel->setBuddy(SpEdit);
    stepRow->addWidget(stepLabel);
    stepRow->addWidget(SpEdit);
    stepRow->addStretch();
    layout->addLayout(stepRow);

    btOK = NamedButton(QStringLiteral("Применить"), "btOK", nullptr, true);
    btCancel = NamedButton(QStringLiteral("Убрать"), "btCancel");
    layout->addLayout(ButtonRow({btOK, btCancel}));

    connect(btOK, &QPushButton::clicked, this, &TfmSpecial::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmSpecial::btCancelClick);
    // idToggled fires for the button being unchecked as well as the one being checked.
    // choiceChanged reads checkedId, so it ends right either way.
    connect(rgSpIdent, &QButtonGroup::idToggled, this, [this] { choiceChanged(); });

    // The line's current kind.
    SpEdit->setValue(SpecialIdentification::stepOf(line.storedKind));
    setChoice(SpecialIdentification::choiceOf(line.storedKind));
}

int TfmSpecial::choice() const {
    return rgSpIdent->checkedId();
}

// An id with no button, such as -1, clears the group. The group is made non-exclusive for a moment
// because an exclusive group will not uncheck its last button.
void TfmSpecial::setChoice(int choice) {
    if (QAbstractButton* b = rgSpIdent->button(choice)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = rgSpIdent->checkedButton()) {
        // An exclusive group keeps one button checked; lift that while clearing.
        rgSpIdent->setExclusive(false);
        checked->setChecked(false);
        rgSpIdent->setExclusive(true);
    }
    choiceChanged();
}

void TfmSpecial::choiceChanged() {
    // With no kind checked, choice() is -1, so the step box is disabled.
    SpEdit->setEnabled(choice() == SpecialIdentification::kNumbering);
}

void TfmSpecial::btOKClick() {
    m_special.apply(m_line, choice(), SpEdit->value());
    accept();
}

void TfmSpecial::btCancelClick() {
    // The radio buttons are cleared first so they match the -1 sent to apply. Closing with accept
    // lets the caller see that the line changed.
    setChoice(-1);
    m_special.apply(m_line, -1, SpEdit->value());
    accept();
}

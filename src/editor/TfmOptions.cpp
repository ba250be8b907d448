/*
 * Edits the identification options of one table's context in a single dialog shared by the whole
 * program. prepare binds a fresh IdentOptionsController to the context and fills the controls,
 * with the visibility boxes taken from the controller's activate. Toggling a visibility box acts
 * at once through the controller. Accept copies the context's options, overwrites the fields shown
 * here and hands them to apply; reject calls cancel. Both then drop the controller and the options
 * pointer, so prepare must run before each showing.
 */
#include "editor/TfmOptions.h"

#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/ident/IdentOptionsController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TfmOptions& TfmOptions::fmOptions() {
    // Lives as long as the program, like the other windows made at start-up.
    static QPointer<TfmOptions> instance;
    // The dialog has no parent. The QPointer turns null if the window is ever deleted, and a new
    // one is then built.
    if (!instance)
        instance = new TfmOptions;
    return *instance;
}

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent) {
    SetHelpContext(this, HelpContexts::IdentOptions);
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Опции идентификации"));

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Перенос наименования из справочника:")));
    CBox = new QComboBox;
    CBox->setObjectName(QStringLiteral("CBox"));
    CBox->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
    nameRow->addWidget(CBox);
    layout->addLayout(nameRow);

    auto* modeBox = new QGroupBox(QStringLiteral(" Режим идентификации "));
    modeBox->setObjectName(QStringLiteral("rgOption"));
    auto* modeLayout = new QVBoxLayout(modeBox);
    rgOption = new QButtonGroup(this);
    const QStringList modes = {QStringLiteral("Поставить"), QStringLiteral("Дополнить"),
                               QStringLiteral("Развернуть")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* b = new QRadioButton(modes[i]);
        // Button ids are the list positions 0, 1 and 2. prepare and accept use them as the
        // PlacementMode values.
        rgOption->addButton(b, i);
        modeLayout->addWidget(b);
    }
    layout->addWidget(modeBox);

    auto* visible = new QGroupBox(QStringLiteral(" Видимые параметры "));
    auto* visibleLayout = new QVBoxLayout(visible);
    ChPok = new QCheckBox(QStringLiteral("Показатели"));
    ChPok->setObjectName(QStringLiteral("ChPok"));
    ChObj = new QCheckBox(QStringLiteral("Объекты"));
    ChObj->setObjectName(QStringLiteral("ChObj"));
    ChPer = new QCheckBox(QStringLiteral("Периоды"));
    ChPer->setObjectName(QStringLiteral("ChPer"));
    for (QCheckBox* b : {ChPok, ChObj, ChPer})
        visibleLayout->addWidget(b);
    layout->addWidget(visible);

    ChBox = new QCheckBox(QStringLiteral("Показывать опции в каждой операции идентификации"));
    ChBox->setObjectName(QStringLiteral("ChBox"));
    layout->addWidget(ChBox);

    bOK = NamedButton(QStringLiteral("Применить"), "bOK", nullptr, true);
    bCancel = NamedButton(QStringLiteral("Отменить"), "bCancel");
    layout->addLayout(ButtonRow({bOK, bCancel}));

    connect(bOK, &QPushButton::clicked, this, &TfmOptions::accept);
    connect(bCancel, &QPushButton::clicked, this, &TfmOptions::reject);
    // m_filling keeps setBoxes from sending the controller's own state back to it. Without a
    // controller, that is before prepare or after closing, toggles do nothing.
    connect(ChPok, &QCheckBox::toggled, this, [this](bool on) {
        if (m_controller && !m_filling)
            m_controller->setIndicatorsShown(on);
    });
    connect(ChObj, &QCheckBox::toggled, this, [this](bool on) {
        if (m_controller && !m_filling)
            m_controller->setObjectsShown(on);
    });
    connect(ChPer, &QCheckBox::toggled, this, [this](bool on) {
        if (m_controller && !m_filling)
            m_controller->setPeriodsShown(on);
    });
}

TfmOptions::~TfmOptions() = default;

void TfmOptions::setBoxes(bool pok, bool obj, bool per) {
    // The guard must wrap all three setChecked calls, because each one fires toggled.
    m_filling = true;
    ChPok->setChecked(pok);
    ChObj->setChecked(obj);
    ChPer->setChecked(per);
    m_filling = false;
}

void TfmOptions::prepare(IdentContext& ctx) {
    m_controller = std::make_unique<IdentOptionsController>(ctx);
    m_options = &ctx.options;
    // Index 0 is "Да", so transferNames true selects it and accept reads it back the same way.
    CBox->setCurrentIndex(m_options->transferNames ? 0 : 1);
    // When no button has the mode's id, the previously checked button stays checked.
    if (QAbstractButton* b = rgOption->button(int(m_options->identMode)))
        b->setChecked(true);
    ChBox->setChecked(m_options->showEachTime);
    // The boxes are filled after activate, under the guard, so showing the current state is not
    // taken as a change.
    const VisibleParams boxes = m_controller->activate();
    setBoxes(boxes.indicators, boxes.objects, boxes.periods);
}

int TfmOptions::showFor(IdentContext& ctx) {
    prepare(ctx);
    return exec();
}

void TfmOptions::accept() {
    if (m_controller && m_options) {
        // Starting from a copy keeps the option fields this window does not show unchanged.
        IdentOptions chosen = *m_options;
        chosen.transferNames = CBox->currentIndex() == 0;
        // With no button checked, checkedId is -1, and the clamp turns it into mode 0.
        chosen.identMode = PlacementMode(std::clamp(rgOption->checkedId(), 0, 2));
        chosen.showEachTime = ChBox->isChecked();
        m_controller->apply(chosen);
    }
    // The table's context may go with its window; the next showing brings a new one.
    m_controller.reset();
    m_options = nullptr;
    QDialog::accept();
}

void TfmOptions::reject() {
    // cancel is left to put back what the visibility boxes changed while the window was open.
    if (m_controller)
        m_controller->cancel();
    m_controller.reset();
    m_options = nullptr;
    QDialog::reject();
}

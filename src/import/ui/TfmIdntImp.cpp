/*
 * Builds a modal dialog that sets which of eight elements one import column carries, shown as a
 * radio group whose button ids double as element numbers. Elements 1 to 3 are assigned at once
 * through ImportColumns::assign. Elements 4 to 8 first open a pop-up of the directories loaded at
 * construction, and the chosen directory's type and name go into the same assign call. After each
 * assignment, and after the pop-up closes, showCarried reads the column back, so the radios show
 * what assign actually stored rather than what was clicked.
 */
#include "import/ui/TfmIdntImp.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TfmIdntImp::TfmIdntImp(TdmMSSQL& dm, ImportColumns& columns, int col, bool objectsEnabled,
                       Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_columns(columns), m_col(col), m_prompter(prompter),
      m_directories(ImportColumns::directories(dm, objectsEnabled)) {
    setObjectName(QStringLiteral("fmIdntImp"));
    setWindowTitle(QStringLiteral("Идентификация"));
    SetHelpContext(this, HelpContexts::ImportIdent);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("rgIdent"));
    auto* items = new QVBoxLayout(box);
    m_group = new QButtonGroup(this);
    // The loop value e is the element number, the button-group id and, less one, the index into
    // rgIdent.
    for (int e = 1; e <= 8; ++e) {
        // Attributes and cuts stand indented under the indicator and the object.
        const bool under = e == 2 || e == 3 || e >= 5;
        auto* b = new QRadioButton((under ? QStringLiteral("   ") : QString()) +
                                   ImportColumns::elementCaption(e));
        b->setObjectName(QStringLiteral("rgIdent%1").arg(e));
        rgIdent[e - 1] = b;
        m_group->addButton(b, e);
        items->addWidget(b);
        // QRadioButton::clicked fires only on user action, so the setChecked calls in showCarried
        // never come back into elementClicked.
        connect(b, &QRadioButton::clicked, this, [this, e] { elementClicked(e); });
    }
    layout->addWidget(box);

    pmIdent = new QMenu(this);
    pmIdent->setObjectName(QStringLiteral("pmIdent"));
    // Closed without a choice, the group goes back to what the column carries; a choice
    // is handled first, as the menu hides before it triggers.
    connect(pmIdent, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, &TfmIdntImp::showCarried); });

    auto* buttons = new QHBoxLayout;
    bApply = new QPushButton(QStringLiteral("Применить"));
    bApply->setObjectName(QStringLiteral("bApply"));
    imCancel = new QPushButton(QStringLiteral("Отменить"));
    imCancel->setObjectName(QStringLiteral("imCancel"));
    buttons->addWidget(bApply);
    buttons->addWidget(imCancel);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, &QDialog::accept);
    // Choices have already been stored, so cancelling does not restore an earlier value: it leaves
    // the column with no identification at all.
    connect(imCancel, &QPushButton::clicked, this, [this] {
        m_columns.clear(m_col);
        reject();
    });
    showCarried();
}

void TfmIdntImp::showCarried() {
    const int element = m_columns.carried(m_col).element;
    // An exclusive group keeps one button checked: it is lifted to show "nothing".
    m_group->setExclusive(false);
    for (int e = 1; e <= 8; ++e)
        rgIdent[e - 1]->setChecked(e == element);
    m_group->setExclusive(true);
}

void TfmIdntImp::elementClicked(int element) {
    // These elements need no directory: type 0 and an empty name go to assign. The radios are
    // re-read because assign may keep the old value.
    if (element <= 3) {
        m_columns.assign(m_col, element, 0, {}, m_prompter);
        showCarried();
        return;
    }
    // The menu is rebuilt on every click, because which entries are enabled depends on the element
    // clicked.
    pmIdent->clear();
    for (qsizetype i = 0; i < m_directories.size(); ++i) {
        const ImportColumns::Directory& d = m_directories[i];
        QAction* a = pmIdent->addAction(d.name);
        // Action names are 1-based, while the captured index i stays 0-based so it can index
        // m_directories.
        a->setObjectName(QStringLiteral("pmIdent%1").arg(i + 1));
        // The objects directory serves the object, never a cut.
        a->setEnabled(d.type != ImportColumns::kObjectsDirectory || element == 4);
        connect(a, &QAction::triggered, this,
                [this, element, i] { directoryChosen(element, int(i)); });
    }
    // With no directories there is nothing to pick, so the clicked radio falls back to what the
    // column carries.
    if (m_directories.isEmpty()) {
        showCarried();
        return;
    }
    QRadioButton* item = rgIdent[element - 1];
    // popup does not block: a choice arrives later through triggered, and any close schedules
    // showCarried.
    pmIdent->popup(item->mapToGlobal(QPoint(item->width(), 0)));
}

void TfmIdntImp::directoryChosen(int element, int position) {
    // position indexes m_directories in the same order the menu was built.
    const ImportColumns::Directory& d = m_directories[position];
    m_columns.assign(m_col, element, d.type, d.name, m_prompter);
    showCarried();
}

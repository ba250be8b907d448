/*
 * Shows the control kinds that MedstatControl reads from the folder, lets the user tick them, and
 * runs the control for an object and a year. load must succeed before the window is shown; it
 * fills the list and seeds the object and year from MedstatParams::current(). A run passes the
 * indices of the ticked rows, which match the order of kinds() because the rows are added in that
 * order. An Errors outcome opens the protocol in TfrmShowErr, and the tool button reopens the last
 * protocol when one exists.
 */
#include "medstat/ui/TfmViewCtrl.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "medstat/MedstatParams.h"
#include "core/ui/StandardIcon.h"
#include "medstat/ui/TfrmShowErr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

TfmViewCtrl::TfmViewCtrl(const QString& folder, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_control(folder, prompter) {
    setWindowTitle(QStringLiteral("Список контролей файла МЗ РФ"));
    auto* grid = new QGridLayout(this);
    lvwPok = new QTreeWidget(this);
    lvwPok->setObjectName(QStringLiteral("lvwPok"));
    lvwPok->setHeaderLabels({QStringLiteral("Форма"), QStringLiteral("Вид"),
                             QStringLiteral("Условие 1"), QStringLiteral("Условие 2")});
    // A flat list: no expand markers.
    lvwPok->setRootIsDecorated(false);
    lvwPok->setAllColumnsShowFocus(true);
    lvwPok->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A list view draws no grid of its own.
    lvwPok->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                                         "border-bottom: 1px solid palette(mid); }"));
    grid->addWidget(lvwPok, 0, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Объект:"), this), 1, 0);
    EditOb = new QLineEdit(this);
    grid->addWidget(EditOb, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Год:"), this), 1, 2);
    EditGod = new QLineEdit(this);
    grid->addWidget(EditGod, 1, 3);
    auto* buttons = new QHBoxLayout;
    bnCtrl = new QPushButton(QStringLiteral("Выполнить контроль"), this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setToolTip(QStringLiteral("Просмотр сообщений об ошибках"));
    SpeedButton1->setIcon(
        StandardIcon(*SpeedButton1, QStyle::SP_FileDialogContentsView, SpeedButton1->iconSize()));
    bnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(bnCtrl);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(bnCancel);
    grid->addLayout(buttons, 2, 0, 1, 6);
    connect(bnCtrl, &QPushButton::clicked, this, &TfmViewCtrl::bnCtrlClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfmViewCtrl::SpeedButton1Click);
    connect(bnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
    SetHelpContext(this, HelpContexts::MedstatCheck);
}

bool TfmViewCtrl::load() {
    if (!m_control.open())
        return false;
    for (const ControlKind& k : m_control.kinds()) {
        // Row i is kinds()[i]; the check box sits in column 0, and every row starts unticked.
        auto* item = new QTreeWidgetItem(lvwPok, {k.form, k.name, k.first, k.last});
        item->setCheckState(0, Qt::Unchecked);
    }
    // Sized after filling, so the widths fit the loaded text.
    lvwPok->header()->resizeSections(QHeaderView::ResizeToContents);
    const MedstatParams& p = MedstatParams::current();
    EditOb->setText(p.object);
    EditGod->setText(p.year);
    return true;
}

void TfmViewCtrl::bnCtrlClick() {
    // Top-level row indices that are ticked; for example, ticking rows 0 and 2 of four gives {0,
    // 2}.
    QList<int> ticked;
    for (int i = 0; i < lvwPok->topLevelItemCount(); ++i)
        if (lvwPok->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.append(i);
    // The object name comes from the current params, not from the object box.
    const auto outcome =
        m_control.run(EditOb->text(), EditGod->text(), MedstatParams::current().objectName, ticked);
    if (outcome == MedstatControl::Outcome::Errors) {
        showProtocol();
        return;
    }
    // Focus goes to the first empty box of object and year. When both are filled, or the outcome
    // is another one, focus stays where it is.
    if (outcome == MedstatControl::Outcome::NotRun) {
        if (EditOb->text().trimmed().isEmpty())
            EditOb->setFocus();
        else if (EditGod->text().trimmed().isEmpty())
            EditGod->setFocus();
    }
}

void TfmViewCtrl::SpeedButton1Click() {
    if (m_control.lastProtocolExists())
        showProtocol();
}

// A local modal window, gone when this returns. If openFile fails it has already shown the
// message, and the window is not opened.
void TfmViewCtrl::showProtocol() {
    TfrmShowErr window(m_prompter, this);
    if (window.openFile(m_control.errFile()))
        window.exec();
}

/*
 * Shows the current supplier of one item beside the offers that can replace it. The left column is
 * filled once from the SupplierReplacement. The combo lists the offers, and each change of
 * selection reloads the right column from figures(index). "Применить" applies the chosen offer,
 * across the whole nomenclature when the box is checked, then accepts. "Закрыть" rejects without
 * applying.
 */
#include "editor/TfmZamena.h"

#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "tender/SupplierReplacement.h"
#include "book/format/BookLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With the user's decimal separator, as the sheet shows numbers.
QString shown(double v) {
    // Fifteen significant digits in 'g' form, with the point swapped for the decimal separator:
    // with a comma separator, 1234.5 becomes "1234,5". Very large or small values come out in
    // exponent form.
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), BookLocale::decimalSeparator());
}

QLabel* named(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TfmZamena::TfmZamena(SupplierReplacement& replacement, QWidget* parent)
    : QDialog(parent), m_replacement(replacement) {
    SetHelpContext(this, HelpContexts::TenderReplace);
    setObjectName(QStringLiteral("fmZamena"));
    setWindowTitle(QStringLiteral("Замена поставщика"));
    Lmed = named("Lmed", this);
    Lmed->setWordWrap(true);
    pnPost = named("pnPost", this);
    pnPost->setFrameShape(QFrame::Panel);
    Lcena1 = named("Lcena1", this);
    Lsum1 = named("Lsum1", this);
    Ldef1 = named("Ldef1", this);
    CBZam = new QComboBox(this);
    CBZam->setObjectName(QStringLiteral("CBZam"));
    Lcena2 = named("Lcena2", this);
    Lsum2 = named("Lsum2", this);
    Ldef2 = named("Ldef2", this);
    Lproc = named("Lproc", this);
    Lotkl = named("Lotkl", this);
    cbAll = new QCheckBox(QStringLiteral("Заменить по всей номенклатуре"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    bApply = NamedButton(QStringLiteral("Применить"), "bApply", this);
    auto* bClose = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* current = new QGroupBox(QStringLiteral("Текущий поставщик"), this);
    auto* cur = new QFormLayout(current);
    cur->addRow(pnPost);
    cur->addRow(QStringLiteral("Цена:"), Lcena1);
    cur->addRow(QStringLiteral("Стоимость:"), Lsum1);
    cur->addRow(QStringLiteral("Дефицит:"), Ldef1);
    auto* other = new QGroupBox(QStringLiteral("Заменить на"), this);
    auto* oth = new QFormLayout(other);
    oth->addRow(CBZam);
    oth->addRow(QStringLiteral("Цена:"), Lcena2);
    oth->addRow(QStringLiteral("Стоимость:"), Lsum2);
    oth->addRow(QStringLiteral("Дефицит:"), Ldef2);
    oth->addRow(QStringLiteral("Цена выше на:"), Lproc);
    oth->addRow(QStringLiteral("Отклонение стоимости:"), Lotkl);
    auto* sides = new QHBoxLayout;
    sides->addWidget(current);
    sides->addWidget(other);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lmed);
    layout->addLayout(sides);
    layout->addLayout(ButtonRow({bApply, bClose}, cbAll));

    Lmed->setText(replacement.item());
    pnPost->setText(replacement.currentSupplier());
    Lcena1->setText(shown(replacement.currentPrice()));
    Lsum1->setText(shown(replacement.currentCost()));
    Ldef1->setText(shown(replacement.currentDeficit()));
    for (const TenderOffer& o : replacement.offers())
        CBZam->addItem(o.supplier);
    // CBZamChange is called by hand because the selection is set before the signal is connected,
    // and setting it here fires no handler.
    CBZam->setCurrentIndex(replacement.preselected());
    // With no offers the combo is empty and Apply stays disabled.
    bApply->setEnabled(CBZam->count() > 0);
    CBZamChange();
    connect(CBZam, &QComboBox::currentIndexChanged, this, &TfmZamena::CBZamChange);
    connect(bApply, &QPushButton::clicked, this, &TfmZamena::bApplyClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmZamena::CBZamChange() {
    // The index is -1 when there are no offers. figures is still called with it, and only the
    // price, cost, deficit and deviation are blanked.
    const int i = CBZam->currentIndex();
    const SupplierReplacement::Figures f = m_replacement.figures(i);
    const bool any = i >= 0;
    Lcena2->setText(any ? shown(f.price) : QString());
    Lsum2->setText(any ? shown(f.cost) : QString());
    Ldef2->setText(any ? shown(f.deficit) : QString());
    // The percent text is shown as figures returns it, with no blanking for -1.
    Lproc->setText(f.percent);
    Lotkl->setText(any ? f.deviation : QString());
}

void TfmZamena::bApplyClick() {
    // The combo index is passed straight to apply, and the window closes whatever apply does.
    m_replacement.apply(CBZam->currentIndex(), cbAll->isChecked());
    accept();
}

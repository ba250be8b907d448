/*
 * Lets the user pick a cell format kind and its options, starting from an existing format string.
 * The constructor parses the string with FormatKinds::read into a Choice and sets the widgets from
 * it. kindChanged keeps visible only the controls the current kind uses. After acceptance the
 * caller reads formatText, which applies choice() to the original string, and locked, which
 * reports the protection tick.
 */
#include "editor/TfmFormat.h"

#include "editor/DialogButtons.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmFormat::TfmFormat(const QString& format, bool locked, QWidget* parent)
    : QDialog(parent), m_original(format) {
    setObjectName(QStringLiteral("fmFormat"));
    setWindowTitle(QStringLiteral("Формат ячеек"));
    SetHelpContext(this, HelpContexts::CellFormat);

    ListBF = new QListWidget(this);
    ListBF->setObjectName(QStringLiteral("ListBF"));
    ListBF->addItems(FormatKinds::kindNames());
    // Every kind's name whole and the list without a scroll bar.
    ListBF->setMinimumWidth(ListBF->sizeHintForColumn(0) + 2 * ListBF->frameWidth() + 12);
    // The height is one row's size hint times the row count, plus the frames and a small margin.
    // This assumes every kind's row is as tall as the first.
    ListBF->setMinimumHeight(ListBF->sizeHintForRow(0) * ListBF->count() +
                             2 * ListBF->frameWidth() + 4);
    ListBF->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_digitsCaption = new QLabel(this);
    EditZ = new QSpinBox(this);
    EditZ->setObjectName(QStringLiteral("EditZ"));
    EditZ->setRange(0, 30);
    m_negCaption = new QLabel(QStringLiteral("Отрицательные числа:"), this);
    // Both negative-number buttons show the same sample text. Their styles tell them apart: Lot's
    // text is red, and the checked button gets a blue background.
    Lp = new QPushButton(QStringLiteral(" - 12345     "), this);
    Lp->setObjectName(QStringLiteral("Lp"));
    Lp->setToolTip(QStringLiteral("Не выделять"));
    Lot = new QPushButton(QStringLiteral(" - 12345     "), this);
    Lot->setObjectName(QStringLiteral("Lot"));
    Lot->setToolTip(QStringLiteral("Выделять красным"));
    Lot->setStyleSheet(QStringLiteral("QPushButton { color: red; } QPushButton:checked { "
                                      "background: blue; }"));
    Lp->setStyleSheet(QStringLiteral("QPushButton:checked { color: white; background: blue; }"));
    // Checkable, auto-exclusive buttons with the same parent act as a radio pair: checking one
    // unchecks the other. Neither is checked until setRedNegatives runs.
    for (QPushButton* b : {Lp, Lot})
        b->setCheckable(true);
    Lp->setAutoExclusive(true);
    Lot->setAutoExclusive(true);
    m_sampleCaption = new QLabel(QStringLiteral("Образец:"), this);
    ListD = new QListWidget(this);
    ListD->setObjectName(QStringLiteral("ListD"));
    ListD->addItems(FormatKinds::dateSamples());
    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setWordWrap(true);
    CheckLoc = new QCheckBox(QStringLiteral("Защищаемая ячейка"), this);
    CheckLoc->setObjectName(QStringLiteral("CheckLoc"));
    CheckLoc->setChecked(locked);
    bOk = NamedButton(QStringLiteral("Применить"), "bOk", this, true);
    BCans = NamedButton(QStringLiteral("Отменить"), "BCans", this);

    auto* right = new QGridLayout;
    right->addWidget(m_digitsCaption, 0, 0);
    right->addWidget(EditZ, 0, 1);
    right->addWidget(m_negCaption, 1, 0, 1, 2);
    right->addWidget(Lp, 2, 0);
    right->addWidget(Lot, 2, 1);
    right->addWidget(m_sampleCaption, 3, 0, 1, 2);
    right->addWidget(ListD, 4, 0, 1, 2);
    right->setRowStretch(5, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Форматы:"), this));
    left->addWidget(ListBF);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1);
    layout->addLayout(ButtonRow({bOk, BCans}, CheckLoc));

    // Every row change, whether the user's or setKind's, refreshes which controls are visible and
    // the description text.
    connect(ListBF, &QListWidget::currentRowChanged, this, [this] { kindChanged(); });
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCans, &QPushButton::clicked, this, &QDialog::reject);

    // The widgets start from the parsed format. setKind calls kindChanged itself, so visibility is
    // already right even if the row does not change.
    const FormatKinds::Choice c = FormatKinds::read(format);
    setKind(c.kind);
    EditZ->setValue(c.digits);
    setRedNegatives(c.redNegatives);
    setDateSample(c.dateSample);
    ListBF->setFocus();
}

void TfmFormat::kindChanged() {
    const int kind = ListBF->currentRow();
    // The digit spin box shows for both Number and Fixed, with a different caption for each. The
    // negatives pair shows only for Number, and the date samples only for Date.
    const bool number = kind == FormatKinds::Number, fixed = kind == FormatKinds::Fixed;
    m_digitsCaption->setText(number ? QStringLiteral("Число десятичных знаков:  ")
                                    : QStringLiteral("Количество знаков в числе:"));
    for (QWidget* w : {static_cast<QWidget*>(m_digitsCaption), static_cast<QWidget*>(EditZ)})
        w->setVisible(number || fixed);
    for (QWidget* w : {static_cast<QWidget*>(m_negCaption), static_cast<QWidget*>(Lp),
                       static_cast<QWidget*>(Lot)})
        w->setVisible(number);
    m_sampleCaption->setVisible(kind == FormatKinds::Date);
    ListD->setVisible(kind == FormatKinds::Date);
    Memo1->setText(
        FormatKinds::description(FormatKinds::Kind(std::max(0, kind))).join(QLatin1Char('\n')));
}

void TfmFormat::setKind(FormatKinds::Kind kind) {
    ListBF->setCurrentRow(int(kind));
    kindChanged();
}

void TfmFormat::setDigits(int digits) {
    EditZ->setValue(digits);
}

void TfmFormat::setRedNegatives(bool red) {
    (red ? Lot : Lp)->setChecked(true);
}

void TfmFormat::setDateSample(int index) {
    ListD->setCurrentRow(index);
}

FormatKinds::Choice TfmFormat::choice() const {
    FormatKinds::Choice c;
    // Clamped the same way as in kindChanged, so no selection reads as row 0.
    c.kind = FormatKinds::Kind(std::max(0, ListBF->currentRow()));
    c.digits = EditZ->value();
    c.redNegatives = Lot->isChecked();
    // -1 when no date sample is selected.
    c.dateSample = ListD->currentRow();
    // What the kind does not use does not tell it apart.
    if (c.kind != FormatKinds::Number && c.kind != FormatKinds::Fixed)
        c.digits = 0;
    if (c.kind != FormatKinds::Number)
        c.redNegatives = false;
    if (c.kind != FormatKinds::Date)
        c.dateSample = -1;
    // Example: a Fixed choice with 2 digits and Lot checked comes out as digits 2, redNegatives
    // false and dateSample -1.
    return c;
}

QString TfmFormat::formatText() const {
    // The choice is applied to the string the dialog was opened with, not to an empty string.
    return FormatKinds::apply(m_original, choice());
}

bool TfmFormat::locked() const {
    // The tick is read as it is, whatever kind is chosen.
    return CheckLoc->isChecked();
}

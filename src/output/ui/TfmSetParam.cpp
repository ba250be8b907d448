/*
 * Builds the modal page setup dialog on three tabs and moves its values between the widgets and a
 * PageFields record. execFor loads the record returned by the controller's activate, and fields
 * reads the widgets back. OK, Cancel and the print buttons on each tab hand the fields to the
 * controller. Two widgets act at once: the landscape radio calls setLandscape on every change, and
 * the accompanying-text box reaches the controller only while the preview reports itself visible.
 * The code buttons write into whichever header or footer field had focus last, which an event
 * filter tracks.
 */
#include "output/ui/TfmSetParam.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox* check(const QString& name, const QString& caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

TfmSetParam::TfmSetParam(PageSetupController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller) {
    setObjectName(QStringLiteral("fmSetParam"));
    setWindowTitle(QStringLiteral("Параметры страницы"));
    SetHelpContext(this, HelpContexts::PageSetup);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));

    // A page of the dialog closes with the print buttons, numbered by page.
    auto endPage = [this, tabs](QWidget* page, QBoxLayout* box, const QString& caption) {
        // Counted before addTab, so the first tab's buttons are sbPrint1 and sbProps1, the second
        // tab's are sbPrint2 and sbProps2, and so on, which gives each pair a distinct name.
        const int tab = tabs->count() + 1;
        box->addStretch();
        auto* print = new QPushButton(QStringLiteral("Печать...  "));
        print->setObjectName(QStringLiteral("sbPrint%1").arg(tab));
        auto* props = new QPushButton(QStringLiteral("Свойства..."));
        props->setObjectName(QStringLiteral("sbProps%1").arg(tab));
        // Both buttons go through printClicked, which applies the fields first; true asks for the
        // printer setup instead of printing.
        connect(print, &QPushButton::clicked, this, [this] { printClicked(false); });
        connect(props, &QPushButton::clicked, this, [this] { printClicked(true); });
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(print);
        row->addWidget(props);
        box->addLayout(row);
        tabs->addTab(page, caption);
    };

    // "Страница"
    auto* page = new QWidget;
    auto* pageBox = new QVBoxLayout(page);
    auto* orientation = new QGroupBox(QStringLiteral("Ориентация"), page);
    auto* orBox = new QHBoxLayout(orientation);
    VPage = new QRadioButton(QStringLiteral("Книжная"), orientation);
    VPage->setObjectName(QStringLiteral("VPage"));
    HPage = new QRadioButton(QStringLiteral("Альбомная"), orientation);
    HPage->setObjectName(QStringLiteral("HPage"));
    orBox->addWidget(VPage);
    orBox->addWidget(HPage);
    pageBox->addWidget(orientation);
    auto* scaleRow = new QHBoxLayout;
    SpinEdit1 = new QSpinBox(page);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // clampScale also runs in fields() and on OK, so a value that is still being typed never
    // leaves the dialog unclamped.
    SpinEdit1->setRange(0, 9999); // typed values are clamped when the field is left
    scaleRow->addWidget(new QLabel(QStringLiteral("Масштаб:"), page));
    scaleRow->addWidget(SpinEdit1);
    scaleRow->addWidget(new QLabel(QStringLiteral("% от натуральной величины"), page));
    scaleRow->addStretch();
    pageBox->addLayout(scaleRow);
    BWPrint = check(QStringLiteral("BWPrint"), QStringLiteral("Черно-белая печать"), page);
    ViewNet = check(QStringLiteral("ViewNet"), QStringLiteral("Показать сетку"), page);
    ViewUpBorder =
        check(QStringLiteral("ViewUpBorder"), QStringLiteral("Показать верхний бордюр"), page);
    ViewLeftBorder =
        check(QStringLiteral("ViewLeftBorder"), QStringLiteral("Показать левый бордюр"), page);
    for (QCheckBox* c : {BWPrint, ViewNet, ViewUpBorder, ViewLeftBorder})
        pageBox->addWidget(c);
    endPage(page, pageBox, QStringLiteral("Страница"));

    // "Поля"
    auto* margins = new QWidget;
    auto* marginBox = new QVBoxLayout(margins);
    auto* grid = new QGridLayout;
    // Each row holds a label, a text field and up and down buttons in grid columns 0 to 3, with
    // rows 0 to 5 in this order.
    LMargin = marginField(QStringLiteral("LMargin"), QStringLiteral("Левое"), grid, 0);
    RMargin = marginField(QStringLiteral("RMargin"), QStringLiteral("Правое"), grid, 1);
    UMargin = marginField(QStringLiteral("UMargin"), QStringLiteral("Верхнее"), grid, 2);
    DMargin = marginField(QStringLiteral("DMargin"), QStringLiteral("Нижнее"), grid, 3);
    UHeader = marginField(QStringLiteral("UHeader"), QStringLiteral("Верхний колонтитул"), grid, 4);
    Dfooter = marginField(QStringLiteral("Dfooter"), QStringLiteral("Нижний колонтитул"), grid, 5);
    marginBox->addLayout(grid);
    marginBox->addWidget(new QLabel(QStringLiteral("Поля в дюймах"), margins));
    auto* center = new QGroupBox(QStringLiteral("Центрировать на странице"), margins);
    auto* centerBox = new QHBoxLayout(center);
    HCenter = check(QStringLiteral("HCenter"), QStringLiteral("Горизонтально"), center);
    VCenter = check(QStringLiteral("VCenter"), QStringLiteral("Вертикально"), center);
    centerBox->addWidget(HCenter);
    centerBox->addWidget(VCenter);
    marginBox->addWidget(center);
    endPage(margins, marginBox, QStringLiteral("Поля"));

    // "Колонтитулы"
    auto* footers = new QWidget;
    auto* footerBox = new QVBoxLayout(footers);
    UpFooter = new QLineEdit(footers);
    UpFooter->setObjectName(QStringLiteral("UpFooter"));
    DownFooter = new QLineEdit(footers);
    DownFooter->setObjectName(QStringLiteral("DownFooter"));
    footerBox->addWidget(new QLabel(QStringLiteral("Верхний колонтитул"), footers));
    footerBox->addWidget(UpFooter);
    footerBox->addWidget(new QLabel(QStringLiteral("Нижний колонтитул"), footers));
    footerBox->addWidget(DownFooter);
    // Code buttons write into the header field until a footer field has taken focus.
    m_lastFooterField = UpFooter;
    for (QLineEdit* e : {UpFooter, DownFooter})
        e->installEventFilter(this);
    auto* codes = new QHBoxLayout;
    // Each pair is a tooltip and the text to insert; labels gives the button captions in the same
    // order, so both arrays hold five entries.
    const std::pair<const char*, const char*> inserts[] = {{"Текущее время", "Время &T "},
                                                           {"Текущая дата", "Сегодня &D "},
                                                           {"Номер страницы", "&P "},
                                                           {"Всего страниц", "&N страниц "},
                                                           {"Нименование страницы", "&A"}};
    const char* labels[] = {"Время", "Дата", "Стр.", "Всего", "Лист"};
    int i = 0;
    for (const auto& [hint, code] : inserts) {
        auto* b = new QToolButton(footers);
        // i is raised before use, so names run from sbCode1 to sbCode5 and labels[i - 1] indexes 0
        // to 4.
        b->setObjectName(QStringLiteral("sbCode%1").arg(++i));
        b->setText(QString::fromUtf8(labels[i - 1]));
        b->setToolTip(QString::fromUtf8(hint));
        b->setFocusPolicy(Qt::NoFocus); // the text field keeps the focus
        const QString text = QString::fromUtf8(code);
        // Each button captures its own text by value; insertCode decides at click time which field
        // receives it.
        connect(b, &QToolButton::clicked, this, [this, text] { insertCode(text); });
        codes->addWidget(b);
    }
    codes->addStretch();
    footerBox->addLayout(codes);
    ShowText = check(QStringLiteral("ShowText"), QStringLiteral("Показать сопроводительный текст"),
                     footers);
    footerBox->addWidget(ShowText);
    endPage(footers, footerBox, QStringLiteral("Колонтитулы"));

    ChangeAll =
        check(QStringLiteral("ChangeAll"), QStringLiteral("Применить ко всем листам"), this);
    // Checked only at construction and never touched by load, so the user's choice carries over to
    // later showings of the same dialog.
    ChangeAll->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmSetParam::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmSetParam::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(ChangeAll);
    layout->addWidget(buttons);

    // Orientation reaches the controller as soon as the radio changes, not only on OK; this also
    // fires when load's setChecked flips the radio.
    connect(HPage, &QRadioButton::toggled, this,
            [this](bool on) { m_controller.setLandscape(on); });
    connect(SpinEdit1, &QSpinBox::editingFinished, this, &TfmSetParam::scaleLeft);
    // clicked comes only from the user, never from setChecked, so loading a sheet's fields does
    // not change the preview.
    connect(ShowText, &QCheckBox::clicked, this, [this](bool on) {
        // With no visible preview, the box matters only through fields().
        if (previewVisible && previewVisible()) {
            m_controller.showTextInPreview(on);
            if (repaintPreview)
                repaintPreview();
        }
    });
}

// caption doubles as the name passed to the controller's stepMargin; the lambdas copy field and
// caption, so each pair of buttons steps its own row.
QLineEdit* TfmSetParam::marginField(const QString& name, const QString& caption, QGridLayout* grid,
                                    int row) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(field, row, 1);
    auto* up = new QToolButton(this);
    up->setObjectName(name + QStringLiteral("Up"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setObjectName(name + QStringLiteral("Down"));
    down->setArrowType(Qt::DownArrow);
    grid->addWidget(up, row, 2);
    grid->addWidget(down, row, 3);
    connect(up, &QToolButton::clicked, this, [=, this] { stepMargin(field, caption, 1); });
    connect(down, &QToolButton::clicked, this, [=, this] { stepMargin(field, caption, -1); });
    return field;
}

// Checking one radio unchecks the other through their exclusivity, so a single setChecked selects
// the orientation; ChangeAll is not loaded.
void TfmSetParam::load(const PageFields& f) {
    (f.landscape ? HPage : VPage)->setChecked(true);
    BWPrint->setChecked(f.noColor);
    SpinEdit1->setValue(f.scale);
    LMargin->setText(f.leftMargin);
    RMargin->setText(f.rightMargin);
    UMargin->setText(f.topMargin);
    DMargin->setText(f.bottomMargin);
    UHeader->setText(f.headerMargin);
    Dfooter->setText(f.footerMargin);
    UpFooter->setText(f.header);
    DownFooter->setText(f.footer);
    HCenter->setChecked(f.hCenter);
    VCenter->setChecked(f.vCenter);
    ViewNet->setChecked(f.gridLines);
    ViewUpBorder->setChecked(f.colHeading);
    ViewLeftBorder->setChecked(f.rowHeading);
    // The enabled state is part of the record as well, and fields() hands it back as it finds it.
    ShowText->setEnabled(f.showTextEnabled);
    ShowText->setChecked(f.showText);
}

PageFields TfmSetParam::fields() const {
    PageFields f;
    f.landscape = HPage->isChecked();
    f.noColor = BWPrint->isChecked();
    // Clamped here too, so a scale that is still being typed is never returned raw.
    f.scale = PageSetupController::clampScale(SpinEdit1->value());
    f.leftMargin = LMargin->text();
    f.rightMargin = RMargin->text();
    f.topMargin = UMargin->text();
    f.bottomMargin = DMargin->text();
    f.headerMargin = UHeader->text();
    f.footerMargin = Dfooter->text();
    f.header = UpFooter->text();
    f.footer = DownFooter->text();
    f.hCenter = HCenter->isChecked();
    f.vCenter = VCenter->isChecked();
    f.gridLines = ViewNet->isChecked();
    f.colHeading = ViewUpBorder->isChecked();
    f.rowHeading = ViewLeftBorder->isChecked();
    f.showText = ShowText->isChecked();
    f.showTextEnabled = ShowText->isEnabled();
    f.applyAll = ChangeAll->isChecked();
    return f;
}

int TfmSetParam::execFor() {
    // The fields come from activate on each showing, so the dialog follows whichever sheet is
    // active.
    load(m_controller.activate());
    return exec();
}

void TfmSetParam::scaleLeft() {
    SpinEdit1->setValue(PageSetupController::clampScale(SpinEdit1->value()));
}

void TfmSetParam::stepMargin(QLineEdit* field, const QString& name, int direction) {
    // When the controller returns no value, the field keeps its text.
    if (const auto text = m_controller.stepMargin(field->text(), direction, name))
        field->setText(*text);
}

void TfmSetParam::insertCode(const QString& code) {
    // A footer field that has focus wins; otherwise the field focused last is used, which starts
    // as UpFooter.
    QLineEdit* target = DownFooter->hasFocus() ? DownFooter
                        : UpFooter->hasFocus() ? UpFooter
                                               : m_lastFooterField;
    // Codes go at the end of the text, not at the cursor: "A" becomes "A&P " after the third
    // button.
    target->setText(target->text() + code);
    // Remembered so the next click goes to the same field even while focus is elsewhere.
    m_lastFooterField = target;
}

void TfmSetParam::printClicked(bool properties) {
    // If the controller refuses the fields, nothing is printed and the dialog stays as it is.
    if (!m_controller.apply(fields()))
        return;
    if (properties) {
        if (printerSetup)
            printerSetup();
        load(fields()); // repainted with what was applied
    } else if (printWithDialog) {
        printWithDialog();
    }
}

void TfmSetParam::accept() {
    // The spin box is clamped first, so the value it shows matches the one fields() hands over.
    scaleLeft();
    // If the controller refuses, the dialog stays open with the user's values.
    if (!m_controller.accept(fields()))
        return;
    // A preview that has registered is repainted before the dialog closes.
    if (repaintPreview)
        repaintPreview();
    QDialog::accept();
}

void TfmSetParam::reject() {
    // The controller hears of the cancel before the dialog closes.
    m_controller.cancel();
    QDialog::reject();
}

// The insert buttons write into the header or footer field used last.
bool TfmSetParam::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == UpFooter || watched == DownFooter))
        m_lastFooterField = static_cast<QLineEdit*>(watched);
    // The base result is returned, so focus events still reach the fields.
    return QDialog::eventFilter(watched, event);
}

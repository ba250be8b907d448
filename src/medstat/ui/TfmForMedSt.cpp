/*
 * Builds and runs the dialog that collects the form code, cut, search object, year and file object
 * for a run of the health-ministry file. execute binds the caller's MedstatParams only for the
 * length of one modal exec, and both the OK handler and the focus-out filter do nothing while no
 * params are bound. OK passes the five texts to AcceptMedstatDialog, which either accepts or names
 * a box to focus. Leaving the object box by keyboard or mouse resolves the object early, and
 * typing in it makes the resolver forget its remembered choice.
 */
#include "medstat/ui/TfmForMedSt.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "medstat/MedstatParams.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TfmForMedSt::TfmForMedSt(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_resolver(dm, prompter) {
    setWindowTitle(QStringLiteral("Исходные данные для формирования файла МЗ РФ"));
    auto* grid = new QGridLayout(this);
    // Puts each caption in the given row and its box in the row below, so each field is a column:
    // captions in row 0, boxes in row 1, buttons in row 2.
    auto edit = [&](const char* name, const QString& caption, int row, int col) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(caption, this), row, col);
        grid->addWidget(e, row + 1, col);
        return e;
    };
    EditKod = edit("EditKod", QStringLiteral("Код формы:"), 0, 0);
    EditRaz = edit("EditRaz", QStringLiteral("Разрез"), 0, 1);
    EditOb = edit("EditOb", QStringLiteral("Код объекта\nдля поиска"), 0, 2);
    EditGod = edit("EditGod", QStringLiteral("Год"), 0, 3);
    EditFile = edit("EditFile", QStringLiteral("Код объекта\nдля файла"), 0, 4);
    auto* buttons = new QHBoxLayout;
    bnOK = new QPushButton(QStringLiteral("OK"), this);
    bnNo = new QPushButton(QStringLiteral("Отмена"), this);
    bnOK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(bnOK);
    buttons->addWidget(bnNo);
    grid->addLayout(buttons, 2, 0, 1, 5);
    connect(bnOK, &QPushButton::clicked, this, &TfmForMedSt::bnOKClick);
    connect(bnNo, &QPushButton::clicked, this, &QDialog::reject);
    // The filter below watches this box for focus-out.
    EditOb->installEventFilter(this);
    // textEdited is emitted only for user edits, not for setText, so filling the box from code
    // keeps the resolver's choice.
    connect(EditOb, &QLineEdit::textEdited, this, [this] { m_resolver.forgetChoice(); });
    SetHelpContext(this, HelpContexts::MedstatDialog);
}

bool TfmForMedSt::execute(MedstatParams& params) {
    // Valid only while exec runs; it is reset afterwards so later events never reach a params
    // object that is gone.
    m_params = &params;
    EditKod->setText(params.form);
    // Because the dialog is reused, the fields not set here keep the text from the previous run.
    EditRaz->clear();
    EditKod->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    m_params = nullptr;
    return ok;
}

void TfmForMedSt::bnOKClick() {
    if (!m_params)
        return;
    const MedstatDialogFields f{EditKod->text(), EditRaz->text(), EditOb->text(), EditGod->text(),
                                EditFile->text()};
    // None means the input was taken; any other value names the box to return the user to.
    const MedstatFocus focus = AcceptMedstatDialog(f, *m_params, m_resolver, m_prompter);
    if (focus == MedstatFocus::None) {
        accept();
        return;
    }
    // The boxes in the order of MedstatFocus, from Kod on.
    QLineEdit* const boxes[] = {EditKod, EditRaz, EditOb, EditGod};
    // MedstatFocus::Kod maps to index 0, so for example a focus of Kod puts the cursor back in
    // EditKod.
    boxes[int(focus) - int(MedstatFocus::Kod)]->setFocus();
}

bool TfmForMedSt::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the object code resolves it, so the name is known before OK.
    if (watched == EditOb && event->type() == QEvent::FocusOut && m_params && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as the window losing activation or a popup opening, leave the code
        // unresolved.
        const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason;
        // A click on OK or Cancel does not resolve the object here.
        if (moved && !bnNo->underMouse() && !bnOK->underMouse())
            m_resolver.resolve(EditOb->text(), *m_params);
    }
    // The event is always passed on and never consumed.
    return QDialog::eventFilter(watched, event);
}

TfmForMedSt& fmForMedSt(TdmMSSQL& dm, Prompter& prompter, QWidget* parent) {
    // QPointer becomes null if the dialog is destroyed, so the next call builds a new one. While
    // it lives, the arguments of later calls are ignored.
    static QPointer<TfmForMedSt> dialog;
    if (!dialog)
        dialog = new TfmForMedSt(dm, prompter, parent);
    return *dialog;
}

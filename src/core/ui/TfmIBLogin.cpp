/*
 * Login dialog for a database connection: the widgets only show and collect what IBLoginController
 * holds, and every rule, default and apply step goes through the controller. The constructor
 * builds the widgets, loads the stored settings into them, then wires the signals. From then on
 * each edit copies all fields back into the controller and refreshes the buttons. The dialog's
 * result is EndWork unless Apply succeeds or Cancel is pressed, and QtLoginLauncher returns it
 * after a modal exec.
 */
#include "core/ui/TfmIBLogin.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmIBLogin::TfmIBLogin(TdmMSSQL& dm, const LoginRequest& request, Prompter& prompter,
                       QWidget* parent)
    : QDialog(parent), m_controller(dm, request), m_prompter(prompter) {
    SetHelpContext(this, HelpContexts::Login);
    setObjectName(QStringLiteral("fmIBLogin"));
    // An empty caption in the request falls back to the standard registration title.
    setWindowTitle(request.windowCaption.isEmpty() ? QStringLiteral("Регистрация пользователя")
                                                   : request.windowCaption);

    gbDBProperties = new QGroupBox(request.groupCaption, this);
    auto* grid = new QGridLayout(gbDBProperties);
    auto* laFullPathDB = new QLabel(QStringLiteral("Полный путь к файлу БД :"), gbDBProperties);
    edNameDB = new QLineEdit(gbDBProperties);
    edNameDB->setObjectName(QStringLiteral("edNameDB"));
    edNameDB->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; color: black; }"));
    edNameDB->setMinimumWidth(360);
    sbFindDB = new QToolButton(gbDBProperties);
    sbFindDB->setText(QStringLiteral("..."));
    auto* laLoginDB = new QLabel(QStringLiteral("Имя пользователя сервера БД"), gbDBProperties);
    edLoginDB = new QLineEdit(gbDBProperties);
    edLoginDB->setObjectName(QStringLiteral("edLoginDB"));
    auto* laPasswordDB =
        new QLabel(QStringLiteral("Пароль пользователя сервера БД"), gbDBProperties);
    edPasswordDB = new QLineEdit(gbDBProperties);
    edPasswordDB->setObjectName(QStringLiteral("edPasswordDB"));
    edPasswordDB->setEchoMode(QLineEdit::Password);
    edPasswordDB->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    grid->addWidget(laFullPathDB, 0, 0, 1, 2);
    grid->addWidget(edNameDB, 1, 0);
    grid->addWidget(sbFindDB, 1, 1);
    grid->addWidget(laLoginDB, 2, 0, 1, 2);
    grid->addWidget(edLoginDB, 3, 0, 1, 2);
    grid->addWidget(laPasswordDB, 4, 0, 1, 2);
    grid->addWidget(edPasswordDB, 5, 0, 1, 2);
    laReason = new QLabel(gbDBProperties);
    laReason->setObjectName(QStringLiteral("laReason"));
    laReason->setWordWrap(true);
    laReason->setMaximumWidth(420);
    laReason->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    laReason->setTextFormat(Qt::PlainText);
    // The reason label is hidden when the controller has no reason, so no empty red row takes
    // space.
    laReason->setText(m_controller.reasonText());
    laReason->setVisible(!laReason->text().isEmpty());
    grid->addWidget(laReason, 6, 0, 1, 2);

    bOK = new QPushButton(QStringLiteral("Применить"), this);
    bExit = new QPushButton(QStringLiteral("Отменить"), this);
    bCancelWork = new QPushButton(QStringLiteral("Закончить работу"), this);
    // With autoDefault off, Enter goes only to the button updateButtons makes default, not to
    // whichever button last had focus.
    for (QPushButton* b : {bOK, bExit, bCancelWork})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bExit);
    buttons->addWidget(bCancelWork);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbDBProperties);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Settings are loaded and the fields filled before the textChanged connections below, so
    // filling them does not call fieldsEdited and write values back into the controller.
    m_controller.loadFromSettings();
    edNameDB->setText(m_controller.path());
    edLoginDB->setText(m_controller.user());
    edPasswordDB->setText(m_controller.password());
    // The browse button follows the path field, so a path the controller marks fixed cannot be
    // changed either way.
    edNameDB->setEnabled(m_controller.pathEditable());
    sbFindDB->setEnabled(m_controller.pathEditable());

    for (QLineEdit* e : {edNameDB, edLoginDB, edPasswordDB})
        connect(e, &QLineEdit::textChanged, this, &TfmIBLogin::fieldsEdited);
    connect(bOK, &QPushButton::clicked, this, &TfmIBLogin::bOKClick);
    connect(bExit, &QPushButton::clicked, this, &TfmIBLogin::bExitClick);
    // Ending work rejects without setting m_result, which leaves its initial EndWork.
    connect(bCancelWork, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbFindDB, &QToolButton::clicked, this, &TfmIBLogin::sbFindDBClick);
    updateButtons();
}

// Focus is set when the dialog is shown, so it lands on the field the controller picks even when
// the dialog opens again.
void TfmIBLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    (m_controller.initialFocus() == IBLoginController::Field::Path ? edNameDB : edLoginDB)
        ->setFocus();
}

// All three fields are pushed on any single edit, so the controller always holds exactly what is
// on screen before the buttons are re-evaluated.
void TfmIBLogin::fieldsEdited() {
    m_controller.setPath(edNameDB->text());
    m_controller.setUser(edLoginDB->text());
    m_controller.setPassword(edPasswordDB->text());
    updateButtons();
}

// Exactly one of Apply and End work is the default, so Enter either applies or ends work depending
// on the controller's state.
void TfmIBLogin::updateButtons() {
    bOK->setEnabled(m_controller.applyEnabled());
    const bool applyIsDefault = m_controller.defaultButton() == IBLoginController::Button::Apply;
    bOK->setDefault(applyIsDefault);
    bCancelWork->setDefault(!applyIsDefault);
}

// The check repeats the button's enabled state, so no path into this slot can apply what the
// controller rejects.
void TfmIBLogin::bOKClick() {
    if (!m_controller.applyEnabled())
        return;
    if (!m_controller.apply())
        return; // the message is shown; the dialog stays for another try
    m_result = LoginResult::Continue;
    accept();
}

// Cancel closes the dialog with Continue without applying, so work goes on with whatever
// connection settings were already in effect.
void TfmIBLogin::bExitClick() {
    m_result = LoginResult::Continue;
    accept();
}

// The path field is refreshed only when the controller reports a new choice, so a cancelled file
// dialog leaves it unchanged.
void TfmIBLogin::sbFindDBClick() {
    if (m_controller.browse(m_prompter))
        edNameDB->setText(m_controller.path());
}

// The dialog lives only for this call; closing it by the window's close button counts as a reject
// and returns EndWork.
LoginResult QtLoginLauncher::showLogin(TdmMSSQL& dm, const LoginRequest& request) {
    TfmIBLogin dialog(dm, request, m_prompter, m_parent);
    dialog.exec();
    return dialog.loginResult();
}

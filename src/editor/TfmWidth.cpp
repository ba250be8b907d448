/*
 * Asks for one row height or column width as text, starting from the current size given in units.
 * The text is parsed only when the user has edited it or pressed Enter. Otherwise OK closes with
 * units() still -1. A parse failure shows its message and leaves the window open.
 */
#include "editor/TfmWidth.h"

#include "editor/DialogButtons.h"
#include "table/FormatKinds.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "core/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmWidth::TfmWidth(bool height, int units, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_height(height), m_prompter(prompter) {
    setObjectName(QStringLiteral("fmWidth"));
    setWindowTitle(height ? QStringLiteral("Высота строки") : QStringLiteral("Ширина колонки"));
    SetHelpContext(this, HelpContexts::LineSize);
    // The starting text is the current size turned into the shown form by sizeShown.
    Edit1 = new QLineEdit(FormatKinds::sizeShown(units, height), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPushButton* ok = NamedButton(QStringLiteral("Применить"), "bOk", this, true);
    QPushButton* cancel = NamedButton(QStringLiteral("Отменить"), "BCans", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(height ? QStringLiteral("Высота строки в миллиметрах:")
                                        : QStringLiteral("Ширина колонки (количество символов):"),
                                 this));
    layout->addWidget(Edit1);
    layout->addLayout(ButtonRow({ok, cancel}));
    // textEdited fires only for user typing, not for setText. Enter also counts as an edit, so
    // unchanged text confirmed with Enter is still parsed.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { m_edited = true; });
    connect(ok, &QPushButton::clicked, this, &TfmWidth::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmWidth::apply() {
    // An untouched size closes with -1, which leaves the caller's size as it was.
    if (!m_edited) {
        accept();
        return;
    }
    QString message;
    int units = 0;
    // On failure the message comes from sizeUnits, and m_units keeps its previous value.
    if (!FormatKinds::sizeUnits(Edit1->text(), m_height, &units, &message)) {
        m_prompter.error(message);
        return;
    }
    m_units = units;
    accept();
}

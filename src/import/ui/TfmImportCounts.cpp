/*
 * Shows a workbook from another program next to two fields for the counts of title rows and header
 * rows. "Готово" parses both fields into members and accepts only when both are valid. ask runs
 * the dialog modally and copies the counts out only on acceptance.
 */
#include "import/ui/TfmImportCounts.h"

#include "import/ExternalFileOpener.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "core/Prompter.h"
#include "book/model/Workbook.h"
#include "book/view/TBook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmImportCounts::TfmImportCounts(Workbook& file, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Импорт данных"));
    SetHelpContext(this, HelpContexts::Import);
    auto* layout = new QVBoxLayout(this);
    auto* counts = new QFormLayout;
    edNZag = new QLineEdit(QStringLiteral("0"));
    edNZag->setObjectName(QStringLiteral("edNZag"));
    edNShp = new QLineEdit(QStringLiteral("0"));
    edNShp->setObjectName(QStringLiteral("edNShp"));
    counts->addRow(ExternalFileOpener::titleRowsLabel(), edNZag);
    counts->addRow(ExternalFileOpener::headerRowsLabel(), edNShp);
    layout->addLayout(counts);

    BookR = new TBook(this);
    BookR->setObjectName(QStringLiteral("BookR"));
    BookR->setWorkbook(&file);
    // Sheet tabs are shown only when the workbook has more than one sheet.
    BookR->setShowTabs(file.sheetCount() > 1);
    layout->addWidget(BookR, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bReady = new QPushButton(QStringLiteral("Готово"));
    bReady->setObjectName(QStringLiteral("bReady"));
    bReady->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    buttons->addWidget(bReady);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(bReady, &QPushButton::clicked, this, &TfmImportCounts::bReadyClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

void TfmImportCounts::bReadyClick() {
    // Fields are checked in order, title rows first. The first failure writes the field's text
    // back as parseCount leaves it, reports the error, focuses that field and keeps the dialog
    // open.
    for (auto [edit, value] : {std::pair{edNZag, &m_titleRows}, std::pair{edNShp, &m_headerRows}}) {
        QString text = edit->text();
        QString message;
        if (!ExternalFileOpener::parseCount(text, value, &message)) {
            edit->setText(text);
            m_prompter.error(message);
            edit->setFocus();
            return;
        }
    }
    accept();
}

bool TfmImportCounts::ask(int* titleRows, int* headerRows) {
    // On cancel the output pointers are left untouched.
    if (exec() != QDialog::Accepted)
        return false;
    *titleRows = m_titleRows;
    *headerRows = m_headerRows;
    return true;
}

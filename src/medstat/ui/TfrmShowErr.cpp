/*
 * Read-only viewer for a control protocol file, with printing. openFile loads the file through
 * ProtocolFile into a scratch document and shows only its plain text; if loading fails, it reports
 * the error and returns false. Printing builds a fresh document with a bold title followed by the
 * shown text in the viewer's fixed font.
 */
#include "medstat/ui/TfrmShowErr.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "core/Prompter.h"
#include "protocol/ProtocolFile.h"
#include "protocol/ui/TextPrinting.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TfrmShowErr::TfrmShowErr(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("frmShowErr"));
    SetHelpContext(this, HelpContexts::MedstatCheck);
    setWindowTitle(QStringLiteral("Ошибки"));
    redOut = new QPlainTextEdit(this);
    redOut->setObjectName(QStringLiteral("redOut"));
    redOut->setReadOnly(true);
    // Without wrapping each protocol line stays whole, so its columns stay aligned; long lines
    // scroll sideways.
    redOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    redOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The protocol lines up its figures in columns.
    redOut->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmdPrint = new QPushButton(QStringLiteral("Печать..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmShowErr::cmdPrintClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(redOut);
    layout->addLayout(buttons);
    resize(640, 480);
}

bool TfrmShowErr::openFile(const QString& path) {
    QTextDocument doc;
    QString error;
    if (!ProtocolFile::load(path, doc, &error)) {
        m_prompter.error(error);
        return false;
    }
    // Any formatting that the loaded document carried is dropped here.
    redOut->setPlainText(doc.toPlainText());
    return true;
}

void TfrmShowErr::cmdPrintClick() {
    QTextDocument doc;
    // The fixed font keeps the columns aligned on paper as well.
    doc.setDefaultFont(redOut->font());
    QTextCursor cursor(&doc);
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Ошибки."), title);
    cursor.insertBlock();
    // An empty format keeps the body from being printed in bold like the title.
    cursor.insertText(redOut->toPlainText(), QTextCharFormat());
    PrintTextDocument(doc, QStringLiteral("Ошибки."), m_prompter, this);
}

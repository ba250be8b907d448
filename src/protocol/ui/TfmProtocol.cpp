/*
 * Builds the protocol dialog: menus, a toolbar, the ruler and a QTextEdit, with a status bar
 * showing line, column and a modified mark. Actions get object names and are later looked up by
 * name through action(), so the toolbar and the enable and check updates depend on those names
 * matching. Loading and saving go through ProtocolFile, and every question goes through Prompter.
 * The file name "Untitled" marks a text never saved, which sends Save to Save As. Every way of
 * closing passes through maySave, which can keep the window open.
 */
#include "protocol/ui/TfmProtocol.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include "core/AppContext.h"
#include "core/Prompter.h"
#include "protocol/ProtocolFile.h"
#include "protocol/ui/ProtocolRuler.h"
#include "protocol/ui/TextPrinting.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

// Pairs of caption and pattern, separated by "|".
const QString kFilter = QStringLiteral(
    "Форматированный текст (*.RTF)|*.RTF|Только текст (*.TXT)|*.TXT|Все форматы (*.*)|*.*");

} // namespace

TfmProtocol::TfmProtocol(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("fmProtocol"));
    SetHelpContext(this, HelpContexts::Protocol);
    setWindowTitle(QStringLiteral("Протокол ошибок ..."));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 520);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    // Kept so that fileNew and setProtocol can return to this font after an opened file has
    // replaced the document and its default font.
    m_ownFont = QFont(QStringLiteral("Courier New"), 10);
    m_ownFont.setStyleHint(QFont::TypeWriter);
    Editor->document()->setDefaultFont(m_ownFont);

    auto* menuBar = new QMenuBar(this);
    // A menu's commands: object name, caption, shortcut and what it does; a command without
    // a name stands for a separator.
    struct Command {
        const char* name;
        QString caption;
        QKeySequence key;
        std::function<void()> run;
    };
    // Each action's triggered signal is connected with this as context, so the connection ends
    // together with the dialog.
    const auto addMenu = [&](const QString& title, const std::vector<Command>& commands) {
        QMenu* menu = menuBar->addMenu(title);
        for (const Command& c : commands) {
            if (!c.name)
                menu->addSeparator();
            else
                connect(addAction(menu, QString::fromLatin1(c.name), c.caption, c.key),
                        &QAction::triggered, this, c.run);
        }
    };
    addMenu(QStringLiteral("&Файл"),
            {{"FileNewItem", QStringLiteral("&Новый"), Qt::CTRL | Qt::Key_N, [this] { fileNew(); }},
             {"FileOpenItem", QStringLiteral("&Открыть..."), Qt::CTRL | Qt::Key_O,
              [this] { fileOpen(); }},
             {"FileSaveItem", QStringLiteral("&Сохранить"), Qt::CTRL | Qt::Key_S,
              [this] { fileSave(); }},
             {"FileSaveAsItem", QStringLiteral("Сохранить &как..."), {}, [this] { fileSaveAs(); }},
             {},
             {"FilePrintItem", QStringLiteral("&Печать"), Qt::CTRL | Qt::Key_P,
              [this] { filePrint(); }},
             {},
             {"FileExitItem", QStringLiteral("&Выход"), Qt::ALT | Qt::Key_X, [this] { close(); }}});
    addMenu(QStringLiteral("&Редактирование"),
            {{"EditUndoItem", QStringLiteral("Отмена"), Qt::CTRL | Qt::Key_Z,
              [this] { Editor->undo(); }},
             {},
             {"EditCutItem", QStringLiteral("Вырезать"), Qt::CTRL | Qt::Key_X,
              [this] { Editor->cut(); }},
             {"EditCopyItem", QStringLiteral("Копировать"), Qt::CTRL | Qt::Key_C,
              [this] { Editor->copy(); }},
             {"EditPasteItem", QStringLiteral("Вставить"), Qt::CTRL | Qt::Key_V,
              [this] { Editor->paste(); }},
             {},
             {"EditFontItem", QStringLiteral("&Шрифт..."), {}, [this] {
                  bool ok = false;
                  // The dialog starts from the current font; on cancel ok stays false and the
                  // format is untouched.
                  const QFont f = QFontDialog::getFont(&ok, Editor->currentFont(), this);
                  if (ok)
                      Editor->setCurrentFont(f);
              }}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    // The toolbar reuses the menu actions by looking them up by name, so it must be built after
    // both menus exist.
    buildToolBar(layout);
    // The ruler takes its offsets from Editor's geometry, which works because both share this
    // layout and parent.
    layout->addWidget(new ProtocolRuler(Editor, this));
    layout->addWidget(Editor, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    m_position = new QLabel(status);
    m_position->setObjectName(QStringLiteral("StatusPanel0"));
    m_modified = new QLabel(status);
    m_modified->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(m_position);
    status->addWidget(m_modified, 1);
    layout->addWidget(status);

    // The modificationChanged connection is tied to the current document; openFile replaces the
    // document and so connects again.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TfmProtocol::updateStatus);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TfmProtocol::updateFormatButtons);
    connect(Editor->document(), &QTextDocument::modificationChanged, this,
            &TfmProtocol::updateStatus);
    // Cut and Copy follow whether there is a selection. They start disabled because copyAvailable
    // fires only on a change.
    connect(Editor, &QTextEdit::copyAvailable, this, [this](bool yes) {
        action(QStringLiteral("EditCutItem"))->setEnabled(yes);
        action(QStringLiteral("EditCopyItem"))->setEnabled(yes);
    });
    action(QStringLiteral("EditCutItem"))->setEnabled(false);
    action(QStringLiteral("EditCopyItem"))->setEnabled(false);
    updateStatus();
}

// Parenting the action to the dialog lets findChild in action() find it. An empty key sequence
// gives no shortcut.
QAction* TfmProtocol::addAction(QMenu* menu, const QString& name, const QString& caption,
                                const QKeySequence& key) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(key);
    menu->addAction(a);
    return a;
}

QAction* TfmProtocol::action(const QString& name) const {
    // findChild searches recursively, so the toolbar's own buttons, which are children of the
    // toolbar, are found as well.
    return findChild<QAction*>(name);
}

void TfmProtocol::buildToolBar(QVBoxLayout* layout) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    for (const char* name : {"FileOpenItem", "FileSaveItem", "FilePrintItem"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    for (const char* name : {"EditUndoItem", "EditCutItem", "EditCopyItem", "EditPasteItem"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    m_fontName = new QFontComboBox(bar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    bar->addWidget(m_fontName);
    // Only the family is merged, so size, weight and the other properties of the selection keep
    // their values.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        QTextCharFormat cf;
        cf.setFontFamilies({f.family()});
        Editor->mergeCurrentCharFormat(cf);
    });
    m_fontSize = new QSpinBox(bar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setRange(4, 96);
    m_fontSize->setValue(10);
    bar->addWidget(m_fontSize);
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat cf;
        cf.setFontPointSize(size);
        Editor->mergeCurrentCharFormat(cf);
    });
    bar->addSeparator();
    // apply is copied into the slot because the slot outlives this call. Each button sets one
    // property, applied to the selection or to the format used for typing.
    auto toggle = [&](const char* name, const QString& caption, auto apply) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat cf;
            apply(cf, on);
            Editor->mergeCurrentCharFormat(cf);
        });
    };
    toggle("BoldButton", QStringLiteral("Ж"), [](QTextCharFormat& cf, bool on) {
        cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
    });
    toggle("ItalicButton", QStringLiteral("К"),
           [](QTextCharFormat& cf, bool on) { cf.setFontItalic(on); });
    toggle("UnderlineButton", QStringLiteral("Ч"),
           [](QTextCharFormat& cf, bool on) { cf.setFontUnderline(on); });
    bar->addSeparator();
    // Captions are UTF-8 literals, hence fromUtf8; the names are ASCII.
    for (const auto& [name, caption, align] :
         {std::tuple{"LeftAlign", "Влево", Qt::AlignLeft},
          std::tuple{"CenterAlign", "По центру", Qt::AlignHCenter},
          std::tuple{"RightAlign", "Вправо", Qt::AlignRight}}) {
        QAction* a = bar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, align] { Editor->setAlignment(align); });
    }
    QAction* bullets = bar->addAction(QStringLiteral("Список"));
    bullets->setObjectName(QStringLiteral("BulletsButton"));
    bullets->setCheckable(true);
    // Checking the button makes the cursor's paragraphs a disc list. Unchecking takes the current
    // block out of its list and sets its indent level to 0.
    connect(bullets, &QAction::triggered, this, [this](bool on) {
        QTextCursor c = Editor->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList* list = c.currentList()) {
            list->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
    });
    layout->addWidget(bar);
}

void TfmProtocol::updateFormatButtons() {
    const QTextCharFormat cf = Editor->currentCharFormat();
    // Any weight at or above Bold counts as bold, so heavier weights also check the button.
    action(QStringLiteral("BoldButton"))->setChecked(cf.fontWeight() >= QFont::Bold);
    action(QStringLiteral("ItalicButton"))->setChecked(cf.fontItalic());
    action(QStringLiteral("UnderlineButton"))->setChecked(cf.fontUnderline());
    // The blockers stop the combo box and spin box from sending the shown font back as an edit.
    // Without them, simply moving the cursor would merge formats into the text.
    const QSignalBlocker b1(m_fontName);
    const QSignalBlocker b2(m_fontSize);
    m_fontName->setCurrentFont(cf.font());
    // A point size of 0 means the format sets no size, and then the spin box keeps its current
    // value.
    if (cf.fontPointSize() > 0)
        m_fontSize->setValue(int(cf.fontPointSize()));
}

void TfmProtocol::updateStatus() {
    const QTextCursor c = Editor->textCursor();
    m_position->setText(
        QString::asprintf("Стр.: %3d   Стл: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    m_modified->setText(Editor->document()->isModified() ? QStringLiteral("Коррект") : QString());
}

void TfmProtocol::setFileName(const QString& name) {
    m_fileName = name;
}

void TfmProtocol::setProtocol(const ProtocolText& protocol) {
    m_title = protocol.caption;
    setWindowTitle(protocol.caption);
    QString text = protocol.text;
    // CR LF becomes a paragraph break, and one trailing break is dropped so addLine's last line
    // end does not leave an empty paragraph. For example, "a\r\nb\r\n" becomes "a\nb", which is
    // two paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Resetting the format first makes a new protocol use the fixed-pitch font even after a
    // formatted file was open.
    startOwnFormat();
    Editor->setPlainText(text);
    // Marked unmodified so that closing without edits asks nothing.
    Editor->document()->setModified(false);
    setFileName(QStringLiteral("Untitled"));
    updateStatus();
}

QString TfmProtocol::plainText() const {
    // The reverse of setProtocol: "a\nb" gives "a\r\nb", with no line end after the last line.
    return Editor->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TfmProtocol::startOwnFormat() {
    // A file opened before brought its fonts; a new text starts with the window's own.
    Editor->document()->clear();
    Editor->document()->setDefaultFont(m_ownFont);
    // Clears the typing format, so bold or a font from the old cursor position does not carry into
    // the new text.
    Editor->setCurrentCharFormat(QTextCharFormat());
}

void TfmProtocol::fileNew() {
    startOwnFormat();
    Editor->document()->setModified(false);
    setFileName(QStringLiteral("Untitled"));
    updateStatus();
}

void TfmProtocol::fileOpen() {
    const QString path =
        m_prompter.openFileName(QStringLiteral("Открыть"), AppContext::programFolder(), kFilter);
    if (!path.isEmpty())
        openFile(path);
}

// The file is read into a temporary document so that a failed load leaves the editor untouched.
// The temporary document takes the current default font, which text with no font of its own will
// use.
void TfmProtocol::openFile(const QString& path) {
    QTextDocument doc;
    doc.setDefaultFont(Editor->document()->defaultFont());
    QString error;
    if (!ProtocolFile::load(path, doc, &error)) {
        m_prompter.error(error);
        return;
    }
    // The clone is parented to Editor, so it lives as long as the editor.
    Editor->setDocument(doc.clone(Editor));
    connect(Editor->document(), &QTextDocument::modificationChanged, this,
            &TfmProtocol::updateStatus);
    Editor->document()->setModified(false);
    setFileName(path);
    updateStatus();
}

// Only a successful save changes the name and clears the modified flag; after a failure maySave
// will ask again.
bool TfmProtocol::saveFile(const QString& path) {
    QString error;
    if (!ProtocolFile::save(path, *Editor->document(), &error)) {
        m_prompter.error(error);
        return false;
    }
    setFileName(path);
    Editor->document()->setModified(false);
    updateStatus();
    return true;
}

// A text never saved has no path yet, so it goes to Save As.
bool TfmProtocol::fileSave() {
    if (m_fileName == QLatin1String("Untitled"))
        return fileSaveAs();
    return saveFile(m_fileName);
}

bool TfmProtocol::fileSaveAs() {
    const QString path =
        m_prompter.savePath(QStringLiteral("Сохранить как"), kFilter, QStringLiteral("RTF"));
    return !path.isEmpty() && saveFile(path);
}

void TfmProtocol::filePrint() {
    // The file name becomes the print job's name, which is "Untitled" for a new text.
    PrintTextDocument(*Editor->document(), m_fileName, m_prompter, this);
}

bool TfmProtocol::maySave() {
    if (!Editor->document()->isModified())
        return true;
    // Yes returns the save result, so a cancelled or failed save keeps the window open. No
    // discards the edits, and Cancel or any other answer keeps the window.
    switch (m_prompter.ask(QStringLiteral("Записать как %1?").arg(m_fileName),
                           QuestionButtons::YesNoCancel, Answer::Yes,
                           Prompter::confirmationCaption())) {
    case Answer::Yes:
        return fileSave();
    case Answer::No:
        return true;
    default:
        return false;
    }
}

// The close button and the Exit command both arrive here; done ends the dialog's exec with
// Rejected.
void TfmProtocol::closeEvent(QCloseEvent* event) {
    if (!maySave()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

// Escape also calls reject, so it is routed through the same unsaved-changes question.
void TfmProtocol::reject() {
    if (maySave())
        QDialog::done(QDialog::Rejected);
}

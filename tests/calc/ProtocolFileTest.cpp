/*
 * Tests ProtocolFile's conversions between a QTextDocument and RTF bytes or encoded plain text,
 * and the TfmProtocol window that saves, opens, prints and closes protocols through them. RTF
 * written by toRtf is read back by fromRtf to check that the text, paragraph layout and emphasis
 * survive. fromRtf is also given RTF from another writer and damaged input, which must leave the
 * target document as it was and report a fixed error. decodeText is checked on UTF-8 with and
 * without a BOM, on Windows-1251 and on CP866. In the window tests a ScriptedPrompter is queued
 * with answers before each command, so the number and order of the dialogs a command shows are
 * checked too.
 */
#include "protocol/ProtocolFile.h"
#include "core/CodePages.h"
#include "support/ScriptedPrompter.h"
#include "protocol/ui/TfmProtocol.h"

#include <QFile>
#include <QPrinterInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The first block holds the characters RTF must escape: quote, braces and backslash. The second
// has a hanging indent, right alignment, and a bold run followed by an italic one.
QTextDocument* sampleDocument(QObject* parent) {
    auto* doc = new QTextDocument(parent);
    QTextCursor c(doc);
    c.insertText(QStringLiteral("Таблица \"Коечный фонд\" {скобки} \\ слэш"));
    QTextBlockFormat indented;
    indented.setLeftMargin(40);
    // A negative first-line indent against a 40-point left margin makes the indent hanging.
    indented.setTextIndent(-20);
    indented.setAlignment(Qt::AlignRight);
    c.insertBlock(indented);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Ячейка C101"), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    // The dash and the sign are non-ASCII, so they too must leave toRtf as escapes.
    c.insertText(QStringLiteral(" — условие ≤ 5"), italic);
    return doc;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ProtocolFileTest, RtfWeWriteReadsBackWithItsTextAndEmphasis) {
    QObject owner;
    QTextDocument* doc = sampleDocument(&owner);
    const QByteArray rtf = ProtocolFile::toRtf(*doc);
    // Plain ASCII on disk: letters outside it are escaped.
    for (const char b : rtf)
        ASSERT_LT(static_cast<unsigned char>(b), 0x80);
    EXPECT_TRUE(rtf.contains("\\u1058?"));

    QTextDocument back;
    QString error;
    // On failure fromRtf fills error, which is printed.
    ASSERT_TRUE(ProtocolFile::fromRtf(rtf, back, &error)) << error.toStdString();
    EXPECT_EQ(back.toPlainText(), doc->toPlainText());
    const QTextBlock second = back.begin().next();
    EXPECT_EQ(second.blockFormat().leftMargin(), 40);
    EXPECT_EQ(second.blockFormat().textIndent(), -20);
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignRight, Qt::AlignRight);
    // The first block's margin stays 0, so the second block's format does not leak backwards.
    EXPECT_EQ(back.begin().blockFormat().leftMargin(), 0);
    auto it = second.begin();
    EXPECT_TRUE(it.fragment().charFormat().font().bold());
    ++it;
    EXPECT_TRUE(it.fragment().charFormat().font().italic());
    // The italic run is not bold, so character formats do not carry from one run to the next.
    EXPECT_FALSE(it.fragment().charFormat().font().bold());
}

TEST(ProtocolFileTest, ForeignRtfGivesItsParagraphsAndDamagedRtfIsRefused) {
    const QByteArray foreign = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                               "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer;}"
                               "\\pard\\qc\\f0\\fs20 \\'cf\\'f0\\'ee\\'f2\\'ee\\'ea\\'ee\\'eb\\par "
                               "{\\b \\u1040\\'3f\\u1041\\'3f}\\tab x\\par}";
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(ProtocolFile::fromRtf(foreign, doc, &error));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Протокол\nАБ\tx"));
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // Earlier text that each refused input must leave untouched.
    doc.setPlainText(QStringLiteral("прежний текст"));
    // The cases are an unclosed group, a surplus closing brace, a non-hex escape, and bytes that
    // are not RTF at all. Each gives the same message.
    for (const QByteArray& damaged :
         {QByteArray("{\\rtf1\\ansi {\\b незакрытая группа\\par"), QByteArray("{\\rtf1 }}"),
          QByteArray("{\\rtf1 \\'zz}"), QByteArray("PK\x03\x04 zip bytes")}) {
        EXPECT_FALSE(ProtocolFile::fromRtf(damaged, doc, &error)) << damaged.constData();
        EXPECT_EQ(error, QStringLiteral("Файл поврежден или не является файлом RTF"));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("прежний текст"));
    }
}

TEST(ProtocolFileTest, PlainTextIsReadInItsEncoding) {
    const QString text = QStringLiteral("Ошибки в идентификации не обнаружены\r\nстрока 2");
    EXPECT_EQ(ProtocolFile::decodeText(text.toUtf8()), text);
    // A UTF-8 byte order mark is dropped, not decoded as a character.
    EXPECT_EQ(ProtocolFile::decodeText("\xEF\xBB\xBF" + text.toUtf8()), text);
    // The same text in the two single-byte code pages must also be recognised and decoded.
    EXPECT_EQ(ProtocolFile::decodeText(EncodeText(CodePage::Win1251, text)), text);
    EXPECT_EQ(ProtocolFile::decodeText(EncodeText(CodePage::Cp866, text)), text);
}

TEST(ProtocolWindowTest, SavesOpensAndRefusesWhatItCannotRead) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    TfmProtocol window(prompter);
    // setProtocol takes a caption and a text. The text's final CR LF is not kept as an empty last
    // line.
    window.setProtocol({QStringLiteral("Протокол ошибок"),
                        QStringLiteral("Таблица \"Т\"\r\nЯчейка C101 со значением 0\r\n")});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Протокол ошибок"));
    EXPECT_EQ(window.plainText(), QStringLiteral("Таблица \"Т\"\r\nЯчейка C101 со значением 0"));

    // "Сохранить" without a name asks for one; an existing file needs "Yes".
    const QString rtf = dir.filePath(QStringLiteral("p.rtf"));
    prompter.file(rtf);
    // With no document name yet, saving opens the save dialog and stores under the chosen name.
    ASSERT_TRUE(window.fileSave());
    EXPECT_EQ(window.documentName(), rtf);
    prompter.clear();
    // The file now exists, so Save As asks to replace it. Cancel makes the call return false.
    prompter.file(rtf).answer(Answer::Cancel);
    EXPECT_FALSE(window.fileSaveAs());
    // The dialog, then one question, the program's own.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("Сохранить как"),
                                             Prompter::replaceQuestion(QStringLiteral("p.rtf"))}));

    // "Только текст (*.TXT)" with a name typed without extension: a Windows text file,
    // every line ended by CR LF, the last one too.
    constexpr int kTextOnly = 1;
    // Filter index 1 is text only, and a name typed without an extension gets ".TXT".
    prompter.typedFile(dir.filePath(QStringLiteral("p")), kTextOnly);
    ASSERT_TRUE(window.fileSaveAs());
    const QString txt = dir.filePath(QStringLiteral("p.TXT"));
    EXPECT_EQ(window.documentName(), txt);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Windows-1251 with CR LF after every line, the last one included.
    EXPECT_EQ(f.readAll(), EncodeText(CodePage::Win1251, window.plainText() + "\r\n"));
    // Read back, and the same text saved as "Unicode text" by another program.
    window.fileNew();
    window.openFile(txt);
    EXPECT_EQ(window.plainText(), QStringLiteral("Таблица \"Т\"\r\nЯчейка C101 со значением 0"));
    const QString unicode = dir.filePath(QStringLiteral("u.txt"));
    // A UTF-16 big-endian file with a BOM, as another program would write it. It must open too.
    writeFile(unicode, QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)(
                           QStringLiteral("Ячейка C102\r\n")));
    window.openFile(unicode);
    EXPECT_EQ(window.plainText(), QStringLiteral("Ячейка C102"));

    window.fileNew();
    window.openFile(rtf);
    EXPECT_EQ(window.plainText(), QStringLiteral("Таблица \"Т\"\r\nЯчейка C101 со значением 0"));

    const QString bad = dir.filePath(QStringLiteral("bad.rtf"));
    writeFile(bad, "{\\rtf1 {\\b обрыв");
    prompter.clear();
    // An unreadable file leaves the current text and document name as they were and shows one
    // message.
    window.openFile(bad);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Не удалось прочитать файл ") + bad +
                          QStringLiteral("\r\nФайл поврежден или не является файлом RTF")});
    EXPECT_EQ(window.plainText(), QStringLiteral("Таблица \"Т\"\r\nЯчейка C101 со значением 0"));
    EXPECT_EQ(window.documentName(), rtf);

    // A bold file opened, then the next protocol: it starts in the window's own format.
    const QString bold = dir.filePath(QStringLiteral("bold.rtf"));
    // An RTF file whose only run is bold.
    writeFile(bold, "{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\f0\\b \\u1046?\\u1080?}\\par}");
    window.openFile(bold);
    ASSERT_TRUE(window.Editor->document()->begin().begin().fragment().charFormat().font().bold());
    // A new protocol starts in the window's own format, not in the bold of the opened file.
    window.setProtocol({QStringLiteral("Протокол ошибок"), QStringLiteral("новый протокол\r\n")});
    const QFont shown = window.Editor->document()->begin().begin().fragment().charFormat().font();
    EXPECT_FALSE(shown.bold());
    const QString next = dir.filePath(QStringLiteral("next.rtf"));
    ASSERT_TRUE(window.saveFile(next));
    QFile saved(next);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The next saved RTF carries no bold control word.
    EXPECT_FALSE(saved.readAll().contains("\\b "));
}

TEST(ProtocolWindowTest, ClosingAModifiedTextAsksUnderTheDocumentName) {
    ScriptedPrompter prompter;
    TfmProtocol window(prompter);
    window.setProtocol({QStringLiteral("Условия контроля"), QStringLiteral("строка\r\n")});
    window.show();
    window.Editor->insertPlainText(QStringLiteral("правка "));
    prompter.answer(Answer::Cancel);
    // Cancel on the save question keeps the edited window open.
    EXPECT_FALSE(window.close());
    // The question names the document "Untitled" because it was never saved.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Записать как Untitled?"));
    EXPECT_TRUE(window.isVisible());
    // No discards the edits, and the window closes.
    prompter.answer(Answer::No);
    EXPECT_TRUE(window.close());
}

TEST(ProtocolWindowTest, MenuCommandsCarryTheirShortcutsAndReachTheText) {
    ScriptedPrompter prompter;
    TfmProtocol window(prompter);
    // An empty sequence means the command has no shortcut.
    const std::vector<std::pair<const char*, QKeySequence>> commands = {
        {"FileNewItem", Qt::CTRL | Qt::Key_N},
        {"FileOpenItem", Qt::CTRL | Qt::Key_O},
        {"FileSaveItem", Qt::CTRL | Qt::Key_S},
        {"FileSaveAsItem", {}},
        {"FilePrintItem", Qt::CTRL | Qt::Key_P},
        {"FileExitItem", Qt::ALT | Qt::Key_X},
        {"EditUndoItem", Qt::CTRL | Qt::Key_Z},
        {"EditCutItem", Qt::CTRL | Qt::Key_X},
        {"EditCopyItem", Qt::CTRL | Qt::Key_C},
        {"EditPasteItem", Qt::CTRL | Qt::Key_V},
        {"EditFontItem", {}}};
    for (const auto& [name, key] : commands) {
        const QAction* a = window.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->shortcut(), key) << name;
    }
    window.show();
    window.Editor->insertPlainText(QStringLiteral("правка"));
    // Undo reaches the editor and removes the typed text.
    window.action(QStringLiteral("EditUndoItem"))->trigger();
    EXPECT_TRUE(window.Editor->toPlainText().isEmpty());
}

TEST(ProtocolWindowTest, PrintsIntoAPdfFileWhenChosen) {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    TfmProtocol window(prompter);
    window.setProtocol({QStringLiteral("Протокол ошибок"), QStringLiteral("Ячейка C101\r\n")});
    const QString pdf = dir.filePath(QStringLiteral("protocol"));
    // Without a printer the file is the only way, offered at once.
    if (QPrinterInfo::availablePrinters().isEmpty())
        prompter.answer(Answer::Yes).file(pdf);
    else
        prompter.choice(1).file(pdf);
    window.filePrint();
    // ".pdf" is added to the chosen name.
    QFile f(pdf + QStringLiteral(".pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // All queued answers were consumed, so the expected dialogs appeared.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

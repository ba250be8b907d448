/*
 * Reads and writes a text document either as RTF or as plain text in code page 1251. toRtf writes
 * a small RTF subset: alignment and indents per paragraph, and font, size, bold, italic and
 * underline per fragment, with a font table collected while the body is written. RtfReader parses
 * that subset back using a stack of group states and skips the destinations it does not handle. It
 * builds the text in a separate document, which replaces the target only on success. load picks
 * RTF by content or file extension, while save goes by the extension alone.
 */
#include "protocol/ProtocolFile.h"

#include "core/CodePages.h"
#include "core/InputFile.h"
#include "core/InputLimits.h"
#include "core/SafeFileWriter.h"
#include "book/io/TextEncoding.h"

#include <QFont>
#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cctype>
#include <vector>

namespace ProtocolFile {

bool isRtfName(const QString& path) {
    // Only the extension decides, case-insensitively, so "LOG.RTF" counts.
    return path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
}

namespace {

// Backslash and braces are escaped, tab and line separator become control words, and printable
// ASCII is copied as is; other control characters below 0x20 are dropped.
void appendEscaped(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
}

} // namespace

QByteArray toRtf(const QTextDocument& doc) {
    QStringList fonts;
    // Returns a family's index in the font table and adds the family on first use, so repeated
    // families share one entry.
    auto fontIndex = [&](const QString& family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // The default font takes index 0, which matches \deff0 in the header.
    fontIndex(doc.defaultFont().family());
    // The body is built first because the font table written ahead of it is complete only once
    // every fragment has been seen.
    QByteArray body;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        body += "\\pard";
        const Qt::Alignment a = block.blockFormat().alignment();
        // Center is tested first; any other alignment, justified included, is written as left.
        body += a & Qt::AlignHCenter ? "\\qc" : (a & Qt::AlignRight ? "\\qr" : "\\ql");
        // Indents in twips; the document counts them in pixels of 1/96 inch.
        const QTextBlockFormat bf = block.blockFormat();
        // Zero indents are left out. For example, a left margin of 20 pixels is written \li300,
        // since one pixel is 1440/96 = 15 twips.
        for (const auto& [word, value] :
             {std::pair{"\\fi", bf.textIndent()}, std::pair{"\\li", bf.leftMargin()},
              std::pair{"\\ri", bf.rightMargin()}})
            if (value != 0)
                body += word + QByteArray::number(qRound(value * 15));
        // The space ends the last control word, so text that starts with a letter or digit is not
        // read as part of it.
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            const QFont font = cf.font();
            // A font with no point size, such as one sized in pixels, is written as 10 points.
            const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
            // Each fragment is its own group, so its formatting ends with it; \fs counts half
            // points, so 12 points becomes \fs24.
            body += "{\\f" + QByteArray::number(fontIndex(font.family())) + "\\fs" +
                    QByteArray::number(qRound(size * 2));
            if (font.bold())
                body += "\\b";
            if (font.italic())
                body += "\\i";
            if (font.underline())
                body += "\\ul";
            body += ' ';
            appendEscaped(body, f.text());
            body += '}';
        }
        // Every block, including the last, ends with \par; the reader removes the empty paragraph
        // this leaves at the end.
        body += "\\par\r\n";
    }
    // Code page 1251 and, for each font, charset 204 declare Cyrillic text to readers that decode
    // by code page.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
        appendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}\r\n" + body + "}\r\n";
    return out;
}

namespace {

// The state of one RTF group.
struct RtfState {
    QTextCharFormat format;
    Qt::Alignment alignment = Qt::AlignLeft;
    double firstIndent = 0; // pixels
    double leftIndent = 0;
    double rightIndent = 0;
    int skip = 1;         // characters after \uN that stand in for it (\ucN)
    bool ignored = false; // a destination whose text is not part of the document
    // True inside the font table, where text is collected as a font name instead of document text.
    bool fontTable = false;
};

class RtfReader {
public:
    // Only a reference to the bytes is kept, so they must outlive the reader.
    RtfReader(const QByteArray& bytes, QString* error) : m_in(bytes), m_error(error) {}

    bool read(QTextDocument& doc) {
        if (!m_in.startsWith("{\\rtf"))
            return fail();
        // Each { pushes the current state and each } pops it, so formatting set inside a group
        // ends with the group.
        std::vector<RtfState> stack;
        RtfState st;
        QTextDocument result;
        result.setDefaultFont(doc.defaultFont());
        QTextCursor cursor(&result);
        // Stays true until the first \par; while it is true, there is no trailing empty paragraph
        // to remove.
        bool firstBlock = true;
        QString fontName;
        int fontNumber = -1;
        int pendingSkip = 0;
        // Inside the font table, text becomes the font name; inside ignored destinations, it is
        // dropped.
        auto emitText = [&](const QString& text) {
            if (st.fontTable) {
                fontName += text;
                return;
            }
            if (st.ignored || text.isEmpty())
                return;
            cursor.insertText(text, st.format);
        };
        // The paragraph properties in effect at \par go to the finished block before a new block
        // starts.
        auto endParagraph = [&] {
            QTextBlockFormat bf = cursor.blockFormat();
            bf.setAlignment(st.alignment);
            bf.setTextIndent(st.firstIndent);
            bf.setLeftMargin(st.leftIndent);
            bf.setRightMargin(st.rightIndent);
            cursor.setBlockFormat(bf);
            cursor.insertBlock();
            firstBlock = false;
        };
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        QByteArray pendingBytes; // \'hh bytes, decoded together
        // Consecutive \'hh bytes are gathered and decoded in one piece.
        auto flushBytes = [&] {
            if (!pendingBytes.isEmpty())
                emitText(DecodeText(CodePage::Win1251, pendingBytes));
            pendingBytes.clear();
        };
        while (i < n) {
            const char c = m_in[i];
            // Only an immediately following \' escape keeps the bytes pending; anything else
            // flushes them first, so text stays in document order.
            if (c != '\\' || i + 1 >= n || m_in[i + 1] != '\'')
                flushBytes();
            if (c == '{') {
                stack.push_back(st);
                ++i;
                continue;
            }
            if (c == '}') {
                // A closing brace with no open group means the file is broken.
                if (stack.empty())
                    return fail();
                // Closing a font table entry stores it: {\f1\fnil Arial;} maps 1 to Arial, with
                // the semicolon removed and blanks trimmed.
                if (st.fontTable && fontNumber >= 0) {
                    m_fonts[fontNumber] = fontName.remove(u';').trimmed();
                    fontNumber = -1;
                    fontName.clear();
                }
                st = stack.back();
                stack.pop_back();
                ++i;
                // The stack empties only when the outermost group closes, which ends parsing.
                if (stack.empty()) {
                    // Nothing but blanks may follow the closing brace.
                    if (!m_in.mid(i).trimmed().replace('\0', "").isEmpty())
                        return fail();
                    break;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                if (pendingSkip > 0) {
                    --pendingSkip;
                    ++i;
                    continue;
                }
                // Text runs up to the next backslash, brace or line break and is decoded from code
                // page 1251 in one piece.
                qsizetype j = i;
                while (j < n && m_in[j] != '\\' && m_in[j] != '{' && m_in[j] != '}' &&
                       m_in[j] != '\r' && m_in[j] != '\n')
                    ++j;
                emitText(DecodeText(CodePage::Win1251, m_in.mid(i, j - i)));
                i = j;
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= n)
                return fail();
            const char s = m_in[i];
            if (s == '\\' || s == '{' || s == '}') {
                if (pendingSkip > 0)
                    --pendingSkip;
                else
                    emitText(QString(QChar(s)));
                ++i;
                continue;
            }
            if (s == '\'') {
                // Two hex digits must follow, so \'e0 gives the byte 0xE0.
                if (i + 2 >= n)
                    return fail();
                bool ok = false;
                const int byte = m_in.mid(i + 1, 2).toInt(&ok, 16);
                if (!ok)
                    return fail();
                i += 3;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                pendingBytes += char(byte);
                continue;
            }
            if (s == '*') {
                st.ignored = true;
                ++i;
                continue;
            }
            // Other control symbols, meaning one non-letter after the backslash, are skipped.
            if (!std::isalpha(static_cast<unsigned char>(s))) {
                ++i; // \~ \- \_ and the like
                continue;
            }
            qsizetype j = i;
            while (j < n && std::isalpha(static_cast<unsigned char>(m_in[j])))
                ++j;
            const QByteArray word = m_in.mid(i, j - i);
            bool hasParam = false;
            int param = 0;
            qsizetype k = j;
            // An optional minus and digits form the parameter, so \li-300 gives -300; a minus with
            // no digits fails.
            if (k < n && (m_in[k] == '-' || std::isdigit(static_cast<unsigned char>(m_in[k])))) {
                ++k;
                while (k < n && std::isdigit(static_cast<unsigned char>(m_in[k])))
                    ++k;
                param = m_in.mid(j, k - j).toInt(&hasParam);
                if (!hasParam)
                    return fail();
            }
            // One space after a control word is its delimiter, not text.
            if (k < n && m_in[k] == ' ')
                ++k;
            i = k;
            pendingSkip = 0;
            if (word == "par") {
                // A paragraph break inside the font table or an ignored destination is not a
                // document paragraph.
                if (!st.ignored && !st.fontTable)
                    endParagraph();
            } else if (word == "line") {
                emitText(QString(QChar::LineSeparator));
            } else if (word == "tab") {
                emitText(QStringLiteral("\t"));
            } else if (word == "u") {
                emitText(QString(QChar(ushort(short(param)))));
                pendingSkip = st.skip;
            } else if (word == "uc") {
                st.skip = param;
            } else if (word == "b") {
                st.format.setFontWeight(hasParam && param == 0 ? QFont::Normal : QFont::Bold);
            } else if (word == "i") {
                st.format.setFontItalic(!(hasParam && param == 0));
            } else if (word == "ul") {
                st.format.setFontUnderline(!(hasParam && param == 0));
            } else if (word == "ulnone") {
                st.format.setFontUnderline(false);
            } else if (word == "plain") {
                // \plain clears character formatting, so text falls back to the document's default
                // font.
                st.format = QTextCharFormat();
            } else if (word == "fs") {
                // Sizes are in half points, so \fs24 sets 12 points; zero or negative sizes are
                // ignored.
                if (param > 0)
                    st.format.setFontPointSize(param / 2.0);
            } else if (word == "f") {
                // Inside the font table, \fN opens entry N; in text, it picks a family already
                // read, and an unknown number changes nothing.
                if (st.fontTable)
                    fontNumber = param;
                else if (m_fonts.contains(param))
                    st.format.setFontFamilies({m_fonts.value(param)});
            } else if (word == "fonttbl") {
                st.fontTable = true;
            } else if (word == "pard") {
                st.alignment = Qt::AlignLeft;
                st.firstIndent = st.leftIndent = st.rightIndent = 0;
            } else if (word == "fi") {
                // Twips are converted back to pixels, so \fi300 gives 20.
                st.firstIndent = param / 15.0;
            } else if (word == "li") {
                st.leftIndent = param / 15.0;
            } else if (word == "ri") {
                st.rightIndent = param / 15.0;
            } else if (word == "ql") {
                st.alignment = Qt::AlignLeft;
            } else if (word == "qc") {
                st.alignment = Qt::AlignHCenter;
            } else if (word == "qr") {
                st.alignment = Qt::AlignRight;
            } else if (word == "colortbl" || word == "stylesheet" || word == "info" ||
                       word == "pict" || word == "header" || word == "footer" || word == "object" ||
                       word == "listtable" || word == "listoverridetable") {
                // These groups carry no document text, so everything inside them is dropped until
                // they close.
                st.ignored = true;
            }
        }
        flushBytes();
        // Input that ends with groups still open is rejected.
        if (!stack.empty())
            return fail();
        // The last \par ends the text: no empty paragraph after it.
        if (!firstBlock && cursor.block().text().isEmpty()) {
            // The final \par left an empty block; deleting the character before it removes that
            // break, so "a\par" reads back as one paragraph.
            cursor.deletePreviousChar();
        }
        // doc changes only here, after the whole input has parsed, so a failed read leaves it as
        // it was.
        doc.setDefaultFont(result.defaultFont());
        doc.clear();
        QTextCursor(&doc).insertFragment(QTextDocumentFragment(&result));
        return true;
    }

private:
    // Every failure sets the same message and returns false, so callers can simply return fail().
    bool fail() {
        if (m_error)
            *m_error = QStringLiteral("Файл поврежден или не является файлом RTF");
        return false;
    }

    const QByteArray& m_in;
    QString* m_error;
    // Maps font numbers to family names, filled from the font table.
    QMap<int, QString> m_fonts;
};

} // namespace

bool fromRtf(const QByteArray& bytes, QTextDocument& doc, QString* error) {
    return RtfReader(bytes, error).read(doc);
}

QString decodeText(const QByteArray& bytes) {
    // The encoding is detected from the bytes by TextEncoding's automatic mode.
    return TextEncoding::decode(bytes, TextEncoding::Encoding::Auto);
}

bool load(const QString& path, QTextDocument& doc, QString* error) {
    QByteArray bytes;
    QString problem;
    // A file that cannot be read or exceeds the size limit fails with InputFile's reason; error is
    // written unchecked here, so it must point to a string.
    if (!InputFile::read(path, InputLimits::kMaxTextFileBytes, bytes, problem)) {
        *error =
            QStringLiteral("Не удалось открыть файл ") + path + QStringLiteral("\r\n") + problem;
        return false;
    }
    // The file is treated as RTF when its bytes start like RTF or its name ends in .rtf; a .rtf
    // name with other content then fails in the reader.
    if (bytes.startsWith("{\\rtf") || isRtfName(path)) {
        QString why;
        if (!fromRtf(bytes, doc, &why)) {
            *error =
                QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral("\r\n") + why;
            return false;
        }
        return true;
    }
    QString text = decodeText(bytes);
    // Windows line ends become \n before the trailing line end is checked.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The line end after the last line ends that line; it starts no empty one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    doc.setPlainText(text);
    return true;
}

QByteArray toPlainText(const QTextDocument& doc) {
    QString text = doc.toPlainText();
    // Non-empty text always ends with exactly one line end, and an empty document gives zero
    // bytes.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    // For example, "a\nb" becomes "a\r\nb\r\n".
    text.replace(u'\n', QStringLiteral("\r\n"));
    // Characters that have no form in code page 1251 are first replaced by near equivalents, then
    // the text is encoded.
    return EncodeText(CodePage::Win1251, NearestEquivalents(CodePage::Win1251, text));
}

bool save(const QString& path, const QTextDocument& doc, QString* error) {
    // Only the extension picks the format here, unlike load, which also looks at the content.
    const QByteArray bytes = isRtfName(path) ? toRtf(doc) : toPlainText(doc);
    return SafeFileWriter::writeFile(path, bytes, error);
}

} // namespace ProtocolFile

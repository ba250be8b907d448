/*
 * Splits formula text into tokens for FormulaParser, one per call to next, which skips leading
 * whitespace and leaves the token in m_tok with m_pos just past it. The first character picks the
 * kind: numbers, quoted strings, quoted sheet prefixes, error literals and names each have their
 * own reader, and anything else is a one- or two-character punctuation or operator token. Text
 * that cannot form a token becomes Tok::Bad carrying the offending characters, so the parser's
 * "unexpected" message can quote them. At the end of the text m_tok is left default-constructed.
 */
#include "book/formula/FormulaParser.h"

#include "book/formula/Functions.h"
#include "book/format/EntryParser.h"
#include "book/model/CellAddress.h"
#include "book/model/CellValue.h"
#include "book/model/Workbook.h"

namespace {

// A backslash may open a name but not continue one, and a dot may continue one but not open it;
// '$' is allowed so absolute references such as $A$1 read as one name.
bool isNameStart(QChar c) {
    return c.isLetter() || c == '_' || c == '$' || c == '\\';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '.';
}

} // namespace

// The tokenizer half of the parser.
void FormulaParser::next() {
    while (m_pos < m_text.size() && m_text[m_pos].isSpace())
        ++m_pos;
    m_tok = Token();
    if (m_pos >= m_text.size())
        return;
    const qsizetype start = m_pos;
    const QChar c = m_text[m_pos];
    if (c.isDigit() || (c == '.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.'))
            ++m_pos;
        // An exponent is taken only when digits follow the 'e' and its optional sign; in "2e" the
        // 'e' is left unread and starts a name token on the next call.
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        // "1:3" style row ranges are not supported; a digit run followed by letters is a name.
        m_tok.text = m_text.mid(start, m_pos - start);
        bool ok = false;
        m_tok.number = EntryParser::fifteenDigits(m_tok.text.toDouble(&ok), m_tok.text);
        m_tok.kind = ok ? Tok::Number : Tok::Bad;
        return;
    }
    if (c == '"') {
        QString s;
        ++m_pos;
        while (true) {
            // A string with no closing quote gives Tok::Bad.
            if (m_pos >= m_text.size()) {
                m_tok.kind = Tok::Bad;
                m_tok.text = QStringLiteral("\"");
                return;
            }
            if (m_text[m_pos] == '"') {
                // Two quotes in a row stand for one literal quote: "a""b" reads as a"b.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    s += '"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            s += m_text[m_pos++];
        }
        m_tok.kind = Tok::String;
        m_tok.text = s;
        return;
    }
    if (c == '\'') {
        QString s;
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == '\'') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                    s += '\'';
                    m_pos += 2;
                    continue;
                }
                break;
            }
            s += m_text[m_pos++];
        }
        // A quoted sheet name must be followed directly by "!"; otherwise, including when the
        // closing quote never comes, the token is Bad.
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '\'' && m_text[m_pos + 1] == '!') {
            m_pos += 2;
            m_tok.kind = Tok::SheetPrefix;
            m_tok.text = s;
        } else {
            m_tok.kind = Tok::Bad;
            m_tok.text = QStringLiteral("'");
        }
        return;
    }
    if (c == '#') {
        // Error literals match case-insensitively and keep the canonical spelling, so "#n/a" gives
        // the text "#N/A".
        for (const char* name : {"#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#N/A", "#NUM!"}) {
            const QString n = QString::fromLatin1(name);
            if (m_text.mid(m_pos, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
                m_pos += n.size();
                m_tok.kind = Tok::Error;
                m_tok.text = n;
                return;
            }
        }
        m_tok.kind = Tok::Bad;
        m_tok.text = QStringLiteral("#");
        ++m_pos;
        return;
    }
    if (isNameStart(c)) {
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        m_tok.text = m_text.mid(start, m_pos - start);
        // A name directly followed by '!' is an unquoted sheet prefix; the '!' is consumed and
        // left out of the text.
        if (m_pos < m_text.size() && m_text[m_pos] == '!') {
            ++m_pos;
            m_tok.kind = Tok::SheetPrefix;
            return;
        }
        int r, cc;
        qsizetype p = m_pos;
        while (p < m_text.size() && m_text[p].isSpace())
            ++p;
        // A name before '(' (spaces allowed between) stays a Name even if it reads as a cell
        // address, so it takes the function-call path.
        const bool call = p < m_text.size() && m_text[p] == '(';
        m_tok.kind = (!call && parseCellName(m_tok.text, r, cc)) ? Tok::Ref : Tok::Name;
        return;
    }
    ++m_pos;
    m_tok.text = QString(c);
    switch (c.unicode()) {
    case '(':
        m_tok.kind = Tok::LParen;
        return;
    case ')':
        m_tok.kind = Tok::RParen;
        return;
    case ',':
    // Both ',' and ';' separate arguments.
    case ';':
        m_tok.kind = Tok::Sep;
        return;
    case ':':
        m_tok.kind = Tok::Colon;
        return;
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '&':
    case '%':
    case '=':
        m_tok.kind = Tok::Op;
        return;
    case '<':
        // '<' may extend to "<=" or "<>", '>' only to ">="; '=' is always a single-character
        // operator.
        if (m_pos < m_text.size() && (m_text[m_pos] == '=' || m_text[m_pos] == '>'))
            m_tok.text += m_text[m_pos++];
        m_tok.kind = Tok::Op;
        return;
    case '>':
        if (m_pos < m_text.size() && m_text[m_pos] == '=')
            m_tok.text += m_text[m_pos++];
        m_tok.kind = Tok::Op;
        return;
    default:
        m_tok.kind = Tok::Bad;
    }
}

/*
 * Compiles the text of a condition into a Condition. IsYearForm decides whether each operand has
 * an extra leading selector field. The Lexer turns the text into tokens up to a closing "*". The
 * Parser then builds expression trees by recursive descent, with "+" and "-" at the lowest
 * precedence, "X" and "/" above them, and signs and parentheses above both. After the first
 * expression comes either one interval check or a chain of comparisons. Operands are split by
 * ReadOperand into form, table, rows and columns, with readSpec reading the row and column lists.
 * Every error is thrown as ConditionError carrying a 1-based position.
 */
#include "medstat/ConditionCompiler.h"

#include "medstat/ConditionEvaluator.h"
#include "medstat/ReportTree.h"

#include <QStringList>

#include <algorithm>
#include <array>

ConditionError::ConditionError(const QString& message, int position)
    : std::runtime_error(message.toStdString()), m_message(message), m_position(position) {}

QString SyntaxErrorText(int position, const QString& what) {
    return QStringLiteral("Синтаксическая ошибка в позиции %1: %2\r\n").arg(position).arg(what);
}

namespace {

// Lexing starts at this index, so earlier characters are never read as tokens, but positions still
// count them.
constexpr int kPrefix = 2;
// Deeper expressions and longer chains of comparisons are refused: evaluating and
// printing a condition walk its tree recursively, and no real condition comes near this.
constexpr int kMaxDepth = 1000;

enum class Tok { Operand, Literal, Add, Sub, Mul, Div, LParen, RParen, Compare, Interval, End };

// number is set only for Literal tokens, and lo and hi only for Interval tokens.
struct Token {
    Token(Tok k, const QString& t, int p) : kind(k), text(t), pos(p) {}
    Tok kind;
    QString text;
    int pos; // 1-based in the whole text
    double number = 0;
    QString lo, hi;
};

[[noreturn]] void syntax(int pos, const QString& what) {
    throw ConditionError(SyntaxErrorText(pos, what), pos);
}

// A comma counts as the decimal point, so " 1,5 " reads as 1.5.
bool readNumber(QString text, double& out) {
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && !text.isEmpty();
}

class Lexer {
public:
    // A "+" or "-" ends an operand only after this many commas. With 3, in "5,2,1+2,3+..." the
    // first "+" (after two commas) stays inside the row list, while the second ends the operand.
    Lexer(const QString& s, bool yearForm) : m_s(s), m_commas(yearForm ? 4 : 3) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        int i = kPrefix;
        const int n = int(m_s.size());
        while (i < n) {
            const QChar c = m_s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            const int pos = i + 1;
            auto one = [&](Tok k) {
                out.push_back({k, QString(c), pos});
                ++i;
            };
            // Everything after the first "*" is ignored, which is why multiplication is written
            // "X".
            if (c == u'*') {
                out.push_back({Tok::End, QStringLiteral("*"), pos});
                return out;
            }
            if (c == u'(')
                one(Tok::LParen);
            else if (c == u')')
                one(Tok::RParen);
            else if (c == u'+')
                one(Tok::Add);
            else if (c == u'-')
                one(Tok::Sub);
            else if (c == u'X')
                one(Tok::Mul);
            else if (c == u'/')
                one(Tok::Div);
            else if (c == u'<' || c == u'>' || c == u'=') {
                const QChar d = i + 1 < n ? m_s[i + 1] : QChar();
                // "<=", ">=", "=<" and "=>" are single tokens; "<>" becomes two Compare tokens,
                // "<" followed by ">".
                const bool two =
                    (c != u'=' && d == u'=') || (c == u'=' && (d == u'<' || d == u'>'));
                out.push_back({Tok::Compare, m_s.mid(i, two ? 2 : 1), pos});
                i += two ? 2 : 1;
            } else if (c == u'\'') {
                const int close = int(m_s.indexOf(u'\'', i + 1));
                if (close < 0)
                    syntax(pos, QStringLiteral("нет закрывающей кавычки"));
                const QString inner = m_s.mid(i + 1, close - i - 1);
                // The literal's value comes from the quoted text alone, read with a comma allowed
                // as the decimal point.
                Token t{Tok::Literal, QStringLiteral("0") + inner, pos};
                if (!readNumber(inner, t.number))
                    syntax(pos, QStringLiteral("неверное число"));
                out.push_back(t);
                i = close + 1;
            } else if (intervalMark(i)) {
                const int star = int(m_s.indexOf(u'*', i + 1));
                if (star < 0)
                    syntax(n + 1, QStringLiteral("нет знака \"*\" в конце условия"));
                const QString bounds = m_s.mid(i + 1, star - i - 1);
                const int semi = int(bounds.indexOf(u';'));
                if (semi < 0)
                    syntax(pos, QStringLiteral("нет границ интервала"));
                Token t{Tok::Interval, QStringLiteral(";"), pos};
                t.lo = bounds.left(semi).trimmed();
                t.hi = bounds.mid(semi + 1).trimmed();
                out.push_back(t);
                i = star;
            } else {
                int commas = 0;
                int j = i;
                while (j < n) {
                    const QChar ch = m_s[j];
                    if (QStringLiteral("()<=>X/*").contains(ch) || intervalMark(j))
                        break;
                    if ((ch == u'+' || ch == u'-') && commas >= m_commas)
                        break;
                    if (ch == u',')
                        ++commas;
                    ++j;
                }
                // The operand keeps its trimmed text and the position of its first character.
                out.push_back({Tok::Operand, m_s.mid(i, j - i).trimmed(), pos});
                i = j;
            }
        }
        // Reaching the end without a "*" is an error placed one past the last character.
        syntax(n + 1, QStringLiteral("нет знака \"*\" в конце условия"));
    }

private:
    // A lone ";" with no later ";" is not an interval mark, so it stays part of an operand. The
    // Lexer keeps a reference to the text, which must outlive run().
    bool intervalMark(int i) const { return m_s[i] == u';' && m_s.indexOf(u';', i + 1) > i; }
    const QString& m_s;
    int m_commas;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, bool yearForm) : m_t(std::move(tokens)), m_year(yearForm) {}

    Condition condition(const QString& text) {
        Condition c;
        c.text = text;
        c.yearForm = m_year;
        NodePtr left = expression();
        // An interval follows exactly one expression and cannot be chained.
        if (at().kind == Tok::Interval) {
            ConditionCheck k;
            k.op = CompareOp::Interval;
            k.opToken = QStringLiteral(";");
            k.left = left;
            k.loText = at().lo;
            k.hiText = at().hi;
            if (!readNumber(k.loText, k.lo) || !readNumber(k.hiText, k.hi))
                syntax(at().pos + 1, QStringLiteral("неверные границы интервала"));
            c.checks.push_back(k);
            ++m_i;
        } else if (at().kind == Tok::Compare) {
            // Each comparison's left side is the previous right side, so a<b<c becomes the checks
            // a<b and b<c, which share the node b.
            while (at().kind == Tok::Compare) {
                if (c.checks.size() >= size_t(kMaxDepth))
                    tooComplex(at().pos);
                ConditionCheck k;
                k.opToken = at().text;
                k.op = compareOp(k.opToken);
                ++m_i;
                k.left = left;
                k.right = expression();
                left = k.right;
                c.checks.push_back(k);
            }
        } else {
            syntax(at().pos, at().kind == Tok::RParen
                                 ? QStringLiteral("лишняя закрывающая скобка")
                                 : QStringLiteral("нет знака сравнения или интервала"));
        }
        if (at().kind != Tok::End)
            syntax(at().pos, QStringLiteral("лишнее после условия"));
        // Written forms are computed only after every check is built and the whole text has been
        // accepted.
        for (ConditionCheck& k : c.checks) {
            k.written = WrittenForm(k);
            k.leftWritten = WrittenForm(*k.left);
        }
        return c;
    }

private:
    // The token list always ends with End, and no rule consumes End, so m_i stays in range.
    const Token& at() const { return m_t[size_t(m_i)]; }

    // The Lexer produces only seven operator texts, so whatever reaches the last return is ">=" or
    // "=>".
    static CompareOp compareOp(const QString& t) {
        if (t == QLatin1String("<"))
            return CompareOp::Less;
        if (t == QLatin1String(">"))
            return CompareOp::Greater;
        if (t == QLatin1String("="))
            return CompareOp::Equal;
        if (t == QLatin1String("<=") || t == QLatin1String("=<"))
            return CompareOp::LessEqual;
        return CompareOp::GreaterEqual;
    }

    NodePtr binary(NodeKind k, const Token& op, NodePtr l, NodePtr r) const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = k;
        n->token = op.text;
        // A Negate node has no left child, which counts as depth 0.
        n->depth = 1 + std::max(l ? l->depth : 0, r ? r->depth : 0);
        if (n->depth > kMaxDepth)
            tooComplex(op.pos);
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    [[noreturn]] static void tooComplex(int pos) {
        throw ConditionError(
            QStringLiteral(
                "Условие слишком сложное: больше %1 вложенных действий или сравнений\r\n")
                .arg(kMaxDepth),
            pos);
    }

    // Parentheses and signs nest the parser itself; they are bounded before it recurses.
    struct Nesting {
        // The destructor restores the counter, so the count is right again even when an error is
        // thrown deeper down.
        Nesting(int& level, int pos) : m_level(level) {
            if (++m_level > kMaxDepth)
                tooComplex(pos);
        }
        ~Nesting() { --m_level; }
        int& m_level;
    };

    NodePtr expression() {
        return operands(Tok::Add, NodeKind::Add, Tok::Sub, NodeKind::Sub, &Parser::term);
    }

    NodePtr term() {
        return operands(Tok::Mul, NodeKind::Mul, Tok::Div, NodeKind::Div, &Parser::factor);
    }

    // Operands joined by the two operators of one precedence, left to right.
    NodePtr operands(Tok first, NodeKind firstKind, Tok second, NodeKind secondKind,
                     NodePtr (Parser::*operand)()) {
        // Repeated operators fold to the left: a-b-c becomes (a-b)-c.
        NodePtr left = (this->*operand)();
        while (at().kind == first || at().kind == second) {
            const Token op = at();
            ++m_i;
            left = binary(op.kind == first ? firstKind : secondKind, op, left, (this->*operand)());
        }
        return left;
    }

    NodePtr factor() {
        const Token t = at();
        switch (t.kind) {
        case Tok::Operand: {
            ++m_i;
            auto n = std::make_shared<ConditionNode>();
            n->kind = NodeKind::Operand;
            n->token = t.text;
            // An operand that cannot be read is not an error here; its readable flag stays false.
            n->operand = ReadOperand(t.text, m_year);
            return n;
        }
        case Tok::Literal: {
            ++m_i;
            auto n = std::make_shared<ConditionNode>();
            n->kind = NodeKind::Literal;
            n->token = t.text;
            n->literal = t.number;
            return n;
        }
        case Tok::LParen: {
            // The guard lives until the return, so it covers the whole bracketed expression.
            const Nesting nested(m_nesting, t.pos);
            ++m_i;
            NodePtr inner = expression();
            if (at().kind != Tok::RParen)
                syntax(at().pos, QStringLiteral("нет закрывающей скобки"));
            ++m_i;
            return inner;
        }
        case Tok::Sub:
        case Tok::Add: {
            const Nesting nested(m_nesting, t.pos);
            ++m_i;
            // Signs nest, so "--a" becomes Negate(Negate(a)); a "+" sign adds no node.
            NodePtr operand = factor();
            if (t.kind == Tok::Add)
                return operand;
            return binary(NodeKind::Negate, t, nullptr, operand);
        }
        default:
            // Any other token, End included, where an operand belongs.
            throw ConditionError(QStringLiteral("Неверное условие\r\n"), t.pos);
        }
    }

    std::vector<Token> m_t;
    bool m_year;
    int m_i = 0;
    int m_nesting = 0;
};

// Items of a list of rows or columns; false when the text cannot be read.
bool readSpec(const QString& text, std::vector<SpecItem>& items, bool& sum) {
    // The list is numbers joined by ".", "+" or "-", or ranges "a:b". A sign applies only to the
    // single number after it; ranges always get sign 1.
    const QString s = text.trimmed();
    const int n = int(s.size());
    int i = 0;
    int sign = 1;
    // No digits gives an empty string, which toInt rejects, so the whole list fails.
    auto number = [&](int& out) {
        const int start = i;
        while (i < n && s[i].isDigit())
            ++i;
        bool ok = false;
        out = s.mid(start, i - start).toInt(&ok);
        return ok;
    };
    if (n == 0)
        return false;
    while (i < n) {
        int a = 0;
        if (!number(a))
            return false;
        // A range marker other than ":" also marks the list as a sum.
        if (i < n && (s[i] == u':' || s[i] == QChar(0x041F))) {
            if (s[i] != u':')
                sum = true;
            ++i;
            // The upper bound runs to the next "+", "." or the end.
            int j = i;
            // The upper bound is all text up to the next "+" or "." and must be a whole integer,
            // so "3:5-2" fails.
            while (j < n && s[j] != u'+' && s[j] != u'.')
                ++j;
            bool ok = false;
            const int b = s.mid(i, j - i).toInt(&ok);
            if (!ok)
                return false;
            // Reversed bounds are ordered: "7:3" gives lo 3 and hi 7.
            items.push_back({std::min(a, b), std::max(a, b), 1});
            i = j;
            sign = 1;
            if (i < n) {
                // The separator after a range is skipped; a list that ends in a separator is
                // rejected.
                if (++i == n)
                    return false;
            }
            continue;
        }
        // For example "1+2-3" gives items 1, 2 and 3 with signs +1, +1 and -1, and sets sum.
        items.push_back({a, a, sign});
        if (i == n)
            break;
        const QChar sep = s[i];
        if (sep == u'.')
            sign = 1;
        else if (sep == u'+' || sep == u'-') {
            sign = sep == u'+' ? 1 : -1;
            sum = true;
        } else
            return false;
        if (++i == n)
            return false;
    }
    return true;
}

} // namespace

bool IsYearForm(const QString& text) {
    // With no comma, indexOf gives -1, which is clamped to 0; the check on the next line returns
    // false in that case anyway.
    QString head = text.left(std::max<qsizetype>(0, text.indexOf(u',')));
    if (!text.contains(u','))
        return false;
    head.remove(u'(');
    // For example "ab(1,..." gives the head "ab1", which is three characters ending in '1', so the
    // text is in year form.
    return head.size() == 3 && (head[2] == u'0' || head[2] == u'1');
}

// The layout is an optional selector, then form, table, rows and columns. On any failure r comes
// back with readable left false.
OperandRef ReadOperand(const QString& written, bool yearForm) {
    OperandRef r;
    r.written = written;
    r.yearForm = yearForm;
    QString rest = written;
    if (yearForm) {
        const int comma = int(rest.indexOf(u','));
        if (comma < 0)
            return r;
        r.selector = rest.left(comma).trimmed();
        r.currentYear = r.selector == QLatin1String("1");
        rest = rest.mid(comma + 1);
    }
    const QStringList parts = rest.split(u',');
    // Exactly four comma-separated fields must follow the selector.
    if (parts.size() != 4)
        return r;
    r.formText = parts[0].trimmed();
    r.tableText = parts[1].trimmed();
    r.rowsText = parts[2].trimmed();
    r.colsText = parts[3].trimmed();
    bool okForm = false, okTable = false;
    r.form = r.formText.toInt(&okForm);
    r.table = r.tableText.toInt(&okTable);
    std::vector<SpecItem> colItems;
    // The column list's sum flag and signs are dropped; only the row list's sum is kept.
    bool ignored = false;
    if (!okForm || !okTable || !readSpec(r.rowsText, r.rows, r.sum) ||
        !readSpec(r.colsText, colItems, ignored))
        return r;
    // A column beyond the record is unreadable, found before any range is walked.
    std::array<bool, kReportColumns + 1> named{};
    // Columns are listed once each, in first-named order: "3:5.4" gives 3, 4, 5. A column number
    // of 0 makes the operand unreadable.
    for (const SpecItem& it : colItems) {
        if (it.lo < 1 || it.hi > kReportColumns)
            return r;
        for (int c = it.lo; c <= it.hi; ++c)
            if (!named[size_t(c)]) {
                named[size_t(c)] = true;
                r.cols.push_back(c);
            }
    }
    r.readable = true;
    return r;
}

Condition CompileCondition(const QString& text) {
    // Year form is decided once for the whole text and passed to both the Lexer and the Parser.
    const bool year = IsYearForm(text);
    Lexer lexer(text, year);
    Parser parser(lexer.run(), year);
    return parser.condition(text);
}

/*
 * Turns compiled formula code back into formula text by replaying its postfix instructions over a
 * stack of strings. Literals and references push text, unary operators and Paren wrap the top
 * entry, and calls and binary operators pop their operands and push the joined text. References
 * are resolved against the host row and column, so the same code prints differently in each host
 * cell. A reference whose sheet is gone, or whose cell falls off the sheet, prints as #REF!. The
 * helpers quote sheet names, format numbers so they read back exactly, and spell the operators.
 */
#include "book/formula/FormulaParser.h"
#include "book/formula/Functions.h"
#include "book/model/CellAddress.h"
#include "book/model/CellValue.h"
#include "book/model/Workbook.h"

#include <QLocale>

#include <vector>

namespace {

// A name is written bare only when it starts with a letter or underscore and holds nothing but
// letters, digits and underscores.
QString sheetPrefix(const QString& name) {
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == '_');
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == '_'))
            plain = false;
    int r, c;
    // A name that parseCellName accepts would be read back as a reference, so it is quoted even
    // when its characters are plain.
    if (parseCellName(name, r, c))
        plain = false;
    if (plain)
        return name + '!';
    // Quoting doubles each apostrophe, so it's becomes 'it''s'! and a name with a space such as My
    // Sheet becomes 'My Sheet'!.
    QString quoted = name;
    quoted.replace('\'', QLatin1String("''"));
    return '\'' + quoted + QLatin1String("'!");
}

// Row and column arrive already resolved against the host. One outside 1..kMaxRows or 1..kMaxCols,
// as when a relative reference is moved off the sheet's edge, prints as #REF!. A $ goes before the
// column or the row part only when that part is absolute.
QString refText(int row, int col, bool rowAbs, bool colAbs) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
        return QStringLiteral("#REF!");
    return (colAbs ? QStringLiteral("$") : QString()) + columnName(col) +
           (rowAbs ? QStringLiteral("$") : QString()) + QString::number(row);
}

QString numberText(double v) {
    // Fifteen digits where they read back to the same number, else the shortest text
    // that does: a re-entered formula must compute what it showed.
    QString s = QString::number(v, 'g', 15);
    // For example, 0.1+0.2 prints 0.3 at fifteen digits, which reads back as a different double,
    // so the shortest text that round-trips, 0.30000000000000004, is used instead.
    if (s.toDouble() != v)
        s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Exponent markers are upper-cased, so 1e+20 becomes 1E+20.
    if (s.contains('e')) {
        s.replace(QLatin1String("e+"), QLatin1String("E+"));
        s.replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    return s;
}

// Spells the binary operators. Any other op yields an empty string, so the fallback branch of
// printFormula would join its two operands with nothing between them.
const char* opText(Op op) {
    switch (op) {
    case Op::Add:
        return "+";
    case Op::Sub:
        return "-";
    case Op::Mul:
        return "*";
    case Op::Div:
        return "/";
    case Op::Pow:
        return "^";
    case Op::Concat:
        return "&";
    case Op::Eq:
        return "=";
    case Op::Ne:
        return "<>";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    default:
        return "";
    }
}

} // namespace

QString printFormula(const FormulaCode& code, const Workbook& book, const Sheet* hostSheet,
                     int hostRow, int hostCol) {
    // Each entry is the text of one finished subexpression; after the last instruction the top
    // entry is the whole formula.
    std::vector<QString> stack;
    // Popping an empty stack yields empty text instead of failing, so code with too few operands
    // still prints.
    auto pop = [&stack]() {
        if (stack.empty())
            return QString();
        QString s = std::move(stack.back());
        stack.pop_back();
        return s;
    };
    for (const Instr& in : code.code) {
        switch (in.op) {
        case Op::Number:
            stack.push_back(numberText(in.number));
            break;
        case Op::String: {
            // The literal sits in code.strings at index func, and an index past the table gives an
            // empty literal. Inner quotes are doubled, so a"b prints as "a""b".
            QString s = in.func < code.strings.size() ? code.strings[in.func] : QString();
            s.replace('"', QLatin1String("\"\""));
            stack.push_back('"' + s + '"');
            break;
        }
        case Op::Bool:
            stack.push_back(in.func ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case Op::Error:
            stack.push_back(errorText(CellError(in.func)));
            break;
        case Op::RefError:
            stack.push_back(QStringLiteral("#REF!"));
            break;
        // A left-out argument prints as nothing, so IF(A1,,2) keeps its empty slot between the
        // commas.
        case Op::Missing:
            stack.push_back(QString());
            break;
        case Op::Ref:
        case Op::Area: {
            QString prefix;
            // A reference on another sheet gets that sheet's prefix. If the sheet id no longer
            // exists in the book, the whole reference prints as #REF!.
            if (in.flags & OtherSheet) {
                const Sheet* s = book.sheetById(in.sheet);
                if (!s) {
                    stack.push_back(QStringLiteral("#REF!"));
                    break;
                }
                prefix = sheetPrefix(s->name());
            }
            // refRow and refCol turn the stored reference into an absolute position seen from the
            // host cell; their third argument selects the area's second corner.
            const int r1 = refRow(in, hostRow, false), c1 = refCol(in, hostCol, false);
            QString t = refText(r1, c1, in.flags & RowAbs1, in.flags & ColAbs1);
            if (in.op == Op::Area) {
                const int r2 = refRow(in, hostRow, true), c2 = refCol(in, hostCol, true);
                const QString t2 = refText(r2, c2, in.flags & RowAbs2, in.flags & ColAbs2);
                // If either corner falls off the sheet, the whole area prints as a single #REF!,
                // not as a half-printed range.
                t = (t.startsWith('#') || t2.startsWith('#')) ? QStringLiteral("#REF!")
                                                              : t + ':' + t2;
            }
            // Error text never gets a sheet prefix.
            stack.push_back(t.startsWith('#') ? t : prefix + t);
            break;
        }
        case Op::Neg:
            stack.push_back('-' + pop());
            break;
        case Op::Plus:
            stack.push_back('+' + pop());
            break;
        case Op::Percent:
            stack.push_back(pop() + '%');
            break;
        // Parentheses are kept as their own instruction, so printing needs no precedence rules and
        // reproduces the grouping the code holds.
        case Op::Paren:
            stack.push_back('(' + pop() + ')');
            break;
        case Op::Call:
        case Op::CallUnknown: {
            QString name;
            // Known functions take their name from functionInfo. Unknown ones keep the name as
            // written, which is stored in code.strings.
            if (in.op == Op::Call)
                name = QString::fromLatin1(functionInfo(Fn(in.func)).name);
            else
                name = in.func < code.strings.size() ? code.strings[in.func] : QString();
            // An unknown name with flag bit 1 set prints bare, without parentheses or arguments.
            if (in.op == Op::CallUnknown && (in.flags & 1)) {
                stack.push_back(name);
                break;
            }
            QStringList args;
            // Arguments come off the stack last first, so prepending restores their written order:
            // the code for F(a,b) pops b, then a.
            for (int i = 0; i < in.argc; ++i)
                args.prepend(pop());
            stack.push_back(name + '(' + args.join(',') + ')');
            break;
        }
        // Binary operators have the right operand on top, so it is popped first. For A1-2 the
        // stack holds A1 and then 2, and the result is A1-2.
        default: {
            const QString b = pop();
            const QString a = pop();
            stack.push_back(a + QString::fromLatin1(opText(in.op)) + b);
        }
        }
    }
    (void)hostSheet;
    // The top entry is the formula; empty code gives empty text.
    return stack.empty() ? QString() : stack.back();
}

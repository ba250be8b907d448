/*
 * Compiles formula text into postfix FormulaCode by recursive descent. compile resets the parser
 * state and pulls tokens through next; parsing descends from comparisons through concatenation,
 * sums, products and powers to signs, percent and primaries, and each step appends its instruction
 * after its operands' code. References are stored as offsets from the host cell given at
 * construction unless marked absolute, and sheet names are resolved against the workbook at
 * compile time. The first failure message is kept and compile returns null; on success the code's
 * stack need is recorded.
 */
#include "book/formula/FormulaParser.h"

#include "book/formula/Functions.h"
#include "book/model/CellAddress.h"
#include "book/model/CellValue.h"
#include "book/model/Workbook.h"

#include <algorithm>
#include <vector>

namespace {

// The depth limit bounds recursion through nested primaries and signs, so deeply nested input
// fails with a message instead of recursing without bound; the length limit counts characters of
// the text.
constexpr int kMaxDepth = 100;
constexpr int kMaxLength = 8192;

// The stack depth the code needs, so that the evaluator can size its stack once.
int stackNeed(const FormulaCode& code) {
    // A value push adds one, a binary operator pops two and pushes one, a call with n arguments
    // pops n and pushes one, and signs, percent and Paren leave the depth unchanged. For 1+2*3 the
    // code is 1 2 3 * + and the depths run 1,2,3,2,1, so the need is 3.
    int depth = 0, best = 0;
    for (const Instr& in : code.code) {
        // The binary operators stand together in Op, from Add to Ge.
        if (in.op >= Op::Add && in.op <= Op::Ge)
            --depth;
        else if (in.op == Op::Call || in.op == Op::CallUnknown)
            depth += 1 - in.argc;
        else if (in.op != Op::Neg && in.op != Op::Plus && in.op != Op::Percent &&
                 in.op != Op::Paren)
            ++depth;
        best = std::max(best, depth);
    }
    return best;
}

} // namespace

FormulaParser::FormulaParser(const Workbook& book, const Sheet* hostSheet, int hostRow, int hostCol)
    : m_book(book), m_host(hostSheet), m_row(hostRow), m_col(hostCol) {}

// Only the first message is kept, so the cause found deepest in the descent is what gets reported,
// even when callers above it fail again.
bool FormulaParser::fail(const QString& message) {
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

void FormulaParser::emitOp(Op op, uint16_t argc, uint32_t func) {
    Instr in;
    in.op = op;
    in.argc = argc;
    in.func = func;
    pushInstr(in);
}

// Each call resets position, depth, error and missing sheet and starts a new code object, so one
// parser can compile several texts.
std::shared_ptr<FormulaCode> FormulaParser::compile(const QString& text, QString* error) {
    m_text = text;
    m_pos = 0;
    m_depth = 0;
    m_error.clear();
    m_missingSheet.clear();
    m_code = std::make_shared<FormulaCode>();
    // Text over the limit fails before any token is read.
    bool ok = text.size() <= kMaxLength;
    if (!ok)
        fail(QStringLiteral("formula too long"));
    if (ok) {
        next();
        ok = parseExpression();
        // parseExpression stops at the first token it cannot use; anything left over, such as a
        // stray ")", is an error here.
        if (ok && m_tok.kind != Tok::End)
            ok = fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
    }
    if (!ok) {
        if (error)
            *error = m_error;
        return nullptr;
    }
    m_code->maxStack = stackNeed(*m_code);
    return m_code;
}

namespace {

// The binary operators by precedence, loosest first; each associates to the left.
struct BinaryOp {
    const char* token;
    Op op;
};
// Index 0 is the loosest level, and parseBinary(level) reads its operands at level+1, so ^ binds
// tightest and comparisons loosest: "1+2&3" groups as (1+2)&3. Signs are parsed below every level,
// so -2^2 compiles as (-2)^2.
const std::vector<std::vector<BinaryOp>> kBinaryLevels = {
    {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}},
    {{"&", Op::Concat}},
    {{"+", Op::Add}, {"-", Op::Sub}},
    {{"*", Op::Mul}, {"/", Op::Div}},
    {{"^", Op::Pow}},
};

} // namespace

bool FormulaParser::parseExpression() {
    return parseBinary(0);
}

// Operands of one precedence level joined by its operators.
bool FormulaParser::parseBinary(size_t level) {
    // Past the last binary level the operands are unary expressions.
    if (level == kBinaryLevels.size())
        return parseUnary();
    if (!parseBinary(level + 1))
        return false;
    // A loop rather than recursion keeps left association: 8-3-2 emits 8 3 - 2 -, that is (8-3)-2.
    // An operator of another level ends the loop and is left for the caller's level.
    while (m_tok.kind == Tok::Op) {
        const auto& ops = kBinaryLevels[level];
        const auto it = std::find_if(ops.begin(), ops.end(),
                                     [&](const BinaryOp& o) { return m_tok.text == o.token; });
        if (it == ops.end())
            break;
        next();
        if (!parseBinary(level + 1))
            return false;
        emitOp(it->op);
    }
    return true;
}

bool FormulaParser::parseUnary() {
    if (m_tok.kind == Tok::Op && (m_tok.text == "-" || m_tok.text == "+")) {
        const Op op = m_tok.text == "-" ? Op::Neg : Op::Plus;
        // Each sign counts toward the nesting limit, so a long run like "----1" cannot recurse
        // without bound.
        if (++m_depth > kMaxDepth)
            return fail(QStringLiteral("formula nested too deeply"));
        next();
        if (!parseUnary())
            return false;
        --m_depth;
        emitOp(op);
        return true;
    }
    return parsePostfix();
}

bool FormulaParser::parsePostfix() {
    if (!parsePrimary())
        return false;
    // Percent is postfix and may repeat: 50%% emits two Percent instructions.
    while (m_tok.kind == Tok::Op && m_tok.text == "%") {
        next();
        emitOp(Op::Percent);
    }
    return true;
}

bool FormulaParser::parsePrimary() {
    if (++m_depth > kMaxDepth)
        return fail(QStringLiteral("formula nested too deeply"));
    bool ok = true;
    switch (m_tok.kind) {
    case Tok::Number: {
        Instr in;
        in.op = Op::Number;
        in.number = m_tok.number;
        pushInstr(in);
        next();
        break;
    }
    case Tok::String: {
        // The literal goes into the code's string pool and the instruction holds its index.
        m_code->strings.push_back(m_tok.text);
        emitOp(Op::String, 0, uint32_t(m_code->strings.size() - 1));
        next();
        break;
    }
    case Tok::Error: {
        const CellError e = errorFromText(m_tok.text);
        // A "#REF!" literal compiles to RefError, the same op a reference to a missing sheet
        // produces below.
        emitOp(e == CellError::Ref ? Op::RefError : Op::Error, 0, uint32_t(e));
        next();
        break;
    }
    case Tok::LParen:
        next();
        ok = parseExpression();
        if (ok && m_tok.kind != Tok::RParen)
            ok = fail(QStringLiteral("\")\" expected"));
        if (ok) {
            next();
            // Paren follows the inner code only to keep the written parentheses for printing.
            emitOp(Op::Paren);
        }
        break;
    case Tok::SheetPrefix: {
        const int index = m_book.sheetIndex(m_tok.text);
        // Index 0 is taken as no such sheet; the first unknown name is kept in m_missingSheet.
        if (index == 0 && m_missingSheet.isEmpty())
            m_missingSheet = m_tok.text;
        next();
        if (m_tok.kind != Tok::Ref)
            return fail(QStringLiteral("cell reference expected"));
        if (index == 0) {
            // A sheet that does not exist: the reference is lost, as after a deletion.
            next();
            // The reference's tokens are still consumed so parsing resumes after it: the cell, and
            // for a range the colon and the token that follows it.
            if (m_tok.kind == Tok::Colon) {
                next();
                next();
            }
            emitOp(Op::RefError, 0, uint32_t(CellError::Ref));
            break;
        }
        // A reference on a named sheet stores that sheet's id, not its index, and sets OtherSheet.
        ok = parseReference(m_book.sheet(index).id(), true);
        break;
    }
    case Tok::Ref:
        // Sheet 0 without OtherSheet means the host's sheet.
        ok = parseReference(0, false);
        break;
    case Tok::Name: {
        const QString name = m_tok.text;
        next();
        if (m_tok.kind == Tok::LParen) {
            ok = parseCall(name);
        } else if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            emitOp(Op::Bool, 0, name.toUpper() == "TRUE" ? 1 : 0);
        } else {
            m_code->strings.push_back(name);
            Instr in;
            in.op = Op::CallUnknown;
            // A bare name other than TRUE or FALSE compiles to CallUnknown with no arguments,
            // which evaluates to "#NAME?".
            in.flags = 1; // a bare name, printed without parentheses
            in.func = uint32_t(m_code->strings.size() - 1);
            pushInstr(in);
        }
        break;
    }
    case Tok::End:
        ok = fail(QStringLiteral("unexpected end of formula"));
        break;
    default:
        ok = fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
    }
    --m_depth;
    return ok;
}

bool FormulaParser::parseReference(uint32_t sheetId, bool otherSheet) {
    // A leading '$' makes the column absolute and a later '$' makes the row absolute: "A$1" has a
    // relative column and absolute row, "$A1" the reverse. The search starts past a leading '$' so
    // that one is not also read as the row marker.
    auto decode = [](const QString& t, int& r, int& c, bool& rowAbs, bool& colAbs) {
        colAbs = t.startsWith('$');
        const qsizetype dollar = t.indexOf('$', colAbs ? 1 : 0);
        rowAbs = dollar > 0;
        parseCellName(t, r, c);
    };
    Instr in;
    in.op = Op::Ref;
    in.sheet = sheetId;
    if (otherSheet)
        in.flags |= OtherSheet;
    int r1, c1;
    bool ra, ca;
    decode(m_tok.text, r1, c1, ra, ca);
    next();
    int r2 = r1, c2 = c1;
    bool ra2 = ra, ca2 = ca;
    if (m_tok.kind == Tok::Colon) {
        next();
        if (m_tok.kind != Tok::Ref)
            return fail(QStringLiteral("cell reference expected after \":\""));
        decode(m_tok.text, r2, c2, ra2, ca2);
        next();
        in.op = Op::Area;
        // Corners are ordered so row1<=row2 and col1<=col2, each coordinate's absolute flag moving
        // with it: B3:A1 becomes A1:B3.
        if (r2 < r1) {
            std::swap(r1, r2);
            std::swap(ra, ra2);
        }
        if (c2 < c1) {
            std::swap(c1, c2);
            std::swap(ca, ca2);
        }
    }
    in.flags |= (ra ? RowAbs1 : 0) | (ca ? ColAbs1 : 0) | (ra2 ? RowAbs2 : 0) | (ca2 ? ColAbs2 : 0);
    // Relative coordinates are stored as offsets from the host cell: with host row 5, a relative
    // reference to row 7 stores 2.
    setRefRow(in, m_row, false, r1);
    setRefCol(in, m_col, false, c1);
    setRefRow(in, m_row, true, r2);
    setRefCol(in, m_col, true, c2);
    pushInstr(in);
    return true;
}

bool FormulaParser::parseCall(const QString& name) {
    next(); // past "("
    int argc = 0;
    if (m_tok.kind == Tok::RParen) {
        next();
    } else {
        while (true) {
            // An empty argument slot, as in IF(A1,,2) or before a trailing ")", compiles to
            // Missing and still counts as an argument.
            if (m_tok.kind == Tok::Sep || m_tok.kind == Tok::RParen) {
                emitOp(Op::Missing);
            } else if (!parseExpression()) {
                return false;
            }
            ++argc;
            // The compile fails once a 256th argument is read.
            if (argc > 255)
                return fail(QStringLiteral("too many arguments"));
            if (m_tok.kind == Tok::Sep) {
                next();
                continue;
            }
            if (m_tok.kind == Tok::RParen) {
                next();
                break;
            }
            return fail(QStringLiteral("\")\" expected"));
        }
    }
    Fn fn;
    // An unknown function name does not fail the compile: its arguments are compiled and
    // CallUnknown keeps the name, evaluating to "#NAME?".
    if (!findFunction(name, fn)) {
        m_code->strings.push_back(name);
        emitOp(Op::CallUnknown, uint16_t(argc), uint32_t(m_code->strings.size() - 1));
        return true;
    }
    const FunctionInfo& info = functionInfo(fn);
    // A maxArgs of -1 means no upper limit; ROUND(1) fails here because ROUND needs at least 2
    // arguments.
    if (argc < info.minArgs || (info.maxArgs >= 0 && argc > info.maxArgs))
        return fail(QStringLiteral("wrong number of arguments to %1").arg(info.name));
    // A TODAY() call anywhere marks the whole formula volatile.
    if (fn == Fn::Today)
        m_code->isVolatile = true;
    emitOp(Op::Call, uint16_t(argc), uint32_t(fn));
    return true;
}

/*
 * Evaluates compiled formula code for one host cell. evaluateInto first tries a short path for one
 * operator over two plain numbers; otherwise it clears the string pool, sizes the stack to the
 * code's maxStack and runs the stack machine. Operators rewrite the slot below the top in place,
 * and Call instructions hand their argument slots to library functions through FunctionCall.
 * References push Range values that scalar, toNumber, toText and toBool reduce to one cell on
 * demand, and reads of the one overridden cell yield the value given to setOverride.
 */
#include "book/formula/Evaluator.h"

#include "book/formula/FunctionCall.h"
#include "book/formula/FunctionLibrary.h"
#include "book/formula/NumberCompare.h"
#include "book/format/BookLocale.h"
#include "book/format/EntryParser.h"
#include "book/format/NumberFormat.h"
#include "book/model/Formula.h"
#include "book/model/Workbook.h"

#include <cmath>

// Room for 64 stack slots and 16 pooled strings is reserved up front so small formulas do not
// reallocate.
Evaluator::Evaluator(const Workbook& book) : m_book(book), m_library(functionLibrary()) {
    m_stack.reserve(64);
    m_strings.reserve(16);
}

// Only one cell is overridden at a time; cellValue returns this value for it, while the fast paths
// refuse the override's sheet and fall back to cellValue.
void Evaluator::setOverride(const Sheet* sheet, int row, int col, const CellValue& value) {
    m_overrideSheet = sheet;
    m_overrideRow = row;
    m_overrideCol = col;
    m_override = value;
}

EvalValue Evaluator::text(const QString& s) {
    EvalValue v;
    v.type = EvalValue::Text;
    // The index is taken before the push, so it names the new string; it stays valid until
    // evaluateInto clears the pool.
    v.str = uint32_t(m_strings.size());
    m_strings.push_back(s);
    return v;
}

EvalValue Evaluator::fromCellValue(const CellValue& cv) {
    switch (cv.type) {
    case CellValue::Number:
        return EvalValue::number(cv.number);
    case CellValue::Text:
        return text(cv.text);
    case CellValue::Boolean:
        // Booleans are kept as a number, non-zero meaning TRUE.
        return EvalValue::boolean(cv.number != 0);
    case CellValue::Error:
        return EvalValue::err(cv.error);
    default:
        return EvalValue();
    }
}

EvalValue Evaluator::fromCell(const Cell* cell) {
    // A cell that is not stored reads as empty.
    if (!cell)
        return EvalValue();
    switch (cell->kind) {
    case CellKind::Number:
        return EvalValue::number(cell->number);
    case CellKind::Text:
        return text(*cell->text);
    case CellKind::Formula:
        return fromCellValue(cell->formula->value);
    default:
        return EvalValue();
    }
}

EvalValue Evaluator::cellValue(const Sheet* sheet, int row, int col) {
    if (sheet == m_overrideSheet && row == m_overrideRow && col == m_overrideCol)
        return fromCellValue(m_override);
    return fromCell(sheet->cells().find(row, col));
}

EvalValue Evaluator::scalar(const EvalValue& v) {
    if (v.type != EvalValue::Range)
        return v;
    if (v.r1 == v.r2 && v.c1 == v.c2)
        return cellValue(v.sheet, v.r1, v.c1);
    // A range where one value is wanted: the cell in the host's row or column.
    if (v.c1 == v.c2 && m_row >= v.r1 && m_row <= v.r2)
        return cellValue(v.sheet, m_row, v.c1);
    if (v.r1 == v.r2 && m_col >= v.c1 && m_col <= v.c2)
        return cellValue(v.sheet, v.r1, m_col);
    // A block of several rows and columns, or a host outside the range, gives #VALUE!.
    return EvalValue::err(CellError::Value);
}

// The error a value gives where it cannot serve: its own, or #VALUE!.
static bool cannotServe(const EvalValue& v, CellError& err) {
    // Always returns false, so callers can end with return cannotServe(v, err); an error value
    // passes its own code on.
    err = v.type == EvalValue::Error ? v.error : CellError::Value;
    return false;
}

bool Evaluator::toNumber(const EvalValue& in, double& out, CellError& err) {
    const EvalValue v = in.type == EvalValue::Range ? scalar(in) : in;
    switch (v.type) {
    case EvalValue::Number:
    case EvalValue::Bool:
        out = v.num;
        return true;
    case EvalValue::Empty:
    case EvalValue::Missing:
        out = 0;
        return true;
    case EvalValue::Text: {
        const QString& s = textOf(v);
        // An empty text counts as 0, as an empty cell does.
        if (s.isEmpty()) {
            out = 0;
            return true;
        }
        // Texts are parsed as if typed into a cell, so whatever EntryParser reads as a number
        // converts; any other text gives #VALUE!.
        const ParsedEntry e = EntryParser::parse(s);
        if (e.kind == ParsedEntry::Number) {
            out = e.number;
            return true;
        }
        return cannotServe(v, err);
    }
    default:
        return cannotServe(v, err);
    }
}

QString Evaluator::toText(const EvalValue& in) {
    const EvalValue v = in.type == EvalValue::Range ? scalar(in) : in;
    switch (v.type) {
    case EvalValue::Number:
        return NumberFormat::general(v.num);
    case EvalValue::Bool:
        return v.num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case EvalValue::Text:
        return textOf(v);
    case EvalValue::Error:
        return errorText(v.error);
    default:
        return QString();
    }
}

bool Evaluator::toBool(const EvalValue& in, bool& out, CellError& err) {
    const EvalValue v = in.type == EvalValue::Range ? scalar(in) : in;
    switch (v.type) {
    case EvalValue::Number:
    case EvalValue::Bool:
        out = v.num != 0;
        return true;
    case EvalValue::Empty:
    case EvalValue::Missing:
        out = false;
        return true;
    case EvalValue::Text:
        // TRUE and FALSE are accepted in any letter case; other texts give #VALUE!.
        if (textOf(v).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
        if (textOf(v).compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
        return cannotServe(v, err);
    default:
        return cannotServe(v, err);
    }
}

// Orders numbers before texts before booleans; an empty value equals 0, "" or FALSE.
int Evaluator::compare(const EvalValue& a0, const EvalValue& b0) {
    auto rank = [](EvalValue::Type t) {
        return t == EvalValue::Number ? 0 : t == EvalValue::Text ? 1 : 2;
    };
    // An empty value stands for the other side's kind of nothing.
    auto nothingLike = [this](const EvalValue& v, const EvalValue& other) {
        if (v.type != EvalValue::Empty)
            return v;
        if (other.type == EvalValue::Text)
            return text(QString());
        return other.type == EvalValue::Bool ? EvalValue::boolean(false) : EvalValue::number(0);
    };
    const EvalValue a = nothingLike(a0, b0);
    // b is resolved against the already resolved a, so two empty values both become 0 and compare
    // equal.
    const EvalValue b = nothingLike(b0, a);
    // Values of different kinds order by rank alone: 5 < "a" < FALSE whatever their contents.
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    if (a.type == EvalValue::Text) {
        const int c = BookLocale::compareText(textOf(a), textOf(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.type == EvalValue::Number)
        return compareNumbers(a.num, b.num);
    return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
}

CellValue Evaluator::toCellValue(const EvalValue& in) {
    const EvalValue v = in.type == EvalValue::Range ? scalar(in) : in;
    switch (v.type) {
    case EvalValue::Number:
        // Infinite and NaN results are stored as #NUM!.
        if (!std::isfinite(v.num))
            return CellValue::fromError(CellError::Num);
        return CellValue::fromNumber(v.num);
    case EvalValue::Text:
        return CellValue::fromText(textOf(v));
    case EvalValue::Bool:
        return CellValue::fromBool(v.num != 0);
    case EvalValue::Error:
        return CellValue::fromError(v.error);
    default:
        // An empty or missing result, such as =A1 with A1 empty, is stored as 0.
        return CellValue::fromNumber(0);
    }
}

CellValue Evaluator::evaluate(const FormulaCode& code, const Sheet* host, int row, int col) {
    CellValue out;
    evaluateInto(code, host, row, col, out);
    return out;
}

// A cell holding a number or nothing, or a formula whose result is a number.
static inline bool cellNumber(const Cell* cell, double& out) {
    // Texts, booleans, errors and non-number formula results give false, so the caller falls back
    // to the full conversion.
    if (!cell || cell->kind == CellKind::Empty) {
        out = 0;
        return true;
    }
    if (cell->kind == CellKind::Number) {
        out = cell->number;
        return true;
    }
    if (cell->kind == CellKind::Formula && cell->formula->value.type == CellValue::Number) {
        out = cell->formula->value.number;
        return true;
    }
    return false;
}

// A constant, or a cell of the host's sheet holding a number or nothing; anything else
// (a text, an error, another sheet, a reference off the sheet) is left to the full run.
inline bool Evaluator::plainOperand(const Instr& in, const Sheet* host, int row, int col,
                                    double& out) const {
    if (in.op == Op::Number) {
        out = in.number;
        return true;
    }
    // Any reference on the override's sheet is refused, so the overridden value is read by the
    // full run.
    if (in.op != Op::Ref || (in.flags & OtherSheet) || host == m_overrideSheet)
        return false;
    // References resolve relative to the host cell; positions off the sheet are left to the full
    // run, which reports #REF!.
    const int r = refRow(in, row, false), c = refCol(in, col, false);
    if (r < 1 || c < 1 || r > kMaxRows || c > kMaxCols)
        return false;
    return cellNumber(host->cells().find(r, c), out);
}

// Most formulas of a table are one operator over two cells or a cell and a constant; they
// are worked out here without the stack machine, which costs several times more per
// formula. Whatever needs an error value falls back to the full run.
bool Evaluator::tryArithmetic(const FormulaCode& code, const Sheet* host, int row, int col,
                              CellValue& result) {
    // The short path needs exactly two operands followed by one operator, as in =A1*2.
    if (code.code.size() != 3)
        return false;
    const Instr* in = code.code.data();
    double x, y;
    if (!plainOperand(in[0], host, row, col, x) || !plainOperand(in[1], host, row, col, y))
        return false;
    double r;
    // When plainArithmetic declines, the full run works the formula out again and produces any
    // error.
    if (!plainArithmetic(in[2].op, x, y, r))
        return false;
    result.type = CellValue::Number;
    result.error = CellError::None;
    result.number = r;
    return true;
}

void Evaluator::evaluateInto(const FormulaCode& code, const Sheet* host, int row, int col,
                             CellValue& result) {
    // The short path skips the setup below, so m_host, m_row and m_col keep the previous run's
    // values.
    if (tryArithmetic(code, host, row, col, result))
        return;
    m_host = host;
    m_row = row;
    m_col = col;
    // Pool texts of the previous formula are dropped here; any EvalValue still indexing them
    // becomes invalid.
    if (!m_strings.empty())
        m_strings.clear();
    // The stack only grows, to one slot more than maxStack, and base is taken after any resize.
    if (m_stack.size() < size_t(code.maxStack + 1))
        m_stack.resize(size_t(code.maxStack + 1));
    EvalValue* const base = m_stack.data();
    EvalValue* const sp = run(code, base);
    // Code that leaves nothing on the stack gives #VALUE!.
    if (sp == base) {
        result = CellValue::fromError(CellError::Value);
        return;
    }
    const EvalValue& top = sp[-1];
    // Plain numbers, the common result, are stored without reading the old value: its
    // text member may be left behind and is ignored for a number.
    if (top.type == EvalValue::Number && std::isfinite(top.num)) {
        result.type = CellValue::Number;
        result.error = CellError::None;
        result.number = top.num;
        return;
    }
    // Any other result, including a range left on top, goes through toCellValue, which intersects
    // a range with the host cell.
    result = toCellValue(top);
}

// The stack machine: runs the code over the stack from `sp` (the next free slot) and gives
// the slot past the result.
EvalValue* Evaluator::run(const FormulaCode& code, EvalValue* sp) {
    for (const Instr& in : code.code) {
        switch (in.op) {
        case Op::Number:
            // Fields are written in place: building a temporary and copying it stalls on
            // store forwarding in this loop.
            sp->type = EvalValue::Number;
            sp->num = in.number;
            ++sp;
            break;
        case Op::String:
            *sp++ = text(in.func < code.strings.size() ? code.strings[in.func] : QString());
            break;
        case Op::Bool:
            *sp++ = EvalValue::boolean(in.func != 0);
            break;
        case Op::Error:
            *sp++ = EvalValue::err(CellError(in.func));
            break;
        case Op::RefError:
            *sp++ = EvalValue::err(CellError::Ref);
            break;
        case Op::Missing: {
            EvalValue v;
            v.type = EvalValue::Missing;
            *sp++ = v;
            break;
        }
        case Op::Ref:
        case Op::Area:
            pushReference(in, sp);
            break;
        case Op::Paren:
            break;
        case Op::Neg:
        case Op::Plus:
        case Op::Percent:
            // Unary operators rewrite the top slot; the stack depth is unchanged.
            applyUnary(in.op, sp[-1]);
            break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow:
        case Op::Concat:
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
            // The right operand is popped and the result is written over the left one; Eq and
            // every later Op value are handled as comparisons.
            --sp;
            if (in.op == Op::Concat)
                applyConcat(sp[-1], *sp);
            else if (in.op >= Op::Eq)
                applyComparison(in.op, sp[-1], *sp);
            else
                applyArithmetic(in.op, sp[-1], *sp);
            break;
        case Op::Call: {
            // The arguments are the argc slots ending at the top; the result overwrites the first
            // of them, so depth drops by argc - 1.
            sp -= in.argc;
            const EvalValue r = call(Fn(in.func), sp, in.argc);
            // A number result writes only the type and value fields, leaving the rest of the slot
            // as it was.
            if (r.type == EvalValue::Number) {
                sp->type = EvalValue::Number;
                sp->num = r.num;
            } else {
                *sp = r;
            }
            ++sp;
            break;
        }
        case Op::CallUnknown:
            // An unknown function still pops its arguments, keeping the stack balanced, then
            // yields #NAME?.
            sp -= in.argc;
            *sp++ = EvalValue::err(CellError::Name);
            break;
        }
    }
    return sp;
}

void Evaluator::pushReference(const Instr& in, EvalValue*& sp) {
    // Another sheet is looked up by id; when sheetById gives null the reference becomes #REF!.
    const Sheet* s = (in.flags & OtherSheet) ? m_book.sheetById(in.sheet) : m_host;
    const int r1 = refRow(in, m_row, false), c1 = refCol(in, m_col, false);
    const int r2 = in.op == Op::Area ? refRow(in, m_row, true) : r1;
    const int c2 = in.op == Op::Area ? refCol(in, m_col, true) : c1;
    // Corners must lie on the sheet and be in order: a relative A1 copied one row up resolves to
    // row 0 and becomes #REF!.
    if (!s || r1 < 1 || c1 < 1 || r2 > kMaxRows || c2 > kMaxCols || r1 > r2 || c1 > c2) {
        *sp++ = EvalValue::err(CellError::Ref);
        return;
    }
    sp->type = EvalValue::Range;
    sp->sheet = s;
    sp->r1 = r1;
    sp->c1 = c1;
    sp->r2 = r2;
    sp->c2 = c2;
    ++sp;
}

// An operand of an operator: a single cell holding a number is read straight.
inline bool Evaluator::numberArg(const EvalValue& v, double& x, CellError& e) {
    if (v.type == EvalValue::Number) {
        x = v.num;
        return true;
    }
    // The single-cell shortcut skips the override's sheet so an overridden value is always read
    // through toNumber and cellValue.
    if (v.type == EvalValue::Range && v.r1 == v.r2 && v.c1 == v.c2 && v.sheet != m_overrideSheet &&
        cellNumber(v.sheet->cells().find(v.r1, v.c1), x))
        return true;
    return toNumber(v, x, e);
}

void Evaluator::applyUnary(Op op, EvalValue& v) {
    if (op == Op::Plus) {
        v = scalar(v);
        return;
    }
    double x;
    CellError e = CellError::None;
    if (!numberArg(v, x, e))
        v = EvalValue::err(e);
    else
        v = EvalValue::number(op == Op::Neg ? -x : x / 100);
}

void Evaluator::applyArithmetic(Op op, EvalValue& a, const EvalValue& b) {
    double x, y;
    CellError e = CellError::None;
    if (!numberArg(a, x, e) || !numberArg(b, y, e)) {
        a = EvalValue::err(e);
        return;
    }
    double r = 0;
    // Division by zero and 0 raised to a negative power both give #DIV/0!.
    if ((op == Op::Div && y == 0) || (op == Op::Pow && x == 0 && y < 0)) {
        a = EvalValue::err(CellError::Div0);
        return;
    }
    if (op == Op::Pow)
        r = std::pow(x, y);
    else if (!plainArithmetic(op, x, y, r))
        r = HUGE_VAL; // an overflow: #NUM! below
    if (std::isfinite(r)) {
        a.type = EvalValue::Number;
        a.num = r;
    } else {
        a = EvalValue::err(CellError::Num);
    }
}

void Evaluator::applyConcat(EvalValue& a0, const EvalValue& b0) {
    // Both sides are reduced to one value first; when both are errors the left one wins.
    const EvalValue b = scalar(b0);
    const EvalValue a = scalar(a0);
    if (a.type == EvalValue::Error || b.type == EvalValue::Error)
        a0 = a.type == EvalValue::Error ? a : b;
    else
        a0 = text(toText(a) + toText(b));
}

void Evaluator::applyComparison(Op op, EvalValue& a0, const EvalValue& b0) {
    const EvalValue b = scalar(b0);
    const EvalValue a = scalar(a0);
    // Errors pass on, the left one first; otherwise compare decides, so "a" > 5 holds because
    // texts rank above numbers.
    if (a.type == EvalValue::Error || b.type == EvalValue::Error) {
        a0 = a.type == EvalValue::Error ? a : b;
        return;
    }
    a0 = EvalValue::boolean(comparisonHolds(op, compare(a, b)));
}

EvalValue Evaluator::call(Fn fn, EvalValue* args, int argc) {
    // Each call wraps the evaluator and its argument slots in a FunctionCall; the library body
    // registered for fn does the work.
    FunctionCall c(*this, fn, args, argc);
    return m_library.body(fn)(c);
}

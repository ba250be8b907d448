/*
 * Evaluates compiled condition trees against the report tables of one object and year, and writes
 * the lines for the checks that fail. value() walks a node tree recursively; operand() turns an
 * operand reference into columns of cell values, and binary nodes combine two such values column
 * by column and element by element, cycling the shorter side. failures() evaluates both sides of
 * each check, compares every element with compareNumbers, and adds one line per failing element,
 * with numbers formatted by ControlNumber. An operand that cannot be resolved throws
 * OperandFailure, which ends the evaluation of the whole condition.
 */
#include "medstat/ConditionEvaluator.h"

#include "medstat/ReportTree.h"
#include "book/format/BookLocale.h"
#include "book/formula/NumberCompare.h"

#include <cmath>

OperandFailure::OperandFailure(const QString& text)
    : std::runtime_error(text.toStdString()), m_text(text) {}

QString ControlNumber(double x) {
    // Rounds to two decimals, then strips trailing zeros and a bare point: 2.499 becomes 2.5,
    // printed "2.50", then shown as "2.5"; 3.0 is shown as "3".
    double r = std::round(x * 100.0) / 100.0;
    if (r == 0)
        r = 0; // no "-0"
    QString s = QString::number(r, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    // The separator is swapped only after the chopping, because the chopping looks for '.'.
    s.replace(u'.', BookLocale::decimalSeparator());
    return s;
}

QString WrittenForm(const ConditionNode& node) {
    switch (node.kind) {
    case NodeKind::Literal:
        return node.token;
    case NodeKind::Operand: {
        const OperandRef& o = node.operand;
        // An operand with neither form nor rows text is written as its raw token; any other is
        // rebuilt from its component texts.
        if (o.formText.isEmpty() && o.rowsText.isEmpty())
            return node.token;
        QString s = QStringLiteral("ф") + o.formText + QStringLiteral(" таб. ") + o.tableText +
                    QStringLiteral(" стр. ") + o.rowsText + QStringLiteral(" гр. ") + o.colsText;
        if (o.yearForm)
            s += o.currentYear ? QStringLiteral(" Тек.год") : QStringLiteral(" Пред.год");
        return s;
    }
    case NodeKind::Negate:
        return QStringLiteral("(-") + WrittenForm(*node.right) + u')';
    default:
        // Every binary node is wrapped in its own parentheses, so the written nesting follows the
        // tree exactly.
        return u'(' + WrittenForm(*node.left) + node.token + WrittenForm(*node.right) + u')';
    }
}

QString WrittenForm(const ConditionCheck& check) {
    if (check.op == CompareOp::Interval)
        return u'(' + WrittenForm(*check.left) + QStringLiteral(") не попадает в интервал от ") +
               check.loText + QStringLiteral(" до ") + check.hiText;
    return u'(' + WrittenForm(*check.left) + check.opToken + WrittenForm(*check.right) + u')';
}

ConditionValue ConditionEvaluator::operand(const OperandRef& ref) const {
    auto fail = [&]() {
        return OperandFailure(QStringLiteral("Ошибка в условии ") + ref.written +
                              QStringLiteral("\r\n"));
    };
    // A reference that could not be read at compile time fails here, with the same message as an
    // operand that has no values.
    if (!ref.readable)
        throw fail();
    // The year selector picks the control year or the one before it; the year code is used as
    // given, with 1 subtracted for the previous year.
    const int year = ref.currentYear ? m_year : m_year - 1;
    const ReportTable* table = m_report.find(year, m_object, ref.form, ref.table);
    if (!table)
        throw fail();
    // The rows the operand names, with their signs, found once for every column.
    thread_local std::vector<std::pair<const ReportRow*, int>> rows;
    // The buffer is thread_local and reused, so clearing it keeps rows of an earlier operand out
    // of this one.
    rows.clear();
    for (const ReportRow& row : table->rows) {
        int sign = 0;
        for (const SpecItem& it : ref.rows) {
            // The code check sits inside the item loop, so a row without a numeric code throws
            // only when the operand names at least one row item. With no items, every sign stays 0
            // and the empty-rows check below throws.
            if (!row.numeric)
                throw fail(); // a row the operand could name needs its code
            // The first item whose range holds the row decides its sign. With items 100…200 (+)
            // and then 150 (−), row 150 is added.
            if (row.number >= it.lo && row.number <= it.hi) {
                sign = it.sign;
                break;
            }
        }
        if (sign != 0)
            rows.emplace_back(&row, sign);
    }
    if (rows.empty())
        throw fail();
    ConditionValue out;
    out.reserve(ref.cols.size());
    for (int c : ref.cols) {
        // A column outside 1…kReportColumns fails the whole operand, because it indexes values
        // directly.
        if (c < 1 || c > kReportColumns)
            throw fail();
        ValueColumn col;
        col.number = c;
        // A summed operand keeps one signed total per column; otherwise each matched row gives one
        // value, in table order.
        if (ref.sum) {
            double total = 0;
            for (const auto& [row, sign] : rows)
                total += row->values[size_t(c - 1)] * sign;
            col.values.assign(1, total);
        } else {
            col.values.reserve(rows.size());
            for (const auto& [row, sign] : rows)
                col.values.push_back(row->values[size_t(c - 1)] * sign);
        }
        out.push_back(std::move(col));
    }
    if (out.empty())
        throw fail();
    return out;
}

ConditionValue ConditionEvaluator::value(const ConditionNode& node) const {
    switch (node.kind) {
    case NodeKind::Literal:
        // A literal is a single column numbered 1 holding one value, so the broadcasting below
        // applies it to every element.
        return ConditionValue{ValueColumn{1, {node.literal}}};
    case NodeKind::Operand:
        return operand(node.operand);
    case NodeKind::Negate: {
        ConditionValue v = value(*node.right);
        for (ValueColumn& c : v)
            for (double& x : c.values)
                x = -x;
        return v;
    }
    default:
        break;
    }
    // The result takes the shape of the left side. Column k uses right column k mod its count, and
    // element i uses element i mod the count. A literal therefore applies to every element; with 3
    // left columns and 2 right, the third left column uses the first right column.
    ConditionValue left = value(*node.left);
    const ConditionValue right = value(*node.right);
    for (size_t k = 0; k < left.size(); ++k) {
        const std::vector<double>& r = right[k % right.size()].values;
        std::vector<double>& l = left[k].values;
        for (size_t i = 0; i < l.size(); ++i) {
            const double b = r[i % r.size()];
            switch (node.kind) {
            case NodeKind::Add:
                l[i] += b;
                break;
            case NodeKind::Sub:
                l[i] -= b;
                break;
            case NodeKind::Mul:
                l[i] *= b;
                break;
            default:
                // Division by zero gives 0 instead of an infinity or NaN.
                l[i] = b == 0 ? 0 : l[i] / b;
                break;
            }
        }
    }
    return left;
}

QString ConditionEvaluator::failures(const Condition& condition) const {
    QString lines;
    for (const ConditionCheck& check : condition.checks) {
        const ConditionValue left = value(*check.left);
        ConditionValue right;
        // An interval check has no right node; right stays empty and is never indexed, since the
        // interval branch continues before using it.
        if (check.op != CompareOp::Interval)
            right = value(*check.right);
        for (size_t k = 0; k < left.size(); ++k) {
            // The bracketed number is the 1-based position of the column in the value, not its
            // report column number.
            auto head = [k] { return QStringLiteral(" Ошибка[%1]: ").arg(k + 1); };
            const std::vector<double>& l = left[k].values;
            for (size_t i = 0; i < l.size(); ++i) {
                const double a = l[i];
                if (check.op == CompareOp::Interval) {
                    // A value below lo or above hi fails, and the line shows the bounds it should
                    // have kept, as lo <= value <= hi.
                    if (compareNumbers(a, check.lo) < 0 || compareNumbers(a, check.hi) > 0)
                        lines += check.written + head() + ControlNumber(check.lo) +
                                 QStringLiteral(" <= ") + ControlNumber(a) +
                                 QStringLiteral(" <= ") + ControlNumber(check.hi) +
                                 QStringLiteral("\r\n");
                    continue;
                }
                const std::vector<double>& rc = right[k % right.size()].values;
                const double b = rc[i % rc.size()];
                // As the table's own conditions: 0,1+0,2 equals 0,3.
                const int order = compareNumbers(a, b);
                bool holds = true;
                // Equal, the default case, keeps this sign.
                const char* op = " = ";
                switch (check.op) {
                case CompareOp::Less:
                    holds = order < 0;
                    op = " < ";
                    break;
                case CompareOp::Greater:
                    holds = order > 0;
                    op = " > ";
                    break;
                case CompareOp::LessEqual:
                    holds = order <= 0;
                    op = " <= ";
                    break;
                case CompareOp::GreaterEqual:
                    holds = order >= 0;
                    op = " >= ";
                    break;
                default:
                    holds = order == 0;
                    break;
                }
                if (holds)
                    continue;
                // A failed equality with zero gets the short form, the left side and its value,
                // with no column number.
                if (check.op == CompareOp::Equal && b == 0)
                    lines += check.leftWritten + u'=' + ControlNumber(a) + QStringLiteral("\r\n");
                else
                    lines += check.written + head() + ControlNumber(a) + QLatin1String(op) +
                             ControlNumber(b) + QStringLiteral("\r\n");
            }
        }
    }
    return lines;
}

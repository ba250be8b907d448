/*
 * Parses a COUNTIF/SUMIF condition once into a comparison and either a number, a plain text or a
 * case-insensitive wildcard pattern, then answers match queries for number, text and empty cells.
 */
#include "book/formula/Criteria.h"

#include "book/formula/NumberCompare.h"
#include "book/format/BookLocale.h"
#include "book/format/EntryParser.h"

Criteria::Criteria(const QString& text, double number, bool isNumber) {
    if (isNumber) {
        m_numeric = true;
        m_number = number;
        return;
    }
    QString rest = text;
    static const struct {
        const char* op;
        Op cmp;
    } ops[] = {{"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
               {"<", Op::Lt},  {">", Op::Gt},  {"=", Op::Eq}};
    // Two-character operators come before their one-character prefixes, so "<=5" reads as Le and
    // not as Lt with "=5".
    for (const auto& o : ops) {
        if (rest.startsWith(QLatin1String(o.op))) {
            m_cmp = o.cmp;
            rest = rest.mid(qsizetype(strlen(o.op)));
            break;
        }
    }
    double v;
    // Text after the operator that parses as a number makes the condition numeric: ">=10" compares
    // against 10.
    if (EntryParser::parseNumber(rest, v)) {
        m_numeric = true;
        m_number = v;
        return;
    }
    m_text = rest;
    // The anchored pattern must match the whole text, so "a*" matches "abc" but not "cab".
    if (rest.contains('*') || rest.contains('?')) {
        m_wildcard = true;
        QString re;
        for (QChar c : rest) {
            if (c == '*')
                re += QLatin1String(".*");
            else if (c == '?')
                re += '.';
            else
                re += QRegularExpression::escape(QString(c));
        }
        m_pattern = QRegularExpression(QRegularExpression::anchoredPattern(re),
                                       QRegularExpression::CaseInsensitiveOption);
    }
}

bool Criteria::matchesNumber(double x) const {
    // A text criterion matches no number except under <>.
    if (!m_numeric)
        return m_cmp == Op::Ne;
    return comparisonHolds(m_cmp, compareNumbers(x, m_number));
}

bool Criteria::matchesText(const QString& s) const {
    if (m_numeric) {
        return m_cmp == Op::Ne;
    }
    if (m_wildcard) {
        const bool m = m_pattern.match(s).hasMatch();
        // Wildcards work only with = and <>; with <, > and the like they never match.
        return m_cmp == Op::Ne ? !m : (m_cmp == Op::Eq && m);
    }
    return comparisonHolds(m_cmp, BookLocale::compareText(s, m_text));
}

bool Criteria::matchesEmpty() const {
    if (m_numeric)
        return m_cmp == Op::Ne;
    // An empty cell matches an empty criterion only under =, and any non-empty text criterion only
    // under <>.
    return m_text.isEmpty() ? m_cmp == Op::Eq : m_cmp == Op::Ne;
}

#pragma once

#include "book/formula/FormulaCode.h"

#include <QRegularExpression>
#include <QString>

// A COUNTIF/SUMIF condition: ">5", "<>x", "=abc", "a*", or a plain value.
class Criteria {
public:
    // `isNumber` tells whether the condition came as a number rather than a text.
    Criteria(const QString& text, double number, bool isNumber);

    bool matchesNumber(double x) const;
    bool matchesText(const QString& s) const;
    bool matchesEmpty() const;

private:
    Op m_cmp = Op::Eq; // one of the comparisons
    bool m_numeric = false;
    double m_number = 0;
    QString m_text;
    bool m_wildcard = false;
    QRegularExpression m_pattern;
};

/*
 * Exercises the condition language. CompileCondition turns a text into a Condition.
 * ConditionEvaluator, bound to a ReportTree, object 25 and year 4, either computes an operand's
 * values or returns the failing checks as protocol lines. The fixture fills the report and sets
 * the decimal separator to a comma before each test, and expected texts such as '1,5' and 12,35
 * rely on that. Compile errors arrive as ConditionError, carrying a message and a 1-based position
 * that counts the two leading spaces every condition text has. Unreadable operands raise
 * OperandFailure at evaluation time.
 */
#include "medstat/ConditionCompiler.h"
#include "medstat/ConditionEvaluator.h"
#include "medstat/ReportTree.h"
#include "book/format/BookLocale.h"

#include <gtest/gtest.h>

namespace {

// Year 4, object 25, form 1, table 1001: rows "001" … "005" whose column c holds
// row * 10 + c; year 3 holds the same rows times 2.
class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        BookLocale::setDecimalSeparator(u',');
        for (int year : {3, 4})
            for (int r = 1; r <= 5; ++r) {
                // Index c holds column c + 1, so row 1 column 1 is 11 and row 3 column 2 is 32. In
                // year 3 these become 22 and 64.
                std::array<double, kReportColumns> v{};
                for (int c = 0; c < kReportColumns; ++c)
                    v[size_t(c)] = (r * 10 + c + 1) * (year == 3 ? 2 : 1);
                // Row codes come out as "001" to "005", matching the three-character row field the
                // conditions name.
                m_report.add(year, 25, 1, 1001, QStringLiteral("00%1").arg(r), v);
            }
    }
    ConditionValue value(const QString& expr) {
        // Wraps a bare operand as the left side of a full "…='0'*" condition so it compiles, then
        // evaluates only that left side.
        const Condition c = CompileCondition(QStringLiteral("  ") + expr + QStringLiteral("='0'*"));
        return ConditionEvaluator(m_report, 25, 4).value(*c.checks[0].left);
    }
    QString failures(const QString& text) {
        return ConditionEvaluator(m_report, 25, 4).failures(CompileCondition(text));
    }
    // Takes the values of the first column of the result.
    std::vector<double> first(const QString& expr) { return value(expr).at(0).values; }
    ReportTree m_report;
};

} // namespace

TEST_F(Conditions, RowListsSumAndSubtract) {
    // Operand fields are form, table, rows, columns. "1.3" lists rows 1 and 3 of column 2 (12 and
    // 32), "1+3" sums them to 44, "1П5" sums rows 1 to 5, and "1:5" lists them.
    EXPECT_EQ(first("001,1001,1.3,2"), (std::vector<double>{12, 32}));
    EXPECT_EQ(first("001,1001,1+3,2"), (std::vector<double>{44}));
    EXPECT_EQ(first("001,1001,1-3,2"), (std::vector<double>{12 - 32}));
    EXPECT_EQ(first("001,1001,1П5,1"), (std::vector<double>{11 + 21 + 31 + 41 + 51}));
    EXPECT_EQ(first("001,1001,1:5,1"), (std::vector<double>{11, 21, 31, 41, 51}));
    // After a range the next item counts positively whatever came before.
    EXPECT_EQ(first("001,1001,1:2+4,1"), (std::vector<double>{11, 21, 41}));
    // Columns "3:4.1" give three results in that order. Each result carries its column number, and
    // the last one holds row 2 of column 1, which is 21.
    const ConditionValue cols = value("001,1001,2,3:4.1");
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].number, 3);
    EXPECT_EQ(cols[2].number, 1);
    EXPECT_EQ(cols[2].values, (std::vector<double>{21}));
}

TEST_F(Conditions, PrecedenceParenthesesAndUnaryMinus) {
    // X is multiplication and binds tighter than +, so without parentheses only 21 is doubled.
    EXPECT_EQ(first("001,1001,1,1+001,1001,2,1X'2'"), (std::vector<double>{11 + 21 * 2}));
    EXPECT_EQ(first("(001,1001,1,1+001,1001,2,1)X'2'"), (std::vector<double>{(11 + 21) * 2}));
    // Subtraction and division group from the left: 10-4-3 = 3 and 12/3/2 = 2. Division by zero
    // yields 0 rather than an error.
    EXPECT_EQ(first("'10'-'4'-'3'"), (std::vector<double>{3}));
    EXPECT_EQ(first("'12'/'3'/'2'"), (std::vector<double>{2}));
    EXPECT_EQ(first("'5'/'0'"), (std::vector<double>{0}));
    // Unary minus applies to the first term only: -5+2 = -3.
    EXPECT_EQ(first("-'5'+'2'"), (std::vector<double>{-3}));
    EXPECT_EQ(first("'2'X-('1'+'2')"), (std::vector<double>{-6}));
    EXPECT_EQ(first("'1,5'X'2'"), (std::vector<double>{3}));
}

TEST_F(Conditions, ShorterRightSidesRepeatCyclically) {
    // Two columns of two rows against one column of one row.
    const ConditionValue v = value("001,1001,1.2,1:2-001,1001,1,1");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].values, (std::vector<double>{0, 10}));
    EXPECT_EQ(v[1].values, (std::vector<double>{1, 11}));
}

TEST_F(Conditions, FailureLinesOfEachOperator) {
    // A failure line repeats the condition in parentheses, then the failing values. The bracket
    // number follows the column list rather than the rows: columns 1.2 fail on the second and give
    // [2], while rows 1:2 of one column give [1].
    EXPECT_EQ(failures("  001,1001,1,1>'11'*"),
              QStringLiteral("(ф001 таб. 1001 стр. 1 гр. 1>011) Ошибка[1]: 11 > 11\r\n"));
    EXPECT_TRUE(failures("  001,1001,1,1=<'11'*").isEmpty());
    // The message shows values rounded to two decimals, so 12,345 appears as 12,35. Only row 1's
    // value 11 fails, since 21 >= 12,345 holds.
    EXPECT_EQ(
        failures("  001,1001,1:2,1=>'12,345'*"),
        QStringLiteral("(ф001 таб. 1001 стр. 1:2 гр. 1=>012,345) Ошибка[1]: 11 >= 12,35\r\n"));
    EXPECT_EQ(failures("  001,1001,1,1.2<'12'*"),
              QStringLiteral("(ф001 таб. 1001 стр. 1 гр. 1.2<012) Ошибка[2]: 12 < 12\r\n"));
    // "=" against 0: the left side, "=", the value, without the word "Ошибка".
    EXPECT_EQ(failures("  001,1001,1,1='0'*"),
              QStringLiteral("ф001 таб. 1001 стр. 1 гр. 1=11\r\n"));
    EXPECT_EQ(failures("  001,1001,1,1='5'*"),
              QStringLiteral("(ф001 таб. 1001 стр. 1 гр. 1=05) Ошибка[1]: 11 = 5\r\n"));
    // An interval ";low;high" checks low <= value <= high, and row 2's 21 lies outside 0 to 20,5.
    EXPECT_EQ(failures("  001,1001,1:2,1;0;20,5*"),
              QStringLiteral("(ф001 таб. 1001 стр. 1:2 гр. 1) не попадает в интервал от 0 до 20,5 "
                             "Ошибка[1]: 0 <= 21 <= 20,5\r\n"));
    // A chain compares neighbours: 11 <= 21 holds, 21 <= 15 does not.
    EXPECT_EQ(failures("  001,1001,1,1<=001,1001,2,1<='15'*"),
              QStringLiteral("(ф001 таб. 1001 стр. 2 гр. 1<=015) Ошибка[1]: 21 <= 15\r\n"));
}

TEST_F(Conditions, YearFormSelectsThePreviousYear) {
    EXPECT_TRUE(IsYearForm(QStringLiteral("  (1,1,1001,1,1")));
    EXPECT_FALSE(IsYearForm(QStringLiteral("  001,1001,1,1")));
    // With a one-character form the plain form reads as the year form.
    EXPECT_TRUE(IsYearForm(QStringLiteral("  1,1001,1,1")));
    // In the year form, a leading 1 reads the current year and a leading 0 the previous one, so 11
    // is compared with the doubled 22.
    EXPECT_EQ(failures("  1,1,1001,1,1>=0,1,1001,1,1*"),
              QStringLiteral("(ф1 таб. 1001 стр. 1 гр. 1 Тек.год>=ф1 таб. 1001 стр. 1 гр. 1 "
                             "Пред.год) Ошибка[1]: 11 >= 22\r\n"));
    // The fifth component's "+" ends the operand only after the fourth comma.
    EXPECT_TRUE(failures("  1,1,1001,1+2,1=0,1,1001,1,1+'10'*").isEmpty());
}

TEST_F(Conditions, OperandsWithoutValuesFailWithTheirText) {
    // The cases are an unknown table (1002), a missing row (9), a column beyond the record (51), a
    // non-numeric row, and an operand without a column field.
    for (const char* bad : {"  1,1002,1,1>'0'*", "  001,1001,9,1>'0'*", "  001,1001,1,51>'0'*",
                            "  001,1001,a,1>'0'*", "  001,1001,1>'0'*"}) {
        const Condition c = CompileCondition(QString::fromUtf8(bad));
        try {
            ConditionEvaluator(m_report, 25, 4).failures(c);
            ADD_FAILURE() << bad;
        } catch (const OperandFailure& e) {
            // The expected text is the operand without its two leading spaces, cut at the ">".
            const QString op = QString::fromUtf8(bad).mid(2).section(u'>', 0, 0);
            EXPECT_EQ(e.text(), QStringLiteral("Ошибка в условии ") + op + QStringLiteral("\r\n"));
        }
    }
    // Another object has no report.
    EXPECT_THROW(ConditionEvaluator(m_report, 26, 4)
                     .failures(CompileCondition(QStringLiteral("  001,1001,1,1>'0'*"))),
                 OperandFailure);
}

TEST_F(Conditions, SyntaxErrorsNameTheirPosition) {
    auto error = [](const char* text) {
        try {
            CompileCondition(QString::fromUtf8(text));
        } catch (const ConditionError& e) {
            return QStringLiteral("%1@%2").arg(e.message()).arg(e.position());
        }
        return QStringLiteral("compiled");
    };
    // Position 3 is the first character after the two leading spaces.
    EXPECT_EQ(error("  >'1'*"), QStringLiteral("Неверное условие\r\n@3"));
    EXPECT_EQ(error("  'a'='1'*"),
              QStringLiteral("Синтаксическая ошибка в позиции 3: неверное число\r\n@3"));
    EXPECT_EQ(error("  ('1'+'2'='3'*"),
              QStringLiteral("Синтаксическая ошибка в позиции 11: нет закрывающей скобки\r\n@11"));
    // With no "*", the position is one past the last character: the text is 9 characters long, so
    // the error is at 10.
    EXPECT_EQ(error("  '1'='2'"),
              QStringLiteral("Синтаксическая ошибка в позиции 10: нет знака \"*\" в конце "
                             "условия\r\n@10"));
    EXPECT_EQ(error("  1,1,1,1;1;2"),
              QStringLiteral("Синтаксическая ошибка в позиции 14: нет знака \"*\" в конце "
                             "условия\r\n@14"));
    EXPECT_EQ(error("  '1'+'2'*"), QStringLiteral("Синтаксическая ошибка в позиции 10: нет знака "
                                                  "сравнения или интервала\r\n@10"));
    EXPECT_EQ(error("  '1'='2')*"),
              QStringLiteral("Синтаксическая ошибка в позиции 10: лишнее после условия\r\n@10"));
    // An X straight after "=" gives the general message at its own position, 7.
    EXPECT_EQ(error("  '1'=X'2'*"), QStringLiteral("Неверное условие\r\n@7"));
    EXPECT_EQ(
        error("  '1';a;2*"),
        QStringLiteral("Синтаксическая ошибка в позиции 7: неверные границы интервала\r\n@7"));
}

// Conditions a damaged or hostile file may hold: deep nesting is refused as too complex
// before the parser's stack runs out; columns beyond the record make the operand
// unreadable before any range is walked.
TEST_F(Conditions, HostileConditionsAreRefusedWithoutRunningAway) {
    auto error = [](const QString& text) {
        try {
            CompileCondition(text);
        } catch (const ConditionError& e) {
            return e.message();
        }
        return QStringLiteral("compiled");
    };
    const QString tooComplex =
        QStringLiteral("Условие слишком сложное: больше 1000 вложенных действий или сравнений\r\n");
    // Each of these texts (60000 parentheses, 60000 minuses, and 5000 chained "+" or "<=" steps)
    // goes past the limit of 1000 nested actions and is refused with the same message.
    EXPECT_EQ(error(QStringLiteral("  ") + QString(60000, u'(') + QStringLiteral("'1'='1'*")),
              tooComplex);
    EXPECT_EQ(error(QStringLiteral("  ") + QString(60000, u'-') + QStringLiteral("'1'='1'*")),
              tooComplex);
    QString chain = QStringLiteral("  '1'");
    for (int i = 0; i < 5000; ++i)
        chain += QStringLiteral("+'1'");
    EXPECT_EQ(error(chain + QStringLiteral("='1'*")), tooComplex);
    QString comparisons = QStringLiteral("  '1'");
    for (int i = 0; i < 5000; ++i)
        comparisons += QStringLiteral("<='1'");
    EXPECT_EQ(error(comparisons + u'*'), tooComplex);
    // As deep as allowed still compiles and evaluates.
    EXPECT_TRUE(failures(QStringLiteral("  ") + QString(999, u'-') + QStringLiteral("'1'='-1'*"))
                    .isEmpty());

    // Each column list names column 0, a fraction, or a column past the record, and each makes the
    // operand fail rather than be walked.
    for (const char* cols : {"1:2000000000", "2147483647", "0", "1.51", "50:51", "1:2147483647"}) {
        SCOPED_TRACE(cols);
        const QString op = QStringLiteral("001,1001,1,") + QLatin1String(cols);
        EXPECT_THROW(failures(QStringLiteral("  ") + op + QStringLiteral(">'0'*")), OperandFailure);
    }
    // Every column of the record named at once, and rows by a range past every row.
    EXPECT_EQ(value(QStringLiteral("001,1001,1:2000000000,1:50")).size(), size_t(kReportColumns));
}

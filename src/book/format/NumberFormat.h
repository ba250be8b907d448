#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A parsed number format ("General", "0.00", "#,##0", "mmm/yy", "# ??/??", sections
// separated by ";" …) that turns a cell value into its display text.
class NumberFormat {
public:
    explicit NumberFormat(const QString& pattern = QStringLiteral("General"));

    QString pattern() const { return m_pattern; }
    bool isGeneral() const;
    // True when the first section shows a date (day, month or year codes).
    bool isDate() const;
    bool isText() const;

    QString formatNumber(double value) const;
    QString formatText(const QString& text) const;
    // The colour the format gives `value` ("0.00;[Red]-0.00" paints negatives red); false
    // when its section names none.
    bool colorFor(double value, quint32* rgb) const;

    // General notation with up to `digits` significant digits.
    static QString general(double value, int digits = 15);
    // General notation shortened until `fits` accepts it: fewer decimals, then the
    // exponent form; empty when nothing fits.
    static QString generalToFit(double value, const std::function<bool(const QString&)>& fits);
    static QString scientific(double value, int digits);
    // General notation with "." whatever the display uses: the form files keep.
    static QString plain(double value, int digits = 15);
    // TRUE and FALSE constants as LibreOffice shows them in Russian: non-zero, zero.
    static QString booleanPattern();
    // Number of characters after the "." of the first section (0 without a ".").
    int decimals() const;

    enum class TokenKind {
        Literal,
        Digit,
        Point,
        Percent,
        Thousands,
        Date,
        Text,
        Fraction,
        Exponent
    };
    struct Token {
        TokenKind kind;
        QString text; // literal text, date code, or the placeholder character
    };
    struct Section {
        std::vector<Token> tokens;
        bool general = false;
        bool date = false;
        bool elapsed = false; // [h], [mm] or [ss]: a duration rather than a time of day
        bool text = false;
        bool fraction = false;
        bool thousands = false;
        QChar groupSeparator; // written in the format ("# ##0"); null: the locale's
        bool colored = false; // [Red], [Blue] …: the text is shown in `color`
        quint32 color = 0;
        bool exponent = false;
        int percent = 0;
        int intZeros = 0; // '0' placeholders before the point
        int decimals = 0; // placeholders after the point
        int fracNumDigits = 0;
        int fracDenDigits = 0;
    };

private:
    QString formatWith(const Section& s, double value, bool addMinus) const;
    QString formatDate(const Section& s, double value) const;
    QString formatElapsed(const Section& s, double value) const;
    QString formatFraction(const Section& s, double value, bool addMinus) const;
    static QString scientificPlain(double value, int digits);

    QString m_pattern;
    std::vector<Section> m_sections;
};

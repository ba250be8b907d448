/*
 * Converts cell number-format strings to and from the format window's kinds, and derives formats
 * for the digit buttons, the size window and the border panel. read classifies a format by tests
 * in a fixed order, build spells a Choice back, and apply uses both so an unchanged choice keeps
 * the original string. moreDigits and fewerDigits count decimals in a cell's displayed text.
 * sizeUnits and sizeShown convert millimetres or characters to and from stored units. applyBorder
 * sets thin sides cell by cell inside one beginUpdate/endUpdate pair.
 */
#include "table/FormatKinds.h"

#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <algorithm>
#include <cmath>

namespace {

// read recognises currency only by an exact match with this string.
const QString kCurrency = QStringLiteral("$#,##0.00_);($#,##0.00)");
const QString kFraction = QStringLiteral("# ??"
                                         "/??");

// Adds a negative section shown in red with a minus: "#.00" becomes "#.00;[Red]-#.00".
QString withRed(const QString& s, bool red) {
    return red ? s + QStringLiteral(";[Red]-") + s : s;
}

// Counts the 0 or # characters right after the first "." of the first section: "#.00;[Red]-#.00"
// gives 2, "0%" gives 0.
int decimalsOf(const QString& format) {
    const QString first = format.section(QLatin1Char(';'), 0, 0);
    const int dot = int(first.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < first.size() && (first[i] == '0' || first[i] == '#'); ++i)
        ++n;
    return n;
}

} // namespace

QStringList FormatKinds::kindNames() {
    return {QStringLiteral("Общий"),         QStringLiteral("Числовой"),
            QStringLiteral("Фиксированный"), QStringLiteral("Денежный"),
            QStringLiteral("Процентный"),    QStringLiteral("Дробный"),
            QStringLiteral("Дата"),          QStringLiteral("Текст")};
}

QStringList FormatKinds::description(Kind kind) {
    switch (kind) {
    case General:
        return {QStringLiteral("Общий формат используется для отображения как текстовых,"),
                QStringLiteral("так и числовых значений произвольного типа")};
    case Number:
        return {QStringLiteral("Представление чисел")};
    case Fixed:
        return {QStringLiteral("Представление целых чисел фиксированного размера"),
                QStringLiteral("(с видимыми лидирующими нулями)")};
    case Currency:
        return {QStringLiteral("Представление чисел в денежном формате"),
                QStringLiteral("(с двумя знаками после запятой и обозначением \"р.\")")};
    case Percent:
        return {QStringLiteral("Представление чисел в виде процента:"),
                QStringLiteral("число умножается на 100 и ставится знак %")};
    case Fraction:
        return {QStringLiteral("Представление чисел в виде дроби:"),
                QStringLiteral("пример: число \"0.25\" будет иметь вид \"1/4\"")};
    case Date:
        return {QStringLiteral("Представление даты по образцу")};
    case Text:
        return {
            QStringLiteral("Представление содержимого ячейки в виде последовательности символов.")};
    }
    return {};
}

QStringList FormatKinds::dateSamples() {
    return {QStringLiteral("01.01.98"),  QStringLiteral("01.01.2001"),
            QStringLiteral("янв.98"),    QStringLiteral("янв.2001"),
            QStringLiteral("январь 98"), QStringLiteral("январь 2001"),
            QStringLiteral("12 янв.98"), QStringLiteral("12 янв.2001")};
}

QStringList FormatKinds::datePatterns() {
    return {QStringLiteral("dd/mm/yy"),  QStringLiteral("dd/mm/yyyy"), QStringLiteral("mmm/yy"),
            QStringLiteral("mmm/yyyy"),  QStringLiteral("mmmm/yy"),    QStringLiteral("mmmm/yyyy"),
            QStringLiteral("dd/mmm/yy"), QStringLiteral("dd/mmm/yyyy")};
}

FormatKinds::Choice FormatKinds::read(const QString& format) {
    Choice c;
    const QString f = format.trimmed();
    if (f.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return c;
    if (f == QStringLiteral("@")) {
        c.kind = Text;
        return c;
    }
    // The tests run in order, so "0.00%" is Percent, not Fixed. A date not in datePatterns gets
    // dateSample -1, from indexOf.
    if (f.contains(QLatin1String("yy"))) {
        c.kind = Date;
        c.dateSample = int(datePatterns().indexOf(f));
        return c;
    }
    if (f.contains(QLatin1Char('%'))) {
        c.kind = Percent;
        return c;
    }
    if (f == kFraction) {
        c.kind = Fraction;
        return c;
    }
    if (f == kCurrency) {
        c.kind = Currency;
        return c;
    }
    // Zeros without "#" are a fixed width ("0.0" too): the digits are the whole format's.
    if (f.contains(QLatin1Char('0')) && !f.contains(QLatin1Char('#'))) {
        c.kind = Fixed;
        // The digits are the whole string's length, dot included: "000" gives 3 and "0.0" gives 3.
        c.digits = int(f.size());
        return c;
    }
    // Everything else is Number: "#.00;[Red]-#.00" reads as 2 digits with red negatives.
    c.kind = Number;
    c.digits = decimalsOf(f);
    c.redNegatives = f.contains(QLatin1String("[Red]"), Qt::CaseInsensitive);
    return c;
}

QString FormatKinds::build(const Choice& c) {
    switch (c.kind) {
    case General:
        return QStringLiteral("General");
    case Number: {
        // Decimals are clamped to 0–6: 2 gives "#.00", 0 gives "#".
        const int n = std::clamp(c.digits, 0, 6);
        QString s = QStringLiteral("#");
        if (n > 0)
            s += QLatin1Char('.') + QString(n, QLatin1Char('0'));
        return withRed(s, c.redNegatives);
    }
    case Fixed:
        // Fixed width is capped at 30 zeros; 1 or fewer digits gives "0".
        return c.digits <= 1 ? QStringLiteral("0")
                             : QString(std::min(c.digits, 30), QLatin1Char('0'));
    case Currency:
        return kCurrency;
    case Percent:
        return QStringLiteral("0%");
    case Fraction:
        return kFraction;
    case Date:
        // An out-of-range date index falls back to General.
        return c.dateSample >= 0 && c.dateSample < datePatterns().size()
                   ? datePatterns().at(c.dateSample)
                   : QStringLiteral("General");
    case Text:
        return QStringLiteral("@");
    }
    return QStringLiteral("General");
}

QString FormatKinds::apply(const QString& original, const Choice& choice) {
    const Choice was = read(original);
    // Example: "#,##0.00" reads as Number with 2 digits; an unchanged choice keeps the grouping,
    // while any change writes the built "#.00".
    if (was.kind == choice.kind && was.digits == choice.digits &&
        was.redNegatives == choice.redNegatives && was.dateSample == choice.dateSample)
        return original;
    return build(choice);
}

// The position (from 1) of the decimal separator in a displayed number, 0 without one.
static int separatorPosition(const QString& shown) {
    // indexOf gives -1 when there is no separator, which becomes 0.
    return int(shown.indexOf(BookLocale::decimalSeparator())) + 1;
}

QString FormatKinds::moreDigits(const QString& shown, const QString& current) {
    const int p = separatorPosition(shown);
    QString s = QStringLiteral("#.0");
    if (!shown.isEmpty() && p > 0)
        s = QStringLiteral("#.") + QString(int(shown.size()) - p + 1, QLatin1Char('0'));
    return withRed(s, current.contains(QLatin1String("Red")));
}

QString FormatKinds::fewerDigits(const QString& shown, const QString& current) {
    const int p = separatorPosition(shown);
    QString s = QStringLiteral("#");
    // One fewer decimal: "12,345" gives "#.00". With one decimal ("12,3", separator
    // second-to-last), it gives "#".
    if (!shown.isEmpty() && p > 0 && p != int(shown.size()) - 1)
        s = QStringLiteral("#.") +
            QString(std::max(0, int(shown.size()) - p - 1), QLatin1Char('0'));
    // A separator as the last character yields zero zeros and "#.", reduced here to "#".
    if (s == QStringLiteral("#."))
        s = QStringLiteral("#");
    return withRed(s, current.contains(QLatin1String("Red")));
}

bool FormatKinds::fontSizeValid(const QString& text, int* size) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Sizes 5 to 40 inclusive are accepted, and size is written only then and only when non-null.
    if (!ok || n < 5 || n > 40)
        return false;
    if (size)
        *size = n;
    return true;
}

bool FormatKinds::sizeUnits(const QString& text, bool height, int* units, QString* message) {
    bool ok = false;
    QString t = text.trimmed();
    // A comma is accepted as the decimal mark; negative values are refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = t.toDouble(&ok);
    if (!ok || v < 0) {
        *message = QStringLiteral("Ширина строки должна быть числом");
        return false;
    }
    // Millimetres to twips at 1440 per 25.4 mm (10 mm gives 566.93, stored as 567); characters
    // times 256 (12.5 gives 3200).
    const double u = height ? v / 25.4 * 1440 : v * 256;
    if (std::round(u) > 32767) {
        *message = height ? QStringLiteral("Высота строки не может быть больше 578 мм")
                          : QStringLiteral("Ширина колонки не может быть больше 127,99 символа");
        return false;
    }
    *units = int(std::round(u));
    return true;
}

QString FormatKinds::sizeShown(int units, bool height) {
    const double v = height ? units / 1440.0 * 25.4 : units / 256.0;
    // Inverse of sizeUnits, rounded to one decimal: 567 twips shows "10.0", 3200 shows "12.5".
    return QString::number(std::round(v * 10) / 10, 'f', 1);
}

void FormatKinds::applyBorder(Workbook& book, int sheet, const CellRange& range,
                              const QString& button) {
    const BorderSide thin{BorderStyle::Thin, 0};
    // An empty button counts as "SBno" and clears all four sides of every cell.
    const bool none = button == QLatin1String("SBno") || button.isEmpty();
    const bool out = button == QLatin1String("SBout") || button == QLatin1String("SBall");
    const bool inner = button == QLatin1String("SBin") || button == QLatin1String("SBall");
    book.beginUpdate();
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c) {
            const bool top = r == range.row1, bottom = r == range.row2;
            const bool left = c == range.col1, right = c == range.col2;
            book.setFormat(sheet, CellRange::cell(r, c), [&](CellFormat& f) {
                if (none) {
                    f.left = f.right = f.top = f.bottom = BorderSide();
                    return;
                }
                auto set = [&](BorderSide& side, bool edge, bool edgeButton) {
                    // A side on the range's outer edge becomes thin for "SBout", "SBall" or that
                    // edge's own button; an inner side becomes thin for "SBin" or "SBall". Other
                    // sides keep what they had. Example: "SBtop" on a 2×2 range touches only the
                    // top sides of the first row.
                    if ((edge && (out || edgeButton)) || (!edge && inner))
                        side = thin;
                };
                set(f.top, top, button == QLatin1String("SBtop"));
                set(f.bottom, bottom, button == QLatin1String("SBbtm"));
                set(f.left, left, button == QLatin1String("SBlft"));
                set(f.right, right, button == QLatin1String("SBrt"));
            });
        }
    book.endUpdate();
}

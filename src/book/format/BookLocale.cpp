/*
 * Keeps the separators in file-scope variables that the getters and setters read and write
 * directly, and keeps one collator shared by compareText and setCollationLocale. adopt derives
 * both separators from a locale, with fallbacks when the locale's string is not a single
 * character, then points the collator at the same locale.
 */
#include "book/format/BookLocale.h"

#include <QCollator>

#include <memory>

namespace {
QChar g_decimal = '.';
QChar g_thousands = ',';
QChar g_date = '.';

// Built on the first call with the default QLocale; setCollationLocale later only swaps its locale
// and keeps it case-insensitive.
QCollator& collator() {
    static std::unique_ptr<QCollator> c;
    if (!c) {
        c = std::make_unique<QCollator>(QLocale());
        c->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *c;
}
} // namespace

namespace BookLocale {

QChar decimalSeparator() {
    return g_decimal;
}
void setDecimalSeparator(QChar c) {
    g_decimal = c;
}
QChar thousandsSeparator() {
    return g_thousands;
}
void setThousandsSeparator(QChar c) {
    g_thousands = c;
}
QChar dateSeparator() {
    return g_date;
}
void setDateSeparator(QChar c) {
    g_date = c;
}

void adopt(const QLocale& locale) {
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    g_decimal = decimal.size() == 1 ? decimal[0] : QChar('.');
    // A group separator that is missing, longer than one character or equal to the decimal one
    // becomes a plain space.
    g_thousands = group.size() == 1 && group[0] != g_decimal ? group[0] : QChar(' ');
    // The narrow no-break space of some locales has no place in Windows-1251.
    if (g_thousands == QChar(0x202F))
        g_thousands = QChar(0xA0);
    setCollationLocale(locale);
}

void adoptProgramLocale() {
    adopt(QLocale(QLocale::Russian, QLocale::Russia));
}

int compareText(const QString& a, const QString& b) {
    const int c = collator().compare(a, b);
    // Only texts equal but for case compare equal.
    return c != 0 ? c : a.compare(b, Qt::CaseInsensitive);
}

void setCollationLocale(const QLocale& locale) {
    collator().setLocale(locale);
}

} // namespace BookLocale

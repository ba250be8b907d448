/*
 * Small string, number and path helpers that do not depend on one another except through Spaces,
 * RepeatChar and lastSeparator. Counts of zero or below give empty results instead of errors.
 */
#include "core/Helpers.h"

#include "core/Prompter.h"

#include <QLocale>

#include <cmath>

bool IsBlank(const QString& text) {
    // Any code up to 32, control characters included, counts as blank; an empty text is blank.
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

QString LeftPart(const QString& text, int n) {
    return n <= 0 ? QString() : text.left(n);
}

QString RightPart(const QString& text, int n) {
    return n <= 0 ? QString() : text.right(n);
}

QString PadRight(const QString& text, int width) {
    return text.size() >= width ? text : text + Spaces(width - int(text.size()));
}

QString PadLeft(const QString& text, int width) {
    return text.size() >= width ? text : Spaces(width - int(text.size())) + text;
}

QString Spaces(int n) {
    return RepeatChar(u' ', n);
}

QString RepeatChar(QChar c, int n) {
    return n <= 0 ? QString() : QString(n, c);
}

int TruncToInt(double x) {
    return TruncToInt(x, AppPrompter());
}

int TruncToInt(double x, Prompter& prompter) {
    // NaN and magnitudes from 2^31 up are refused; -3.7 gives -3.
    if (std::isnan(x) || std::fabs(x) >= 2147483648.0) {
        prompter.error(QStringLiteral("Слишком большое вещественное число"));
        return 0;
    }
    return static_cast<int>(std::trunc(x));
}

QString CodeText(double code) {
    // Up to 15 significant digits in the C locale, so the decimal point is always '.'.
    return QLocale::c().toString(code, 'g', 15);
}

static qsizetype lastSeparator(const QString& path) {
    // -1 when neither separator occurs; "C:\a/b.txt" gives 4.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

QString FileNamePart(const QString& path) {
    // With no separator the whole path is the file name, and FolderPart gives an empty text.
    return path.mid(lastSeparator(path) + 1);
}

QString FolderPart(const QString& path) {
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

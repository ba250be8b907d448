/*
 * Holds the shared dialog parameters and the checks that turn typed form, cut, year, table and row
 * codes into the fixed-width strings the report file stores. Each check returns false with its
 * message in error and leaves out untouched.
 */
#include "medstat/MedstatParams.h"

// One instance for the whole program, created on the first call; every caller gets the same object
// and sees the others' changes.
MedstatParams& MedstatParams::current() {
    static MedstatParams params;
    return params;
}

namespace {

// A code of at most `width` characters, zeros put before it to make it that wide.
bool zeroPadded(const QString& text, qsizetype width, const QString& missing,
                const QString& tooLong, QString& out, QString& error) {
    if (text.isEmpty()) {
        error = missing;
        return false;
    }
    if (text.size() > width) {
        error = tooLong;
        return false;
    }
    // Pads on the left: "7" with width 3 becomes "007".
    out = QString(width - text.size(), u'0') + text;
    return true;
}

} // namespace

namespace MedstatCodes {

bool form(const QString& text, QString& out, QString& error) {
    return zeroPadded(text, 3, QStringLiteral("Не задан код формы!"),
                      QStringLiteral("Код формы не должен превышать трех знаков!"), out, error);
}

bool cut(const QString& text, QString& out, QString& error) {
    if (text.size() > 2) {
        error = QStringLiteral("Код разреза не должен превышать двух знаков!");
        return false;
    }
    // The cut always becomes four characters: empty gives "0000", "5" gives "0500", "12" gives
    // "1200".
    if (text.isEmpty())
        out = QStringLiteral("0000");
    else if (text.size() == 1)
        out = QStringLiteral("0") + text + QStringLiteral("00");
    else
        out = text + QStringLiteral("00");
    return true;
}

bool year(const QString& text, QString& out, QString& error) {
    return zeroPadded(text, 2, QStringLiteral("Не задан год!"),
                      QStringLiteral("Год записывается двумя знаками!"), out, error);
}

// Codes of four or five characters are padded to six, so "1002" becomes "001002"; other lengths,
// including more than six, pass unchanged.
QString tableCode(const QString& kodAlt) {
    const QString t = kodAlt.trimmed();
    if (t.size() == 4)
        return QStringLiteral("00") + t;
    if (t.size() == 5)
        return QStringLiteral("0") + t;
    return t;
}

// Codes of one or two characters are padded to three, so "7" becomes "007"; empty and longer codes
// pass unchanged.
QString rowCode(const QString& code) {
    if (code.size() == 1)
        return QStringLiteral("00") + code;
    if (code.size() == 2)
        return QStringLiteral("0") + code;
    return code;
}

} // namespace MedstatCodes

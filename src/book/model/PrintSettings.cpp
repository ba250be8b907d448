/*
 * Expands the & codes of a header or footer text in one left-to-right pass and copies every other
 * character as it is.
 */
#include "book/model/PrintSettings.h"

QString PrintSettings::expandCodes(const QString& text, int page, int pages,
                                   const QString& sheetName, const QDateTime& now) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A lone & at the very end of the text is kept as it is.
        if (ch != '&' || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        // Codes are case-insensitive, so "&p" works like "&P".
        const QChar code = text[i + 1].toUpper();
        ++i;
        if (code == 'T')
            out += now.time().toString(QStringLiteral("HH:mm"));
        else if (code == 'D')
            out += now.date().toString(QStringLiteral("dd.MM.yyyy"));
        else if (code == 'P')
            out += QString::number(page);
        else if (code == 'N')
            out += QString::number(pages);
        else if (code == 'A')
            out += sheetName;
        else if (code == '&')
            out += '&';
        else {
            // An unknown code keeps both characters, so "&X" stays "&X".
            out += '&';
            out += text[i];
        }
    }
    return out;
}

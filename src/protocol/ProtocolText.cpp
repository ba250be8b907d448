/*
 * Formats a date as day, month and four-digit year joined by the program's date separator.
 */
#include "protocol/ProtocolText.h"

#include "core/AppContext.h"

QString ProtocolDate(const QDate& date) {
    const QString sep(AppContext::dateSeparator());
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep +
                         QStringLiteral("yyyy"));
}

/*
 * Each refusal text is built by joining fixed Russian words with the user, the action or the
 * database. The server's own message, when given, is added after a blank line ("\r\n\r\n"). An
 * empty server text adds nothing, not even the line breaks.
 */
#include "core/RightsText.h"

namespace RightsText {

QString forbidden(const QString& user, const QString& ending) {
    return QStringLiteral("Пользователю ") + user + ending;
}

QString lacking(const QString& what, const QString& serverText) {
    QString text = QStringLiteral("Пользователь не имеет прав") + what;
    if (!serverText.isEmpty())
        text += QStringLiteral("\r\n\r\n") + serverText;
    return text;
}

QString noAccess(const QString& user, const QString& database, const QString& serverText) {
    QString text = QStringLiteral("Пользователь ") + user +
                   QStringLiteral(" лишен доступа к таблицам БД ") + database +
                   QStringLiteral("\r\nОбратитесь к администратору сервера");
    if (!serverText.isEmpty())
        text += QStringLiteral("\r\n\r\n") + serverText;
    return text;
}

} // namespace RightsText

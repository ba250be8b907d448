/*
 * Decides which user names the rights dialog acts on and runs the grant. apply() checks the name
 * again, refuses bad names and keeps the dialog open for them. It then runs UserRights::Apply and
 * reports a failure against the database that caused it.
 */
#include "catalogue/IBRightsController.h"

#include "outline/ChangeFlags.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

bool IBRightsController::offersLevel(const QString& typed) {
    const QString name = typed.trimmed();
    // The name is trimmed and then compared in upper case, so " sysdba " is refused just like
    // "SYSDBA".
    return !name.isEmpty() && name.toUpper() != QLatin1String("SYSDBA");
}

bool IBRightsController::apply(const QString& typed, UserRights::Level level) {
    // Nothing to do counts as done, so the dialog closes.
    if (!offersLevel(typed))
        return true;
    const QString name = typed.trimmed();
    if (!UserRights::IsValidUserName(name)) {
        m_prompter.error(QStringLiteral("Недопустимое имя пользователя: ") + name +
                         QStringLiteral("\r\nИмя пользователя сервера состоит из латинских букв, "
                                        "цифр и знаков _ и $, начинается с буквы и не длиннее "
                                        "31 знака"));
        return false;
    }
    const UserRights::Result result = UserRights::Apply(m_dm, name, level);
    if (!result.ok) {
        // A result tag of 1 points the message at dbTab; any other tag points it at dbMain.
        const DbConnection& failed = result.tag == 1 ? m_dm.dbTab : m_dm.dbMain;
        m_prompter.error(
            WithServerText(QStringLiteral("Нарушена структура БД ") + failed.database() +
                               QStringLiteral("\r\nДальнейшая работа с ней невозможна"),
                           result.serverText));
    }
    // A failed grant still returns true: the error is shown and the dialog closes.
    return true;
}

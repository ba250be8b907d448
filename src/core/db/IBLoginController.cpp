/*
 * Implements the dialog logic without widgets: the request picks the main or the table database,
 * loadFromSettings() fills the fields from that database's process-wide settings, the dialog edits
 * them, and apply() reconnects that database's connection with them and then saves them. Within
 * apply() the password is checked before anything else, a failed reconnection closes the
 * connection and returns false, and a failed save still returns true.
 */
#include "core/db/IBLoginController.h"

#include "core/AppContext.h"
#include "core/db/DbError.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <QFileInfo>

IBLoginController::IBLoginController(TdmMSSQL& dm, LoginRequest request)
    : m_dm(dm), m_request(std::move(request)) {}

void IBLoginController::loadFromSettings() {
    const ConnectionSettings& s = AppContext::settings();
    const bool tab = m_request.which == DatabaseTag::Tab;
    m_path = tab ? s.tabPath : s.mainPath;
    m_user = tab ? s.tabUser : s.mainUser;
    m_password = tab ? s.tabPassword : s.mainPassword;
}

bool IBLoginController::applyEnabled() const {
    // A user is needed in every mode; a blank path is allowed only in UserChange mode.
    if (IsBlank(m_user))
        return false;
    return m_request.mode == LoginMode::UserChange || !IsBlank(m_path);
}

QString IBLoginController::reasonText() const {
    if (m_request.reason.trimmed().isEmpty())
        return {};
    return QStringLiteral("Не удалось соединиться с БД: ") + m_request.reason.trimmed();
}

QString IBLoginController::browseCaption() const {
    return m_request.which == DatabaseTag::Tab
               ? QStringLiteral("Поиск базы табличных материалов ЗЕМРАКа")
               : QStringLiteral("Поиск фактографической БД ЗЕМРАКа");
}

bool IBLoginController::browse(Prompter& prompter) {
    // The file dialog opens in the folder of the current path, or with no folder when the path is
    // empty.
    const QString folder = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    const QString chosen = prompter.openFileName(browseCaption(), folder, fileFilter());
    if (chosen.isEmpty())
        return false;
    m_path = chosen;
    return true;
}

bool IBLoginController::apply() {
    DbConnection& connection = m_dm.connection(m_request.which);
    // The check comes before reconnect() so that a refused password leaves the connection and the
    // configuration file untouched.
    if (!CanStorePassword(m_password)) {
        m_dm.prompter().error(passwordNotStorableText());
        return false;
    }
    try {
        m_dm.reconnect(connection, m_path, m_password, m_user);
    } catch (const DbError& e) {
        // Closed so that no half-opened connection is left behind after the server refused it.
        connection.close();
        m_dm.prompter().plain(QStringLiteral("Не удалось соединиться с БД\r\n\r\n") + e.message());
        return false;
    }
    QString why;
    if (!m_dm.SaveConnectionConfig(connection, &why)) {
        // The connection works; keep what the user gave for this run at least.
        ConnectionSettings& s = AppContext::settings();
        const bool tab = m_request.which == DatabaseTag::Tab;
        (tab ? s.tabPath : s.mainPath) = m_path;
        (tab ? s.tabUser : s.mainUser) = m_user;
        (tab ? s.tabPassword : s.mainPassword) = m_password;
        m_dm.prompter().error(QStringLiteral("Не удалось записать настройки в файл ") +
                              AppContext::configPath() + QStringLiteral("\r\n\r\n") + why);
        return true;
    }
    // The configuration is read again only after a successful save; the branch above writes the
    // fields into the settings itself.
    m_dm.ReadConfig();
    return true;
}

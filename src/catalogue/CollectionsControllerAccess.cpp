// The administrator's commands, the directory menu and the switching of
// databases and users.
#include "catalogue/CollectionsController.h"

#include "core/Prompter.h"
#include "core/db/DbStatement.h"
#include "core/db/StoredFlag.h"
#include "core/db/TdmMSSQL.h"

// The fact-database user name is upper-cased before the comparison, so "sysdba" or "SysDba" counts
// as the administrator too.
bool CollectionsController::isAdministrator() const {
    return m_dm.dbMain.userName().toUpper() == QLatin1String("SYSDBA");
}

bool CollectionsController::administratorOnly(const QString& what) {
    if (isAdministrator())
        return true;
    m_prompter.info(what + QStringLiteral("\r\nимеет право только администратор БД (SYSDBA)"));
    return false;
}

bool CollectionsController::mayChangeComposition() {
    return administratorOnly(QStringLiteral("Изменить состав справочников"));
}

bool CollectionsController::mayChangePeriods() {
    return administratorOnly(QStringLiteral("Изменить периоды хранения"));
}

// Rows whose column 0 is 1 are aggregation directories: column 1 is NUMAGR, column 2 the name and
// column 3 the stored ISINELM flag. Any other row carries the objects' settings, and only the
// first such row is used. Names keep the order in which the query returns them.
DirectoryMenuModel CollectionsController::readDirectoryMenu() {
    DirectoryMenuModel menu;
    // The aggregation directories and the objects' settings in one statement: a round trip
    // fewer at every start over a slow link.
    DbStatement& q = m_dm.query(QStringLiteral("quDirectorySettings"));
    q.open();
    bool settingsRead = false;
    for (q.first(); !q.eof(); q.next()) {
        if (q.value(0).toInt() == 1) {
            menu.names << q.value(2).toString().trimmed();
            if (IsStoredTrue(q.value(3)))
                menu.inElements << q.value(1).toInt();
        } else if (!settingsRead) {
            menu.objectsEnabled = IsStoredTrue(q.value(3));
            menu.objectsCaption = q.value(2).toString().trimmed();
            settingsRead = true;
        }
    }
    q.close();
    // A break follows every 20 names, and none is added for 20 or fewer. With 45 names, count/20
    // is 2, so the breaks are at 19 and 39.
    const int count = int(menu.names.size());
    if (count > 20)
        for (int k = 1; k <= count / 20; ++k)
            menu.columnBreaks << 20 * k - 1;
    return menu;
}

// Any result but Continue ends the command with false. Only a switch of the table-materials
// database (tag 1) that leaves it connected goes back to the tree: enterTree first, then the
// outline is rebuilt from the new database.
bool CollectionsController::switchDatabase(int tag) {
    if (m_dm.ChooseDatabase(tag) != LoginResult::Continue)
        return false;
    if (tag == 1 && m_dm.dbTab.connected()) {
        enterTree();
        m_engine.BuildOutline();
    }
    return true;
}

// Tag 1 picks the table-materials connection and any other tag the fact database. The result is
// the login dialog's own.
bool CollectionsController::changeUser(int tag) {
    LoginRequest request;
    request.which = tag == 1 ? DatabaseTag::Tab : DatabaseTag::Main;
    request.mode = LoginMode::UserChange;
    request.windowCaption = QStringLiteral("Сменить пользователя");
    request.groupCaption = LoginGroupCaption(request.which);
    return m_dm.ShowLoginDialog(request);
}

bool CollectionsController::bothConnected() const {
    return m_dm.dbMain.connected() && m_dm.dbTab.connected();
}

QString CollectionsController::changeUserCaption() const {
    return bothConnected() ? QStringLiteral("Сменить пользователя фактографической БД")
                           : QStringLiteral("Сменить пользователя");
}

// This goes by the table-materials user (tabUser), while isAdministrator goes by the fact-database
// user.
bool CollectionsController::mayViewPasswords() const {
    return tabUser().toUpper() == QLatin1String("SYSDBA");
}

// Both connections must be logged in as SYSDBA.
bool CollectionsController::mayEditRights() const {
    return isAdministrator() && mayViewPasswords();
}

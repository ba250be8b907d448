/*
 * Checks that the settings file exists and is readable, reads it, sets the parameters of both
 * connections, then opens the fact database (at once or at its first statement) and after it the
 * table one.
 */
#include "core/db/OpenWithConfig.h"

#include "core/ZemrakConfig.h"
#include "core/db/DbError.h"
#include "core/db/TdmMSSQL.h"

#include <QDir>
#include <QFileInfo>

void OpenWithConfig(TdmMSSQL& dm, const QString& iniPath, bool factsWhenNeeded) {
    // Without its file every setting would silently be a default.
    const QFileInfo file(iniPath);
    if (!file.exists())
        throw DbError(QStringLiteral("Файл настроек \"%1\" не найден")
                          .arg(QDir::toNativeSeparators(iniPath)));
    if (!file.isFile() || !file.isReadable())
        throw DbError(QStringLiteral("Файл настроек \"%1\" нельзя прочитать")
                          .arg(QDir::toNativeSeparators(iniPath)));
    const ConnectionSettings s = ZemrakConfig(iniPath).read();
    dm.SetConnectionParams(dm.dbMain, s.mainPath, s.mainPassword, s.mainUser);
    dm.SetConnectionParams(dm.dbTab, s.tabPath, s.tabPassword, s.tabUser);
    try {
        if (factsWhenNeeded)
            dm.dbMain.openWhenNeeded();
        else
            dm.dbMain.open();
        // Not reached when the fact database fails to open.
        dm.dbTab.open();
    } catch (const DbError& e) {
        // The Russian prefix comes first; the server's SQL code is kept.
        throw DbError(QStringLiteral("Не удалось соединиться с БД: ") + e.message(), e.sqlCode());
    }
}

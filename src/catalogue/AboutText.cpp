/*
 * Builds the About text: the program name, its version, and one block for each of the two database
 * connections.
 */
#include "catalogue/AboutText.h"

#include "core/db/DatabasePath.h"
#include "core/db/TdmMSSQL.h"

QString DatabaseLine(const QString& caption, const QString& path, bool connected) {
    if (!connected)
        return caption + QStringLiteral(": не подключена");
    // For a remote path, the part before the first colon is shown as the server, so
    // "srv:/data/main.fdb" gives "srv"; any other path is described as embedded.
    const QString engine =
        DatabasePath::isRemote(path)
            ? QStringLiteral("сервер Firebird ") + path.section(QLatin1Char(':'), 0, 0)
            : QStringLiteral("встроенный Firebird, без сервера");
    // The caption and path share a line, and the engine goes on an indented line below them.
    return caption + QStringLiteral(": ") + path + QStringLiteral("\r\n    (") + engine +
           QLatin1Char(')');
}

QString AboutText(const TdmMSSQL& dm) {
    return QStringLiteral("Земрак\r\nСборники статистических таблиц\r\nВерсия ") +
           QStringLiteral(ZEMRAK_VERSION) + QStringLiteral("\r\n\r\n") +
           DatabaseLine(QStringLiteral("Фактографическая БД"), dm.dbMain.database(),
                        dm.dbMain.connected()) +
           QStringLiteral("\r\n") +
           DatabaseLine(QStringLiteral("БД табличных материалов"), dm.dbTab.database(),
                        dm.dbTab.connected());
}

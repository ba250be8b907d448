/*
 * Turns a Firebird error status from opening a database file with the embedded engine into a
 * message for the user, but only when the status shows the file could not be shared. Three groups
 * of codes are recognised: the file already opened, the lock folder unavailable, and input/output
 * failures. Any other status gives an empty string. A recognised status gives our explanation
 * followed by the server's own lines.
 */
#include "core/db/EmbeddedSharing.h"

#include "core/db/DbError.h"
#include "core/db/FbClient.h"
#include "core/db/FirebirdEnvironment.h"

#include <ibase.h>

namespace {

const QString kWhatToDo =
    QStringLiteral("Закройте ту программу или работайте с БД через сервер Firebird (см. README).");

} // namespace

// The checks run in order and the first match wins, so a status that carries both
// isc_already_opened and an I/O code gets the message about the busy file.
QString EmbeddedSharingRefusal(const QString& path, const ISC_STATUS* status) {
    QString what;
    if (fb::hasCode(status, isc_already_opened))
        what = QStringLiteral("Файл БД %1 занят: другая программа открыла его встроенным сервером "
                              "Firebird для себя одной (с обычными настройками Firebird), либо его "
                              "держит сервер Firebird этого компьютера. ")
                   .arg(path) +
               kWhatToDo;
    // The lock folder is the first thing the engine asks the system for.
    else if (fb::hasCode(status, isc_lock_dir_access) || fb::hasCode(status, isc_sys_request))
        what = QStringLiteral("Папка блокировок встроенного сервера Firebird %1 недоступна: её "
                              "завёл другой пользователь, в неё нельзя писать или это не папка. "
                              "Задайте свою папку в переменной FIREBIRD_LOCK или работайте с БД "
                              "через сервер Firebird (см. README).")
                   .arg(FirebirdLockFolder());
    else if (fb::hasCode(status, isc_io_error) || fb::hasCode(status, isc_io_open_err) ||
             fb::hasCode(status, isc_io_access_err))
        what = QStringLiteral("Встроенный сервер Firebird не смог открыть файл БД %1 вместе с "
                              "другими программами: нет права на запись в файл, его папку или "
                              "папку блокировок, либо файл держит программа другого пользователя. ")
                   .arg(path) +
               kWhatToDo;
    // Empty means the status carries none of the listed codes.
    if (what.isEmpty())
        return {};
    // Our explanation comes first, then the server's lines from fb::statusText, separated by one
    // newline.
    return what + QLatin1Char('\n') + fb::statusText(status);
}

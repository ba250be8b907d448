/*
 * Holds the one Firebird master and util interface, each fetched on its first call through a
 * function-local static. It also reads ISC status vectors, which are (kind, value) clusters ending
 * at isc_arg_end. A string argument (isc_arg_cstring) takes two slots after its kind, a length and
 * a pointer, so both walkers step over it. hasCode is what every classifier builds on. statusText
 * puts a plain-language line for a database file that cannot grow ahead of the server's
 * interpreted messages.
 */
#include "core/db/FbClient.h"

#include "core/SafeFileWriter.h"

#include <QStringList>

#include <cerrno>

#include <ibase.h>

namespace fb {

Firebird::IMaster* master() {
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const u = master()->getUtilInterface();
    return u;
}

namespace {

// The system error a status carries (the engine's own file writes), 0 when none.
int systemError(const ISC_STATUS* status) {
    // Walk trace for {isc_arg_gds, code, isc_arg_cstring, len, ptr, isc_arg_unix, e, isc_arg_end}:
    // kind at index 0 steps to 2; the cstring at 2 jumps to 5; the unix kind at 5 returns e from
    // index 6.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_cstring) {
            p += 2;
            continue;
        }
        // Only the first isc_arg_unix cluster counts.
        if (kind == isc_arg_unix)
            return int(*p);
        ++p;
    }
    return 0;
}

} // namespace

QString statusText(const ISC_STATUS* status) {
    QStringList lines;
    // A database file that cannot grow is said in our words first, then the server's.
    const int system = systemError(status);
    // Only these three system errors get the extra leading line; any other is left to the server's
    // text.
    if (system == EFBIG || system == ENOSPC || system == EDQUOT)
        lines << QStringLiteral("Не удалось записать файл базы данных: %1.")
                     .arg(SafeFileWriter::systemReason(system));
    const ISC_STATUS* vector = status;
    char buffer[1024];
    // fb_interpret formats one message per call and moves vector past it. A zero return ends the
    // loop.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

int statusSqlCode(const ISC_STATUS* status) {
    // isc_sqlcode maps the whole status to the older numeric SQLCODE.
    return int(isc_sqlcode(status));
}

bool hasCode(const ISC_STATUS* status, ISC_STATUS code) {
    // Clusters of (kind, value); strings and numbers are arguments, not codes.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_cstring) {
            p += 2;
            continue;
        }
        // Only isc_arg_gds clusters are compared, so a number argument that happens to equal code
        // is not a match.
        if (kind == isc_arg_gds && *p == code)
            return true;
        ++p;
    }
    return false;
}

bool isRowBusy(const ISC_STATUS* status) {
    return hasCode(status, isc_lock_timeout) || hasCode(status, isc_update_conflict) ||
           hasCode(status, isc_deadlock) || hasCode(status, isc_lock_conflict);
}

bool isConnectionLost(const ISC_STATUS* status) {
    // True as soon as any one of these codes is found anywhere in the status.
    for (const ISC_STATUS code :
         {isc_network_error, isc_net_read_err, isc_net_write_err, isc_att_shutdown, isc_shutdown,
          isc_conn_lost, isc_lost_db_connection})
        if (hasCode(status, code))
            return true;
    return false;
}

bool isReadOnlyRefusal(const ISC_STATUS* status) {
    return hasCode(status, isc_read_only_trans);
}

bool isEndOfStream(const ISC_STATUS* status) {
    return hasCode(status, isc_stream_eof);
}

bool isDuplicateKey(const ISC_STATUS* status) {
    return hasCode(status, isc_no_dup) || hasCode(status, isc_unique_key_violation);
}

} // namespace fb

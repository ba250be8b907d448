/*
 * Sorts server error messages into kinds by matching known wording in the message and the SQL code
 * -551, so callers need not know each server's phrasing. ClassifyServerError combines the
 * connection-lost and conflict flags the caller already has with IsRightsError. The narrower
 * predicates each test for one situation, and one shared helper matches the Firebird "no
 * permission for X access to" wording.
 */
#include "core/ServerErrors.h"
#include "core/ServerErrorKind.h"

#include <QRegularExpression>

namespace {

// True when any "no permission for <word> access to" phrase names the given privilege, compared
// without case; an empty privilege accepts any word. Every match is scanned, so a message that
// lists several denials is checked against each of them.
bool firebirdNoPermission(const QString& message, const QString& privilege) {
    static const QRegularExpression pattern(QStringLiteral("no permission for (\\w+) access to"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto it = pattern.globalMatch(message);
    while (it.hasNext()) {
        const auto match = it.next();
        if (privilege.isEmpty() || match.captured(1).compare(privilege, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Built on each call because the code is part of the pattern; e.g. -551 matches "SQL error code =
// -551" and "sqlcode:-551", and the trailing \b stops "-5510" from matching.
bool mentionsSqlCode(const QString& message, int code) {
    const QRegularExpression pattern(
        QStringLiteral("SQL\\s*(error\\s*)?code\\s*[=:]?\\s*%1\\b").arg(code),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(message).hasMatch();
}

} // namespace

ServerErrorKind ClassifyServerError(const QString& message, int sqlCode, bool connectionLost,
                                    bool conflict) {
    // A lost connection is tested first, so a dropped link is never reported as a rights or
    // conflict error; rights are tested before conflict.
    if (connectionLost)
        return ServerErrorKind::ConnectionLost;
    if (IsRightsError(message, sqlCode))
        return ServerErrorKind::Rights;
    if (conflict)
        return ServerErrorKind::Conflict;
    return ServerErrorKind::Other;
}

bool IsRightsError(const QString& message, int sqlCode) {
    return message.contains(QLatin1String("EXECUTE permission denied")) ||
           message.contains(QLatin1String("SELECT permission denied")) ||
           message.toUpper().contains(QLatin1String("INSUFFICIENT SQL RIGHTS")) ||
           firebirdNoPermission(message, {}) || sqlCode == -551 || mentionsSqlCode(message, -551);
}

bool IsSelectDenied(const QString& message) {
    return message.contains(QLatin1String("SELECT permission denied")) ||
           firebirdNoPermission(message, QStringLiteral("SELECT"));
}

bool IsTableUnknown(const QString& message) {
    return message.toUpper().contains(QLatin1String("TABLE UNKNOWN"));
}

bool IsPrimaryKeyViolation(const QString& message) {
    return message.toUpper().contains(QLatin1String("VIOLATION OF PRIMARY"));
}

bool IsOwnerOnlyError(const QString& message) {
    const QString upper = message.toUpper();
    return upper.contains(QLatin1String("OWNER")) ||
           upper.contains(QLatin1String("NO PERMISSION FOR CONTROL ACCESS")) ||
           firebirdNoPermission(message, QStringLiteral("ALTER")) ||
           firebirdNoPermission(message, QStringLiteral("CREATE")) ||
           firebirdNoPermission(message, QStringLiteral("DROP"));
}

/*
 * Builds DbError and reads the class name, message and server error kind from any std::exception.
 * Each reader uses dynamic_cast to take the DbError fields, and gives a fixed answer for every
 * other exception.
 */
#include "core/db/DbError.h"
#include "core/db/DbErrorKind.h"

DbError::DbError(const QString& message, int sqlCode, QString className)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode),
      m_className(std::move(className)) {}

QString ExceptionClassName(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->className();
    return QStringLiteral("Exception");
}

QString ExceptionMessage(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    // For exceptions other than DbError, the what() text is read in the local 8-bit encoding.
    return QString::fromLocal8Bit(e.what());
}

// The one classifier of server errors, for exceptions (ServerErrorKind.h).
ServerErrorKind ClassifyServerError(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (!db)
        return ServerErrorKind::Other;
    // The conflict goes in as a flag: any mark other than None counts.
    return ClassifyServerError(db->message(), db->sqlCode(), db->connectionLost(),
                               db->conflict() != DbError::Conflict::None);
}

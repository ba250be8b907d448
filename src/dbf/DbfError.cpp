/*
 * Builds dBase exceptions that keep the message both as a QString and in std::runtime_error.
 */
#include "dbf/DbfError.h"

#include <QDir>

DbfError::DbfError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

// The path is shown with native separators.
void ThrowDamaged(const QString& path, const QString& reason) {
    throw DbfError(QStringLiteral("Файл \"%1\" не является файлом dBase или повреждён: %2")
                       .arg(QDir::toNativeSeparators(path), reason));
}

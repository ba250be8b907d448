#pragma once

#include <QString>

namespace DatabasePath {

// Whether a database path names a server, as the connection reads it: "host:/path" or
// "host/port:/path"; anything else is a file for the embedded engine (a one-letter prefix
// would be a drive).
inline bool isRemote(const QString& path) {
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    return colon > 1 && !path.startsWith(QLatin1Char('/'));
}

} // namespace DatabasePath

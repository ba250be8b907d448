#pragma once

#include <QString>

// What kind of failure a server error is: every door reacts to these the same way. The
// one classifier of server errors (the words themselves are told apart in ServerErrors).
enum class ServerErrorKind {
    Rights,         // the user lacks a privilege
    Conflict,       // other transactions held or changed the same rows
    ConnectionLost, // the server went away under the statement
    Other,
};
ServerErrorKind ClassifyServerError(const QString& message, int sqlCode, bool connectionLost,
                                    bool conflict);

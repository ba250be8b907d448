#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the database server or the client library. Carries the
// server's own text, which the rights and other error tests look into.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqlCode = 0,
                     QString className = QStringLiteral("EDatabaseError"));

    const QString& message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    // Shown in front of the message in the system's error boxes.
    const QString& className() const { return m_className; }
    // The connection went away under the statement (server stopped, network down).
    bool connectionLost() const { return m_connectionLost; }
    DbError& markConnectionLost() {
        m_connectionLost = true;
        return *this;
    }
    // Why a write did not go through when other transactions wrote the same rows.
    enum class Conflict {
        None,
        // A unique index refused a key another transaction inserted, maybe after this
        // one looked for it.
        DuplicateKey,
        // Each time the statement waited for the rows and was repeated, another
        // transaction had changed them again.
        KeptChanging,
        // Another transaction held the rows past the lock timeout.
        WaitRanOut,
    };
    Conflict conflict() const { return m_conflict; }
    DbError& markConflict(Conflict conflict) {
        m_conflict = conflict;
        return *this;
    }

private:
    QString m_message;
    int m_sqlCode;
    QString m_className;
    bool m_connectionLost = false;
    Conflict m_conflict = Conflict::None;
};

// Class name and text of any exception, as the error boxes show them.
QString ExceptionClassName(const std::exception& e);
QString ExceptionMessage(const std::exception& e);

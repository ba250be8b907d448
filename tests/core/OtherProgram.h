/*
 * Starts the helper program as a child process on one test database with the test user and
 * password, and talks to it in lines over standard input and output. The constructor blocks until
 * the first line, kept as greeting(). ask() writes one line and blocks for its reply. The
 * destructor closes the program's input and waits up to 20 seconds before killing it.
 */
#pragma once

#include "support/TestDatabases.h"

#include <QProcess>

// The second program: zemrak-shared-db-helper on one of the databases, asked
// one line at a time.
class OtherProgram {
public:
    explicit OtherProgram(const QString& database, const QProcessEnvironment& env =
                                                       QProcessEnvironment::systemEnvironment()) {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(ZEMRAK_SHARED_HELPER),
                        {database, TestDatabases::user(), TestDatabases::password()});
        m_greeting = readLine();
    }
    ~OtherProgram() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
    }
    const QString& greeting() const { return m_greeting; }
    // The program dies without a word (a crash, a power cut).
    void kill() {
        // Unlike the destructor, this gives the program no chance to finish its work.
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    QString ask(const QString& line) {
        m_process.write(line.toUtf8() + '\n');
        return readLine();
    }

private:
    // Waits up to 30 seconds at a time until a whole line is buffered. On a timeout it returns
    // "(no answer) " followed by whatever the program wrote to standard error.
    QString readLine() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return QStringLiteral("(no answer) ") +
                       QString::fromLocal8Bit(m_process.readAllStandardError());
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_greeting;
};

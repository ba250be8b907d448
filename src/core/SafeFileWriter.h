#pragma once

#include "core/platform/FileHandle.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The one way a file is written: into a temporary file beside the target, every
// write checked, flushed to the disk and closed, then renamed over the target. On
// any failure the old file stays as it was, the temporary file is removed and
// errorText() says in Russian which file could not be written and why.
//
//   SafeFileWriter out(path);
//   if (!out.open() || !out.write(bytes) || !out.commit()) report(out.errorText());
//
// A library that writes only by path gets the temporary path through
// handOverPath() and writes there; commit() then makes it the target.
//
// The target: a link is followed and the file it names replaced, the link kept; a device,
// a pipe or a socket is refused; a file protected from writing is replaced only when the
// answer set by setReadOnlyAnswer() says so (windows ask, tools follow --force); the new
// file keeps the old one's mode and, where the process may set them, owner and group.
class SafeFileWriter {
public:
    enum class Access { Inherit, OwnerOnly };

    explicit SafeFileWriter(const QString& target, Access access = Access::Inherit);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; a new file gets the permissions of the old one.
    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Closes the temporary file for a library that opens it by name.
    QString handOverPath();
    // Flushes to the disk and closes; what is left for commit() is the rename alone,
    // so that several files can be made ready before any replaces its target.
    bool sync();
    // sync(), then the rename over the target; false (and nothing changed) on failure.
    bool commit();
    // Gives up: the temporary file goes, the failure is kept with this reason.
    void fail(const QString& reason);

    bool failed() const { return !m_reason.isEmpty(); }
    QString target() const { return m_target; }
    // "Не удалось записать файл "<file>": <reason>", naming the file as it was given.
    QString errorText() const { return failureText(m_given, m_reason); }
    static QString failureText(const QString& path, const QString& reason);
    QString reason() const { return m_reason; }

    // Who decides whether a file protected from writing is replaced; without an answer
    // it is refused. Windows ask readOnlyQuestion() through the Prompter.
    static void setReadOnlyAnswer(std::function<bool(const QString& path)> answer);
    // "Файл "<file>" защищен от записи. Заменить его?"
    static QString readOnlyQuestion(const QString& path);
    // Empty when the path (links followed) is absent, a file or a folder; otherwise what
    // it is instead ("это устройство, а не файл").
    static QString specialTargetProblem(const QString& path);

    // Writes the bytes in one go; on failure *error gets errorText().
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                          Access access = Access::Inherit);
    // Changes bytes of an existing file where they lie (a record rewritten in place), each
    // write checked and flushed to the disk; the file is neither created nor extended.
    static bool writeInPlace(const QString& path, qint64 offset, const QByteArray& bytes,
                             QString* error = nullptr);
    // The Russian words for a system error number.
    static QString systemReason(int error);

private:
    bool failWithErrno();
    bool failWithFileError();
    void discard();

    QString m_given;
    QString m_target;
    QString m_temp;
    int m_signalSlot = -1;
    int m_finalMode = -1; // given in sync(); -1 leaves what open() made
    Access m_access;
    FileHandle m_file;
    bool m_synced = false;
    bool m_committed = false;
    QString m_reason;
};

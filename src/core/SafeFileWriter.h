#pragma once

#include <QByteArray>
#include <QString>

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
    // "Не удалось записать файл "<file>": <reason>"
    QString errorText() const { return failureText(m_target, m_reason); }
    static QString failureText(const QString& path, const QString& reason);
    QString reason() const { return m_reason; }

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
    void discard();

    QString m_target;
    QString m_temp;
    Access m_access;
    int m_fd = -1;
    bool m_synced = false;
    bool m_committed = false;
    QString m_reason;
};

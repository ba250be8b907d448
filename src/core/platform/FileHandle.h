#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the program asks of a file beyond QFile: a new file made exclusively with its mode,
// the owner and mode of a replaced file kept, every write's system error, the flush to the
// disk, byte marks held on it. Paths are the encoded ones (QFile::encodeName). A failing
// call returns false and leaves the system error number (errno values) in error().

enum class FileKind { Absent, Regular, Folder, Device, Pipe, Socket, Other };

struct FileStatus {
    FileKind kind = FileKind::Absent;
    unsigned permissions = 0; // the mode's 07777 bits
    unsigned owner = 0;
    unsigned group = 0;
    qint64 size = 0;
};

// Links followed; Absent also when the path cannot be examined.
FileStatus StatusOf(const QByteArray& path);
// Whether this process may write the file, by its rights and the file's.
bool MayWrite(const QByteArray& path);

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // A new file, refused with EEXIST when the name is taken; the permissions are cut by the
    // umask as for any new file.
    bool createNew(const QByteArray& path, unsigned permissions);
    bool openForReading(const QByteArray& path);
    // An existing file for writing where its bytes lie. A pipe without a reader is refused
    // with ENXIO instead of holding the open until one comes.
    bool openExisting(const QByteArray& path);
    bool isOpen() const { return m_fd >= 0; }

    FileStatus status();
    // The whole of the bytes, an interrupted write resumed; a write that takes nothing is
    // a full disk (ENOSPC).
    bool writeAll(const char* data, qint64 size);
    bool writeAllAt(qint64 offset, const char* data, qint64 size);
    bool giveOwner(unsigned owner, unsigned group);
    bool setPermissions(unsigned permissions);
    bool flushToDisk();
    // Closes; a failure of the close itself is reported (a write the system had deferred).
    bool close();

    // A shared mark on one byte, held by this open file (not by the process) until it is
    // closed; other processes' marks over a range. The bytes need not exist.
    bool markShared(qint64 offset);
    bool markedByOthers(qint64 from, qint64 length);

    int error() const { return m_error; }

private:
    bool failed();
    bool failedWith(int error);
    // At the file's position where offset is negative.
    bool writeFrom(qint64 offset, const char* data, qint64 size);

    int m_fd = -1;
    int m_error = 0;
};

/*
 * Maps FileHandle and the path helpers onto POSIX calls. Each method acts on the held descriptor,
 * and a failing call records errno through failed() or failedWith() and returns false. StatusOf
 * and status() both turn a stat record into a FileStatus through statusFrom. Both write methods go
 * through writeFrom: it uses write at the file's position when the offset is negative, and pwrite
 * at the given offset otherwise. close() clears m_fd before closing, so the destructor never
 * closes the same descriptor again.
 */
#include "core/platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the type bits of the mode are tested; any type not listed here becomes Other.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

FileStatus statusFrom(const struct stat& st) {
    return {kindOf(st.st_mode), unsigned(st.st_mode & 07777), unsigned(st.st_uid),
            unsigned(st.st_gid), qint64(st.st_size)};
}

} // namespace

FileStatus StatusOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return statusFrom(st);
}

bool MayWrite(const QByteArray& path) {
    return ::access(path.constData(), W_OK) == 0;
}

FileHandle::~FileHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileHandle::failed() {
    return failedWith(errno);
}

// Always returns false, so a caller can end with "return ok || failed();" and the error is stored
// only when the call failed.
bool FileHandle::failedWith(int error) {
    m_error = error;
    return false;
}

bool FileHandle::createNew(const QByteArray& path, unsigned permissions) {
    // O_EXCL with O_CREAT makes the open fail with EEXIST whenever the name exists. O_CLOEXEC
    // keeps the descriptor from passing to programs this process starts.
    m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(permissions));
    return m_fd >= 0 || failed();
}

bool FileHandle::openForReading(const QByteArray& path) {
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0 || failed();
}

bool FileHandle::openExisting(const QByteArray& path) {
    // With O_NONBLOCK, opening a pipe for writing fails with ENXIO when no reader is there,
    // instead of waiting. The flag is cleared afterwards so that later writes wait as usual.
    m_fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return failed();
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

FileStatus FileHandle::status() {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        failed();
        return {};
    }
    return statusFrom(st);
}

bool FileHandle::writeAll(const char* data, qint64 size) {
    return writeFrom(-1, data, size);
}

bool FileHandle::writeAllAt(qint64 offset, const char* data, qint64 size) {
    // writeFrom takes a negative offset to mean the current position, so a negative offset given
    // here is refused with EINVAL instead.
    return offset < 0 ? failedWith(EINVAL) : writeFrom(offset, data, size);
}

bool FileHandle::writeFrom(qint64 offset, const char* data, qint64 size) {
    // A write may take only part of the bytes. For example, with 100 bytes and 60 taken, data
    // moves on by 60, size becomes 40, an explicit offset grows by 60, and the next pass writes
    // the last 40.
    while (size > 0) {
        const ssize_t done = offset < 0 ? ::write(m_fd, data, size_t(size))
                                        : ::pwrite(m_fd, data, size_t(size), off_t(offset));
        // A write cut short by a signal before it took anything is simply retried.
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return failed();
        // A zero count would repeat forever, so it is reported as a full disk.
        if (done == 0)
            return failedWith(ENOSPC);
        data += done;
        size -= done;
        if (offset >= 0)
            offset += done;
    }
    return true;
}

bool FileHandle::giveOwner(unsigned owner, unsigned group) {
    return ::fchown(m_fd, uid_t(owner), gid_t(group)) == 0 || failed();
}

bool FileHandle::setPermissions(unsigned permissions) {
    return ::fchmod(m_fd, mode_t(permissions)) == 0 || failed();
}

bool FileHandle::flushToDisk() {
    return ::fsync(m_fd) == 0 || failed();
}

bool FileHandle::close() {
    if (m_fd < 0)
        return true;
    // m_fd is cleared before the close, so a failing close leaves nothing for the destructor to
    // close a second time.
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 || failed();
}

/*
 * Runs a reader in a forked child and brings its workbook back through a pipe. The child reads
 * into a fresh workbook, writes 'B' plus the native body encoding or 'E' plus its UTF-8 message,
 * and exits. The parent reads the pipe to its end, reaps the child and decodes. If the pipe or the
 * fork cannot be made, the reader runs in this process instead.
 */
#include "ChildProcessRead.h"

#include "NativeFormat.h"
#include "model/Workbook.h"

#include <QByteArray>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loops over partial writes and retries a write cut short by a signal; any other error, or a write
// of zero bytes, gives false.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Collects everything until end of file; an error other than an interrupt ends the loop with the
// bytes read so far.
QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

} // namespace

bool ReadInChildProcess(Workbook& book, const std::function<bool(Workbook&, QString*)>& read,
                        QString* error, const QString& died) {
    int fds[2];
    if (::pipe(fds) != 0)
        return read(book, error);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return read(book, error);
    }
    if (pid == 0) {
        // _exit: none of the parent's exit handlers run twice.
        ::close(fds[0]);
        Workbook fresh;
        QString problem;
        const bool ok = read(fresh, &problem);
        const QByteArray answer =
            ok ? QByteArray(1, 'B') + NativeFormat::encodeBody(fresh) : 'E' + problem.toUtf8();
        ::_exit(writeAll(fds[1], answer) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent's write end is closed first, so this read ends when the child's copy closes. The
    // read comes before waitpid, so a child blocked on a full pipe is never waited on.
    const QByteArray answer = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that was killed, exited nonzero or wrote nothing yields `died`, whatever it wrote.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty()) {
        *error = died;
        return false;
    }
    if (answer.front() == 'E') {
        *error = QString::fromUtf8(answer.mid(1));
        return false;
    }
    // A 'B' answer whose body does not decode is also reported as `died`.
    if (!NativeFormat::decodeBody(book, answer.mid(1))) {
        *error = died;
        return false;
    }
    return true;
}

#include "SafeFileWriter.h"

#include "ProcessSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A link is followed, link by link, so that the file it names is replaced and the links
// stay; a link that names nothing yet gets its file made.
QString resolvedTarget(const QString& path) {
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return current;
        current = next;
    }
    return current;
}

// What a path that exists but is no regular file is, in words for the message.
QString kindOfSpecial(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("устройство");
    if (S_ISFIFO(mode))
        return QStringLiteral("именованный канал");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    return QStringLiteral("не обычный файл");
}

std::function<bool(const QString&)>& readOnlyAnswer() {
    static std::function<bool(const QString&)> answer;
    return answer;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& target, Access access)
    : m_given(target), m_target(resolvedTarget(target)), m_access(access) {}

void SafeFileWriter::setReadOnlyAnswer(std::function<bool(const QString& path)> answer) {
    readOnlyAnswer() = std::move(answer);
}

QString SafeFileWriter::readOnlyQuestion(const QString& path) {
    return QStringLiteral("Файл \"%1\" защищен от записи. Заменить его?")
        .arg(QDir::toNativeSeparators(path));
}

QString SafeFileWriter::specialTargetProblem(const QString& path) {
    struct stat st {};
    const QString target = resolvedTarget(path);
    if (::stat(encoded(target).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    QString what = QStringLiteral("это %1, а не файл").arg(kindOfSpecial(st.st_mode));
    if (target != path)
        what += QStringLiteral(" (ссылка ведет к \"%1\")").arg(QDir::toNativeSeparators(target));
    return what;
}

SafeFileWriter::~SafeFileWriter() {
    if (!m_committed)
        discard();
}

QString SafeFileWriter::systemReason(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EFBIG:
        return QStringLiteral("файл больше, чем позволено записать");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет права записи");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("папка не существует");
    case ENOTDIR:
        return QStringLiteral("в пути к файлу есть имя, которое не является папкой");
    case EISDIR:
        return QStringLiteral("по этому пути находится папка");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EXDEV:
        return QStringLiteral("временный файл оказался на другом диске");
    default:
        return QStringLiteral("системная ошибка %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString SafeFileWriter::failureText(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool SafeFileWriter::failWithErrno() {
    fail(systemReason(errno));
    return false;
}

void SafeFileWriter::fail(const QString& reason) {
    if (m_reason.isEmpty())
        m_reason = reason.isEmpty() ? QStringLiteral("причина неизвестна") : reason;
    discard();
}

void SafeFileWriter::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(encoded(m_temp).constData());
    m_temp.clear();
    ProcessSignals::forget(m_signalSlot);
    m_signalSlot = -1;
}

bool SafeFileWriter::open() {
    if (failed() || !m_temp.isEmpty())
        return !failed();
    // A file grown past the size the system allows is a failed write to report, not the
    // end of the program and of its unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    const QFileInfo info(m_target);
    if (m_target.isEmpty() || info.fileName().isEmpty()) {
        fail(QStringLiteral("не задано имя файла"));
        return false;
    }
    if (info.isDir()) {
        fail(systemReason(EISDIR));
        return false;
    }
    // A device, a pipe or a socket is never renamed over: the system's /dev/zero or a
    // reader waiting on a pipe would be gone.
    if (const QString special = specialTargetProblem(m_given); !special.isEmpty()) {
        fail(special);
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(encoded(m_target).constData(), &old) == 0;
    const bool writable =
        (old.st_mode & 0222) != 0 && ::access(encoded(m_target).constData(), W_OK) == 0;
    if (exists && !writable) {
        const auto& answer = readOnlyAnswer();
        if (!answer || !answer(m_given)) {
            fail(QStringLiteral("файл защищен от записи"));
            return false;
        }
    }
    const mode_t mode = m_access == Access::OwnerOnly ? mode_t(S_IRUSR | S_IWUSR)
                        : exists                      ? mode_t(old.st_mode & 07777)
                                                      : mode_t(0666);
    const QString folder = info.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        const QString temp = QDir(folder).filePath(name);
        // Made writable by its owner: a library opens it by name again; the kept mode (a
        // protected file's 0444) is given when the file is complete.
        const bool keepMode = exists || m_access == Access::OwnerOnly;
        m_fd = ::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      keepMode ? mode_t(S_IRUSR | S_IWUSR) : mode);
        if (m_fd >= 0) {
            m_temp = temp;
            m_signalSlot = ProcessSignals::removeOnTermination(encoded(temp).constData());
            // The replaced file keeps its owner and group where this process may give them
            // (root may; a user may keep a group of their own); otherwise the file is theirs.
            if (exists && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
                // Not allowed: the new file is this user's, as any file they make.
            }
            // The mode given to open() is cut by the umask; the old file's is kept whole. It
            // is set in sync(), after the owner, whose change clears the set-id bits.
            m_finalMode = keepMode ? int(mode) : -1;
            return true;
        }
        if (errno != EEXIST)
            return failWithErrno();
    }
    return failWithErrno();
}

bool SafeFileWriter::write(const char* data, qint64 size) {
    if (failed())
        return false;
    if (m_fd < 0) {
        fail(QStringLiteral("файл не открыт для записи"));
        return false;
    }
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return failWithErrno();
        }
        if (done == 0) {
            fail(systemReason(ENOSPC));
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

QString SafeFileWriter::handOverPath() {
    if (m_fd >= 0 && ::close(m_fd) != 0) {
        m_fd = -1;
        failWithErrno();
    }
    m_fd = -1;
    return m_temp;
}

bool SafeFileWriter::sync() {
    if (failed())
        return false;
    if (m_temp.isEmpty()) {
        fail(QStringLiteral("файл не открыт для записи"));
        return false;
    }
    if (m_synced)
        return true;
    if (m_fd < 0) {
        // A library wrote the file by name; it goes to the disk from here.
        m_fd = ::open(encoded(m_temp).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return failWithErrno();
    }
    if (m_finalMode >= 0 && ::fchmod(m_fd, mode_t(m_finalMode)) != 0)
        return failWithErrno();
    if (::fsync(m_fd) != 0)
        return failWithErrno();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failWithErrno();
    m_synced = true;
    return true;
}

bool SafeFileWriter::commit() {
    if (!sync())
        return false;
    if (::rename(encoded(m_temp).constData(), encoded(m_target).constData()) != 0)
        return failWithErrno();
    m_temp.clear();
    ProcessSignals::forget(m_signalSlot);
    m_signalSlot = -1;
    m_committed = true;
    return true;
}

bool SafeFileWriter::writeFile(const QString& path, const QByteArray& bytes, QString* error,
                               Access access) {
    SafeFileWriter out(path, access);
    if (out.open() && out.write(bytes) && out.commit())
        return true;
    if (error)
        *error = out.errorText();
    return false;
}

bool SafeFileWriter::writeInPlace(const QString& path, qint64 offset, const QByteArray& bytes,
                                  QString* error) {
    auto failed = [&](const QString& reason) {
        if (error)
            *error = failureText(path, reason);
        return false;
    };
    // Not blocking: a pipe under the name would hold the open until a reader came.
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(errno == ENXIO ? QStringLiteral("это именованный канал, а не файл")
                                     : systemReason(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(QStringLiteral("это %1, а не файл").arg(kindOfSpecial(info.st_mode)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::fstat(fd, &info) != 0 || offset < 0 || offset + bytes.size() > qint64(info.st_size)) {
        ::close(fd);
        return failed(QStringLiteral("место записи лежит за концом файла"));
    }
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(left), off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            const int why = done < 0 ? errno : ENOSPC;
            ::close(fd);
            return failed(systemReason(why));
        }
        data += done;
        offset += done;
        left -= done;
    }
    if (::fsync(fd) != 0) {
        const int why = errno;
        ::close(fd);
        return failed(systemReason(why));
    }
    if (::close(fd) != 0)
        return failed(systemReason(errno));
    return true;
}

#include "core/SafeFileWriter.h"

#include "core/platform/FileHandle.h"
#include "core/platform/ProcessSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
QString kindOfSpecial(FileKind kind) {
    if (kind == FileKind::Device)
        return QStringLiteral("устройство");
    if (kind == FileKind::Pipe)
        return QStringLiteral("именованный канал");
    if (kind == FileKind::Socket)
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
    const QString target = resolvedTarget(path);
    const FileKind kind = StatusOf(encoded(target)).kind;
    if (kind == FileKind::Absent || kind == FileKind::Regular || kind == FileKind::Folder)
        return {};
    QString what = QStringLiteral("это %1, а не файл").arg(kindOfSpecial(kind));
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

bool SafeFileWriter::failWithFileError() {
    fail(systemReason(m_file.error()));
    return false;
}

void SafeFileWriter::fail(const QString& reason) {
    if (m_reason.isEmpty())
        m_reason = reason.isEmpty() ? QStringLiteral("причина неизвестна") : reason;
    discard();
}

void SafeFileWriter::discard() {
    m_file.close();
    if (!m_temp.isEmpty())
        std::remove(encoded(m_temp).constData());
    m_temp.clear();
    ProcessSignals::forget(m_signalSlot);
    m_signalSlot = -1;
}

bool SafeFileWriter::open() {
    if (failed() || !m_temp.isEmpty())
        return !failed();
    // A file grown past the size the system allows is a failed write to report, not the
    // end of the program and of its unsaved work.
    ProcessSignals::ignoreFileSizeSignal();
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
    const FileStatus old = StatusOf(encoded(m_target));
    const bool exists = old.kind != FileKind::Absent;
    const bool writable = (old.permissions & 0222) != 0 && MayWrite(encoded(m_target));
    if (exists && !writable) {
        const auto& answer = readOnlyAnswer();
        if (!answer || !answer(m_given)) {
            fail(QStringLiteral("файл защищен от записи"));
            return false;
        }
    }
    constexpr unsigned kOwnerOnly = 0600;
    const unsigned mode = m_access == Access::OwnerOnly ? kOwnerOnly
                          : exists                      ? old.permissions
                                                        : 0666u;
    const QString folder = info.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        const QString temp = QDir(folder).filePath(name);
        // Made writable by its owner: a library opens it by name again; the kept mode (a
        // protected file's 0444) is given when the file is complete.
        const bool keepMode = exists || m_access == Access::OwnerOnly;
        if (m_file.createNew(encoded(temp), keepMode ? kOwnerOnly : mode)) {
            m_temp = temp;
            m_signalSlot = ProcessSignals::removeOnTermination(encoded(temp).constData());
            // The replaced file keeps its owner and group where this process may give them
            // (root may; a user may keep a group of their own); otherwise the file is theirs.
            if (exists && !m_file.giveOwner(old.owner, old.group)) {
                // Not allowed: the new file is this user's, as any file they make.
            }
            // The mode given to open() is cut by the umask; the old file's is kept whole. It
            // is set in sync(), after the owner, whose change clears the set-id bits.
            m_finalMode = keepMode ? int(mode) : -1;
            return true;
        }
        if (m_file.error() != EEXIST)
            return failWithFileError();
    }
    return failWithFileError();
}

bool SafeFileWriter::write(const char* data, qint64 size) {
    if (failed())
        return false;
    if (!m_file.isOpen()) {
        fail(QStringLiteral("файл не открыт для записи"));
        return false;
    }
    return m_file.writeAll(data, size) || failWithFileError();
}

QString SafeFileWriter::handOverPath() {
    if (!m_file.close())
        failWithFileError();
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
    // A library wrote the file by name; it goes to the disk from here.
    if (!m_file.isOpen() && !m_file.openForReading(encoded(m_temp)))
        return failWithFileError();
    if (m_finalMode >= 0 && !m_file.setPermissions(unsigned(m_finalMode)))
        return failWithFileError();
    if (!m_file.flushToDisk() || !m_file.close())
        return failWithFileError();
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
    FileHandle file;
    if (!file.openExisting(encoded(path)))
        return failed(file.error() == ENXIO ? QStringLiteral("это именованный канал, а не файл")
                                            : systemReason(file.error()));
    const FileStatus info = file.status();
    if (info.kind != FileKind::Regular && info.kind != FileKind::Absent)
        return failed(QStringLiteral("это %1, а не файл").arg(kindOfSpecial(info.kind)));
    if (info.kind == FileKind::Absent || offset < 0 || offset + bytes.size() > info.size)
        return failed(QStringLiteral("место записи лежит за концом файла"));
    if (!file.writeAllAt(offset, bytes.constData(), bytes.size()) || !file.flushToDisk() ||
        !file.close())
        return failed(systemReason(file.error()));
    return true;
}

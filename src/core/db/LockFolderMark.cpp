#include "core/db/LockFolderMark.h"

#include "core/db/DbError.h"

#include <QDir>
#include <QFile>

namespace {

// Far past any database page; one byte per lock folder.
constexpr qint64 kMarkBase = qint64(1) << 40;
constexpr qint64 kMarkSpan = qint64(1) << 24;

// By the folder's path: the first engine makes the folder only after its mark
// is taken. The hash is the same in every process.
qint64 markOf(const QString& lockFolder) {
    quint64 key = 14695981039346656037ull;
    for (const char c : QFile::encodeName(QDir::cleanPath(QDir().absoluteFilePath(lockFolder)))) {
        key ^= quint8(c);
        key *= 1099511628211ull;
    }
    return kMarkBase + qint64(key % quint64(kMarkSpan));
}

} // namespace

void LockFolderMark::take(const QString& path, const QString& lockFolder) {
    release();
    if (!m_file.openForReading(QFile::encodeName(path)))
        return;
    const qint64 own = markOf(lockFolder);
    if (!m_file.markShared(own)) {
        m_file.close();
        return;
    }
    if (m_file.markedByOthers(kMarkBase, own - kMarkBase) ||
        m_file.markedByOthers(own + 1, kMarkBase + kMarkSpan - own - 1)) {
        m_file.close();
        throw DbError(
            QStringLiteral("Файл БД %1 открыт программой другого пользователя или с "
                           "другой папкой блокировок Firebird: открыть его вместе с ней "
                           "нельзя, не испортив. ")
                    .arg(path) +
                QStringLiteral(
                    "Закройте ту программу или работайте с БД через сервер Firebird (см. README)."),
            -902);
    }
}

void LockFolderMark::release() noexcept {
    m_file.close();
}

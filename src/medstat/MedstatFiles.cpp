#include "medstat/MedstatFiles.h"

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "core/Prompter.h"
#include "core/SafeFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QString FindMedstatFile(const QString& folder, const QString& name) {
    // Asked each time a collection opens: the name as written first, then the folder's
    // names read without a wildcard pattern to compile.
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    QString found;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        it.next();
        const QString f = it.fileName();
        // Of several spellings the first in name order, as a listing gives it.
        if (f.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || f < found))
            found = f;
    }
    return found.isEmpty() ? QString() : QDir(folder).filePath(found);
}

MedstatFileLock::MedstatFileLock(const QString& folder)
    : m_folder(folder), m_lock(QDir(folder).filePath(QStringLiteral("MEDCTAT.LCK"))) {}

bool MedstatFileLock::lock(int waitMs) {
    // A run writes a few thousand records at most; a minute means a holder that hangs.
    return m_lock.tryLock(waitMs);
}

QString MedstatFileLock::failure() const {
    if (m_lock.error() == QLockFile::LockFailedError)
        return QStringLiteral("Файл MEDCTAT.DBF занят другой программой, попробуйте позже");
    const QString failed = QStringLiteral("Не удалось занять файл MEDCTAT.DBF: %1");
    if (m_lock.error() == QLockFile::PermissionError || !QFileInfo(m_folder).isWritable())
        return failed.arg(QStringLiteral("нет доступа к папке"));
    // The lock file says no more than "unknown": a small file written the safe way tells
    // the real cause (a full disk, a quota) and leaves nothing behind when it fails.
    const QString probe = QDir(m_folder).filePath(QStringLiteral("MEDCTAT.LCK.probe"));
    SafeFileWriter out(probe);
    if (out.open() && out.write(QByteArray(512, ' ')) && out.sync()) {
        out.fail({});
        return failed.arg(QStringLiteral("нет доступа к папке"));
    }
    return failed.arg(out.reason());
}

bool SaveEditedReport(DbfTable& table, const QString& folder, Prompter& prompter) {
    if (!table.dirty())
        return true;
    MedstatFileLock lock(folder);
    if (!lock.lock()) {
        prompter.error(lock.failure());
        return false;
    }
    try {
        table.saveChangedRecords();
        return true;
    } catch (const DbfError& e) {
        prompter.error(e.message());
        return false;
    }
}

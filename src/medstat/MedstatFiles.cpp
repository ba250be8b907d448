#include "MedstatFiles.h"

#include "DbfError.h"
#include "DbfTable.h"
#include "Prompter.h"

#include <QDir>

QString FindMedstatFile(const QString& folder, const QString& name) {
    const QStringList found =
        QDir(folder).entryList(QStringList{name}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : found)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(f);
    return {};
}

MedstatFileLock::MedstatFileLock(const QString& folder)
    : m_lock(QDir(folder).filePath(QStringLiteral("MEDCTAT.LCK"))) {}

bool MedstatFileLock::lock(int waitMs) {
    // A run writes a few thousand records at most; a minute means a holder that hangs.
    return m_lock.tryLock(waitMs);
}

QString MedstatFileLock::failure() const {
    return m_lock.error() == QLockFile::LockFailedError
               ? QStringLiteral("Файл MEDCTAT.DBF занят другой программой, попробуйте позже")
               : QStringLiteral("Не удалось занять файл MEDCTAT.DBF: нет доступа к папке");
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

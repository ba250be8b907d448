#pragma once

#include <QLockFile>
#include <QString>

class DbfTable;
class Prompter;

// A file of the folder by its name, letters of any case; empty when absent.
QString FindMedstatFile(const QString& folder, const QString& name);

// Held while the report file is read and written back: a generation run or the
// viewer's save never writes between another's reading and writing it.
class MedstatFileLock {
public:
    explicit MedstatFileLock(const QString& folder);
    // Waits while another holds it, a minute at most; false with failure() when it
    // cannot be taken.
    bool lock(int waitMs = 60000);
    QString failure() const;

private:
    QString m_folder;
    QLockFile m_lock;
};

// Writes the records edited in the viewer back in place, under the lock; says why
// when it cannot (the file changed meanwhile, a write failed). False then.
bool SaveEditedReport(DbfTable& table, const QString& folder, Prompter& prompter);

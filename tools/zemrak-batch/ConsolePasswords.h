#pragma once

#include "table/PasswordSource.h"

#include <QHash>

class CommandLine;

// The passwords of a batch run. Never a plain argument, which any user sees in the
// list of processes: a file named by --table-password-file / --collection-password-file
// (its first line), else the environment (ZEMRAK_TABLE_PASSWORD,
// ZEMRAK_COLLECTION_PASSWORD), else asked on the terminal without echo when standard
// input is one. One try: a wrong password refuses the run.
class ConsolePasswords : public PasswordSource {
public:
    explicit ConsolePasswords(const CommandLine& line);

    Outcome check(Guarded what, int key, const QString& name, const QString& parol) override;
    QString howToGive(Guarded what) const override;

    static QString tableEnvironment() { return QStringLiteral("ZEMRAK_TABLE_PASSWORD"); }
    static QString collectionEnvironment() { return QStringLiteral("ZEMRAK_COLLECTION_PASSWORD"); }

private:
    struct Given {
        bool known = false;
        QString password;
        QString fileError;         // the file named could not be read
        QHash<int, QString> typed; // asked on the terminal, by table or collection
    };
    Given m_table;
    Given m_collection;
};

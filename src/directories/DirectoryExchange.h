#pragma once

#include "directories/FreshCodes.h"
#include "directories/RecodingProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DbError;
class DbfTable;
struct DbfField;
class Prompter;

// The one flow of a directory's exchange with a dBase file: the file written from the
// directory, an import file read in, each record stored under its own code or a fresh one
// by the one rule of FreshCodes, and the outcome told (progress, the recoding protocol,
// the failure message). What tells the directories apart is their FileKind and the
// records they read and store.
class DirectoryExchange {
public:
    struct FileKind {
        QString openCaption; // the import's file dialog
        QString notFound;    // told when the chosen file is missing; empty: not checked
        QString notThisKind; // told when the file's fields are not this directory's
        std::function<bool(const QList<DbfField>&)> fits;
        QString protocolCaption;
        QString forbidden; // follows the user's name when the import is not allowed
    };

    DirectoryExchange(Prompter& prompter, const QString& nameTitle, FileKind kind);

    // Asks where the file goes, creates it with these fields ("Name;N;20;4") and lets
    // `write` append the records. False when cancelled or not written (told with
    // `failure` and the file's words).
    bool writeFile(const QString& caption, const QStringList& fieldSpecs,
                   const std::function<void(DbfTable&)>& write,
                   const QString& failure = QStringLiteral("Ошибка при сохранении. Повторите..."));

    // The start of an import: the last protocol is gone.
    void startImport() { m_protocol.clear(); }
    // Asks for the import file and hands `read` the table at each record in turn. False
    // when there is nothing to store (cancelled, missing, another kind, empty, unreadable:
    // the user has been told).
    bool readFile(const std::function<void(DbfTable&)>& read);

    // Stores one record through `insert` (which throws DbError) under its own code, or,
    // without one or when the code is taken, under fresh codes until one is accepted; a
    // record stored under another code goes into the protocol. Returns the code stored.
    double store(const QString& name, const QString& codeRead, std::optional<double> own,
                 FreshCodes& fresh, const std::function<void(double code)>& insert);
    // The server's refusal of a code the directory holds already.
    static bool isTakenCode(const DbError& e);
    // Fresh codes tried for one record before the import gives up.
    static constexpr int kFreshAttempts = 1000;

    // Why the import stopped: the missing right, or the server's words.
    QString failureText(const DbError& e, const QString& userName) const;

    void progress(int done, int total);
    // The progress hidden and the protocol shown, when something was recoded.
    void showProtocol();
    void hideProgress() { progress(0, 0); }
    void clearProtocol() { m_protocol.clear(); }

    using Progress = std::function<void(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setProtocolShower(RecodingProtocol::Shower shower) { m_showProtocol = std::move(shower); }
    const QString& lastProtocol() const { return m_protocol.text(); }

private:
    Prompter& m_prompter;
    FileKind m_kind;
    RecodingProtocol m_protocol;
    Progress m_progress;
    RecodingProtocol::Shower m_showProtocol;
};

#pragma once

#include "table/PasswordSource.h"
#include "table/TableRef.h"

#include <QString>

#include <exception>
#include <optional>

class Prompter;
class TdmMSSQL;

// The one place where the rules of tables and collections are checked: the passwords
// of collections and tables, save protection, the user's rights, a table held open by
// another program. Every way in — the editor, the collections window, copy and paste,
// each command of the batch tool, zemrak-dbf — opens, saves and deletes through it, so
// a rule is kept alike wherever it is met. (A table changed since it was loaded is the
// rule of TableDocument's save, the one writer of stored workbooks.)
//
// A refusal is said through the prompter: windows with the system's own texts, tools
// (setNamesTables) with the table or collection named, since nothing else shows it.
class TableGate {
public:
    enum class Action {
        Open,   // read it: the editor, filling, printing, pages, the report file
        Save,   // write its workbook
        Change, // delete, copy, set its password
    };

    TableGate(TdmMSSQL& dm, Prompter& prompter, PasswordSource& passwords);

    // Tools: every refusal names the table, and opening a table passes its collection's
    // password too (a window asked that one when the collection was shown).
    void setNamesTables(bool on) { m_namesTables = on; }
    bool namesTables() const { return m_namesTables; }
    PasswordSource& passwords() { return m_passwords; }

    // The catalogue row of a table named by its code; a missing table or a refusal of
    // the server is said, and nullopt returned.
    std::optional<TableRef> findTable(int kodElmt);
    // The collection's name and password; nullopt (said) when it is missing or refused.
    struct Collection {
        int key = 0;
        QString name;
        QString parol;
    };
    std::optional<Collection> findCollection(int kodFolder);

    // The password of a collection, when it has one.
    bool passCollection(int kodFolder);
    bool passCollection(const Collection& collection);
    // The collection of a table, from the row read with it where there is one.
    bool passCollectionOf(const TableRef& table);
    // The passwords a table needs for the action: its own when it guards the action
    // (opening: scope 0 or 1; saving, save protection: 0 or 2; changing: any password),
    // for tools opening also its collection's.
    bool passTable(const TableRef& table, Action action);

    // A table another running program holds open. Saving it from outside the editor
    // would erase what the editor shows and be erased by the editor's next save: refused
    // unless the door was told to save anyway. `hint` says how to do that.
    bool maySaveOutsideEditor(const TableRef& table, bool evenInUse, const QString& hint);
    // Deleting a table is never allowed while it is open anywhere.
    bool mayDelete(int kodElmt);

    // Why a command on a table failed, said as every door says it: a missing right in
    // the system's words followed by the server's, a lost connection, or the failure
    // with the server's words.
    void reportFailure(const std::exception& e, const QString& doing);
    // The same text, for doors that print it themselves. `doing` names the work in the
    // accusative ("чтение таблицы 4"): "Пользователь не имеет прав на …",
    // "Не удалось выполнить …".
    static QString failureText(const std::exception& e, const QString& doing);

    // Texts of the refusals (tools).
    static QString tableNamed(const TableRef& table);
    static QString collectionNamed(int key, const QString& name);
    static QString inUseText(const TableRef& table, int count, const QString& holders);

private:
    static QString collectionMissing(int kodFolder);
    bool passed(PasswordSource::Guarded what, int key, const QString& name, const QString& parol,
                const QString& refusal);

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    PasswordSource& m_passwords;
    bool m_namesTables = false;
};

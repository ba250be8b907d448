#pragma once

#include "table/IdentModel.h"
#include "table/PasswordSource.h"
#include "table/TableGate.h"
#include "table/TableRef.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Prompter;
class TdmMSSQL;
class Workbook;

// What the settings column says when the table is opened (and the menus mirror).
struct TableSettings {
    bool editBar = false;
    bool showZeros = false;
    bool hideSubordinate = false;
    bool showEmptyRows = true;
    bool showEmptyCols = true;
    bool hideMarkedRows = false;
    bool hideMarkedCols = false;
    int recalcOrder = 1;
    int rowTotals = 1; // 1 above, 2 below, 3 none
    int colTotals = 2; // 1 right, 2 left, 3 none
};

// One table open in the editor: its workbook read from and written to CAT.TABF1, the
// close question and the state the window's menus start from.
class TableDocument {
public:
    // Reopened: another user had saved the table meanwhile; the user kept that one, so
    // the workbook now shows what is stored (the user's edits went to a file).
    enum class SaveResult { Saved, Cancelled, RightsDenied, TooLarge, Failed, Reopened };

    TableDocument(TdmMSSQL& dm, Workbook& book, Prompter& prompter);

    TdmMSSQL& dm() const { return m_dm; }
    Workbook& book() const { return m_book; }
    Prompter& prompter() const { return m_prompter; }
    IdentModel& model() { return m_model; }
    const TableRef& table() const { return m_table; }
    TableRef& table() { return m_table; }
    void setTable(const TableRef& table) { m_table = table; }

    // Reads the stored workbook (or builds the initial one) and prepares the view state.
    void open(const TableRef& table);
    // The stored bytes could not be read; the initial workbook stands in their place.
    bool storedUnreadable() const { return m_storedUnreadable; }
    const TableSettings& settings() const { return m_settings; }
    // Read when first asked after opening, as otherHolders().
    bool objectsDirectoryEnabled();
    bool sheetListEnabled() const;
    bool accompanyingTextShown() const;
    // Who else has the table open, as the status bar says it (empty: nobody); read when
    // first asked after opening: the batch tool never asks.
    const QString& otherHolders();

    // imSave: the password when it guards saving, then the workbook into TABF1. When the
    // stored table could not be read, the user first confirms that it is replaced.
    SaveResult save();
    // The close question when the workbook was changed since it was opened or saved (for
    // an unreadable stored table always, the replacing one, "Нет" the default); true when
    // the window may close.
    bool close();

    // The edit bar state the window shows, written to the settings column on closing.
    void setEditBarShown(bool shown) { m_settings.editBar = shown; }
    // Set by the window to leave identification modes before a closing save.
    void setLeaveModes(std::function<void()> leave) { m_leaveModes = std::move(leave); }
    // The gate the rules of saving are checked at; by default one that asks through
    // the prompter. The window passes its own (masked password box), tools theirs.
    void setGate(TableGate* gate) { m_gate = gate; }
    TableGate& gate() { return m_gate ? *m_gate : m_defaultGate; }
    // What a save does when another program saved the table after it was read here:
    // ask (windows), save over it, or refuse saying `refusalHint` (how to save over).
    enum class NewerStored { Ask, Overwrite, Refuse };
    void setNewerStored(NewerStored choice, const QString& refusalHint = {}) {
        m_newerStored = choice;
        m_newerHint = refusalHint;
    }

    // The workbook bytes as they are stored (the native format).
    static QByteArray workbookBytes(const Workbook& book);
    // The workbook stored for a table (empty when none is); a server error is thrown.
    static QByteArray storedBytes(TdmMSSQL& dm, int kodElmt);
    static QString unreadableMessage();
    static QString replaceQuestion();
    // The question when another user saved the table after it was opened here; the
    // file is where "Нет" first writes this user's edits.
    static QString changedByOtherQuestion(const QString& editsFile);
    static QString changedByOtherStart();
    // Where the edits go when the other user's table is kept.
    QString editsFilePath() const;
    // The folder of that file (the documents folder unless set).
    void setEditsFolder(const QString& folder) { m_editsFolder = folder; }
    // Set by the window to show the workbook again after it was read anew.
    void setReopened(std::function<void()> reopened) { m_reopened = std::move(reopened); }

private:
    // prefetched: the workbook as the table's row brought it, if it did.
    void readStored(const std::optional<QByteArray>& prefetched);
    void readSettings();
    void placeCursor();
    bool passwordPassed();
    void prepareForClose();
    SaveResult write();
    // Closing without saving: the table's list link as it was at the last save.
    void restoreListLink();
    // One attempt in one transaction, the row locked: true when stored; false when the
    // stored workbook is no longer the one this editor read (*seen gets its hash).
    bool writeIfUnchanged(const QByteArray& bytes, const QByteArray& expected, QByteArray* seen,
                          bool* gone);
    SaveResult keepTheirs(const QString& editsFile);

    TdmMSSQL& m_dm;
    Workbook& m_book;
    Prompter& m_prompter;
    IdentModel m_model;
    AskedPasswords m_askedPasswords;
    TableGate m_defaultGate;
    TableGate* m_gate = nullptr;
    NewerStored m_newerStored = NewerStored::Ask;
    QString m_newerHint;
    TableRef m_table;
    TableSettings m_settings;
    bool m_storedUnreadable = false;
    int m_savedList = 0; // CAT.KODSPIS as the stored workbook has it
    // Hash of the stored workbook this editor last read or wrote; empty when unknown.
    QByteArray m_storedHash;
    std::optional<QString> m_otherHolders;
    QString m_editsFolder;
    std::optional<bool> m_objectsEnabled;
    std::function<void()> m_leaveModes;
    std::function<void()> m_reopened;
};

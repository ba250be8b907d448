/*
 * Drives the catalogue of collections and their tables. In collection mode it works on the outline
 * tree through OutlineEngine and asks TableGate for a collection's password before changes.
 * openCollection switches to table mode, where ElementOperations and its row set hold the current
 * collection's tables. Table operations first check that the catalogue is unchanged, find the row
 * again by KODELMT after reopening, and write in transactions on the table database, flagging
 * changes for other programs. openTable keeps the table's in-use counter raised while the editor
 * runs.
 */
#include "catalogue/CollectionsController.h"
#include "core/RightsText.h"

#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "core/db/FbImmediate.h"
#include "core/db/TdmMSSQL.h"
#include "outline/ChangeFlags.h"
#include "outline/ColumnWidth.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"

namespace {

// Key column of CAT, used to find a table's row again after the row set is reopened.
const QString kKodElmt = QStringLiteral("KODELMT");
const QString kIsInUse = QStringLiteral("ISINUSE");
const QString kTableDeleted = QStringLiteral("Выбранная таблица удалена другим пользователем");
const QString kTablesChanged = QStringLiteral("Каталог таблиц изменен другим пользователем");
const QString kTablesChangedRetry = kTablesChanged + QStringLiteral(". Повторите...");

QString SbrCaption() {
    return QStringLiteral("Пароль сборника");
}

} // namespace

CollectionsController::CollectionsController(TdmMSSQL& dm, Prompter& prompter,
                                             OutlineEngine<int>& engine,
                                             ElementOperations& elements)
    : m_dm(dm), m_prompter(prompter), m_engine(engine), m_elements(elements), m_passwords(prompter),
      m_gate(dm, prompter, m_passwords) {}

void CollectionsController::enterTree() {
    m_mode = Mode::Collections;
    if (m_elements.rows().isOpen())
        m_elements.rows().close();
}

QString CollectionsController::tablesCaption() const {
    return QStringLiteral("Таблицы сборника ") + QLatin1Char('"') + m_collectionName +
           QLatin1Char('"');
}

QString CollectionsController::tabUser() const {
    return m_dm.dbTab.userName();
}

QString CollectionsController::collectionPassword(int key) {
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quParolSBR"));
    st.setSql(QStringLiteral("SELECT PAROL FROM SBR WHERE KODFOLDER = :KOD_FOLDER"));
    st.setParam(QStringLiteral("KOD_FOLDER"), key);
    // PAROL is read as text of at most 32 characters; when there is no row the result is a null
    // string.
    st.openRow({fb::Output::text(QStringLiteral("PAROL"), 32)});
    const QString parol = st.isEmpty() ? QString() : st.value(0).toString();
    st.close();
    return parol;
}

bool CollectionsController::askCollectionPassword(OutlineNode* node) {
    if (!node)
        return false;
    const int key = m_engine.keyOf(node);
    // The gate receives the key, the shown name and the stored password together.
    return m_gate.passCollection({key, node->text(), collectionPassword(key)});
}

bool CollectionsController::openCollection() {
    OutlineNode* node = m_engine.leafToOpen();
    // With no leaf to open, or a refused password, the mode and the current collection stay
    // unchanged.
    if (!node || !askCollectionPassword(node))
        return false;
    m_collection = m_engine.keyOf(node);
    m_collectionName = node->text();
    m_mode = Mode::Tables;
    return true;
}

bool CollectionsController::addCollection() {
    return m_engine.BeginCommand() && m_engine.AddOutlineNode();
}

bool CollectionsController::levelUp() {
    // The short-circuit order means the password is asked only after BeginCommand succeeds, and
    // the node moves only after the password passes.
    return m_engine.BeginCommand() && askCollectionPassword(m_engine.tree().current()) &&
           m_engine.PromoteNode();
}

bool CollectionsController::levelDown() {
    return m_engine.BeginCommand() && askCollectionPassword(m_engine.tree().current()) &&
           m_engine.DemoteNode();
}

bool CollectionsController::deleteCollection() {
    DbStatement& inUse = m_dm.dbTab.statement(QStringLiteral("quInUseSBR"));
    inUse.setSql(QStringLiteral("SELECT ISINUSE FROM CAT WHERE KodFolder = :KOD_FOLDER"));
    // The in-use query is handed to nodeFreeToDelete together with the busy message; a null node
    // stops the deletion.
    OutlineNode* node =
        m_engine.nodeFreeToDelete(inUse, QStringLiteral("Сборник занят другими пользователями"));
    if (!node)
        return false;
    // The confirmation defaults to No and comes before the password, so a refusal never prompts
    // for a password.
    if (!m_prompter.confirm(QStringLiteral("Вы действительно хотите удалить сборник и все его "
                                           "таблицы ?"),
                            Answer::No))
        return false;
    if (!askCollectionPassword(node))
        return false;
    return m_engine.DeleteOutlineSubtree();
}

bool CollectionsController::addTable() {
    if (!m_elements.unchangedOrTell(kTablesChanged, kTablesChanged))
        return false;
    if (m_elements.AddElement())
        return true;
    // A failed add may mean the collection itself was deleted elsewhere; in that case the program
    // returns to the tree.
    if (m_elements.folderDeleted())
        leaveDeletedCollection();
    return false;
}

bool CollectionsController::moveTable(int sourceRow, int targetRow) {
    // Dropping a row on itself does nothing and asks nothing of the database.
    if (sourceRow == targetRow || !m_elements.unchangedOrTell(kTableDeleted, kTablesChanged))
        return false;
    return m_elements.MoveElementByDrag(sourceRow, targetRow);
}

void CollectionsController::leaveDeletedCollection() {
    enterTree();
    // The deletion flagged this program; the tree is read now, so the flag is spent.
    try {
        m_engine.flags().ClearOwnChangeFlag(m_engine.descriptor().spZero);
        m_engine.BuildOutline();
    } catch (const DbError& e) {
        m_prompter.error(e.message());
    }
}

bool CollectionsController::storeIdentifier(int key, const QString& identifier) {
    const int position = m_engine.arrays().find(key);
    // A key missing from the engine's arrays means the collection is gone, which is reported with
    // the descriptor's folderDeleted text.
    if (position < 0) {
        m_prompter.info(m_elements.descriptor().folderDeleted);
        return false;
    }
    OutlineNode* node = m_engine.tree().at(position);
    const QString old = m_engine.identifierOf(node);
    m_engine.setIdentifier(node, identifier);
    // RenameNode is called with the node's own text, so only the new identifier differs. If it
    // fails, the old identifier is restored in the tree.
    if (m_engine.RenameNode(node, node->text()))
        return true;
    m_engine.setIdentifier(node, old);
    return false;
}

int CollectionsController::identifierWidth() {
    const int width =
        DeclaredColumnWidth(m_dm.dbTab, QStringLiteral("SBR"), QStringLiteral("NAMEID"));
    // A declared width that is not positive gives 32767.
    return width > 0 ? width : 32767;
}

TableRef CollectionsController::currentTable() const {
    ElementRowSet& rows = m_elements.rows();
    TableRef t;
    t.kodElmt = rows.value(kKodElmt).toInt();
    t.name = rows.value(QStringLiteral("NAMEFOLDER")).toString();
    t.parol = rows.value(QStringLiteral("PAROL")).toString();
    const QVariant scope = rows.value(QStringLiteral("TYPEUSE"));
    // An empty scope guards nothing.
    if (!scope.isNull() && !scope.toString().trimmed().isEmpty())
        t.typeUse = scope.toInt();
    // kodFolder comes from the open collection, not from the row.
    t.kodFolder = m_collection;
    return t;
}

bool CollectionsController::askTablePassword() {
    return m_gate.passTable(currentTable(), TableGate::Action::Change);
}

bool CollectionsController::deleteTable() {
    ElementRowSet& rows = m_elements.rows();
    if (rows.isEmpty() || rows.currentRow() < 0)
        return false;
    const QVariant key = rows.value(kKodElmt);
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quInUseCAT"));
    // CAT is read again by key; no row means the table was deleted by another user, so the list is
    // reopened and nothing is deleted.
    st.setSql(QStringLiteral("SELECT ISINUSE FROM CAT WHERE KODELMT = ") + key.toString());
    st.open();
    const bool gone = st.isEmpty();
    st.close();
    if (gone) {
        m_prompter.info(kTableDeleted);
        rows.open();
        return false;
    }
    // Then come mayDelete, a confirmation defaulting to No, the catalogue check and the table
    // password, in that order; any of them can stop the delete.
    if (!m_gate.mayDelete(key.toInt()))
        return false;
    if (!m_prompter.confirm(QStringLiteral("Вы действительно хотите удалить таблицу ?"),
                            Answer::No))
        return false;
    // Another change of the catalogue leaves the table in place: the delete goes on.
    if (!m_elements.unchangedOrTell(kTableDeleted, {}))
        return false;
    // The row is located again by key so that the password check and DeleteElement both act on
    // this table.
    if (!rows.locate(kKodElmt, key) || !askTablePassword())
        return false;
    return m_elements.DeleteElement();
}

bool CollectionsController::relocate(int key) {
    // The list is reopened, and the return value tells whether the table is still in it.
    m_elements.rows().open();
    return m_elements.rows().locate(kKodElmt, key);
}

void CollectionsController::setInUse(int key, int value) {
    DbProcedure& sp = m_dm.storedProc(QStringLiteral("spUpdateUSESlave"));
    sp.clearParams();
    sp.setParam(QStringLiteral("KOD_ELMT"), key);
    sp.setParam(QStringLiteral("IS_INUSE"), value);
    // The procedure runs inside RunInTransaction on the table database.
    RunInTransaction(m_dm.dbTab, [&] { sp.execute(); });
}

bool CollectionsController::openTable(const std::function<void(const TableRef&)>& editor) {
    ElementRowSet& rows = m_elements.rows();
    if (rows.isEmpty() || rows.currentRow() < 0)
        return false;
    const int key = rows.value(kKodElmt).toInt();
    // The table as it is now, its workbook with it: one statement, where reading the
    // list again and then the table for the editor cost a round trip more.
    const std::optional<TableRef> table = TableRef::read(m_dm, key);
    // A table now in another collection is treated as deleted.
    if (!table || table->kodFolder != m_collection) {
        relocate(key);
        m_prompter.info(kTableDeleted);
        return false;
    }
    if (!m_gate.passTable(*table, TableGate::Action::Open))
        return false;
    try {
        // A table others hold too may be held by programs that died: they let go, so
        // that the count the editor is shown is of the living.
        if (m_dm.holdTable(key) > 1)
            m_dm.releaseDeadInstances();
    } catch (const DbError& e) {
        // A lost connection shows the server's message, a rights error shows the no-access text,
        // and anything else asks the user to contact the administrator. In every case the table is
        // not opened.
        if (e.connectionLost())
            m_prompter.error(e.message());
        else if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.info(RightsText::noAccess(tabUser(), m_dm.dbTab.database(), {}));
        else
            m_prompter.info(QStringLiteral(
                "Не удалось открыть таблицу\r\nОбратитесь к администратору сервера"));
        return false;
    }
    // The counter must come down however the editor ends.
    try {
        editor(*table);
    } catch (...) {
        try {
            // Errors from the release are dropped, so the exception that gets rethrown is the
            // editor's own.
            m_dm.releaseTable(key);
        } catch (const DbError&) {
        }
        throw;
    }
    try {
        // After a normal end the release and the list refresh are tried together; a database error
        // is shown, but the table still counts as opened.
        m_dm.releaseTable(key);
        relocate(key);
    } catch (const DbError& e) {
        m_prompter.error(e.message());
    }
    return true;
}

bool CollectionsController::releaseTable() {
    ElementRowSet& rows = m_elements.rows();
    // Only a row with a positive ISINUSE can be released.
    if (rows.isEmpty() || rows.currentRow() < 0 || rows.value(kIsInUse).toInt() <= 0)
        return false;
    const int key = rows.value(kKodElmt).toInt();
    try {
        // Programs that ended let go first, so that clearing their rows later never
        // counts down a holder who opens the table after this release. What live
        // programs hold stays counted: they would lose it while their editor is open.
        const std::optional<TdmMSSQL::LiveHolders> live = m_dm.liveHolders(key);
        // The counter is set to the number of live holders, or 0 when liveHolders returns nothing.
        // For example, 3 holders of which 1 is live gives 1, plus a message naming who holds it.
        setInUse(key, live ? live->count : 0);
        relocate(key);
        if (live && live->count > 0)
            m_prompter.info(QStringLiteral("Таблица открыта в работающей программе: ") + live->who +
                            QStringLiteral(". Занятость таблицы не снята"));
        return true;
    } catch (const DbError&) {
        relocate(key);
        return false;
    }
}

void CollectionsController::showCollectionPassword() {
    // Only the SYSDBA user, in any letter case, may see passwords.
    if (tabUser().toUpper() != QLatin1String("SYSDBA") || !m_engine.BeginCommand())
        return;
    OutlineNode* node = m_engine.tree().current();
    if (!node)
        return;
    const QString parol = collectionPassword(m_engine.keyOf(node));
    m_prompter.info(IsBlank(parol) ? QStringLiteral("Пароль не задан")
                                   : QStringLiteral("Пароль : ") + parol);
}

void CollectionsController::showTablePassword() {
    if (tabUser().toUpper() != QLatin1String("SYSDBA"))
        return;
    // The password is read from the current row, so the catalogue is checked first, and an empty
    // list shows nothing.
    if (!m_elements.unchangedOrTell(kTablesChangedRetry, kTablesChangedRetry))
        return;
    if (m_elements.rows().isEmpty())
        return;
    const QString parol = m_elements.rows().value(QStringLiteral("PAROL")).toString();
    m_prompter.info(IsBlank(parol) ? QStringLiteral("Пароль не задан")
                                   : QStringLiteral("Пароль : ") + parol);
}

void CollectionsController::attachGridEditing() {
    ElementRowSet& rows = m_elements.rows();
    // Grid edits are written to CAT, keyed by KODELMT.
    rows.setApplier(KeyedUpdateApplier(m_dm.dbTab, QStringLiteral("CAT"), kKodElmt));
    // A failed grid edit rolls back both connections and then shows either the rights text or the
    // error with the server's text. For an exception that is not a DbError, its what() text is
    // used.
    rows.setFailureHandler([this](const std::exception& error) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        const auto* db = dynamic_cast<const DbError*>(&error);
        if (db && IsRightsError(db->message(), db->sqlCode()))
            m_prompter.info(
                RightsText::forbidden(tabUser(), QStringLiteral(" корректировка запрещена")));
        else
            m_prompter.error(
                WithServerText(QStringLiteral("Ошибка при корректировке. Повторите..."),
                               db ? db->message() : QString::fromUtf8(error.what())));
    });
}

bool CollectionsController::setCollectionPassword(const QString& parol) {
    OutlineNode* node = m_engine.tree().current();
    if (!node)
        return false;
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quPswdSBR"));
    st.setSql(
        QStringList{QStringLiteral("UPDATE SBR SET PAROL = :PAROL"),
                    QStringLiteral("WHERE KODFOLDER = ") + QString::number(m_engine.keyOf(node))});
    st.clearParams();
    // A null password is stored as an empty string.
    st.setParam(QStringLiteral("PAROL"), parol.isNull() ? QStringLiteral("") : parol);
    try {
        // The update and the change flag for other programs run inside one RunInTransaction call.
        RunInTransaction(m_dm.dbTab, [&] {
            st.execute();
            m_engine.flags().FlagChangeForOthers(m_engine.descriptor().spOne);
        });
    } catch (const DbError& e) {
        m_prompter.message(QStringLiteral("Не удалось задать пароль\r\n\r\n") + e.className() +
                               QStringLiteral("\r\n") + e.message(),
                           QStringLiteral("Сообщение"), PromptIcon::Error);
        return false;
    }
    return true;
}

// TYPEUSE for a password: a blank password gives 1, asked on open and save gives 0, on save only
// gives 2, and on open only or neither gives 1. For example, "abc" with onOpen false and onSave
// true gives 2.
int CollectionsController::passwordScope(const QString& parol, bool onOpen, bool onSave) {
    if (IsBlank(parol))
        return 1;
    if (onOpen && onSave)
        return 0;
    return onSave ? 2 : 1;
}

bool CollectionsController::setTablePassword(const QString& parol, bool onOpen, bool onSave) {
    ElementRowSet& rows = m_elements.rows();
    if (rows.isEmpty() || rows.currentRow() < 0)
        return false;
    const QVariant key = rows.value(kKodElmt);
    const bool blank = IsBlank(parol);
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quPswdCAT"));
    st.setSql(QStringList{QStringLiteral("UPDATE CAT SET PAROL = :PAROL, TYPEUSE = ") +
                              QString::number(passwordScope(parol, onOpen, onSave)),
                          QStringLiteral("WHERE KODELMT = ") + key.toString()});
    st.clearParams();
    st.setParam(QStringLiteral("PAROL"), blank ? QStringLiteral("") : parol);
    try {
        RunInTransaction(m_dm.dbTab, [&] {
            st.execute();
            m_elements.flags().FlagChangeForOthers(m_elements.descriptor().spOne);
        });
    } catch (const DbError& e) {
        m_prompter.error(QStringLiteral("Ошибка при сохранении в БД: \r\n\r\n") + e.message());
        return false;
    }
    // The list is reloaded so the row shows the new password and scope, and the same table stays
    // current.
    relocate(key.toInt());
    return true;
}

bool CollectionsController::enterCollectionPassword() {
    if (!m_engine.BeginCommand())
        return false;
    OutlineNode* node = m_engine.tree().current();
    if (!node || !askCollectionPassword(node))
        return false;
    const QString current = collectionPassword(m_engine.keyOf(node)).trimmed();
    const auto store = [this](const QString& parol) { return setCollectionPassword(parol); };
    // When m_pswdSbr is set it handles the prompting, given the trimmed current password and the
    // store callback.
    if (m_pswdSbr)
        return m_pswdSbr(current, store);
    // Asked again until stored or cancelled, as the dialog stays open.
    for (;;) {
        // Each round starts from the stored password; a failed store has already shown its error
        // in setCollectionPassword, so the user is asked again.
        QString parol = current;
        if (!m_prompter.inputText(SbrCaption(), QStringLiteral("Введите пароль сборника"), parol))
            return false;
        if (store(parol))
            return true;
    }
}

bool CollectionsController::enterTablePassword(const TablePasswordDialog& dialog) {
    ElementRowSet& rows = m_elements.rows();
    if (rows.isEmpty() || rows.currentRow() < 0)
        return false;
    if (!m_elements.unchangedOrTell(kTablesChangedRetry, kTablesChangedRetry))
        return false;
    if (!askTablePassword())
        return false;
    const QString parol = rows.value(QStringLiteral("PAROL")).toString().trimmed();
    const QVariant scope = rows.value(QStringLiteral("TYPEUSE"));
    // Reverses passwordScope: an empty TYPEUSE or 1 means on open only, 0 means both, and 2 means
    // on save only. A password stored with neither flag therefore comes back as on open.
    const bool empty = scope.isNull() || scope.toString().trimmed().isEmpty();
    const bool onOpen = empty || scope.toInt() == 0 || scope.toInt() == 1;
    const bool onSave = !empty && (scope.toInt() == 0 || scope.toInt() == 2);
    // The dialog receives the current password, the two flags, and a callback that stores its
    // choice through setTablePassword.
    return dialog(parol, onOpen, onSave, [this](const QString& p, bool open, bool save) {
        return setTablePassword(p, open, save);
    });
}

/*
 * Copies and pastes collections and tables of the catalogue, doing one or the other by the
 * collections controller's mode. A copy asks the source's password and keeps only its key: the
 * collection's key, or the table's KODELMT with its NPP. A paste reads the source again, from the
 * outline and the engine's dataset or from CAT, and inserts copies through stored procedures
 * inside one dbTab transaction, committed by FlagAndCommit. A pasted collection brings its whole
 * subtree, and each collection in it brings all its tables with their workbooks and passwords.
 * afterCollectionsDeleted and afterTableDeleted drop a held key whose source is gone.
 */
#include "catalogue/CopyPasteController.h"
#include "core/RightsText.h"

#include "catalogue/CollectionsController.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

#include <stdexcept>

namespace {

// This column is used to read the held table's key and to find the remembered grid row again.
const QString kKodElmt = QStringLiteral("KODELMT");

// lockFolder throws this when the target collection has no SBR row any more. pasteTable catches it
// apart from other errors and shows the descriptor's folderDeleted message instead of a failure
// report.
struct FolderGone : std::runtime_error {
    FolderGone() : std::runtime_error("collection deleted") {}
};

} // namespace

CopyPasteController::CopyPasteController(TdmMSSQL& dm, Prompter& prompter,
                                         OutlineEngine<int>& engine, ElementOperations& elements,
                                         CollectionsController& collections)
    : m_dm(dm), m_prompter(prompter), m_engine(engine), m_elements(elements),
      m_collections(collections) {}

bool CopyPasteController::copy() {
    return m_collections.mode() == CollectionsController::Mode::Collections ? copyCollection()
                                                                            : copyTable();
}

bool CopyPasteController::paste() {
    return m_collections.mode() == CollectionsController::Mode::Collections ? pasteCollection()
                                                                            : pasteTable();
}

// Paste is possible only when a source of the current mode's kind is held. A held collection does
// not enable pasting in Tables mode, and a held table does not enable it in Collections mode.
bool CopyPasteController::mayPaste() const {
    return m_collections.mode() == CollectionsController::Mode::Collections ? m_heldCollection != 0
                                                                            : m_heldTable != 0;
}

void CopyPasteController::clear() {
    m_heldCollection = 0;
    m_heldTable = 0;
    m_heldTableNpp = 0;
}

// A held collection stays held as long as its key is still in the outline arrays. find < 0 means
// it was deleted, for example with a deleted parent.
void CopyPasteController::afterCollectionsDeleted() {
    if (m_heldCollection && m_engine.arrays().find(m_heldCollection) < 0)
        m_heldCollection = 0;
}

// Both key and NPP must match before the held table is dropped.
void CopyPasteController::afterTableDeleted(int key, int npp) {
    if (key == m_heldTable && npp == m_heldTableNpp) {
        m_heldTable = 0;
        m_heldTableNpp = 0;
    }
}

bool CopyPasteController::copyCollection() {
    OutlineNode* node = m_engine.tree().current();
    if (!node || !m_collections.askCollectionPassword(node))
        return false;
    m_heldCollection = m_engine.keyOf(node);
    return true;
}

// This needs an open, non-empty grid with a current row, and the table's password.
bool CopyPasteController::copyTable() {
    ElementRowSet& rows = m_elements.rows();
    if (!rows.isOpen() || rows.isEmpty() || rows.currentRow() < 0)
        return false;
    if (!m_collections.askTablePassword())
        return false;
    m_heldTable = rows.value(kKodElmt).toInt();
    m_heldTableNpp = rows.value(QStringLiteral("NPP")).toInt();
    return true;
}

// Each position from first to last, in outline order, takes its key and identifier from the engine
// arrays at that position, and its caption and level from the node. KODSPIS, NGOD, NMONTH and
// PAROL come from the engine's dataset. When no dataset row has the key, these keep SourceRow's
// defaults.
std::vector<CopyPasteController::SourceRow> CopyPasteController::readSubtree(int first, int last) {
    DbStatement& sbr = m_engine.dataset();
    std::vector<SourceRow> rows;
    for (int p = first; p <= last; ++p) {
        const OutlineNode* node = m_engine.tree().at(p);
        SourceRow row;
        row.key = m_engine.arrays().keys[size_t(p)];
        row.caption = node->text();
        row.identifier = m_engine.arrays().identifiers[size_t(p)];
        row.level = node->level();
        if (sbr.locate(QStringLiteral("KODFOLDER"), row.key)) {
            row.kodSpis = sbr.value(QStringLiteral("KODSPIS"));
            row.nGod = sbr.value(QStringLiteral("NGOD"));
            row.nMonth = sbr.value(QStringLiteral("NMONTH"));
            row.password = sbr.value(QStringLiteral("PAROL")).toString();
        }
        rows.push_back(row);
    }
    return rows;
}

// The subquery returns no row when the source's TABF1 is null or 0 bytes long, so the target's
// TABF1 becomes null.
void CopyPasteController::copyWorkbook(int source, int target) {
    // The bytes go from row to row on the server, unchanged; an empty workbook
    // leaves the copy without one.
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quCopyTABF1"));
    st.setSql(
        QStringList{QStringLiteral("UPDATE CAT SET TABF1 = (SELECT S.TABF1 FROM CAT S"),
                    QStringLiteral("  WHERE S.KODELMT = :SOURCE AND OCTET_LENGTH(S.TABF1) > 0)"),
                    QStringLiteral("WHERE KODELMT = :TARGET")});
    st.clearParams();
    st.setParam(QStringLiteral("SOURCE"), source);
    st.setParam(QStringLiteral("TARGET"), target);
    st.execute();
}

// spInsertCAT returns the new row's key in KOD_ELMT. That key is needed by the next two steps:
// clearing the in-use flag and copying the source's workbook into the new row.
int CopyPasteController::insertTable(int folder, int npp, const QVariant& name,
                                     const QVariant& kodAlt, const QVariant& kodSpis, int source) {
    DbProcedure& insert = m_dm.storedProc(QStringLiteral("spInsertCAT"));
    insert.clearParams();
    insert.setParam(QStringLiteral("NAMEFOLDER"), name);
    insert.setParam(QStringLiteral("KODFOLDER"), folder);
    insert.setParam(QStringLiteral("NPP"), npp);
    insert.setParam(QStringLiteral("KODALT"), kodAlt);
    insert.setParam(QStringLiteral("KODSPIS"), kodSpis);
    insert.execute();
    const int key = insert.output(QStringLiteral("KOD_ELMT")).toInt();
    // A copy is never in use, whatever the source was.
    DbProcedure& use = m_dm.storedProc(QStringLiteral("spUpdateUSESlave"));
    use.clearParams();
    use.setParam(QStringLiteral("KOD_ELMT"), key);
    use.setParam(QStringLiteral("IS_INUSE"), 0);
    use.execute();
    copyWorkbook(source, key);
    return key;
}

// A password that is empty or only spaces writes nothing. Only CAT gets the scope (TYPEUSE) along
// with PAROL, while SBR gets PAROL alone. The statement name includes the table, so CAT and SBR
// each have their own statement.
void CopyPasteController::keepPassword(const QString& table, const QString& keyColumn, int key,
                                       const QString& password, const QVariant& scope) {
    if (password.trimmed().isEmpty())
        return;
    const bool withScope = table == QLatin1String("CAT");
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quCopyPAROL") + table);
    st.setSql(QStringList{QStringLiteral("UPDATE ") + table +
                              QStringLiteral(" SET PAROL = :PAROL") +
                              (withScope ? QStringLiteral(", TYPEUSE = :TYPEUSE") : QString()),
                          QStringLiteral("WHERE ") + keyColumn + QStringLiteral(" = :KEY")});
    st.clearParams();
    st.setParam(QStringLiteral("PAROL"), password);
    if (withScope)
        st.setParam(QStringLiteral("TYPEUSE"), scope);
    st.setParam(QStringLiteral("KEY"), key);
    st.execute();
}

// All tables of the source collection are read in NPP order and the cursor is closed before any
// insert runs. Each copy keeps its NPP, name, KODALT and KODSPIS in the new collection.
void CopyPasteController::copyTables(int sourceFolder, int newFolder) {
    DbStatement& cat = m_dm.dbTab.statement(QStringLiteral("quCopyCAT"));
    cat.setSql(QStringList{
        QStringLiteral("SELECT KODELMT, NPP, NAMEFOLDER, KODALT, KODSPIS, PAROL, TYPEUSE"),
        QStringLiteral("FROM CAT WHERE KODFOLDER = :KODFOLDER ORDER BY NPP")});
    cat.setParam(QStringLiteral("KODFOLDER"), sourceFolder);
    cat.open();
    struct Table {
        int key;
        int npp;
        QVariant name, kodAlt, kodSpis;
        QString password;
        QVariant scope;
    };
    std::vector<Table> tables;
    for (cat.first(); !cat.eof(); cat.next())
        tables.push_back({cat.value(0).toInt(), cat.value(1).toInt(), cat.value(2), cat.value(3),
                          cat.value(4), cat.value(5).toString(), cat.value(6)});
    cat.close();
    // Copied along with its collection, a protected table stays protected: the copy is
    // no way around a password its copier was never asked for.
    for (const Table& t : tables) {
        const int key = insertTable(newFolder, t.npp, t.name, t.kodAlt, t.kodSpis, t.key);
        keepPassword(QStringLiteral("CAT"), kKodElmt, key, t.password, t.scope);
    }
}

// Depth is measured from the first row's level. Depth 0 goes in front of target, and a deeper row
// is appended to the last node one level up. For example, levels 2,3,4,3 give depths 0,1,2,1: A
// goes before target, B under A, C under B, and D under A, with path cut back to [A] before D is
// pushed. All new nodes then get the closed-folder icon if they have children and the leaf icon if
// not.
void CopyPasteController::insertNodes(OutlineNode* target, const std::vector<SourceRow>& rows) {
    OutlineTree& tree = m_engine.tree();
    const int top = rows.front().level;
    // path[k]: the last copied node k levels below the first one.
    std::vector<OutlineNode*> path;
    for (const SourceRow& row : rows) {
        const int depth = row.level - top;
        OutlineNode* node = depth == 0 ? tree.insertBefore(target, row.caption)
                                       : tree.append(path[size_t(depth - 1)], row.caption);
        path.resize(size_t(depth));
        path.push_back(node);
    }
    for (OutlineNode* node : tree.subtree(path.front()))
        tree.setIcon(node, node->hasChildren() ? IconClosed : IconLeaf);
}

// BeginCommand must succeed first. l and e are the outline positions of the held collection and
// the end of its subtree, and j is the target's position, where the copies start.
bool CopyPasteController::pasteCollection() {
    if (!m_heldCollection || !m_engine.BeginCommand())
        return false;
    OutlineTree& tree = m_engine.tree();
    OutlineNode* target = tree.current();
    const int l = m_engine.arrays().find(m_heldCollection);
    if (!target || l < 0)
        return false;
    const int e = m_engine.SubtreeEnd(l);
    int j = tree.position(target);
    // Not into itself; a top-level collection pasted onto itself gets its copy in front.
    if (l <= j && j <= e && tree.parentOf(target))
        return false;
    // For example, a source at level 1 and a target at level 3 give a shift of 2, so every copied
    // row is stored with NLEVEL equal to its level plus 3.
    const int levelShift = target->level() - tree.at(l)->level();
    std::vector<SourceRow> rows;
    try {
        rows = readSubtree(l, e);
        // A transaction that is already open is joined, not started again.
        if (!m_dm.dbTab.inTransaction())
            m_dm.dbTab.startTransaction();
        for (const SourceRow& row : rows) {
            // j moves on after each row, so the copies get consecutive positions and NPPs in front
            // of the target, in source order. These are the same places where insertNodes later
            // puts their nodes.
            const int npp = m_engine.AllocateNpp(j);
            DbProcedure& insert = m_dm.storedProc(QStringLiteral("spInsertSBR"));
            insert.clearParams();
            insert.setParam(QStringLiteral("NPP"), npp);
            insert.setParam(QStringLiteral("NAMEFOLDER"), row.caption);
            insert.setParam(QStringLiteral("NLEVEL"), row.level + levelShift + 1);
            insert.setParam(QStringLiteral("NAMEID"), row.identifier);
            insert.setParam(QStringLiteral("KODSPIS"), row.kodSpis);
            insert.setParam(QStringLiteral("NGOD"), row.nGod);
            insert.setParam(QStringLiteral("NMES"), row.nMonth);
            insert.execute();
            const int key = insert.output(QStringLiteral("KOD_FOLDER")).toInt();
            // The arrays change together with the database, so they already hold the copies' keys,
            // NPPs and identifiers when insertNodes adds the matching nodes.
            m_engine.arrays().insert(j, key, npp, row.identifier);
            keepPassword(QStringLiteral("SBR"), QStringLiteral("KODFOLDER"), key, row.password, {});
            // row.key is the source collection. Its tables are copied under the new key in the
            // same transaction.
            copyTables(row.key, key);
            ++j;
        }
        // The whole paste is committed here at once. Any exception before this point leaves
        // nothing committed, because reportFailure rolls both connections back.
        m_engine.flags().FlagAndCommit(m_engine.descriptor().spOne);
    } catch (const std::exception& error) {
        reportFailure(error);
        m_engine.closeDataset();
        try {
            m_engine.BuildOutline();
        } catch (const DbError& e) {
            m_prompter.error(e.message());
        }
        return false;
    }
    m_engine.closeDataset();
    insertNodes(target, rows);
    m_engine.UpdateMoveButtons(target);
    return true;
}

// Locks the collection's SBR row within the current transaction before a table is added to it. An
// empty result means another user deleted the collection.
void CopyPasteController::lockFolder(int folder) {
    DbStatement& st = m_dm.dbTab.statement(QStringLiteral("quLockSBR"));
    st.setSql(QStringLiteral("SELECT KODFOLDER FROM SBR WHERE KODFOLDER = :KOD_FOLDER WITH LOCK"));
    st.setParam(QStringLiteral("KOD_FOLDER"), folder);
    st.open();
    const bool gone = st.isEmpty();
    st.close();
    if (gone)
        throw FolderGone();
}

bool CopyPasteController::pasteTable() {
    ElementRowSet& rows = m_elements.rows();
    if (!m_heldTable || !rows.isOpen())
        return false;
    const QString changed =
        QStringLiteral("Каталог таблиц изменен другим пользователем. Повторите...");
    // If the catalogue was changed by another user, the user is told and nothing is pasted.
    if (!m_elements.unchangedOrTell(changed, changed))
        return false;
    // The grid's current KODELMT is remembered so that the reopened grid returns to it. An empty
    // grid, or a row that is no longer found, leaves the grid on its first row.
    const QVariant remembered = rows.isEmpty() ? QVariant() : rows.value(kKodElmt);
    const auto returnToRemembered = [&] {
        try {
            rows.open();
            if (!remembered.isValid() || !rows.locate(kKodElmt, remembered))
                rows.first();
        } catch (const DbError& e) {
            m_prompter.error(e.message());
        }
    };
    try {
        DbStatement& held = m_dm.query(QStringLiteral("quCommonTAB"));
        held.close();
        held.clearParams();
        // The held table is read again. If it was deleted in the meantime, the user is told and
        // nothing is inserted.
        held.setSql(QStringLiteral("SELECT NAMEFOLDER, KODALT, KODSPIS FROM CAT WHERE KodElmt = ") +
                    QString::number(m_heldTable));
        held.open();
        if (held.isEmpty()) {
            held.close();
            m_prompter.error(QStringLiteral("Копируемая таблица удалена"));
            return false;
        }
        const QVariant name = held.value(0), kodAlt = held.value(1), kodSpis = held.value(2);
        held.close();
        // The target is the collection shown in the grid. Its row is locked before the NPP is
        // taken and the table is inserted.
        const int folder = m_elements.currentFolder();
        if (!m_dm.dbTab.inTransaction())
            m_dm.dbTab.startTransaction();
        lockFolder(folder);
        // The copy's NPP comes from NppAfterCurrent.
        const int npp = m_elements.NppAfterCurrent();
        insertTable(folder, npp, name, kodAlt, kodSpis, m_heldTable);
        m_elements.flags().FlagAndCommit(m_elements.descriptor().spOne);
    } catch (const FolderGone&) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        m_prompter.info(m_elements.descriptor().folderDeleted);
        returnToRemembered();
        return false;
    } catch (const std::exception& error) {
        reportFailure(error);
        returnToRemembered();
        return false;
    }
    // The grid is reopened on success too, so the new row shows, and then it is moved back to the
    // remembered row.
    returnToRemembered();
    return true;
}

// Both connections are rolled back first. A DbError that IsRightsError recognizes gets the
// forbidden text for the table-materials user, any other DbError gets the general copy-error text,
// and other exceptions use what() read as UTF-8. WithServerText adds the error text to each
// message.
void CopyPasteController::reportFailure(const std::exception& error) {
    RollbackQuietly(m_dm.dbMain);
    RollbackQuietly(m_dm.dbTab);
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (db && IsRightsError(db->message(), db->sqlCode()))
        m_prompter.error(
            WithServerText(RightsText::forbidden(m_dm.dbTab.userName(),
                                                 QStringLiteral(" не разрешено копирование")),
                           db->message()));
    else if (db)
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при копировании. Повторите..."), db->message()));
    else
        m_prompter.error(WithServerText(QStringLiteral("Ошибка при копировании"),
                                        QString::fromUtf8(error.what())));
}

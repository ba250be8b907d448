/*
 * Carries out add, delete and move on the elements of one open folder, keeping their NPP order
 * values spaced by m_state.nppStep. Each change runs through commitChange: a transaction on the
 * descriptor's connection, the work, then FlagAndCommit raises the other programs' flags. Any
 * failure rolls both connections back, reports the error and reopens the rows. A new position is
 * the midpoint between neighbours; when no gap is left, the current element is moved or the folder
 * is renumbered. updateCommands tells the listener only when the enabled state changes.
 */
#include "outline/ElementOperations.h"

#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/TdmMSSQL.h"
#include "outline/ElementRowSet.h"

#include <climits>
#include <stdexcept>

namespace {

// Thrown by lockFolder so that commitChange can tell a vanished folder apart from a database
// error.
struct FolderDeleted : std::runtime_error {
    FolderDeleted() : std::runtime_error("folder deleted") {}
};

} // namespace

ElementOperations::ElementOperations(TdmMSSQL& dm, ElementDescriptor descriptor,
                                     ElementRowSet& rows, Prompter& prompter, OutlineState& state)
    : m_dm(dm), m_d(std::move(descriptor)), m_rows(rows), m_prompter(prompter), m_state(state),
      m_flags(dm, prompter) {}

DbConnection& ElementOperations::connection() {
    return m_dm.connection(m_d.tag);
}

DbProcedure& ElementOperations::proc(const QString& component) {
    DbProcedure& p = m_dm.storedProc(component);
    // Clears parameters left from any earlier use of the returned procedure.
    p.clearParams();
    return p;
}

int ElementOperations::npp(int row) const {
    return m_rows.value(row, QStringLiteral("NPP")).toInt();
}

QVariant ElementOperations::key(int row) const {
    return m_rows.value(row, m_d.keyField);
}

void ElementOperations::updateCommands() {
    ElementCommandState c;
    c.gridEnabled = m_rows.isOpen() && !m_rows.isEmpty();
    c.remove = c.gridEnabled;
    // The listener is called only when the state actually changes.
    if (c == m_commands)
        return;
    m_commands = c;
    if (m_listener)
        m_listener();
}

void ElementOperations::openFolder(int folderKey) {
    // Kept for lockFolder, renumbering and inserts.
    m_folder = folderKey;
    m_rows.setParam(QStringLiteral("KODFOLDER"), folderKey);
    m_rows.open();
    ++m_statements;
    // The grid limits typing to the columns' widths, as the server described the rows.
    QStringList fields{QStringLiteral("NAMEFOLDER"), QStringLiteral("KODALT")};
    if (m_d.indicators)
        fields << QStringLiteral("EIZ");
    // Only lengths still at zero are replaced by the length the server described.
    for (const QString& field : fields)
        if (m_rows.fieldLength(field) == 0)
            m_rows.setFieldLength(field, m_rows.describedLength(field));
    updateCommands();
}

ChangeFlags::Result ElementOperations::CheckChange() {
    std::optional<QVariant> current;
    // An empty grid passes no key, which CheckChangeFlag treats as found.
    if (!m_rows.isEmpty())
        current = key(m_rows.currentRow());
    const ChangeFlags::Result result = m_flags.CheckChangeFlag(
        QStringLiteral("KodElmt"), current, m_rows.query(), m_d.flagColumn, m_d.spZero);
    if (result == ChangeFlags::ChangedKeyFound || result == ChangeFlags::ChangedKeyLost) {
        try {
            // A reopen failure is shown, but the check's result is still returned.
            reopenAt(current.value_or(QVariant()));
        } catch (const DbError& e) {
            m_prompter.error(e.message());
        }
        updateCommands();
    }
    return result;
}

bool ElementOperations::unchangedOrTell(const QString& keyLost, const QString& keyFound) {
    const ChangeFlags::Result result = CheckChange();
    if (result == ChangeFlags::Unchanged)
        return true;
    if (result == ChangeFlags::Failed)
        return false;
    const QString& text = result == ChangeFlags::ChangedKeyLost ? keyLost : keyFound;
    // An empty text means that case proceeds silently.
    if (text.isEmpty())
        return true;
    m_prompter.info(text);
    return false;
}

void ElementOperations::setNpp(const QVariant& element, int value) {
    DbProcedure& p = proc(m_d.spUpdateNpp);
    p.setParam(QStringLiteral("KOD_ELMT"), element);
    p.setParam(QStringLiteral("NPP"), value);
    // Counted before execute, so a failing call is counted too.
    ++m_statements;
    p.execute();
}

void ElementOperations::renumberFolder() {
    DbProcedure& p = proc(m_d.spRenum);
    p.setParam(QStringLiteral("KOD_FOLDER"), m_folder);
    // The positions returned after renumbering (step/2, (count+1)·step) assume rows numbered step,
    // 2·step, and so on.
    p.setParam(QStringLiteral("INTERVAL"), m_state.nppStep);
    ++m_statements;
    p.execute();
}

// Re-reads the rows (inside a running transaction it sees its own changes)
// and goes back to the element; the first row when it is gone.
void ElementOperations::reopenAt(const QVariant& element) {
    m_rows.open();
    ++m_statements;
    if (element.isValid())
        m_rows.locate(m_d.keyField, element);
}

void ElementOperations::lockFolder() {
    if (m_d.folderTable.isEmpty())
        return;
    DbStatement& st = connection().statement(QStringLiteral("quLockFolder"));
    // Only our own table name reaches the text.
    st.setSql(QStringLiteral("SELECT KODFOLDER FROM %1 WHERE KODFOLDER = :KOD_FOLDER WITH LOCK")
                  .arg(m_d.folderTable));
    st.setParam(QStringLiteral("KOD_FOLDER"), m_folder);
    st.open();
    ++m_statements;
    const bool gone = st.isEmpty();
    st.close();
    if (gone)
        throw FolderDeleted();
}

int ElementOperations::nppAfterLast() {
    // Example: the last row at 30 with step 10 gives 40. On int overflow the folder is renumbered,
    // and with 5 rows the new position is 60.
    const int last = npp(m_rows.count() - 1);
    if (qint64(last) + m_state.nppStep <= INT_MAX)
        return last + m_state.nppStep;
    renumberFolder();
    return (m_rows.count() + 1) * m_state.nppStep;
}

// Returns a position just before the current row r. Example: previous row at 10 and r at 20 gives
// 15. When r is the first row, the result is half of its value: 10 gives 5.
int ElementOperations::AllocateElementNpp() {
    const int step = m_state.nppStep;
    int r = m_rows.currentRow();
    const QVariant rKey = key(r);
    int q = npp(r);
    // A gap of one, or equal positions left by a damaged folder, leaves no room.
    if (r == 0) {
        if (q > 1)
            return q / 2;
        // A single row at 0 or 1 with step 10 is moved to 20, and the new element takes 10.
        if (m_rows.count() == 1) {
            setNpp(rKey, 2 * step);
            reopenAt(rKey);
            return step;
        }
        if (npp(1) - q <= 1) {
            renumberFolder();
            reopenAt(rKey);
            return step / 2;
        }
        // Example: the first row at 1 with the next at 11 moves to 6, and the new element takes 3.
        setNpp(rKey, q + (npp(1) - q) / 2);
        reopenAt(rKey);
        return npp(m_rows.currentRow()) / 2;
    }
    // Example: previous 10, current 11, next 21: the current row moves to 16, and the result is
    // 13.
    if (q - npp(r - 1) <= 1) {
        if (r == m_rows.count() - 1) {
            if (qint64(q) + step > INT_MAX)
                renumberFolder();
            else
                setNpp(rKey, q + step);
        } else if (q + (npp(r + 1) - q) / 2 - npp(r - 1) < 2) {
            renumberFolder();
        } else {
            setNpp(rKey, q + (npp(r + 1) - q) / 2);
        }
        reopenAt(rKey);
        r = m_rows.currentRow();
        q = npp(r);
    }
    return npp(r - 1) + (q - npp(r - 1)) / 2;
}

// An empty folder starts at the step. Otherwise the cursor moves to the next row and allocates
// before it, so the new element falls between the current row and the next.
int ElementOperations::NppAfterCurrent() {
    if (m_rows.isEmpty())
        return m_state.nppStep;
    if (m_rows.isLast())
        return nppAfterLast();
    m_rows.next();
    return AllocateElementNpp();
}

template <class Work>
bool ElementOperations::commitChange(ElementOp op, const QVariant& returnTo, Work&& work) {
    const OutlineMessages& m = m_d.messages.at(op);
    try {
        connection().startTransaction();
        work();
        m_flags.FlagAndCommit(m_d.spOne);
        return true;
    } catch (const FolderDeleted&) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        m_folderDeleted = true;
        m_prompter.info(m_d.folderDeleted);
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        m_prompter.error(WithServerText(
            IsRightsError(e.message(), e.sqlCode()) ? m.rights : m.other, e.message()));
    } catch (const std::exception& e) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        m_prompter.error(WithServerText(m.other, QString::fromUtf8(e.what())));
    } catch (...) {
        RollbackQuietly(m_dm.dbMain);
        RollbackQuietly(m_dm.dbTab);
        m_prompter.error(m.other);
    }
    // If even reopening fails, the rows are closed, and updateCommands then disables the grid.
    try {
        reopenAt(returnTo);
    } catch (const DbError&) {
        m_rows.close();
    }
    updateCommands();
    return false;
}

bool ElementOperations::AddElement() {
    if (!m_rows.isOpen())
        return false;
    // Captured before the transaction, so the cursor can return here after the insert.
    const QVariant current = m_rows.isEmpty() ? QVariant() : key(m_rows.currentRow());
    int value = 0;
    m_folderDeleted = false;
    const bool ok = commitChange(ElementOp::Add, current, [&] {
        lockFolder();
        value = NppAfterCurrent();
        DbProcedure& p = proc(m_d.spInsert);
        // The new row is blank: empty texts, and KODSPIS 0 for tables.
        const QString empty = QStringLiteral("");
        p.setParam(QStringLiteral("NPP"), value);
        p.setParam(QStringLiteral("KODFOLDER"), m_folder);
        p.setParam(QStringLiteral("NAMEFOLDER"), empty);
        p.setParam(QStringLiteral("KODALT"), empty);
        if (m_d.indicators)
            p.setParam(QStringLiteral("EIZ"), empty);
        else
            p.setParam(QStringLiteral("KODSPIS"), 0);
        ++m_statements;
        p.execute();
        m_lastAdded = p.output(QStringLiteral("KOD_ELMT"));
    });
    if (!ok)
        return false;
    m_rows.open();
    ++m_statements;
    // The new row follows the old current row, so it is found by stepping one row past it. If that
    // fails, the new row is located by its returned key.
    if (!current.isValid() || !m_rows.locate(m_d.keyField, current) || !m_rows.next())
        m_rows.locate(m_d.keyField, m_lastAdded);
    updateCommands();
    return true;
}

bool ElementOperations::DeleteElement() {
    if (m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    const int row = m_rows.currentRow();
    const QVariant element = key(row);
    // After a delete the cursor goes to the next row, else the previous one, else nowhere when the
    // folder becomes empty.
    const QVariant returnTo = !m_rows.isLast() ? key(row + 1) : row > 0 ? key(row - 1) : QVariant();
    const bool ok = commitChange(ElementOp::Delete, element, [&] {
        DbProcedure& p = proc(m_d.spDelete);
        p.setParam(QStringLiteral("KOD_ELMT"), element);
        ++m_statements;
        p.execute();
    });
    if (!ok)
        return false;
    reopenAt(returnTo);
    updateCommands();
    return true;
}

bool ElementOperations::MoveElementByDrag(int sourceRow, int targetRow) {
    const int current = m_rows.currentRow();
    if (m_rows.isEmpty() || current < 0 || (targetRow >= 0 && targetRow == sourceRow))
        return false;
    // targetRow < 0 means dropping after the last row. Otherwise the current row is shifted by the
    // drag distance; for example, current 3 dragged from 3 onto 1 gives 1.
    const int target = targetRow < 0 ? -1 : current + (targetRow - sourceRow);
    if (targetRow >= 0 && (target < 0 || target >= m_rows.count()))
        return false;
    const QVariant dragged = key(current);
    const bool ok = commitChange(ElementOp::Move, dragged, [&] {
        int value = 0;
        if (target < 0) {
            value = nppAfterLast();
        } else {
            m_rows.setCurrentRow(target);
            // The element gets a position before the target row, so dragging row 3 onto row 1 puts
            // it between rows 0 and 1.
            value = AllocateElementNpp();
        }
        setNpp(dragged, value);
    });
    if (!ok)
        return false;
    reopenAt(dragged);
    return true;
}

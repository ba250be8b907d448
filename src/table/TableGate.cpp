/*
 * Checks the rules for opening, saving, changing and deleting tables, and says each refusal
 * through the prompter. findTable and findCollection read catalogue rows; a missing row and a
 * server exception both come back as nullopt, and either one has already been reported. passTable
 * first decides whether the table's password guards the action. For tools that open a table, it
 * also checks the collection's password first. passed then asks the PasswordSource and turns its
 * outcome into a bool plus a message. maySaveOutsideEditor and mayDelete count the holders,
 * release dead instances, and count again.
 */
#include "table/TableGate.h"

#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/RightsText.h"
#include "core/db/DbError.h"
#include "core/db/DbErrorKind.h"
#include "core/db/DbStatement.h"
#include "core/db/FbImmediate.h"
#include "core/db/TdmMSSQL.h"

TableGate::TableGate(TdmMSSQL& dm, Prompter& prompter, PasswordSource& passwords)
    : m_dm(dm), m_prompter(prompter), m_passwords(passwords) {}

QString TableGate::tableNamed(const TableRef& table) {
    return QStringLiteral("Таблица %1 \"%2\"").arg(table.kodElmt).arg(table.name.trimmed());
}

QString TableGate::collectionNamed(int key, const QString& name) {
    return QStringLiteral("Сборник %1 \"%2\"").arg(key).arg(name.trimmed());
}

// The classified error picks the form of the text. A missing right gives the rights text with " на
// " and the work. A lost connection gives the server's text unchanged. Anything else gives "Не
// удалось выполнить", the work, a blank line and the server's text.
QString TableGate::failureText(const std::exception& e, const QString& doing) {
    const QString server = ExceptionMessage(e);
    switch (ClassifyServerError(e)) {
    case ServerErrorKind::Rights:
        return RightsText::lacking(QStringLiteral(" на ") + doing, server);
    case ServerErrorKind::ConnectionLost:
        return server; // already says in Russian which database was lost
    default:
        return QStringLiteral("Не удалось выполнить ") + doing + QStringLiteral("\r\n\r\n") +
               server;
    }
}

void TableGate::reportFailure(const std::exception& e, const QString& doing) {
    m_prompter.error(failureText(e, doing));
}

// A missing table and a failed read both return nullopt. The caller cannot tell them apart and
// need not, because both are already reported.
std::optional<TableRef> TableGate::findTable(int kodElmt) {
    try {
        auto table = TableRef::read(m_dm, kodElmt);
        if (!table)
            m_prompter.error(QStringLiteral("Таблица %1 не найдена").arg(kodElmt));
        return table;
    } catch (const std::exception& e) {
        reportFailure(e, QStringLiteral("чтение таблицы %1").arg(kodElmt));
        return std::nullopt;
    }
}

std::optional<TableGate::Collection> TableGate::findCollection(int kodFolder) {
    try {
        // This named statement is shared, so its SQL is set again on every call.
        DbStatement& q = m_dm.dbTab.statement(QStringLiteral("quGateSBR"));
        q.setSql(QStringLiteral("SELECT NAMEFOLDER, PAROL FROM SBR WHERE KODFOLDER = :K"));
        q.setParam(QStringLiteral("K"), kodFolder);
        q.openRow({fb::Output::text(QStringLiteral("NAMEFOLDER"), 250),
                   fb::Output::text(QStringLiteral("PAROL"), 32)});
        std::optional<Collection> found;
        // The name is trimmed but the password is kept as read. Blankness is judged later by
        // IsBlank in passed.
        if (!q.isEmpty())
            found = Collection{kodFolder, q.value(0).toString().trimmed(), q.value(1).toString()};
        q.close();
        if (!found)
            m_prompter.error(collectionMissing(kodFolder));
        return found;
    } catch (const std::exception& e) {
        reportFailure(e, QStringLiteral("чтение сборника %1").arg(kodFolder));
        return std::nullopt;
    }
}

QString TableGate::collectionMissing(int kodFolder) {
    return QStringLiteral("Сборник %1 не найден").arg(kodFolder);
}

// A table read by TableRef::read carries its collection columns. If the LEFT JOIN found no
// collection row, the collection is reported missing without querying SBR again. A TableRef
// without those columns falls back to reading SBR.
bool TableGate::passCollectionOf(const TableRef& table) {
    if (!table.collection)
        return passCollection(table.kodFolder);
    if (!table.collection->found) {
        m_prompter.error(collectionMissing(table.kodFolder));
        return false;
    }
    return passCollection(
        {table.kodFolder, table.collection->name.trimmed(), table.collection->parol});
}

bool TableGate::passed(PasswordSource::Guarded what, int key, const QString& name,
                       const QString& parol, const QString& refusal) {
    // A blank password needs no check, so the PasswordSource is never asked.
    if (IsBlank(parol))
        return true;
    switch (m_passwords.check(what, key, name, parol)) {
    case PasswordSource::Outcome::Passed:
        return true;
    case PasswordSource::Outcome::Cancelled:
        return false;
    case PasswordSource::Outcome::Wrong:
        m_prompter.error(refusal + QStringLiteral(": неверный пароль"));
        return false;
    // A missing password falls through to the shared message. The source's howToGive hint is
    // appended on a new line when the source has one.
    case PasswordSource::Outcome::Missing:
        break;
    }
    QString text = refusal + QStringLiteral(": пароль не указан");
    const QString how = m_passwords.howToGive(what);
    if (!how.isEmpty())
        text += QStringLiteral("\r\n") + how;
    m_prompter.error(text);
    return false;
}

bool TableGate::passCollection(const Collection& c) {
    return passed(PasswordSource::Guarded::Collection, c.key, c.name, c.parol,
                  collectionNamed(c.key, c.name) + QStringLiteral(" защищен паролем и не открыт"));
}

bool TableGate::passCollection(int kodFolder) {
    const auto collection = findCollection(kodFolder);
    return collection && passCollection(*collection);
}

bool TableGate::passTable(const TableRef& table, Action action) {
    // The collection is checked only when opening, only for tools (m_namesTables), and only when
    // kodFolder is positive. Its refusal stops the check before the table's own password is asked.
    if (action == Action::Open && m_namesTables && table.kodFolder > 0 && !passCollectionOf(table))
        return false;
    // Change keeps this value, so any non-blank password guards it. Open and Save replace it with
    // the scoped predicates. For example, with a password and typeUse 2, Open is unguarded while
    // Save and Change are guarded.
    bool guarded = !IsBlank(table.parol);
    QString refusal = tableNamed(table);
    switch (action) {
    case Action::Open:
        guarded = table.passwordGuardsOpening();
        refusal += QStringLiteral(" защищена паролем и не открыта");
        break;
    case Action::Save:
        guarded = table.passwordGuardsSaving();
        refusal += QStringLiteral(" защищена от сохранения паролем и не сохранена");
        break;
    case Action::Change:
        refusal += QStringLiteral(" защищена паролем и не изменена");
        break;
    }
    return !guarded ||
           passed(PasswordSource::Guarded::Table, table.kodElmt, table.name, table.parol, refusal);
}

// For table 4 named "X", count 2 and non-empty holders H, the text is the table's name, then "
// открыта в редакторе (занята: 2), поэтому не сохранена.", then " H.".
QString TableGate::inUseText(const TableRef& table, int count, const QString& holders) {
    QString text =
        tableNamed(table) +
        QStringLiteral(" открыта в редакторе (занята: %1), поэтому не сохранена.").arg(count);
    if (!holders.isEmpty())
        text += QLatin1Char(' ') + holders + QLatin1Char('.');
    return text;
}

bool TableGate::maySaveOutsideEditor(const TableRef& table, bool evenInUse, const QString& hint) {
    if (evenInUse)
        return true;
    // A table found in use may be held by programs that died: they let go first.
    if (m_dm.inUseCount(table.kodElmt) > 0)
        m_dm.releaseDeadInstances();
    // The count taken after dead instances are released decides the outcome; zero or fewer holders
    // passes.
    const int inUse = m_dm.inUseCount(table.kodElmt);
    if (inUse <= 0)
        return true;
    QString text = inUseText(table, inUse, m_dm.otherHoldersText(table.kodElmt));
    if (!hint.isEmpty())
        text += QLatin1Char(' ') + hint;
    m_prompter.error(text);
    return false;
}

// Deleting has no override. The refusal is an info message with a fixed text that does not name
// the table.
bool TableGate::mayDelete(int kodElmt) {
    if (m_dm.inUseCount(kodElmt) > 0)
        m_dm.releaseDeadInstances();
    if (m_dm.inUseCount(kodElmt) <= 0)
        return true;
    m_prompter.info(QStringLiteral("Таблица занята другим пользователем - удалить нельзя"));
    return false;
}

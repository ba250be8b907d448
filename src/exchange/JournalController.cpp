/*
 * Carries out the journal commands by calling FundJournal and FundJournalSchema on the main
 * database and turning their results into prompter questions and messages. cellHistory and stores
 * first check through kept that the journal exists. Exceptions from the journal calls are caught,
 * told through tell with a phrase naming the action, and turned into nullopt or false, so a caller
 * acts only on success. Table names are read once and then cached in m_names.
 */
#include "exchange/JournalController.h"

#include "core/Prompter.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/TdmMSSQL.h"
#include "exchange/ExchangeContext.h"
#include "exchange/JournalPlaces.h"
#include "exchange/JournalTexts.h"
#include "table/TableGate.h"

// The message text comes from TableGate::failureText, given the exception and the phrase naming
// the action in progress.
void JournalController::tell(const std::exception& e, const QString& doing) {
    m_prompter.error(TableGate::failureText(e, doing));
}

bool JournalController::kept() {
    if (FundJournalSchema::Present(m_dm.dbMain))
        return true;
    m_prompter.info(JournalTexts::notKept());
    return false;
}

std::optional<std::vector<FundJournal::Change>>
JournalController::cellHistory(ExchangeContext& ctx, int sheet, int row, int col) {
    if (!kept())
        return std::nullopt;
    try {
        // Storage periods are refreshed first, since At resolves the cell's period against
        // ctx.lists as storing does.
        RefreshStoragePeriods(m_dm, ctx.lists);
        const auto request = JournalPlaces::At(ctx, sheet, row, col);
        if (!request) {
            m_prompter.info(noValueAtCell());
            return std::nullopt;
        }
        FundJournal journal(m_dm.dbMain, ctx.aggrCount);
        // placeOf turns the cell's request into the journal's place of that value, and the history
        // of that place is returned.
        return journal.history(journal.placeOf(*request));
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("чтение журнала изменений"));
        return std::nullopt;
    }
}

std::optional<std::vector<FundJournal::Store>> JournalController::stores() {
    if (!kept())
        return std::nullopt;
    try {
        // 0 is passed as the aggregation count here, while undo reads the real count from the
        // database.
        return FundJournal(m_dm.dbMain, 0).stores();
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("чтение журнала загрузок"));
        return std::nullopt;
    }
}

bool JournalController::undo(qint64 store) {
    try {
        // The count is read from the database because no ExchangeContext is at hand in this
        // command.
        FundJournal journal(m_dm.dbMain, AggregationDirectoryCount(m_dm.dbMain));
        // A second taking back finds every value changed since (by the first): asked apart.
        const auto by = journal.takenBackBy(store);
        const QString question = undoQuestion(store);
        // When the store was already taken back, the note naming the store that did it goes above
        // the question; No is the default answer.
        if (!m_prompter.confirm(by ? JournalTexts::againNote(store, *by) + QStringLiteral("\r\n") +
                                         question
                                   : question,
                                Answer::No))
            return false;
        const FundJournal::Undo undo = journal.undo(store);
        m_prompter.message(JournalTexts::undoText(store, undo), {},
                           undo.left.empty() ? PromptIcon::Information : PromptIcon::Warning);
        // True only when at least one value was restored; with restored 0 and every value left,
        // the funds did not change, so it returns false.
        return undo.restored > 0;
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("отмену загрузки %1").arg(store));
        return false;
    }
}

std::optional<int> JournalController::keepMonths() {
    try {
        return FundJournalSchema::KeepMonths(m_dm.dbMain);
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("чтение срока хранения журнала"));
        return std::nullopt;
    }
}

bool JournalController::setKeepMonths(int months) {
    try {
        FundJournalSchema::SetKeepMonths(m_dm.dbMain, months);
        return true;
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("изменение срока хранения журнала"));
        return false;
    }
}

bool JournalController::purge() {
    const std::optional<int> months = keepMonths();
    // keepMonths has already told its failure, so purge only stops.
    if (!months)
        return false;
    // Zero or fewer months means the whole journal is kept, so there is nothing old to remove.
    if (*months <= 0) {
        m_prompter.info(QStringLiteral("Срок хранения журнала не задан: журнал хранится весь"));
        return false;
    }
    if (!m_prompter.confirm(purgeQuestion(*months), Answer::No))
        return false;
    try {
        // The cutoff is now minus the setting: with 6 months, stores older than six months before
        // now are removed.
        const int removed =
            FundJournal(m_dm.dbMain, 0).purge(QDateTime::currentDateTime().addMonths(-*months));
        m_prompter.info(QStringLiteral("Удалено загрузок из журнала: %1").arg(removed));
        return removed > 0;
    } catch (const std::exception& e) {
        tell(e, QStringLiteral("удаление старых записей журнала"));
        return false;
    }
}

const QHash<int, QString>& JournalController::tableNames() {
    // Read at most once per controller; a failure caches an empty hash, so it is not tried again.
    if (!m_names) {
        try {
            m_names = JournalTexts::TableNames(m_dm);
        } catch (const std::exception&) {
            // Without the catalogue the stores show the tables' codes.
            m_names = QHash<int, QString>();
        }
    }
    return *m_names;
}

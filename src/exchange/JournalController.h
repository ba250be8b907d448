#pragma once

#include "exchange/FundJournal.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class Prompter;
class TdmMSSQL;
struct ExchangeContext;

// The commands of the journal's windows, "История значения" of the editor and "Журнал
// загрузок" of the collections window: every question and message through the prompter.
// Rights are the server's: reading the journal needs the right to read the funds, taking
// a store back the right to change them; a refusal is told as every door tells it.
class JournalController {
public:
    JournalController(TdmMSSQL& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

    // False, after saying so, when the fact database keeps no journal.
    bool kept();
    // The changes of the value body cell (row, col) of an instance sheet names, newest
    // first; nullopt after a message (no value named, no journal, a refusal).
    std::optional<std::vector<FundJournal::Change>> cellHistory(ExchangeContext& ctx, int sheet,
                                                                int row, int col);
    // The stores, newest first; nullopt after a message.
    std::optional<std::vector<FundJournal::Store>> stores();
    // Asks, takes the store back and tells what was done and what was left. True when
    // the funds changed.
    bool undo(qint64 store);
    // How long the journal is kept, in months (0: all); nullopt after a message.
    std::optional<int> keepMonths();
    bool setKeepMonths(int months);
    // Asks, then removes the stores older than the setting. True when it removed.
    bool purge();
    // Table names for the stores' codes (read once).
    const QHash<int, QString>& tableNames();

    static QString noValueAtCell() {
        return QStringLiteral("Ячейка не связана со значением фондов данных");
    }
    static QString undoQuestion(qint64 store) {
        return QStringLiteral("Отменить загрузку %1?\r\nЗначения, которые она загрузила, получат "
                              "прежние, если их не изменили после нее.")
            .arg(store);
    }
    static QString purgeQuestion(int months) {
        return QStringLiteral("Удалить из журнала загрузки старше %1 мес.?").arg(months);
    }

private:
    void tell(const std::exception& e, const QString& doing);

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    std::optional<QHash<int, QString>> m_names;
};

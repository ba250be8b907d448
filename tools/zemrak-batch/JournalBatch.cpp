/*
 * Runs the three journal commands of zemrak-batch: history lists a table's stores or one cell's
 * changes, undo-store takes a store back, and journal-purge removes old stores. RunJournalBatch
 * wraps each in RunConnected. Inside, it first calls FundJournalSchema::Ensure on the main
 * database and refuses with JournalTexts::notKept when that fails, so no command runs without it.
 * Each command reads its own options and gives kUsageExit on a wrong one.
 */
#include "zemrak-batch/JournalBatch.h"

#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"
#include "core/ConsolePrompter.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/TdmMSSQL.h"
#include "core/platform/Console.h"
#include "exchange/ExchangeContext.h"
#include "exchange/FundJournal.h"
#include "exchange/JournalPlaces.h"
#include "exchange/JournalTexts.h"
#include "table/ExchangeView.h"
#include "table/TableDocument.h"
#include "table/TableGate.h"
#include "zemrak-batch/BatchCommands.h"
#include "zemrak-batch/ConsolePasswords.h"

namespace {

const QString kTool = QStringLiteral("zemrak-batch");

void print(const QString& line) {
    Console::write(Console::Stream::Output, line + QLatin1Char('\n'));
}

// The table's cells asked about: every value of the table, or that of one cell.
int history(TdmMSSQL& dm, ConsolePrompter& prompter, const CommandLine& line) {
    // With --cell it lists the changes of that one cell; without it, every store that touched any
    // fund value of the table.
    bool ok = false;
    const int kod = BatchNumber(line, QStringLiteral("table"), &ok);
    if (!ok)
        return kUsageExit;
    int sheet = 0, row = 0, col = 0;
    const bool oneCell = line.isSet(QStringLiteral("cell"));
    if (oneCell) {
        const QString cell = line.value(QStringLiteral("cell"));
        bool sheetOk = false;
        // --cell is SHEET:ADDRESS. The part before the first colon must be a number, and the rest
        // must be accepted by parseCellName.
        sheet = cell.section(QLatin1Char(':'), 0, 0).toInt(&sheetOk);
        if (!sheetOk || !parseCellName(cell.section(QLatin1Char(':'), 1), row, col))
            return BatchUsage(
                QStringLiteral("--cell ЛИСТ:АДРЕС: нужно, например, 1:C101, а не \"%1\"")
                    .arg(cell));
    }
    ConsolePasswords passwords(line);
    TableGate gate(dm, prompter, passwords);
    gate.setNamesTables(true);
    const auto table = gate.findTable(kod);
    // The table's password must pass before its document is opened.
    if (!table || !gate.passTable(*table, TableGate::Action::Open))
        return 1;
    Workbook book;
    TableDocument doc(dm, book, prompter);
    doc.setGate(&gate);
    doc.open(*table);
    ExchangeView view;
    ExchangeContext ctx{doc.model(),         dm, prompter, view, CurrentStoragePeriods(), 0,
                        dm.dbMain.userName()};
    // Storage periods and the aggregation count go into ctx before JournalPlaces reads it. The
    // journal is built with the same count.
    LoadStoragePeriods(dm, ctx.lists);
    ctx.aggrCount = AggregationDirectoryCount(dm.dbMain);
    FundJournal journal(dm.dbMain, ctx.aggrCount);
    const QHash<int, QString> names = JournalTexts::TableNames(dm);
    if (oneCell) {
        const auto request = JournalPlaces::At(ctx, sheet, row, col);
        // At gives nothing for a cell that names no fund value, and the run then fails naming the
        // cell and sheet.
        if (!request)
            return BatchFail(TableGate::tableNamed(*table) +
                             QStringLiteral(": ячейка %1 листа %2 не называет значения фондов")
                                 .arg(cellName(row, col))
                                 .arg(sheet));
        // Each change is one tab-separated line of six fields: store id, time, user, host,
        // old-to-new text and store table. An empty host prints as "-", so no field is left blank.
        for (const FundJournal::Change& c : journal.history(journal.placeOf(*request)))
            print(QStringList{QString::number(c.store.id), JournalTexts::timeText(c.time),
                              c.store.user,
                              c.store.host.isEmpty() ? QStringLiteral("-") : c.store.host,
                              JournalTexts::changeText(c.oldValue, c.newValue),
                              JournalTexts::storeTableText(c.store, names)}
                      .join(QLatin1Char('\t')));
        return 0;
    }
    // Every fund cell of the table is turned into a journal place, and stores then gives the
    // stores touching any of them, one line each.
    std::vector<FundJournal::Place> places;
    for (const CellRequest& r : JournalPlaces::OfTable(ctx))
        places.push_back(journal.placeOf(r));
    for (const FundJournal::Store& s : journal.stores(&places))
        print(JournalTexts::storeLine(s, names));
    return 0;
}

int undoStore(TdmMSSQL& dm, const CommandLine& line) {
    bool ok = false;
    const int id = BatchNumber(line, QStringLiteral("store"), &ok);
    if (!ok)
        return kUsageExit;
    FundJournal journal(dm.dbMain, AggregationDirectoryCount(dm.dbMain));
    // An unknown store id fails before anything is undone.
    if (!journal.store(id))
        return BatchFail(QStringLiteral("В журнале нет загрузки %1").arg(id));
    // A store already taken back by another is noted first, but the undo still runs.
    if (const auto by = journal.takenBackBy(id))
        print(JournalTexts::againNote(id, *by));
    const FundJournal::Undo undo = journal.undo(id);
    print(JournalTexts::undoText(id, undo));
    // The exit code is 0 only when undo.left is empty, and 1 otherwise.
    return undo.left.empty() ? 0 : 1;
}

int purge(TdmMSSQL& dm, const CommandLine& line) {
    int months = 0;
    if (line.isSet(QStringLiteral("months"))) {
        bool ok = false;
        months = BatchNumber(line, QStringLiteral("months"), &ok);
        if (!ok)
            return kUsageExit;
        // An explicit --months must be at least 1; 0 or a negative number is a usage error, not
        // "keep everything".
        if (months < 1)
            return BatchUsage(QStringLiteral("--months: нужно целое число больше нуля"));
    } else {
        months = FundJournalSchema::KeepMonths(dm.dbMain);
        // Without --months the kept term comes from the schema, and zero or less means the whole
        // journal is kept, so nothing is deleted and the run succeeds.
        if (months <= 0) {
            print(QStringLiteral("Срок хранения журнала не задан: журнал хранится весь"));
            return 0;
        }
    }
    // The cutoff is the current local time moved back by whole months, e.g. --months 6 removes
    // stores older than six months before now.
    const QDateTime before = QDateTime::currentDateTime().addMonths(-months);
    const int removed = FundJournal(dm.dbMain, 0).purge(before);
    print(QStringLiteral("Удалено загрузок из журнала: %1 (старше %2)")
              .arg(removed)
              .arg(JournalTexts::timeText(before)));
    return 0;
}

} // namespace

// Names are compared exactly, as the command was typed.
bool IsJournalBatchCommand(const QString& command) {
    return command == QLatin1String("history") || command == QLatin1String("undo-store") ||
           command == QLatin1String("journal-purge");
}

int RunJournalBatch(const QString& command, const CommandLine& line, const QString& ini) {
    ConsolePrompter prompter(kTool);
    // The text only names the work in RunConnected's failure message. undo-store shows the raw
    // --store value, since it is not yet checked as a number there.
    const QString doing =
        command == QLatin1String("undo-store")
            ? QStringLiteral("отмену загрузки %1").arg(line.value(QStringLiteral("store")))
        : command == QLatin1String("journal-purge")
            ? QStringLiteral("удаление старых записей журнала")
            : QStringLiteral("чтение журнала изменений");
    return RunConnected(prompter, ini, doing, [&](TdmMSSQL& dm) {
        if (!FundJournalSchema::Ensure(dm.dbMain))
            return BatchFail(JournalTexts::notKept());
        // Any command other than history and undo-store reaches purge.
        if (command == QLatin1String("history"))
            return history(dm, prompter, line);
        if (command == QLatin1String("undo-store"))
            return undoStore(dm, line);
        return purge(dm, line);
    });
}

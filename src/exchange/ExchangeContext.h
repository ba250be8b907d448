#pragma once

#include "core/Prompter.h"
#include "directories/StoragePeriods.h"
#include "exchange/FundStructure.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

class ExchangeView;
class IdentModel;
class Prompter;
class TdmMSSQL;
class DbConnection;

// The choices a tool settles by its options before a command runs; what is not set
// is asked.
struct ExchangeChoices {
    std::optional<bool> allSheets;   // all instance sheets, or only the active one
    std::optional<bool> emptyCells;  // store empty cells too
    std::optional<bool> recalculate; // recalculate stale formulas before storing
};

// What filling and storing share: the table, the fact database, the boxes, the
// progress display and the storage-period lists of the process.
struct ExchangeContext {
    IdentModel& model;
    TdmMSSQL& dm;
    Prompter& prompter;
    ExchangeView& view;
    StoragePeriods& lists;
    int aggrCount = 0; // number of aggregation directories
    QString userName;
    ExchangeChoices choices = {};
    // The funds' structure read with the storage periods in the running transaction:
    // the next fill takes it instead of reading it again.
    std::optional<FundStructure> fundStructure = {};
};

// The number of aggregation directories the fact database holds.
int AggregationDirectoryCount(DbConnection& fact);
// The storage periods of the funds and the number of aggregation directories, read in
// one statement (a run of the batch tool reads both at its start); with `structure`, the
// funds' structure too, where the user may read it all (otherwise it stays empty).
int LoadPeriodsAndAggregationCount(DbConnection& fact, StoragePeriods& lists,
                                   std::optional<FundStructure>* structure = nullptr);

// The instance sheets a command works on: all of them, or after the question only
// the active one. nullopt on Cancel. Identification sheets are never included.
std::optional<QList<int>> ChooseSheets(ExchangeContext& ctx, const QString& question,
                                       bool activeOnly);

// The common opening of filling and storing: the table's geometry read again, the
// refusal of a table without identified rows (shown with the given icon), then the
// sheet question. nullopt when the command must not go on.
std::optional<QList<int>> BeginExchange(ExchangeContext& ctx, const QString& question,
                                        bool activeOnly, PromptIcon noRowsIcon);

// Tells the two failures every exchange names in its own words: no rights ("Пользователь
// <user>" and `rightsText`) and fund tables changed by another user (the lists read again,
// then `repeatText` under the message). False when the failure is neither.
bool TellRightsOrChangedStructure(ExchangeContext& ctx, const QString& message,
                                  const QString& rightsText, const QString& repeatText);

// The server's text of an exception.
QString ErrorText(const std::exception& e);
// The fund tables changed under the command (another user added a year or a directory).
bool IsChangedStructureError(const QString& message);
// After such a failure: the lists read again; lists that cannot be read are dropped,
// so the next command reads them afresh.
void ReloadStoragePeriodsAfterChange(ExchangeContext& ctx);

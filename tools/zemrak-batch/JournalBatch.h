#pragma once

#include <QString>

class CommandLine;

// zemrak-batch history, undo-store and journal-purge: the journal of the data funds.
bool IsJournalBatchCommand(const QString& command);
int RunJournalBatch(const QString& command, const CommandLine& line, const QString& ini);

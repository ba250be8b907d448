#pragma once

#include "core/CommandLine.h"

#include <functional>

// The commands of zemrak-batch, each with its Russian line and its options: the one list
// its help and the command lines of the commands are made from.
struct BatchCommand {
    QString name;
    QString usage;
    QString summary;
    QList<CommandLineOption> options;
};

const QList<BatchCommand>& BatchCommands();

// The command line of one command; an unknown command gets one without options.
CommandLine BatchCommandLine(const QString& command);

// The command line of the program's arguments (its name, the command, the rest), read.
// AnswerBatchHelp has refused a wrong one before any command runs.
CommandLine ReadBatchCommand(const QStringList& arguments);

// The settings file of a run: --ini, or the program's own.
QString BatchIni(const CommandLine& line);

// Answers a command line that asks for help, names no known command or has an argument
// its command does not take: the help of the tool or of one command, or the error naming
// the argument. True when it answered (*exitCode is set then).
bool AnswerBatchHelp(int argc, char** argv, int* exitCode);

// The exit code of a wrong command line, as most tools have it.
constexpr int kUsageExit = 2;

// A message of the tool on standard error, led by its name; gives the exit code 1.
int BatchFail(const QString& text);
// The same for a wrong command line; gives kUsageExit.
int BatchUsage(const QString& text);

class TdmMSSQL;
// Opens both databases of the settings file (the fact database by its first statement
// with factsWhenNeeded); false after saying why (the connection's own Russian words, or
// the rights text).
bool BatchConnect(TdmMSSQL& dm, const QString& ini, bool factsWhenNeeded = false);
// Opens the fact database left to be opened when needed; false after saying why, as
// BatchConnect says it.
bool BatchOpenFacts(TdmMSSQL& dm);
class Prompter;
// The frame of every command on the databases: `prompter` answers for the program, both
// databases opened, the work run; a failure is said as what `doing` failed, in the
// program's words, and gives 1.
int RunConnected(Prompter& prompter, const QString& ini, const QString& doing,
                 const std::function<int(TdmMSSQL&)>& work, bool factsWhenNeeded = false);

// The whole number an option gives; *ok false (and said, naming the option) when it is
// missing or not a number: the run then ends with kUsageExit.
int BatchNumber(const CommandLine& line, const QString& option, bool* ok);

/*
 * Runs the two report commands without a window. "medstat" connects to the database and writes the
 * report file for one collection. "medstat-control" checks the report folder with no connection at
 * all. RunMedstatBatch builds its own Qt application, reads the options, settles the report folder
 * and takes one of the two paths. Both paths print their protocol lines to standard output and
 * turn the outcome into an exit code.
 */
#include "zemrak-batch/MedstatBatch.h"

#include "core/AppContext.h"
#include "core/ConsolePrompter.h"
#include "core/db/OpenWithConfig.h"
#include "core/db/TdmMSSQL.h"
#include "core/platform/Console.h"
#include "medstat/MedstatControl.h"
#include "medstat/MedstatGenerator.h"
#include "medstat/ObjectResolver.h"
#include "table/TableGate.h"
#include "zemrak-batch/BatchCommands.h"
#include "zemrak-batch/ConsolePasswords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

QString opt(const CommandLine& p, const char* name) {
    return p.value(QString::fromLatin1(name));
}

// Returns kUsageExit when --collection is not a number, 0 when the run succeeds and the prompter
// showed no error, and 1 otherwise. The dialog callback takes its fields from the command line
// instead of a window: --cut, --object, --year and --file-object. The parameters count as accepted
// only when AcceptMedstatDialog leaves no field to return focus to.
int generate(const CommandLine& p, const QString& ini, const QString& folder) {
    bool okCollection = false;
    const int collection = BatchNumber(p, QStringLiteral("collection"), &okCollection);
    if (!okCollection)
        return kUsageExit;
    ConsolePrompter prompter(QStringLiteral("zemrak-batch"));
    // A missing or non-numeric --choice becomes 0, as QString::toInt gives for text that is not a
    // number.
    prompter.setChoice(opt(p, "choice").toInt(), QStringLiteral("choice"));
    ConsolePasswords passwords(p);
    return RunConnected(
        prompter, ini, QStringLiteral("запись файла по сборнику %1").arg(collection),
        [&](TdmMSSQL& dm) {
            TableGate gate(dm, prompter, passwords);
            gate.setNamesTables(true);
            ObjectResolver resolver(dm, prompter);
            MedstatParams& params = MedstatParams::current();
            MedstatGenerator gen(dm, prompter, folder);
            gen.setGate(&gate);
            // --append turns the generator's clear flag off; without it the flag is on.
            gen.setClear(!p.isSet(QStringLiteral("append")));
            // --form replaces the identifier that would otherwise be read for the collection.
            const QString id = p.isSet(QStringLiteral("form"))
                                   ? opt(p, "form")
                                   : CollectionIdentifier(dm, collection);
            const bool ok = gen.run(collection, id, params, [&](MedstatParams& prm) {
                const MedstatDialogFields f{prm.form, opt(p, "cut"), opt(p, "object"),
                                            opt(p, "year"), opt(p, "file-object")};
                return AcceptMedstatDialog(f, prm, resolver, prompter) == MedstatFocus::None;
            });
            for (const QString& line : gen.protocol())
                Console::write(Console::Stream::Output,
                               ConsolePrompter::consoleText(line) + QLatin1Char('\n'));
            Console::write(Console::Stream::Output,
                           QStringLiteral("Записей: %1\n").arg(gen.records()));
            return ok && !prompter.errorShown() ? 0 : 1;
        });
}

int control(const CommandLine& p, const QString& folder) {
    ConsolePrompter prompter(QStringLiteral("zemrak-batch"));
    SetAppPrompter(&prompter);
    MedstatControl c(folder, prompter);
    if (!c.open())
        return 1;
    QList<int> ticked;
    const QString kinds =
        p.isSet(QStringLiteral("kinds")) ? opt(p, "kinds") : QStringLiteral("all");
    // --kinds takes one-based numbers separated by commas, and each entry is compared as text:
    // "--kinds 1,3" ticks indexes 0 and 2. Any value other than "all" that matches no number ticks
    // nothing.
    for (int i = 0; i < c.kinds().size(); ++i)
        if (kinds == QLatin1String("all") || kinds.split(u',').contains(QString::number(i + 1)))
            ticked.append(i);
    const auto outcome = c.run(opt(p, "object"), opt(p, "year"), opt(p, "name"), ticked);
    // NotRun ends with 1 before any protocol line is printed.
    if (outcome == MedstatControl::Outcome::NotRun)
        return 1;
    for (const QString& entry : c.protocol())
        Console::write(Console::Stream::Output,
                       ConsolePrompter::consoleText(entry) + QLatin1Char('\n'));
    // 2 is a wrong command line, as for every command.
    return outcome == MedstatControl::Outcome::Errors ? 3 : 0;
}

} // namespace

bool IsMedstatBatchCommand(int argc, char** argv) {
    return argc > 1 &&
           (std::strcmp(argv[1], "medstat") == 0 || std::strcmp(argv[1], "medstat-control") == 0);
}

int RunMedstatBatch(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    const CommandLine p = ReadBatchCommand(app.arguments());
    const QString ini = BatchIni(p);
    // A named INI brings its MEDCTAT folder along; otherwise the program's own is used.
    if (p.isSet(QStringLiteral("ini")))
        AppContext::setProgramFolder(QFileInfo(ini).absolutePath());
    // The folder is read only after the INI's program folder was set above, so a named INI decides
    // the default report folder.
    const QString folder =
        p.isSet(QStringLiteral("folder")) ? opt(p, "folder") : AppContext::medstatFolder();
    if (command == QLatin1String("medstat"))
        return generate(p, ini, folder);
    // When reached through IsMedstatBatchCommand, the only name left here is "medstat-control".
    return control(p, folder);
}

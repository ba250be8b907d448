// zemrak-createdb: creates the fact and the table-materials databases from the
// built-in SQL scripts, optionally with demo data, and can point Zemrak.INI at them.

#include "core/CommandLine.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"
#include "core/db/DatabasePath.h"
#include "core/db/DbCreator.h"
#include "core/db/DbError.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/InputFile.h"
#include "core/platform/ProcessSignals.h"
#include "zemrak-createdb/ScaleDataSet.h"
#include "core/ZemrakConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <vector>

namespace {

// The option table serves both parsing and the help text: fact, tab and ini take a file, user and
// password a value, scale-objects and scale-tables a number, while demo and scale are bare
// switches tested with isSet.
CommandLine commandLine() {
    return CommandLine(
        QStringLiteral("zemrak-createdb"), QStringLiteral("--fact ФАЙЛ --tab ФАЙЛ [параметры]"),
        QStringLiteral("Создает базу фактов и базу табличных материалов. ФАЙЛ — путь на этой "
                       "машине (встроенный сервер)\nили хост:/путь (сервер Firebird); "
                       "существующие файлы не перезаписываются."),
        {{QStringLiteral("fact"), QStringLiteral("ФАЙЛ"), QStringLiteral("база фактов")},
         {QStringLiteral("tab"), QStringLiteral("ФАЙЛ"),
          QStringLiteral("база табличных материалов")},
         {QStringLiteral("demo"), {}, QStringLiteral("с демонстрационными данными")},
         {QStringLiteral("scale"),
          {},
          QStringLiteral("с данными региона: 2000 объектов, 5 млн строк фондов, 3000 таблиц")},
         {QStringLiteral("scale-objects"), QStringLiteral("N"),
          QStringLiteral("меньше объектов (строки фондов растут с их числом), 1..100000")},
         {QStringLiteral("scale-tables"), QStringLiteral("N"),
          QStringLiteral("меньше таблиц (подборки растут с их числом), 1..100000")},
         {QStringLiteral("user"), QStringLiteral("ИМЯ"), QStringLiteral("пользователь сервера")},
         {QStringLiteral("password"), QStringLiteral("ПАРОЛЬ"), QStringLiteral("его пароль")},
         {QStringLiteral("ini"), QStringLiteral("ФАЙЛ"),
          QStringLiteral("записать пути, пользователя и пароль в этот Zemrak.INI")}});
}

const QString kTool = QStringLiteral("zemrak-createdb");

// A bad command line exits with 2, while failures during the run exit with 1, so a calling script
// can tell the two apart.
int usage(const QString& text) {
    ConsolePrompter::printUsage(kTool, text);
    return 2;
}

// Errors go to standard error behind the tool's name; printDone sends progress and results to
// standard output without a prefix.
void printError(const QString& text) {
    Console::write(Console::Stream::Error, kTool + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

void printDone(const QString& text) {
    Console::write(Console::Stream::Output, text + QLatin1Char('\n'));
}

// Local paths are written to Zemrak.INI in full, so the program finds them
// whatever its working folder.
QString configPath(const QString& path) {
    // A remote path of the form host:/path is passed on unchanged, because it names a file on the
    // server, not on this machine.
    if (DatabasePath::isRemote(path))
        return path;
    return QFileInfo(path).absoluteFilePath();
}

// Both connections or neither: the file is written once, and a failure leaves it as it was.
bool writeConfig(const QString& ini, const QString& fact, const QString& tab,
                 const DbCreator::Options& options, QString* error) {
    const ZemrakConfig config(ini);
    // Both entries get the same user and password from the command line; DatabaseTag::Main is the
    // entry that stores the fact database.
    return config.save({{DatabaseTag::Main, fact, options.user, options.password},
                        {DatabaseTag::Tab, tab, options.user, options.password}},
                       error);
}

} // namespace

int main(int argc, char* argv[]) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    // Before the client library starts: the shared embedded engine.
    PrepareFirebirdEnvironment();
    QCoreApplication app(argc, argv);
    CommandLine line = commandLine();
    // mid(1) drops the program name. Any parse error goes to usage and exits with 2.
    if (!line.parse(app.arguments().mid(1)))
        return usage(line.error());
    if (line.helpRequested()) {
        Console::write(Console::Stream::Output, line.helpText());
        return 0;
    }
    const QString fact = line.value(QStringLiteral("fact"));
    const QString tab = line.value(QStringLiteral("tab"));
    const QString ini = line.value(QStringLiteral("ini"));
    DbCreator::Options options;
    if (line.isSet(QStringLiteral("user")))
        options.user = line.value(QStringLiteral("user"));
    if (line.isSet(QStringLiteral("password")))
        options.password = line.value(QStringLiteral("password"));
    const bool demo = line.isSet(QStringLiteral("demo"));
    const bool scale = line.isSet(QStringLiteral("scale"));
    // The ScaleSize defaults of 2000 objects, 3000 tables and 300 collections stay in force unless
    // the options below override them.
    ScaleSize size;
    // A size given on the command line: a whole number in its range.
    auto count = [&](const QString& name, int* target) {
        if (!line.isSet(name))
            return true;
        bool ok = false;
        const int n = line.value(name).toInt(&ok);
        // Values such as "abc", "0" or "200000" are refused. An option that is absent returns true
        // and leaves the default untouched.
        if (!ok || n < 1 || n > 100000)
            return false;
        *target = n;
        return true;
    };
    if (!count(QStringLiteral("scale-objects"), &size.objects))
        return usage(QStringLiteral("--scale-objects: нужно целое число от 1 до 100000"));
    if (!count(QStringLiteral("scale-tables"), &size.tables))
        return usage(QStringLiteral("--scale-tables: нужно целое число от 1 до 100000"));
    // Collections follow tables at one per ten, with at least one: --scale-tables 25 gives 2
    // collections and --scale-tables 5 gives max(1, 0) = 1. --scale-objects alone leaves
    // collections at 300.
    if (line.isSet(QStringLiteral("scale-tables")))
        size.collections = std::max(1, size.tables / 10);
    if (demo && scale)
        return usage(QStringLiteral("--demo и --scale вместе не указываются"));
    if (fact.isEmpty())
        return usage(QStringLiteral("не указан параметр --fact ФАЙЛ"));
    if (tab.isEmpty())
        return usage(QStringLiteral("не указан параметр --tab ФАЙЛ"));
    // This check runs before anything is created, so a password the INI cannot hold fails with 1
    // and leaves no database behind.
    if (!ini.isEmpty() && !CanStorePassword(options.password)) {
        printError(QStringLiteral("в пароле есть знаки вне Windows-1251, в ") + ini +
                   QStringLiteral(" его не сохранить"));
        return 1;
    }
    // Checked before anything is made: a pipe named as the settings file would hold the
    // tool for ever once the databases were there.
    for (const QString& path : {fact, tab, ini})
        if (const QString problem = InputFile::argumentProblem(path); !problem.isEmpty()) {
            printError(problem);
            return 1;
        }
    // Ended by a signal half way, the tool leaves no database behind: the files it makes
    // go with it (a file there before is refused above and never registered).
    std::vector<int> removeOnSignal;
    // Each slot number is kept so that it can be released with forget once every step has
    // succeeded.
    for (const QString& path : {fact, tab})
        if (!DatabasePath::isRemote(path) && !QFileInfo::exists(path) &&
            !QFileInfo(path).isSymLink())
            removeOnSignal.push_back(
                ProcessSignals::removeOnTermination(QFile::encodeName(path).constData()));
    const DbCreator creator(options);
    // The clock starts before createPair, so the times in the scale progress lines include
    // creating the empty pair.
    QElapsedTimer clock;
    clock.start();
    try {
        // With --scale, demo is false here (the two are refused together), so the scale builders
        // get the fresh databases that ScaleDataSet requires.
        creator.createPair(fact, tab, demo);
    } catch (const DbError& e) {
        printError(e.message());
        return 1;
    }
    if (scale) {
        // Each line shows the seconds since the start to one decimal place: 12345 ms prints as
        // "12.3 с: " followed by the step.
        const auto progress = [&](const QString& step) {
            printDone(QString::number(clock.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" с: ") +
                      step);
        };
        try {
            ScaleDataSet::buildFact(creator, fact, size, progress);
            ScaleDataSet::buildTab(tab, options.user, options.password, size, progress);
        } catch (const DbError& e) {
            // A failure in either builder drops both databases, tab first, so a half-filled pair
            // is not kept, and the INI is never written.
            creator.dropDatabase(tab);
            creator.dropDatabase(fact);
            printError(e.message() + QStringLiteral("; базы данных удалены"));
            return 1;
        }
        // With the defaults, 5000 / 4 = 1250 operational and 1250 / 10 = 125 long-term indicators
        // give (2 × 1250 + 125) × 2000 = 5 250 000 fund rows.
        progress(QStringLiteral("готово, строк фондов: %1").arg(size.fundRows()));
    }
    printDone(QStringLiteral("Создана база фактов ") + fact);
    printDone(QStringLiteral("Создана база табличных материалов ") + tab);
    if (!ini.isEmpty()) {
        QString error;
        // Only the INI gets absolute paths; the messages above print the paths as they were given.
        if (!writeConfig(ini, configPath(fact), configPath(tab), options, &error)) {
            // Half a setup is worse than none: the databases go again.
            creator.dropDatabase(tab);
            creator.dropDatabase(fact);
            printError(error + QStringLiteral("; базы данных удалены"));
            return 1;
        }
        printDone(QStringLiteral("Записан файл настроек ") + ini);
    }
    // The registered removals are released only on this success path; every earlier return ends
    // the process with them still in place.
    for (const int slot : removeOnSignal)
        ProcessSignals::forget(slot);
    return 0;
}

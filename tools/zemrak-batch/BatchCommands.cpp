/*
 * Describes zemrak-batch's commands (name, usage, summary and options) in one static list, and
 * builds the tool help, each command's help and argument checking from it. AnswerBatchHelp takes
 * argv first: for help or for a wrong command line it prints the answer, sets the exit code and
 * returns true. False means the line parsed and asked for no help. BatchFail and BatchUsage print
 * a line prefixed by the tool and return exit code 1 or kUsageExit. RunConnected installs the
 * prompter, connects a TdmMSSQL through the INI file and runs the command's work, turning any
 * std::exception into exit code 1 with a message.
 */
#include "zemrak-batch/BatchCommands.h"

#include "core/AppContext.h"
#include "core/ConsolePrompter.h"
#include "core/db/DbError.h"
#include "core/db/DbErrorKind.h"
#include "core/db/OpenWithConfig.h"
#include "core/db/TdmMSSQL.h"
#include "core/platform/Console.h"
#include "table/TableGate.h"

namespace {

// Passed to ConsolePrompter::printLine and CommandLine as the tool's name, which starts each
// message and usage line.
const QString kTool = QStringLiteral("zemrak-batch");

// Every command's options include this one. BatchIni falls back to AppContext::configPath() when
// it is absent.
CommandLineOption ini() {
    return {QStringLiteral("ini"), QStringLiteral("ФАЙЛ"),
            QStringLiteral("файл настроек Zemrak.INI (по умолчанию тот же, что у программы)")};
}

// Each option is given as name, value name and description. The value name follows the name in
// help and in BatchNumber's messages, as in "--table КОД".
CommandLineOption table() {
    return {QStringLiteral("table"), QStringLiteral("КОД"),
            QStringLiteral("код таблицы (KODELMT)")};
}

CommandLineOption collection() {
    return {QStringLiteral("collection"), QStringLiteral("КОД"),
            QStringLiteral("код сборника (KODFOLDER)")};
}

CommandLineOption folder() {
    return {QStringLiteral("folder"), QStringLiteral("ПАПКА"),
            QStringLiteral("папка файла MEDCTAT.DBF (по умолчанию папка MEDCTAT программы)")};
}

CommandLineOption object() {
    return {QStringLiteral("object"), QStringLiteral("КОД"), QStringLiteral("код объекта")};
}

CommandLineOption year() {
    return {QStringLiteral("year"), QStringLiteral("ГГ"), QStringLiteral("год")};
}

// Like the collection file below, a way to give a password without a terminal, as the tool help's
// closing note explains.
CommandLineOption tablePasswordFile() {
    return {QStringLiteral("table-password-file"), QStringLiteral("ФАЙЛ"),
            QStringLiteral("файл, первая строка которого - пароль таблицы (иначе переменная "
                           "ZEMRAK_TABLE_PASSWORD или вопрос на терминале)")};
}

CommandLineOption collectionPasswordFile() {
    return {QStringLiteral("collection-password-file"), QStringLiteral("ФАЙЛ"),
            QStringLiteral("файл, первая строка которого - пароль сборника (иначе переменная "
                           "ZEMRAK_COLLECTION_PASSWORD или вопрос на терминале)")};
}

// fill and collect: the same options, the same ways to keep the result.
QList<CommandLineOption> fillOptions() {
    // save, even-in-use, overwrite-newer and force are given an empty value name.
    return {table(),
            {QStringLiteral("sheet"), QStringLiteral("N"), QStringLiteral("только лист N")},
            {QStringLiteral("save"), {}, QStringLiteral("сохранить таблицу в базе")},
            {QStringLiteral("out"), QStringLiteral("ФАЙЛ"),
             QStringLiteral("записать таблицу в файл .vts, .xlsx или .txt")},
            {QStringLiteral("even-in-use"),
             {},
             QStringLiteral("сохранить и таблицу, открытую в редакторе (редактор спросит "
                            "при своем сохранении)")},
            {QStringLiteral("overwrite-newer"),
             {},
             QStringLiteral("сохранить и поверх таблицы, сохраненной тем временем другим "
                            "пользователем")},
            {QStringLiteral("force"),
             {},
             QStringLiteral("сохранить в любом случае: --even-in-use и --overwrite-newer "
                            "вместе")},
            tablePasswordFile(),
            collectionPasswordFile(),
            ini()};
}

// Each command gets a line of two spaces, its name, a dash and its summary, then its options
// indented by 6. The tests match this layout. The closing text lists the exit codes: 0, 1, 2, and
// the extra meanings for medstat-control and undo-store.
QString toolHelp() {
    QString text = QStringLiteral("Использование: zemrak-batch КОМАНДА [параметры]\n"
                                  "Таблицы без окна: заполнение, загрузка, сбор, печать, файл для "
                                  "Минздрава, журнал загрузок.\n\nКоманды:\n");
    for (const BatchCommand& command : BatchCommands())
        text += QStringLiteral("  %1 — %2\n").arg(command.name, command.summary) +
                CommandLine::optionsText(command.options, 6);
    return text + QStringLiteral(
                      "\nПароли таблиц и сборников не пишутся в командной строке: их спрашивают "
                      "на терминале (без эха), а без терминала берут из файлов "
                      "--table-password-file, --collection-password-file или из переменных "
                      "ZEMRAK_TABLE_PASSWORD, ZEMRAK_COLLECTION_PASSWORD.\n"
                      "Код завершения: 0 - выполнено, 1 - не выполнено (причина сказана), "
                      "2 - ошибка в командной строке; medstat-control: 3 - в файле есть ошибки "
                      "контроля; undo-store: 1 - часть значений изменена после загрузки и "
                      "оставлена как есть.\n"
                      "\nСправка по одной команде: zemrak-batch КОМАНДА --help\n");
}

// Linear search over the static list. The returned pointer stays valid for the program's life. An
// unknown or empty name gives nullptr.
const BatchCommand* findCommand(const QString& name) {
    for (const BatchCommand& command : BatchCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace

// A function-local static, built once on first call. Its order is the order of the tool help and
// of the command list in the unknown-command message, which therefore begins "fill, store".
const QList<BatchCommand>& BatchCommands() {
    static const QList<BatchCommand> commands{
        {QStringLiteral("fill"), QStringLiteral("fill --table КОД [параметры]"),
         QStringLiteral("заполнить таблицу данными из фондов данных"), fillOptions()},
        {QStringLiteral("store"),
         QStringLiteral("store --table КОД [параметры]"),
         QStringLiteral("загрузить значения таблицы в фонды данных"),
         {table(),
          {QStringLiteral("sheet"), QStringLiteral("N"), QStringLiteral("только лист N")},
          {QStringLiteral("empty-cells"), {}, QStringLiteral("загрузить и пустые ячейки")},
          tablePasswordFile(),
          collectionPasswordFile(),
          ini()}},
        {QStringLiteral("collect"), QStringLiteral("collect --table КОД [параметры]"),
         QStringLiteral("собрать суммы по подчиненным объектам"), fillOptions()},
        {QStringLiteral("pdf"),
         QStringLiteral("pdf --table КОД --out ФАЙЛ.pdf [параметры]"),
         QStringLiteral("напечатать лист таблицы в PDF (выводит число страниц)"),
         {table(),
          {QStringLiteral("out"), QStringLiteral("ФАЙЛ.pdf"), QStringLiteral("файл PDF")},
          {QStringLiteral("sheet"), QStringLiteral("N"),
           QStringLiteral("лист N (по умолчанию первый)")},
          tablePasswordFile(),
          collectionPasswordFile(),
          ini()}},
        {QStringLiteral("html"),
         QStringLiteral("html --collection КОД --out ПАПКА [параметры]"),
         QStringLiteral("выгрузить сборник страницами HTML"),
         {collection(),
          {QStringLiteral("out"), QStringLiteral("ПАПКА"), QStringLiteral("папка страниц")},
          tablePasswordFile(),
          collectionPasswordFile(),
          ini()}},
        {QStringLiteral("medstat"),
         QStringLiteral("medstat --collection КОД --object КОД --year ГГ [параметры]"),
         QStringLiteral("записать файл для Минздрава MEDCTAT.DBF по таблицам сборника"),
         {collection(),
          object(),
          year(),
          {QStringLiteral("form"), QStringLiteral("Ф"),
           QStringLiteral("код формы (по умолчанию идентификатор сборника)")},
          {QStringLiteral("cut"), QStringLiteral("С"), QStringLiteral("код разреза")},
          {QStringLiteral("file-object"), QStringLiteral("КОД"),
           QStringLiteral("код объекта, записываемый в файл")},
          {QStringLiteral("choice"), QStringLiteral("N"),
           QStringLiteral("какой из справочников, где есть код, взять (1, 2, …)")},
          {QStringLiteral("append"), {}, QStringLiteral("оставить записи, уже бывшие в файле")},
          folder(),
          tablePasswordFile(),
          collectionPasswordFile(),
          ini()}},
        {QStringLiteral("medstat-control"),
         QStringLiteral("medstat-control --object КОД --year ГГ [параметры]"),
         QStringLiteral("проверить файл для Минздрава по условиям POKAZ.DBF"),
         {object(),
          year(),
          {QStringLiteral("kinds"), QStringLiteral("all|1,2"),
           QStringLiteral("виды контроля: all или их номера по списку")},
          {QStringLiteral("name"), QStringLiteral("ИМЯ"),
           QStringLiteral("имя объекта для протокола")},
          folder(),
          ini()}},
        {QStringLiteral("history"),
         QStringLiteral("history --table КОД [--cell ЛИСТ:АДРЕС] [параметры]"),
         QStringLiteral("загрузки, изменившие значения ячеек таблицы, новые первыми: номер "
                        "загрузки, время, пользователь, рабочее место, число значений, таблица"),
         {table(),
          {QStringLiteral("cell"), QStringLiteral("ЛИСТ:АДРЕС"),
           QStringLiteral("изменения значения одной ячейки (например, 1:C101): номер "
                          "загрузки, время, пользователь, рабочее место, старое → новое, таблица")},
          tablePasswordFile(),
          collectionPasswordFile(),
          ini()}},
        {QStringLiteral("undo-store"),
         QStringLiteral("undo-store --store НОМЕР [--ini ФАЙЛ]"),
         QStringLiteral("отменить загрузку: вернуть прежние значения, где еще стоит "
                        "загруженное (код 1 и список, если часть значений изменена после нее)"),
         {{QStringLiteral("store"), QStringLiteral("НОМЕР"),
           QStringLiteral("номер загрузки из history")},
          ini()}},
        {QStringLiteral("journal-purge"),
         QStringLiteral("journal-purge [--months N] [--ini ФАЙЛ]"),
         QStringLiteral("удалить из журнала загрузки старше срока хранения"),
         {{QStringLiteral("months"), QStringLiteral("N"),
           QStringLiteral("старше N месяцев (по умолчанию срок хранения журнала из окна "
                          "\"Журнал загрузок\")")},
          ini()}},
        {QStringLiteral("demo-tables"),
         QStringLiteral("demo-tables [--ini ФАЙЛ]"),
         QStringLiteral("построить идентифицированные таблицы демонстрационного сборника"),
         {ini()}},
    };
    return commands;
}

// An unknown command gets a CommandLine with the bare name as usage and no options. For a known
// one, the summary becomes a sentence: "собрать суммы по подчиненным объектам" becomes "Собрать
// суммы по подчиненным объектам."
CommandLine BatchCommandLine(const QString& command) {
    const BatchCommand* found = findCommand(command);
    if (!found)
        return CommandLine(kTool, command, {}, {});
    const QString sentence = found->summary.left(1).toUpper() + found->summary.mid(1) + u'.';
    return CommandLine(kTool, found->usage, sentence, found->options);
}

// arguments[0] is the program and arguments[1] the command, with value() giving an empty name when
// it is absent. Options are parsed from index 2 on.
CommandLine ReadBatchCommand(const QStringList& arguments) {
    CommandLine line = BatchCommandLine(arguments.value(1));
    line.parse(arguments.mid(2));
    return line;
}

// Uses the --ini value when given, otherwise the program's own configuration path.
QString BatchIni(const CommandLine& line) {
    return line.isSet(QStringLiteral("ini")) ? line.value(QStringLiteral("ini"))
                                             : AppContext::configPath();
}

// argv[0] is skipped and the rest is decoded from the local 8-bit encoding. The checks run in
// order: tool help, missing command, unknown command, parse error with a help hint, then command
// help.
bool AnswerBatchHelp(int argc, char** argv, int* exitCode) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString first = arguments.value(0);
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        Console::write(Console::Stream::Output, toolHelp());
        *exitCode = 0;
        return true;
    }
    // A first argument starting with '-' counts as a missing command, so "--ini x" alone gets this
    // message followed by the whole tool help.
    if (first.isEmpty() || first.startsWith(QLatin1Char('-'))) {
        Console::write(Console::Stream::Error,
                       QStringLiteral("zemrak-batch: не указана команда\n\n") + toolHelp());
        *exitCode = kUsageExit;
        return true;
    }
    const BatchCommand* command = findCommand(first);
    if (!command) {
        QStringList names;
        for (const BatchCommand& known : BatchCommands())
            names << known.name;
        *exitCode = BatchUsage(QStringLiteral("неизвестная команда \"%1\"; команды: %2")
                                   .arg(first, names.join(QStringLiteral(", "))));
        return true;
    }
    CommandLine line = BatchCommandLine(first);
    // The parse starts after the command name. A parse failure prints the parser's error and a
    // hint naming this command's --help.
    if (!line.parse(arguments.mid(1))) {
        *exitCode = BatchUsage(line.error() +
                               QStringLiteral("\nСправка: zemrak-batch %1 --help").arg(first));
        return true;
    }
    if (line.helpRequested()) {
        Console::write(Console::Stream::Output, line.helpText());
        *exitCode = 0;
        return true;
    }
    return false;
}

// ok is cleared first. A missing option prints "не указан параметр --table КОД" and returns 0. A
// value that isn't an integer after trimming prints, for "first", "--table КОД: нужно целое число,
// а не \"first\"". The printed message is the only report; the caller must check ok and choose its
// exit code itself.
int BatchNumber(const CommandLine& line, const QString& option, bool* ok) {
    *ok = false;
    const CommandLineOption* known = line.option(option);
    const QString shown =
        QStringLiteral("--") + option + (known ? QLatin1Char(' ') + known->valueName : QString());
    if (!line.isSet(option)) {
        BatchUsage(QStringLiteral("не указан параметр %1").arg(shown));
        return 0;
    }
    const int number = line.value(option).trimmed().toInt(ok);
    if (!*ok)
        BatchUsage(
            QStringLiteral("%1: нужно целое число, а не \"%2\"").arg(shown, line.value(option)));
    return number;
}

// Returns 1, the code for a run that didn't succeed, so callers can write return BatchFail(...).
int BatchFail(const QString& text) {
    ConsolePrompter::printLine(kTool, text);
    return 1;
}

// Returns kUsageExit, the code for a wrong command line, after printing the reason.
int BatchUsage(const QString& text) {
    ConsolePrompter::printLine(kTool, text);
    return kUsageExit;
}

int RunConnected(Prompter& prompter, const QString& ini, const QString& doing,
                 const std::function<int(TdmMSSQL&)>& work, bool factsWhenNeeded) {
    // Set before the database object exists, so prompts raised while connecting go through this
    // prompter.
    SetAppPrompter(&prompter);
    try {
        // Built inside the try, so an exception from the constructor is reported too.
        TdmMSSQL dm(prompter);
        // A failed connection has already been reported by connecting(), so 1 is returned with no
        // second message.
        if (!BatchConnect(dm, ini, factsWhenNeeded))
            return 1;
        return work(dm);
    } catch (const std::exception& e) {
        // Any std::exception from connecting or from work becomes exit code 1, with TableGate's
        // text for what was being done.
        return BatchFail(TableGate::failureText(e, doing));
    }
}

namespace {

// A connection that failed, said in the connection's own Russian words or the rights text.
bool connecting(const std::function<void()>& open) {
    try {
        open();
        return true;
    } catch (const std::exception& e) {
        // A rights error gets TableGate's text for "соединение с базами данных". Any other error
        // prints the exception's own message. Both paths return false after printing.
        BatchFail(ClassifyServerError(e) == ServerErrorKind::Rights
                      ? TableGate::failureText(e, QStringLiteral("соединение с базами данных"))
                      : ExceptionMessage(e));
        return false;
    }
}

} // namespace

bool BatchConnect(TdmMSSQL& dm, const QString& ini, bool factsWhenNeeded) {
    // factsWhenNeeded is passed straight to OpenWithConfig.
    return connecting([&] { OpenWithConfig(dm, ini, factsWhenNeeded); });
}

bool BatchOpenFacts(TdmMSSQL& dm) {
    // Calls dbMain.ensureConnected(), reporting a failure the same way as BatchConnect.
    return connecting([&] { dm.dbMain.ensureConnected(); });
}

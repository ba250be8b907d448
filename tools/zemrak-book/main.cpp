/*
 * Command-line front end for workbooks. convert, show and run each load a workbook through
 * BookFiles and then save it, print its cells, or feed standard input to a CommandScript.
 * Arguments are checked in a fixed order before the command is looked at: help first, then a
 * missing command, then any "--" option. The exit code is 0 on success, 2 for a wrong command line
 * and 1 when a file or the script fails.
 */
#include "zemrak-book/BookFiles.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"
#include "core/platform/ProcessSignals.h"
#include "book/io/CommandScript.h"
#include "book/model/Workbook.h"

#include "book/format/BookLocale.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <string>

namespace {

const char* const kHelp =
    "Использование: zemrak-book КОМАНДА ...\n"
    "Рабочие книги без окна.\n\n"
    "Команды:\n"
    "  convert ИЗ В          преобразовать книгу (читает .vts .xlsx .ods .xls .csv .txt;\n"
    "                        пишет .vts .xlsx .csv .txt)\n"
    "  show ФАЙЛ [ДИАПАЗОН]  показать ячейки книги (например, A1:C10)\n"
    "  run [ФАЙЛ]            выполнить команды со стандартного ввода над книгой\n\n"
    "Параметры:\n"
    "  --help                эта справка\n";

int usage(const QString& message) {
    ConsolePrompter::printUsage(QStringLiteral("zemrak-book"), message);
    return 2;
}

int failWith(const QString& message) {
    Console::write(Console::Stream::Error,
                   QStringLiteral("zemrak-book: ") + message + QLatin1Char('\n'));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    QCoreApplication app(argc, argv);
    BookLocale::adoptProgramLocale(); // "show" writes the figures as the editor shows them
    const QStringList args = app.arguments().mid(1);
    // --help or -h anywhere in the arguments wins, even after a command.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        Console::write(Console::Stream::Output, QString::fromUtf8(kHelp));
        return 0;
    }
    if (args.isEmpty())
        return usage(QStringLiteral("не указана команда"));
    const QString cmd = args[0];
    // Every argument is checked, so any other "--" word is refused, even a file name that starts
    // with it.
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("неизвестный параметр %1").arg(arg));
    QString error;
    Workbook book;

    if (cmd == "convert") {
        if (args.size() != 3)
            return usage(QStringLiteral("convert: нужны два файла, ИЗ и В"));
        // Load and save share one error string. A failed load skips the save.
        if (!BookFiles::load(book, args[1], &error) || !BookFiles::save(book, args[2], &error))
            return failWith(error);
        return 0;
    }
    if (cmd == "show") {
        if (args.size() < 2 || args.size() > 3)
            return usage(QStringLiteral("show: нужен ФАЙЛ и, если надо, ДИАПАЗОН"));
        if (!BookFiles::load(book, args[1], &error))
            return failWith(error);
        CellRange range;
        // The range is parsed only to refuse a bad one early. show gets the text itself, or an
        // empty string when no range was given.
        if (args.size() == 3 && !parseRangeName(args[2], range))
            return failWith(QStringLiteral("неверный диапазон \"%1\"").arg(args[2]));
        const QString out =
            CommandScript::show(book, book.activeSheetIndex(), args.size() == 3 ? args[2] : "");
        Console::write(Console::Stream::Output, out);
        return 0;
    }
    if (cmd == "run") {
        if (args.size() > 2)
            return usage(QStringLiteral("run: лишний аргумент \"%1\"").arg(args[2]));
        // Without a file, the script works on an empty Workbook.
        if (args.size() == 2 && !BookFiles::load(book, args[1], &error))
            return failWith(error);
        CommandScript script(book);
        std::string line;
        int n = 0;
        while (std::getline(std::cin, line)) {
            // n counts input lines from 1 and is passed along with each line.
            ++n;
            const bool ok = script.runLine(QString::fromUtf8(line.c_str()), n);
            // Output is written after every line, so a failing line's output appears before its
            // error. The first failure ends the run with 1, and the end of input with 0.
            Console::write(Console::Stream::Output, script.takeOutput());
            if (!ok)
                return failWith(script.error());
        }
        return 0;
    }
    return usage(QStringLiteral("неизвестная команда \"%1\"").arg(cmd));
}

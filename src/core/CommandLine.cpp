/*
 * Parses a tool's arguments into option values and positional arguments, and formats the help text
 * in Russian. parse() resets all of its results first, walks the arguments once, and stops at the
 * first error, which it leaves in m_error. option() looks names up in the fixed option list given
 * to the constructor. answerHelp works on the raw argv before anything else is set up, while
 * helpText and optionsText lay out the usage line, summary and an aligned option table.
 */
#include "core/CommandLine.h"

#include "core/platform/Console.h"

#include <algorithm>
#include <cstring>

// With the default maxPositional of 0, any positional argument is an error.
CommandLine::CommandLine(QString tool, QString usage, QString summary,
                         QList<CommandLineOption> options, int maxPositional)
    : m_tool(std::move(tool)), m_usage(std::move(usage)), m_summary(std::move(summary)),
      m_options(std::move(options)), m_maxPositional(maxPositional) {}

// First match by exact name; the pointer points into m_options.
const CommandLineOption* CommandLine::option(const QString& name) const {
    for (const CommandLineOption& option : m_options)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool CommandLine::parse(const QStringList& arguments) {
    // Every result is reset, so the same object can parse more than once.
    m_help = false;
    m_error.clear();
    m_values.clear();
    m_positional.clear();
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnd &&
            (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            // The help flag does not stop parsing, so a later wrong argument still makes parse
            // return false.
            m_help = true;
            continue;
        }
        if (!optionsEnd && argument == QLatin1String("--")) {
            // After "--" every argument is positional, even "-h".
            optionsEnd = true;
            continue;
        }
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            if (m_positional.size() >= m_maxPositional) {
                m_error = QStringLiteral("лишний аргумент \"%1\"").arg(argument);
                return false;
            }
            m_positional << argument;
            continue;
        }
        // Single-dash forms other than "-h" are refused here.
        if (!argument.startsWith(QLatin1String("--"))) {
            m_error = QStringLiteral("неизвестный параметр %1 (параметры пишутся через два "
                                     "минуса: --имя)")
                          .arg(argument);
            return false;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // For "--table=5", equals is 7 and mid(2, 5) gives "table"; without '=' the rest of the
        // argument is the name.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const CommandLineOption* option = this->option(name);
        if (!option) {
            m_error = QStringLiteral("неизвестный параметр --%1").arg(name);
            return false;
        }
        if (option->valueName.isEmpty()) {
            if (equals >= 0) {
                m_error = QStringLiteral("параметр --%1 пишется без значения").arg(name);
                return false;
            }
            // A switch is stored with an empty value so that isSet() sees it.
            m_values.insert(name, QString());
            continue;
        }
        if (equals >= 0) {
            // "--name=" gives an empty value, not an error.
            m_values.insert(name, argument.mid(equals + 1));
            continue;
        }
        if (i + 1 >= arguments.size()) {
            m_error = QStringLiteral("после --%1 нужно значение %2").arg(name, option->valueName);
            return false;
        }
        // The next argument is taken as the value even when it starts with '-'. A repeated option
        // overwrites the earlier value, so the last one wins.
        m_values.insert(name, arguments[++i]);
    }
    return true;
}

QString CommandLine::optionsText(const QList<CommandLineOption>& options, int indent) {
    QStringList heads;
    qsizetype width = 0;
    for (const CommandLineOption& option : options) {
        QString head = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            head += QLatin1Char(' ') + option.valueName;
        // The description column starts two spaces after the widest head.
        width = std::max(width, head.size());
        heads << head;
    }
    QString text;
    const QString margin(indent, QLatin1Char(' '));
    for (qsizetype i = 0; i < options.size(); ++i)
        text +=
            margin + heads[i].leftJustified(width + 2) + options[i].description + QLatin1Char('\n');
    return text;
}

bool CommandLine::answerHelp(int argc, char** argv) const {
    // Starts at 1 to skip the program name, and stops at "--" as parse does.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            Console::write(Console::Stream::Output, helpText());
            return true;
        }
    }
    return false;
}

QString CommandLine::helpText() const {
    const QString line = m_usage.isEmpty() ? m_tool : m_tool + QLatin1Char(' ') + m_usage;
    QString text = QStringLiteral("Использование: %1\n%2\n").arg(line, m_summary);
    QList<CommandLineOption> shown = m_options;
    // "help" is added only to the listed copy, so option("help") stays null; parse handles -h and
    // --help itself.
    shown << CommandLineOption{QStringLiteral("help"), {}, QStringLiteral("эта справка")};
    return text + QStringLiteral("\nПараметры:\n") + optionsText(shown, 2);
}

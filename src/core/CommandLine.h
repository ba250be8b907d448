#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// An option of a tool's command line: "--name VALUE", or a switch when valueName is empty.
struct CommandLineOption {
    QString name;
    QString valueName;
    QString description;
};

// The command line of a tool, in Russian: its help lists the options, and each error
// names the argument at fault (Qt's own parser answers in English). The reading methods
// are named as QCommandLineParser's.
class CommandLine {
public:
    // usage: what follows the tool's name in the help, e.g. "fill --table КОД [параметры]";
    // maxPositional: how many arguments that are not options the tool takes.
    CommandLine(QString tool, QString usage, QString summary, QList<CommandLineOption> options,
                int maxPositional = 0);

    // The arguments after the program's name. False when one is wrong: error() says which.
    // "-h" or "--help" anywhere asks for the help instead.
    bool parse(const QStringList& arguments);
    bool helpRequested() const { return m_help; }
    const QString& error() const { return m_error; }

    QString helpText() const;
    // Prints the help when the raw arguments ask for it, before any application object is
    // made: a window program's help needs no display. True when it was printed.
    bool answerHelp(int argc, char** argv) const;
    // The options as the help lists them, each line indented by indent spaces.
    static QString optionsText(const QList<CommandLineOption>& options, int indent);

    bool isSet(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name) const { return m_values.value(name); }
    const QStringList& positionalArguments() const { return m_positional; }
    // The option of that name, or null.
    const CommandLineOption* option(const QString& name) const;

private:
    QString m_tool;
    QString m_usage;
    QString m_summary;
    QList<CommandLineOption> m_options;
    int m_maxPositional;
    bool m_help = false;
    QString m_error;
    QMap<QString, QString> m_values;
    QStringList m_positional;
};

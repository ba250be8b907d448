#pragma once

#include "core/Prompter.h"

// The prompter of every command-line tool. Boxes go to standard error, led by the
// tool's name. The tools settle their choices by options before a command runs, so a
// question that still comes is answered as the tool was set up (declined unless told
// otherwise) and not printed: a tool does not show questions it answered itself.
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(QString tool) : m_tool(std::move(tool)) {}

    void message(const QString& text, const QString& caption, PromptIcon icon) override;
    Answer ask(const QString& text, QuestionButtons buttons, Answer defaultButton,
               const QString& caption) override;
    QString openFileName(const QString&, const QString&, const QString&) override { return m_file; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return m_file; }
    // The entry the tool was told (from 1); otherwise the items are listed and nothing
    // is chosen.
    int choose(const QString& caption, const QStringList& items, int current) override;
    bool inputText(const QString&, const QString&, QString&) override { return false; }

    // Questions answered Yes / OK instead of No / Cancel.
    void setAgree(bool agree) { m_agree = agree; }
    // The file every file dialog gives.
    void setFile(const QString& file) { m_file = file; }
    // The entry of a choice (from 1) and the option that sets it, named when the tool
    // must be told.
    void setChoice(int choice, const QString& option) {
        m_choice = choice;
        m_choiceOption = option;
    }
    // Whether an error or warning was shown.
    bool errorShown() const { return m_error; }
    const QString& tool() const { return m_tool; }

    // A line of the tool on standard error: "tool: text", line breaks kept.
    static void printLine(const QString& tool, const QString& text);
    // A wrong command line on standard error: "tool: text", then where the help is.
    static void printUsage(const QString& tool, const QString& text);
    // The system's "\r\n" texts as console lines.
    static QString consoleText(QString text);

private:
    QString m_tool;
    QString m_file;
    QString m_choiceOption;
    int m_choice = 0;
    bool m_agree = false;
    bool m_error = false;
    bool m_listed = false;
};

/*
 * Implements the prompter interface for command-line tools: messages and listed choices go to
 * standard error through printLine. ask and choose answer from the settings given beforehand
 * instead of waiting for input. m_error records that an error, a warning or an unsettled choice
 * occurred, for errorShown().
 */
#include "core/ConsolePrompter.h"

#include "core/platform/Console.h"

// Example: "a\r\n\r\nb\r\n" becomes "a\nb".
QString ConsolePrompter::consoleText(QString text) {
    // A blank line between what failed and why stays one line break on a console.
    text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Any stray '\r' that is not part of a pair is dropped as well.
    text.remove(QLatin1Char('\r'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void ConsolePrompter::printLine(const QString& tool, const QString& text) {
    QString line = consoleText(text);
    if (!tool.isEmpty())
        line = tool + QStringLiteral(": ") + line;
    Console::write(Console::Stream::Error, line + QLatin1Char('\n'));
}

void ConsolePrompter::printUsage(const QString& tool, const QString& text) {
    Console::write(Console::Stream::Error,
                   QStringLiteral("%1: %2\nСправка: %1 --help\n").arg(tool, text));
}

void ConsolePrompter::message(const QString& text, const QString& caption, PromptIcon icon) {
    // Information messages are printed but leave errorShown() false.
    if (icon == PromptIcon::Error || icon == PromptIcon::Warning)
        m_error = true;
    printLine(m_tool, caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
}

Answer ConsolePrompter::ask(const QString&, QuestionButtons buttons, Answer, const QString&) {
    // With OkCancel the answer is Ok or Cancel; otherwise it is Yes when agreeing, and Cancel or
    // No depending on whether Cancel is offered.
    if (buttons == QuestionButtons::OkCancel)
        return m_agree ? Answer::Ok : Answer::Cancel;
    if (m_agree)
        return Answer::Yes;
    return buttons == QuestionButtons::YesNoCancel ? Answer::Cancel : Answer::No;
}

int ConsolePrompter::choose(const QString& caption, const QStringList& items, int) {
    // m_choice counts from 1; 0 or a number past the list falls through to listing.
    if (m_choice >= 1 && m_choice <= items.size())
        return m_choice - 1;
    // The list is printed once per prompter, but each unsettled call still returns -1 and marks an
    // error.
    if (!m_listed) {
        QString text = caption;
        if (!m_choiceOption.isEmpty())
            text += QStringLiteral(", укажите --%1 N:").arg(m_choiceOption);
        for (int i = 0; i < items.size(); ++i)
            text += QStringLiteral("\n  %1 %2").arg(i + 1).arg(items[i]);
        printLine(m_tool, text);
        m_listed = true;
    }
    m_error = true;
    return -1;
}

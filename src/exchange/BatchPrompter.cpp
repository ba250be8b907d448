/*
 * Turns every message box into one line on standard error and remembers whether any was a warning
 * or error, which decides the batch exit code. Questions are answered by comparing their full text
 * with the known exchange questions, after first checking for the changed-by-another-user prefix.
 * Any other question gets No.
 */
#include "BatchPrompter.h"

#include "ExchangeQuestions.h"

#include <cstdio>

void BatchPrompter::message(const QString& text, const QString& caption, PromptIcon icon) {
    if (icon == PromptIcon::Error || icon == PromptIcon::Warning)
        m_error = true;
    QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    // A blank line between what failed and why becomes one line break; other breaks join.
    line.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\n"));
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.remove(QLatin1Char('\r'));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

Answer BatchPrompter::ask(const QString& text, QuestionButtons, Answer, const QString&) {
    Answer a = Answer::No;
    // The empty-prefix guard matters because every text starts with an empty string; a Cancel here
    // also marks an error, so the run fails even if the caller carries on.
    if (!m_changedStart.isEmpty() && text.startsWith(m_changedStart)) {
        a = m_overwriteOthers ? Answer::Yes : Answer::Cancel;
        if (a == Answer::Cancel)
            m_error = true;
        std::fprintf(stderr, "%s %s\n", m_changedStart.toLocal8Bit().constData(),
                     a == Answer::Yes ? "--force: Yes" : "Cancel");
        return a;
    }
    if (text == ExchangeQuestions::fillAllSheets() || text == ExchangeQuestions::storeAllSheets())
        a = m_allSheets ? Answer::Yes : Answer::No;
    else if (text == ExchangeQuestions::recalculateBeforeStoring())
        a = Answer::Yes;
    else if (text == ExchangeQuestions::storeEmptyCells())
        a = m_emptyCells ? Answer::Yes : Answer::No;
    std::fprintf(stderr, "%s %s\n", text.toLocal8Bit().constData(),
                 a == Answer::Yes ? "Yes" : "No");
    return a;
}

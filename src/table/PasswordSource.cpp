/*
 * Asks for a table or collection password until the typed text equals the stored one or the user
 * cancels; key and name are not used.
 */
#include "table/PasswordSource.h"

#include "core/Helpers.h"
#include "core/Prompter.h"

PasswordSource::Outcome AskedPasswords::check(Guarded what, int, const QString&,
                                              const QString& parol) {
    const bool table = what == Guarded::Table;
    const QString caption = table ? tableCaption() : collectionCaption();
    const QString label = table ? tableLabel() : collectionLabel();
    const auto accept = [&](const QString& typed) {
        if (typed == parol)
            return true;
        m_prompter.error(QStringLiteral("Неверный пароль"));
        return false;
    };
    // A reader runs its own loop, and accept shows "Неверный пароль" on each mismatch.
    if (m_reader)
        return m_reader(caption, label, accept) ? Outcome::Passed : Outcome::Cancelled;
    // A blank entry asks again with no error.
    for (;;) {
        QString typed;
        if (!m_prompter.inputText(caption, label, typed))
            return Outcome::Cancelled;
        // "Применить" stays disabled while the field is blank.
        if (!IsBlank(typed) && accept(typed))
            return Outcome::Passed;
    }
}

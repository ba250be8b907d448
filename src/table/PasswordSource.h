#pragma once

#include <QString>

#include <functional>

class Prompter;

// Where a door gets the password of a table or collection when a rule asks for one.
// A window asks the user until the password is right or cancelled; a tool has the one
// password it was given (the terminal, a file, the environment).
class PasswordSource {
public:
    enum class Guarded { Table, Collection };
    enum class Outcome {
        Passed,
        Cancelled, // the user chose not to go on: nothing more is said
        Missing,   // no password was given
        Wrong,     // the one given is not the password
    };

    virtual ~PasswordSource() = default;
    // `key` and `name` tell what the password guards; `parol` is the password stored.
    virtual Outcome check(Guarded what, int key, const QString& name, const QString& parol) = 0;
    // How a tool is given the password, said after a refusal; empty for windows.
    virtual QString howToGive(Guarded) const { return {}; }
};

// The windows' way: the asking box (caption "Пароль таблицы" / "Пароль сборника") until
// the password is typed exactly or the user cancels; "Неверный пароль" after a wrong one.
class AskedPasswords : public PasswordSource {
public:
    // A box that shows "*" and stays open until `accept` takes what was typed (true)
    // or the user cancels (false). Without one the prompter's text input is asked.
    using Reader = std::function<bool(const QString& caption, const QString& label,
                                      const std::function<bool(const QString&)>& accept)>;

    explicit AskedPasswords(Prompter& prompter, Reader reader = {})
        : m_prompter(prompter), m_reader(std::move(reader)) {}
    void setReader(Reader reader) { m_reader = std::move(reader); }

    Outcome check(Guarded what, int key, const QString& name, const QString& parol) override;

    static QString tableCaption() { return QStringLiteral("Пароль таблицы"); }
    static QString tableLabel() { return QStringLiteral("Введите пароль таблицы :"); }
    static QString collectionCaption() { return QStringLiteral("Пароль сборника"); }
    static QString collectionLabel() { return QStringLiteral("Введите пароль сборника :"); }

private:
    Prompter& m_prompter;
    Reader m_reader;
};

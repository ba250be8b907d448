/*
 * Gives a batch run the passwords of tables and collections, kept separately for each kind. The
 * constructor fixes, per kind, either a password from a file option or an environment variable, or
 * the error of a file that could not be read. check compares against that fixed password. Only
 * when neither source was given does it ask on the terminal, once per key, and it keeps the
 * answer. howToGive names the three ways for the message of a refused run.
 */
#include "zemrak-batch/ConsolePasswords.h"

#include "core/CommandLine.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"

#include <QFile>

namespace {

// A password file is one short line; anything longer is not one.
constexpr qint64 kMaxPasswordFile = 4096;

QString readFirstLine(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("файл пароля %1 не прочитан: %2").arg(path, file.errorString());
        return {};
    }
    // Reading one byte past the limit tells a file that is too large from one that fits: exactly
    // 4096 bytes passes, while 4097 or more is refused without reading the rest.
    const QByteArray bytes = file.read(kMaxPasswordFile + 1);
    if (bytes.size() > kMaxPasswordFile) {
        *error = QStringLiteral("файл пароля %1 слишком велик").arg(path);
        return {};
    }
    // The bytes are decoded in the local 8-bit encoding, and only the text before the first
    // newline is kept.
    QString line = QString::fromLocal8Bit(bytes);
    const qsizetype end = line.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        line.truncate(end);
    // A file with CRLF line ends gives "secret\r\n", which becomes "secret" here.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

ConsolePasswords::ConsolePasswords(const CommandLine& line) {
    // The file option wins over the environment variable. When the file is named but unreadable,
    // the variable is not consulted, and `known` stays false with fileError set.
    const auto take = [&](Given& given, const QString& option, const QString& environment) {
        if (line.isSet(option)) {
            given.password = readFirstLine(line.value(option), &given.fileError);
            given.known = given.fileError.isEmpty();
        } else if (qEnvironmentVariableIsSet(environment.toLatin1().constData())) {
            given.password = qEnvironmentVariable(environment.toLatin1().constData());
            given.known = true;
        }
    };
    take(m_table, QStringLiteral("table-password-file"), tableEnvironment());
    take(m_collection, QStringLiteral("collection-password-file"), collectionEnvironment());
}

PasswordSource::Outcome ConsolePasswords::check(Guarded what, int key, const QString& name,
                                                const QString& parol) {
    const bool table = what == Guarded::Table;
    Given& given = table ? m_table : m_collection;
    // A file error is printed on every check and gives Missing, never falling back to the
    // environment or the terminal.
    if (!given.fileError.isEmpty()) {
        ConsolePrompter::printLine(QStringLiteral("zemrak-batch"), given.fileError);
        return Outcome::Missing;
    }
    // A password given in advance gets one comparison, with no second try.
    if (given.known)
        return given.password == parol ? Outcome::Passed : Outcome::Wrong;
    // Answers are kept by key, so a table asked about twice is prompted once. A wrong answer stays
    // stored and gives Wrong again without asking. A failed read stores nothing and gives Missing.
    if (!given.typed.contains(key)) {
        QString typed;
        const QString prompt = (table ? QStringLiteral("Пароль таблицы %1 \"%2\": ")
                                      : QStringLiteral("Пароль сборника %1 \"%2\": "))
                                   .arg(key)
                                   .arg(name.trimmed());
        if (!Console::readHidden(prompt, &typed))
            return Outcome::Missing;
        given.typed.insert(key, typed);
    }
    return given.typed.value(key) == parol ? Outcome::Passed : Outcome::Wrong;
}

QString ConsolePasswords::howToGive(Guarded what) const {
    return what == Guarded::Table
               ? QStringLiteral("Пароль таблицы: с терминала, в файле --table-password-file "
                                "ФАЙЛ или в переменной %1.")
                     .arg(tableEnvironment())
               : QStringLiteral("Пароль сборника: с терминала, в файле "
                                "--collection-password-file ФАЙЛ или в переменной %1.")
                     .arg(collectionEnvironment());
}

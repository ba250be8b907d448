/*
 * Writes console text to stdout or stderr as UTF-8 bytes, and reads one line from the terminal
 * with echo turned off. readHidden uses write for its prompt and for the line end it prints
 * afterwards.
 */
#include "core/platform/Console.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Console {

void write(Stream stream, const QString& text) {
    if (text.isEmpty())
        return;
    FILE* out = stream == Stream::Output ? stdout : stderr;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

bool readHidden(const QString& prompt, QString* line) {
    if (!::isatty(STDIN_FILENO))
        return false;
    write(Stream::Error, prompt);
    termios saved{};
    // Echo is turned off only when the terminal settings could be read, and those saved settings
    // are put back right after the read, whether or not it got a line.
    const bool canHide = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    char buffer[256];
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    if (canHide)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed Enter was not echoed, so a newline is printed here to keep later output off the
    // prompt line.
    write(Stream::Error, QStringLiteral("\n"));
    if (!read)
        return false;
    // fgets keeps the line end, so every trailing \n and \r is cut off: "secret\r\n" becomes
    // "secret".
    QString typed = QString::fromLocal8Bit(buffer);
    while (typed.endsWith(QLatin1Char('\n')) || typed.endsWith(QLatin1Char('\r')))
        typed.chop(1);
    *line = typed;
    return true;
}

} // namespace Console

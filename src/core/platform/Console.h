#pragma once

#include <QString>

// The console of a command-line tool: every text a tool shows goes through here, given as
// Unicode and shown as the console can (UTF-8 bytes on Linux; a Windows console would be
// given the characters themselves).
namespace Console {

enum class Stream { Output, Error };

// The text as it is, no line end added; written out at once.
void write(Stream stream, const QString& text);
// Shows the prompt on standard error and reads one line typed at the terminal without
// echoing it; false when input is no terminal or has ended.
bool readHidden(const QString& prompt, QString* line);

} // namespace Console

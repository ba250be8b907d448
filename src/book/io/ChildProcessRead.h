#pragma once

#include <QString>

#include <functional>

class Workbook;

// Runs a reader built on a foreign library in a child process, so that what the library
// breaks on a damaged file (freexl was seen writing below a buffer of its own) stays there.
// The workbook comes back through a pipe in the native body encoding. False with *error:
// the reader's own message, or `died` when the child ended without an answer.
bool ReadInChildProcess(Workbook& book, const std::function<bool(Workbook&, QString*)>& read,
                        QString* error, const QString& died);

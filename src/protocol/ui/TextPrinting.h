#pragma once

class Prompter;
class QString;
class QTextDocument;
class QWidget;

// Printing a text (a protocol, a list of errors) on a printer or into a PDF file the user
// names. Without a printer only the file is offered.
void PrintTextDocument(const QTextDocument& doc, const QString& docName, Prompter& prompter,
                       QWidget* parent);

#pragma once

#include <QString>

class DbfTable;
class Prompter;

// Asks where a directory is exported to as a dBase file; a name without an extension gets
// ".DBF", an existing file is replaced only when the user agrees (asked once). Empty when
// the user cancels.
QString AskDbfSavePath(Prompter& prompter, const QString& caption);

// After an export: tells how many texts were longer than their fields of the file and
// went in cut (the file's layout is fixed for the programs that read it).
// Also tells how many texts had characters the file's code page (866) lacks, written as
// their nearest equivalents.
void TellCutTexts(Prompter& prompter, const DbfTable& table);
inline QString replacedTextsMessage(int count) {
    return QStringLiteral("Знаки, которых нет в кодировке файла (DOS 866), заменены близкими "
                          "по виду в текстах: %1")
        .arg(count);
}

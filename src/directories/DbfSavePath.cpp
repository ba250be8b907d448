/*
 * Helpers shared by directory exports: the save dialog for a .DBF file and, after writing,
 * messages counting texts that went in cut or with replaced characters.
 */
#include "directories/DbfSavePath.h"

#include "dbf/DbfTable.h"
#include "core/Prompter.h"

QString AskDbfSavePath(Prompter& prompter, const QString& caption) {
    return prompter.savePath(caption, QStringLiteral("Файлы dBase (*.DBF)|*.DBF"),
                             QStringLiteral("DBF"));
}

void TellCutTexts(Prompter& prompter, const DbfTable& table) {
    if (table.cutTexts() > 0)
        prompter.info(QStringLiteral("Тексты длиннее полей файла записаны не полностью: %1")
                          .arg(table.cutTexts()));
    if (table.replacedTexts() > 0)
        prompter.info(replacedTextsMessage(table.replacedTexts()));
}

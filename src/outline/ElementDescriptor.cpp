/*
 * Builds the two presets that let one set of element operations serve both collection tables (CAT
 * on the tab connection, under SBR) and rubric indicators (POK on the main connection, under RUB).
 * Each preset names the dataset, the table, the stored procedures, the flag column with its ONE
 * and ZERO procedures, and the folder table locked on add. Both share one message map.
 */
#include "outline/ElementDescriptor.h"

namespace {

// Built anew on each call. Every operation gets a rights message and a general failure message,
// used by commitChange.
std::map<ElementOp, OutlineMessages> elementMessages() {
    return {
        {ElementOp::Add,
         {QStringLiteral("Пользователь не имеет прав на добавление"),
          QStringLiteral("Ошибка при добавлении. Повторите...")}},
        {ElementOp::Delete,
         {QStringLiteral("Пользователь не имеет прав на удаление"),
          QStringLiteral("Ошибка при удалении. Повторите...")}},
        {ElementOp::Move,
         {QStringLiteral("Пользователь не имеет прав на корректировку"),
          QStringLiteral("Ошибка при переносе. Повторите...")}},
    };
}

} // namespace

ElementDescriptor ElementDescriptor::Tables() {
    ElementDescriptor d;
    d.tag = DatabaseTag::Tab;
    // keyField keeps its default, KODELMT, in both presets.
    d.dataset = QStringLiteral("quCAT");
    d.table = QStringLiteral("CAT");
    d.spInsert = QStringLiteral("spInsertCAT");
    d.spDelete = QStringLiteral("spDeleteCat");
    d.spUpdateNpp = QStringLiteral("spUpdateNPPCat");
    d.spRenum = QStringLiteral("spRenumCAT");
    d.flagColumn = QStringLiteral("PCAT");
    d.spOne = QStringLiteral("spOneUCAT");
    d.spZero = QStringLiteral("spZeroUCAT");
    d.folderTable = QStringLiteral("SBR");
    d.folderDeleted = QStringLiteral("Сборник удален другим пользователем");
    d.messages = elementMessages();
    return d;
}

ElementDescriptor ElementDescriptor::Indicators() {
    ElementDescriptor d;
    d.tag = DatabaseTag::Main;
    d.dataset = QStringLiteral("quPOK");
    d.table = QStringLiteral("POK");
    // Makes inserts send EIZ instead of KODSPIS and size the EIZ column.
    d.indicators = true;
    d.spInsert = QStringLiteral("spInsertPOK");
    d.spDelete = QStringLiteral("spDeletePok");
    d.spUpdateNpp = QStringLiteral("spUpdateNPPPok");
    d.spRenum = QStringLiteral("spRenumPOK");
    d.flagColumn = QStringLiteral("PPOK");
    d.spOne = QStringLiteral("spOneUPOK");
    d.spZero = QStringLiteral("spZeroUPOK");
    d.folderTable = QStringLiteral("RUB");
    d.folderDeleted = QStringLiteral("Раздел удален другим пользователем");
    d.messages = elementMessages();
    return d;
}

ElementDescriptor ElementDescriptor::ForCatalogue(int catalogue) {
    // Only 2 selects indicators; any other value, including 0 or a negative number, gives tables.
    return catalogue == 2 ? Indicators() : Tables();
}

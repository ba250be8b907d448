/*
 * Builds the descriptors of three kinds of catalogue. Collections and Rubrics use the default
 * procedure parameter names, return the new key as a procedure output and share one message table.
 * Aggregation has the client compute the key from a maximum query, renames the NPP and level
 * parameters, binds the directory number to every procedure, and writes its rights messages with
 * the user's name. ForCatalogue picks between the first two by number.
 */
#include "outline/OutlineDescriptor.h"
#include "core/RightsText.h"

namespace {

// Pairs a rights text with an other-failure text for each command. reportFailure looks an entry up
// with at(), so all seven commands need one, and all seven are here. Promote and Demote share the
// same other-failure text.
std::map<OutlineOp, OutlineMessages> treeMessages() {
    const QString noEdit = QStringLiteral("Пользователь не имеет прав на корректировку");
    return {
        {OutlineOp::Add,
         {QStringLiteral("Пользователь не имеет прав на добавление"),
          QStringLiteral("Ошибка при добавлении. Повторите...")}},
        {OutlineOp::Delete,
         {QStringLiteral("Пользователь не имеет прав на удаление"),
          QStringLiteral("Ошибка при удалении. Повторите...")}},
        {OutlineOp::Promote, {noEdit, QStringLiteral("Ошибка при сдвиге. Повторите...")}},
        {OutlineOp::Demote, {noEdit, QStringLiteral("Ошибка при сдвиге. Повторите...")}},
        {OutlineOp::MoveUp, {noEdit, QStringLiteral("Ошибка при смещении вверх. Повторите...")}},
        {OutlineOp::MoveDown, {noEdit, QStringLiteral("Ошибка при смещении вниз. Повторите...")}},
        {OutlineOp::Drop, {noEdit, QStringLiteral("Ошибка при переносе. Повторите...")}},
    };
}

} // namespace

OutlineDescriptor OutlineDescriptor::Collections() {
    OutlineDescriptor d;
    d.catalogue = 1;
    d.tag = DatabaseTag::Tab;
    d.table = QStringLiteral("SBR");
    d.dataset = QStringLiteral("quSBR");
    // Only collections carry identifiers, so only their inserts bind NAMEID and the other
    // identifier fields, and only their builds read NAMEID.
    d.hasIdentifiers = true;
    d.spInsert = QStringLiteral("spInsertSBR");
    d.spDelete = QStringLiteral("spDeleteSBR");
    d.spUpdateNpp = QStringLiteral("spUpdateNppSBR");
    d.spUpdateLev = QStringLiteral("spUpdateLevSBR");
    d.spUpdateNppLev = QStringLiteral("spUpdateNppLevSBR");
    d.spRenum = QStringLiteral("spRenumSBR");
    d.spRename = QStringLiteral("spUpdateNameSBR");
    d.flagColumn = QStringLiteral("PSBR");
    d.spOne = QStringLiteral("spOneUSBR");
    d.spZero = QStringLiteral("spZeroUSBR");
    d.changedMessage =
        QStringLiteral("Каталог сборников изменен другим пользователем. Повторите...");
    // nodeStored binds :p_KodFolder to the renamed node's key; a count of 0 means the row is gone.
    d.existsSql = QStringLiteral("SELECT COUNT(*) FROM SBR WHERE KODFOLDER = :p_KodFolder");
    d.deletedMessage = QStringLiteral("Сборник удален другим пользователем");
    d.messages = treeMessages();
    return d;
}

OutlineDescriptor OutlineDescriptor::Rubrics() {
    OutlineDescriptor d;
    d.catalogue = 2;
    d.tag = DatabaseTag::Main;
    d.table = QStringLiteral("RUB");
    d.dataset = QStringLiteral("quRUB");
    d.spInsert = QStringLiteral("spInsertRUB");
    d.spDelete = QStringLiteral("spDeleteRUB");
    d.spUpdateNpp = QStringLiteral("spUpdateNppRUB");
    d.spUpdateLev = QStringLiteral("spUpdateLevRUB");
    d.spUpdateNppLev = QStringLiteral("spUpdateNppLevRUB");
    d.spRenum = QStringLiteral("spRenumRUB");
    d.spRename = QStringLiteral("spUpdateNameRUB");
    d.flagColumn = QStringLiteral("PRUB");
    d.spOne = QStringLiteral("spOneURUB");
    d.spZero = QStringLiteral("spZeroURUB");
    d.changedMessage = QStringLiteral("Разделы изменены другим пользователем. Повторите...");
    d.existsSql = QStringLiteral("SELECT COUNT(*) FROM RUB WHERE KODFOLDER = :p_KodFolder");
    d.deletedMessage = QStringLiteral("Раздел удален другим пользователем");
    d.messages = treeMessages();
    return d;
}

// The directory number goes to three places: the dataset parameter N_AGR, the NUM_AGR parameter
// bound to every procedure, and the existence query.
OutlineDescriptor OutlineDescriptor::Aggregation(int numAgr, const QString& userName) {
    OutlineDescriptor d;
    d.catalogue = 0;
    d.tag = DatabaseTag::Main;
    d.table = QStringLiteral("AGR");
    d.dataset = QStringLiteral("quAGR");
    d.datasetParams = {{QStringLiteral("N_AGR"), numAgr}};
    d.spInsert = QStringLiteral("spInsertAgr");
    d.spDelete = QStringLiteral("spDeleteAgr");
    d.spUpdateNpp = QStringLiteral("spUpdateNPPAgr");
    d.spUpdateLev = QStringLiteral("spUpdateLevAgr");
    d.spUpdateNppLev = QStringLiteral("spUpdateNPPLevAgr");
    d.spRenum = QStringLiteral("spRenumAgr");
    d.spRename = QStringLiteral("spUpdateNameAgr");
    // With no output name, insertRow computes the key from the newKeyQuery result and binds it as
    // KODFOLDER, instead of reading it back from the procedure.
    d.insertKeyOutput.clear();
    d.newKeyQuery = QStringLiteral("quGetAgrKod");
    // These procedures use different parameter names from the defaults in the struct.
    d.nppParam = QStringLiteral("NPP");
    d.levelParam = QStringLiteral("NLEVEL");
    d.extraParams = {{QStringLiteral("NUM_AGR"), numAgr}};
    d.flagColumn = QStringLiteral("PAGR");
    d.spOne = QStringLiteral("spOneUAGR");
    d.spZero = QStringLiteral("spZeroUAGR");
    d.changedMessage = QStringLiteral("Справочник изменен другим пользователем. Повторите...");
    // The number is written into the query text because nodeStored clears the parameters and binds
    // only :p_KodFolder.
    d.existsSql = QStringLiteral("SELECT COUNT(*) FROM AGR WHERE KODFOLDER = :p_KodFolder "
                                 "AND NUMAGR = %1")
                      .arg(numAgr);
    d.deletedMessage = QStringLiteral("Объект справочника удален другим пользователем");
    // Database failures here show only the message, without the server's text after it.
    d.serverTextInMessages = false;
    // Every rights text here names the given user through RightsText::forbidden, each with its own
    // ending.
    const auto who = [&](const QString& ending) { return RightsText::forbidden(userName, ending); };
    const QString tree = who(QStringLiteral(" корректировка дерева объектов запрещена"));
    d.messages = {
        {OutlineOp::Add,
         {who(QStringLiteral(" добавление запрещено")),
          QStringLiteral("Ошибка при добавлении. Повторите...")}},
        {OutlineOp::Delete,
         {who(QStringLiteral(" удаление запрещено")),
          QStringLiteral("Ошибка при удалении. Повторите...")}},
        {OutlineOp::Promote, {tree, QStringLiteral("Ошибка при сдвиге влево. Повторите...")}},
        {OutlineOp::Demote, {tree, QStringLiteral("Ошибка при сдвиге вправо. Повторите...")}},
        {OutlineOp::MoveUp, {tree, QStringLiteral("Ошибка при перемещении вверх. Повторите...")}},
        {OutlineOp::MoveDown, {tree, QStringLiteral("Ошибка при перемещении вниз. Повторите...")}},
        {OutlineOp::Drop, {tree, QStringLiteral("Ошибка при переносе. Повторите...")}},
    };
    return d;
}

OutlineDescriptor OutlineDescriptor::ForCatalogue(int catalogue) {
    // Any number except 2, including 0, gives Collections; an aggregation directory must be built
    // with Aggregation.
    return catalogue == 2 ? Rubrics() : Collections();
}

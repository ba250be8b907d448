#include "exchange/DirectoryEntries.h"

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/Helpers.h"
#include "core/ServerErrors.h"
#include "table/TableLayout.h"

bool DirectoryEntries::exists(const ElementRef& ref) {
    if (ref.code == 0 || ref.type <= 0 || ref.type == kObjectsDirectoryType)
        return true;
    const auto key = std::make_pair(ref.type, ref.code);
    if (const auto it = m_known.find(key); it != m_known.end())
        return it->second;
    DbStatement& q = m_db.statement(QStringLiteral("quNodeHeld"));
    q.setSql(QStringLiteral("SELECT 1 FROM AGR WHERE KODFOLDER = :KOD AND NUMAGR = :NUM"));
    q.clearParams();
    q.setParam(QStringLiteral("KOD"), ref.code);
    q.setParam(QStringLiteral("NUM"), ref.type);
    bool held = true;
    try {
        q.open();
        held = !q.isEmpty();
        q.close();
    } catch (const DbError& e) {
        q.close();
        // A user who may not read the directory is not stopped here: the funds' own
        // rights decide what the store may write.
        if (!IsRightsError(e.message(), e.sqlCode()))
            throw;
    }
    m_known.emplace(key, held);
    return held;
}

const ElementRef* DirectoryEntries::firstMissing(const ElementRef& object,
                                                 const std::array<ElementRef, 4>& cuts) {
    if (!exists(object))
        return &object;
    for (const ElementRef& cut : cuts)
        if (!exists(cut))
            return &cut;
    return nullptr;
}

QString DirectoryEntries::describe(const ElementRef& ref) {
    auto name = m_names.find(ref.type);
    if (name == m_names.end()) {
        DbStatement& q = m_db.statement(QStringLiteral("quNodeDirectory"));
        q.setSql(QStringLiteral("SELECT NAMEAGR FROM SPISAGR WHERE NUMAGR = :NUM"));
        q.clearParams();
        q.setParam(QStringLiteral("NUM"), ref.type);
        q.open();
        const QString found = q.isEmpty() ? QString() : q.value(0).toString().trimmed();
        q.close();
        name = m_names.emplace(ref.type, found.isEmpty() ? QString::number(ref.type) : found).first;
    }
    return QStringLiteral("объект с кодом %1 отсутствует в справочнике \"%2\"")
        .arg(CodeText(ref.code), name->second);
}

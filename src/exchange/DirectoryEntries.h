#pragma once

#include "table/IdentModel.h"

#include <QString>

#include <array>
#include <map>
#include <span>
#include <utility>
#include <vector>

class DbConnection;

// Whether the aggregation directories still hold the nodes an identification names: a
// table made before a node was deleted must not bring fund rows for it back (the funds'
// node columns have no reference to the directories; objects are guarded by the database
// itself). Each node is looked up once per command.
class DirectoryEntries {
public:
    explicit DirectoryEntries(DbConnection& db) : m_db(db) {}

    bool exists(const ElementRef& ref);
    // Looks up, in one statement for many, the nodes of a sheet not looked up yet, so
    // that exists() then answers from memory.
    void lookUp(std::span<const ElementRef> refs);
    // The first node of a cell's identification its directory lacks; a code 0 ("not this
    // directory") and objects are none. Null when every one is held.
    const ElementRef* firstMissing(const ElementRef& object, const std::array<ElementRef, 4>& cuts);

    // "объект с кодом 12.5 отсутствует в справочнике "Территории"".
    QString describe(const ElementRef& ref);

private:
    static bool needsLookUp(const ElementRef& ref);
    // The codes' rows of AGR; false when the user may not read it (each is then taken
    // as held: the funds' own rights decide what the store may write).
    bool readNodes(const std::vector<double>& codes, std::vector<std::pair<int, double>>& held);

    DbConnection& m_db;
    std::map<std::pair<int, double>, bool> m_known;
    std::map<int, QString> m_names; // NUMAGR -> NAMEAGR
};

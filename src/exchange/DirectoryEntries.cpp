/*
 * Tells whether the aggregation-directory nodes an identification names still exist. Each
 * (directory, code) answer is cached in m_known for the object's life. lookUp gathers the pairs
 * not known yet and reads them from AGR in chunks through readNodes, whose statements come in a
 * few fixed sizes. exists() and firstMissing() then answer from the map, calling lookUp for a
 * single ref on a miss. describe() builds the text for a missing node.
 */
#include "exchange/DirectoryEntries.h"

#include "core/Helpers.h"
#include "core/ServerErrors.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "table/TableLayout.h"

#include <algorithm>
#include <set>

namespace {

// Statements of a few sizes only, so that each is prepared once: a list is filled up to
// its size with its last code.
constexpr std::array<int, 4> kListSizes = {1, 8, 64, 512};

} // namespace

// Code 0, a non-positive type and the objects directory are never looked up, and exists() answers
// true for them.
bool DirectoryEntries::needsLookUp(const ElementRef& ref) {
    return ref.code != 0 && ref.type > 0 && ref.type != kObjectsDirectoryType;
}

bool DirectoryEntries::exists(const ElementRef& ref) {
    if (!needsLookUp(ref))
        return true;
    const auto key = std::make_pair(ref.type, ref.code);
    // lookUp records every pair it was asked for, so after it returns at() finds this key.
    if (const auto it = m_known.find(key); it == m_known.end())
        lookUp(std::span(&ref, 1));
    return m_known.at(key);
}

void DirectoryEntries::lookUp(std::span<const ElementRef> refs) {
    // Both sets drop duplicates; codes is keyed by code alone because the statement filters on
    // KODFOLDER only.
    std::set<std::pair<int, double>> asked;
    std::set<double> codes;
    for (const ElementRef& ref : refs)
        if (needsLookUp(ref) && !m_known.contains({ref.type, ref.code})) {
            asked.emplace(ref.type, ref.code);
            codes.insert(ref.code);
        }
    const std::vector<double> all(codes.begin(), codes.end());
    std::vector<std::pair<int, double>> held;
    bool readable = true;
    // Chunks hold at most 512 codes, so 600 codes go as 512 then 88. The loop stops at the first
    // chunk the user may not read.
    for (size_t from = 0; from < all.size() && readable; from += size_t(kListSizes.back())) {
        const size_t to = std::min(all.size(), from + size_t(kListSizes.back()));
        readable = readNodes(std::vector<double>(all.begin() + std::ptrdiff_t(from),
                                                 all.begin() + std::ptrdiff_t(to)),
                             held);
    }
    const std::set<std::pair<int, double>> found(held.begin(), held.end());
    for (const auto& key : asked)
        m_known.emplace(key, !readable || found.contains(key));
}

bool DirectoryEntries::readNodes(const std::vector<double>& codes,
                                 std::vector<std::pair<int, double>>& held) {
    // Picks the smallest size that fits the codes: 3 codes take the 8-mark statement and 88 take
    // the 512 one. It needs 1 to 512 codes, which lookUp always passes.
    const int size = *std::find_if(kListSizes.begin(), kListSizes.end(),
                                   [&](int n) { return n >= int(codes.size()); });
    // The code alone leads the key: the rows of other directories are left here.
    DbStatement& q = m_db.statement(QStringLiteral("quNodesHeld"));
    QStringList marks;
    for (int i = 0; i < size; ++i)
        marks << QStringLiteral("?");
    q.setSql(QStringLiteral("SELECT NUMAGR, KODFOLDER FROM AGR WHERE KODFOLDER IN (") +
             marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    std::vector<QVariant> params(codes.begin(), codes.end());
    // Marks past the codes repeat the last code, which adds no rows to an IN list.
    params.resize(size_t(size), codes.back());
    q.setPositionalParams(std::move(params));
    try {
        q.open();
    } catch (const DbError& e) {
        q.close();
        // Only a rights error turns into false; any other failure propagates once the statement is
        // closed.
        if (!IsRightsError(e.message(), e.sqlCode()))
            throw;
        return false;
    }
    for (q.first(); !q.eof(); q.next())
        held.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
    q.close();
    return true;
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
        // A directory with no row or no name in SPISAGR is named by its number, e.g. "7"; the
        // result is cached either way.
        name = m_names.emplace(ref.type, found.isEmpty() ? QString::number(ref.type) : found).first;
    }
    return QStringLiteral("объект с кодом %1 отсутствует в справочнике \"%2\"")
        .arg(CodeText(ref.code), name->second);
}

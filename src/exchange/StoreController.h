#pragma once

#include "exchange/CellRequest.h"
#include "exchange/ExchangeContext.h"

#include <QStringList>

#include <array>
#include <functional>
#include <span>
#include <vector>

class DbStatement;
class DirectoryEntries;
class FundRows;
struct StoreCells;

// Stores the data cells of one or all instance sheets into the data funds, one
// transaction per sheet; through a server, all sheets in one (when that fails, sheet by
// sheet again, so that the sheets before the one that failed stay stored, as its message
// says). A missing fund row is inserted, an existing one gets its value columns updated.
// The result is that of storing the cells one after another in row order: the last of
// several cells naming the same value wins, and a key the funds hold more than once (no
// unique index) gets a new row per cell. A sheet that meets rows another program wrote
// after this one looked them up is stored again.
class StoreController {
public:
    explicit StoreController(ExchangeContext& ctx) : m_ctx(ctx) {}

    // Formulas over rows and columns are constants until recalculated: before the cells
    // are stored, the user is asked whether to recalculate the chosen sheets that `stale`
    // names, and `recalculate` brings them up to date. Unset, nothing is asked.
    struct Recalculation {
        std::function<QList<int>(const QList<int>& sheets)> stale;
        std::function<void(const QList<int>& sheets)> recalculate;
    };
    void setRecalculation(Recalculation r) { m_recalculation = std::move(r); }

    // False when the command was cancelled or ended with an error. Cells whose
    // identification names a node its directory no longer holds are not stored (told after
    // the store, each named): no fund row comes back for a deleted node.
    bool store();

    static QString deletedEntriesRefused() {
        return QStringLiteral("Не загружены ячейки с удаленными объектами справочников:");
    }

private:
    // False when the user cancelled.
    bool recalculateIfStale(const QList<int>& sheets);
    void storeSheets(const QList<int>& sheets, std::vector<StoreCells>& cells);
    // Every sheet in one transaction; false when that failed and was undone.
    bool storeTogether(const QList<int>& sheets, const std::vector<StoreCells>& cells);
    void storeSheet(int sheet, const StoreCells& found);
    // One try at writing the sheet's cells, in the running transaction.
    void writeSheet(const StoreCells& found);
    // Takes out the cells naming nodes or objects the directories no longer hold.
    void refuseDeletedEntries(StoreCells& found);
    // Stores the requests [from, to) of the sheet: the keys they name are looked up
    // together, then each key gets one INSERT or UPDATE of all its value columns.
    // sheetOf, when given, names the sheet of each request.
    void storeCells(std::span<const CellRequest> requests,
                    std::span<const std::pair<int, int>> cells, FundRows& funds,
                    std::span<const int> sheetOf = {});
    void at(const CellRequest& request, std::pair<int, int> cell, int sheet = 0);
    void lockUnguardedTables(const std::vector<CellRequest>& requests);
    void reportError(const QString& message);
    QString columnName(int col) const;

    // How often a sheet is stored again after meeting rows other programs wrote meanwhile.
    static constexpr int kConflictRetries = 3;

    ExchangeContext& m_ctx;
    Recalculation m_recalculation;
    FundRows* m_funds = nullptr; // while the command runs
    DirectoryEntries* m_entries = nullptr;
    QStringList m_refused; // cells naming deleted entries
    // The cell being stored, for the messages.
    int m_sheet = 0;
    int m_row = 0;
    int m_col = 0;
    CellRequest m_request;
};

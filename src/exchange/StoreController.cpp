#include "exchange/StoreController.h"
#include "core/ServerErrors.h"

#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/db/DatabasePath.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/TdmMSSQL.h"
#include "exchange/DirectoryEntries.h"
#include "exchange/ExchangeQuestions.h"
#include "exchange/ExchangeScreen.h"
#include "exchange/ExchangeStatements.h"
#include "exchange/FundRows.h"
#include "exchange/FundWrites.h"
#include "exchange/StoreCells.h"
#include "table/ExchangeView.h"

#include <algorithm>
#include <map>

using namespace TableLayout;

bool StoreController::store() {
    IdentModel& model = m_ctx.model;
    ExchangeScreen screen(m_ctx);
    const auto sheets =
        BeginExchange(m_ctx, ExchangeQuestions::storeAllSheets(), false, PromptIcon::Information);
    if (!sheets || !recalculateIfStale(*sheets))
        return false;
    const Answer empty =
        m_ctx.choices.emptyCells
            ? (*m_ctx.choices.emptyCells ? Answer::Yes : Answer::No)
            : m_ctx.prompter.confirmOrCancel(ExchangeQuestions::storeEmptyCells(), Answer::No);
    if (empty == Answer::Cancel)
        return false;

    screen.begin(false);
    bool ok = true;
    m_sheet = m_row = m_col = 0;
    try {
        RefreshStoragePeriods(m_ctx.dm, m_ctx.lists);
        const TableIdentification ident = ReadIdentification(model, true);
        if (sheets->size() == 1)
            m_ctx.view.setStatusText(QStringLiteral("Загрузка данных в БД"));
        FundRows funds(m_ctx.dm.dbMain, m_ctx.aggrCount);
        funds.readStructure();
        m_funds = &funds;
        DirectoryEntries entries(m_ctx.dm.dbMain);
        m_entries = &entries;
        m_refused.clear();
        // Every sheet's cells first, so that the nodes they name are looked up at once.
        std::vector<StoreCells> cells;
        for (int s : *sheets) {
            model.book().setActiveSheet(s);
            m_ctx.view.showProgress(ident.cellCount());
            cells.push_back(CollectStoreCells(m_ctx, s, ident, empty == Answer::Yes));
            m_ctx.view.resetProgress();
        }
        std::vector<ElementRef> nodes;
        for (const StoreCells& found : cells)
            for (const CellRequest& q : found.requests) {
                nodes.push_back(q.object);
                nodes.insert(nodes.end(), q.cuts.begin(), q.cuts.end());
            }
        entries.lookUp(nodes);
        storeSheets(*sheets, cells);
    } catch (const std::exception& e) {
        ok = false;
        reportError(ErrorText(e));
    }
    m_entries = nullptr;
    screen.finish();
    if (!m_refused.isEmpty())
        m_ctx.prompter.message(deletedEntriesRefused() + QStringLiteral("\r\n") +
                                   m_refused.join(QStringLiteral("\r\n")),
                               {}, PromptIcon::Warning);
    return ok;
}

bool StoreController::recalculateIfStale(const QList<int>& sheets) {
    if (!m_recalculation.stale)
        return true;
    const QList<int> stale = m_recalculation.stale(sheets);
    if (stale.isEmpty())
        return true;
    const Answer answer = m_ctx.choices.recalculate
                              ? (*m_ctx.choices.recalculate ? Answer::Yes : Answer::No)
                              : m_ctx.prompter.confirmOrCancel(
                                    ExchangeQuestions::recalculateBeforeStoring(), Answer::Yes);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes)
        m_recalculation.recalculate(stale);
    return true;
}

namespace {

bool fitsWin1251(const QString& value) {
    try {
        CheckWin1251(value);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

void StoreController::storeSheets(const QList<int>& sheets, std::vector<StoreCells>& cells) {
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        m_sheet = sheets[i];
        refuseDeletedEntries(cells[size_t(i)]);
    }
    const auto told = [&](int sheet) {
        if (sheets.size() > 1)
            m_ctx.view.setStatusText(
                QStringLiteral("Загружено листов: %1 из %2").arg(sheet).arg(sheets.last()));
    };
    // The embedded engine has no round trips to save: there each sheet is stored alone.
    const bool remote = DatabasePath::isRemote(m_ctx.dm.dbMain.database());
    if (remote && sheets.size() > 1 && storeTogether(sheets, cells)) {
        for (int s : sheets)
            told(s);
        return;
    }
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        storeSheet(sheets[i], cells[size_t(i)]);
        told(sheets[i]);
    }
}

bool StoreController::storeTogether(const QList<int>& sheets,
                                    const std::vector<StoreCells>& cells) {
    // Over a slow link each sheet's transaction, look-up and writes cost round trips of
    // their own. A cell that cannot be written, or any failure, leaves it to the sheets
    // one by one, whose messages name the cell and which keep the sheets before it.
    StoreCells all;
    std::vector<int> sheetOf;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const StoreCells& found = cells[size_t(i)];
        for (size_t k = 0; k < found.requests.size(); ++k) {
            if (!m_funds->hasColumns(found.requests[k]) || !fitsWin1251(found.requests[k].value))
                return false;
            all.requests.push_back(found.requests[k]);
            all.cells.push_back(found.cells[k]);
            sheetOf.push_back(sheets[i]);
        }
    }
    try {
        RunInTransaction(m_ctx.dm.dbMain, [&] {
            lockUnguardedTables(all.requests);
            storeCells(all.requests, all.cells, *m_funds, sheetOf);
        });
        return true;
    } catch (const DbError& e) {
        // A wait that ran out would only be waited out again; a lost connection is said.
        if (e.conflict() == DbError::Conflict::WaitRanOut || e.connectionLost())
            throw;
        return false;
    }
}

void StoreController::storeSheet(int sheet, const StoreCells& found) {
    m_ctx.model.book().setActiveSheet(sheet);
    m_sheet = sheet;
    // Another program may insert a key between this one's look-up and its INSERT (the
    // wait for that program ends in a duplicate key once it commits), or keep changing a
    // row this one waits for, one store after another: the sheet is rolled back and stored
    // again from a fresh look-up, which finds the rows as they are now. Rows held past the
    // lock timeout are not waited for again.
    for (int retry = 0;; ++retry) {
        try {
            RunInTransaction(m_ctx.dm.dbMain, [&] { writeSheet(found); });
            return;
        } catch (const DbError& e) {
            const bool again = e.conflict() == DbError::Conflict::DuplicateKey ||
                               e.conflict() == DbError::Conflict::KeptChanging;
            if (!again || retry == kConflictRetries)
                throw;
        }
    }
}

void StoreController::refuseDeletedEntries(StoreCells& found) {
    StoreCells kept;
    for (size_t i = 0; i < found.requests.size(); ++i) {
        const CellRequest& q = found.requests[i];
        if (const ElementRef* missing = m_entries->firstMissing(q.object, q.cuts)) {
            const auto [row, col] = found.cells[i];
            m_refused << QStringLiteral("Лист %1, строка %2, столбец %3: ")
                                 .arg(m_sheet)
                                 .arg(row)
                                 .arg(columnName(col)) +
                             m_entries->describe(*missing);
            continue;
        }
        kept.requests.push_back(q);
        kept.cells.push_back(found.cells[i]);
    }
    found = std::move(kept);
}

void StoreController::writeSheet(const StoreCells& found) {
    const std::vector<CellRequest>& requests = found.requests;
    const std::vector<std::pair<int, int>>& cells = found.cells;
    // The cells before one that cannot be stored (a value column the funds lack,
    // a text outside the code page) are stored first, as they would be one by
    // one; that cell then fails with the words of the server or the driver.
    FundRows& funds = *m_funds;
    lockUnguardedTables(requests);
    bool columnCame = false;
    for (size_t from = 0; from < requests.size();) {
        size_t to = columnCame ? from + 1 : from;
        while (to < requests.size() && funds.hasColumns(requests[to]) &&
               fitsWin1251(requests[to].value))
            ++to;
        storeCells(std::span(requests).subspan(from, to - from),
                   std::span(cells).subspan(from, to - from), funds);
        if (to < requests.size()) {
            at(requests[to], cells[to]);
            CheckWin1251(requests[to].value);
            funds.raiseMissingColumn(requests[to]);
        }
        columnCame = true;
        from = to;
    }
}

void StoreController::lockUnguardedTables(const std::vector<CellRequest>& requests) {
    const bool unguarded = std::any_of(requests.begin(), requests.end(), [&](const CellRequest& q) {
        return !m_funds->uniqueKeys(q.table());
    });
    if (!unguarded)
        return;
    // No index stops two programs from inserting one new key at once, so stores into
    // such a table take turns: the one row of NAST, changed to itself, is held until
    // the sheet is committed, and a store that waited reads the keys the other added.
    m_row = m_col = 0; // a wait that runs out belongs to no cell
    DbStatement& lock = m_ctx.dm.dbMain.statement(QStringLiteral("quFundsTurn"));
    lock.setSql(QStringLiteral("UPDATE NAST SET NAMEELM = NAMEELM"));
    try {
        lock.execute();
    } catch (const DbError& e) {
        // A user who may not change NAST stores without waiting for a turn.
        if (!IsRightsError(e.message()))
            throw;
    }
}

void StoreController::at(const CellRequest& request, std::pair<int, int> cell, int sheet) {
    if (sheet > 0)
        m_sheet = sheet;
    m_row = cell.first;
    m_col = cell.second;
    m_request = request;
}

void StoreController::storeCells(std::span<const CellRequest> requests,
                                 std::span<const std::pair<int, int>> cells, FundRows& funds,
                                 std::span<const int> sheetOf) {
    funds.read(requests, false, sheetOf);
    // The cells of each key, keys in the order of their first cell.
    QHash<QByteArray, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < requests.size(); ++i) {
        const QByteArray key = FundRows::keyBytes(FundKeyValues(requests[i], m_ctx.aggrCount));
        const auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
            groupOf.insert(key, groups.size());
            groups.push_back({i});
        } else {
            groups[it.value()].push_back(i);
        }
    }
    const int n = m_ctx.aggrCount;
    FundWrites writes(m_ctx.dm.dbMain, n,
                      [this](const FundWrites::Write& w) { at(w.request, w.cell, w.sheet); });
    const auto write = [&](bool update, size_t i, QList<int> columns,
                           std::vector<QVariant> params) {
        writes.add({update, requests[i].table(), std::move(columns), std::move(params), requests[i],
                    cells[i], sheetOf.empty() ? 0 : sheetOf[i]});
    };
    for (const std::vector<size_t>& group : groups) {
        const CellRequest& first = requests[group.front()];
        const FundKey key = FundKeyValues(first, n);
        const FundRows::Row* found = funds.find(first);
        int count = found ? found->count : 0;
        if (count >= 2) {
            // Not one row to update: every cell inserts a row of its own.
            for (size_t i : group) {
                std::vector<QVariant> params(key.begin(), key.end());
                params.emplace_back(requests[i].value);
                write(false, i, {requests[i].valueCols.value(0)}, std::move(params));
                ++count;
            }
            funds.setCount(first, count);
            continue;
        }
        // The last value of each column, columns ascending.
        std::map<int, QString> values;
        for (size_t i : group)
            values[requests[i].valueCols.value(0)] = requests[i].value;
        QList<int> columns;
        std::vector<QVariant> params;
        if (count == 0)
            params.assign(key.begin(), key.end());
        for (const auto& [k, value] : values) {
            columns << k;
            params.emplace_back(value);
        }
        if (count == 0) {
            write(false, group.front(), columns, std::move(params));
            funds.setCount(first, 1);
        } else {
            params.insert(params.end(), key.begin(), key.end());
            write(true, group.front(), columns, std::move(params));
        }
    }
    writes.flush();
}

QString StoreController::columnName(int col) const {
    const Sheet& sh = m_ctx.model.book().sheet(m_sheet);
    const QString heading = sh.text(m_ctx.model.lastHeaderRow(), col).trimmed();
    return heading.isEmpty() ? ::columnName(col) : heading;
}

void StoreController::reportError(const QString& message) {
    Prompter& p = m_ctx.prompter;
    if (message.trimmed().isEmpty()) {
        p.error(QStringLiteral("Сбой при загрузке"));
        return;
    }
    if (TellRightsOrChangedStructure(
            m_ctx, message, QStringLiteral("  не  имеет  прав \r\nна  загрузку данных  в  ФД"),
            QStringLiteral("Повторите загрузку")))
        return;
    // Before the first cell (the lists, the statements) there is no position to name.
    if (m_row == 0) {
        p.error(QStringLiteral("Ошибка при загрузке данных в БД.\r\n") + message);
        return;
    }
    const QString where = QStringLiteral("Лист %1, строка %2, столбец %3: ")
                              .arg(m_sheet)
                              .arg(m_row)
                              .arg(columnName(m_col));
    bool named = false;
    if (message.contains(QLatin1String("INTEGOBJO")) ||
        message.contains(QLatin1String("INTEGOBJD"))) {
        p.error(where + QStringLiteral("объект с кодом ") + CodeText(m_request.object.code) +
                QStringLiteral(" отсутствует в справочнике"));
        named = true;
    }
    if (message.contains(QLatin1String("INTEGPOKO")) ||
        message.contains(QLatin1String("INTEGPOKD"))) {
        p.error(where + QStringLiteral("показатель с кодом ") +
                QString::number(double(m_request.kodpok)) +
                QStringLiteral(" отсутствует в справочнике"));
        named = true;
    }
    // Anything else, a conflict that storing the sheet again did not cure among them:
    // the sheet was rolled back; say where and pass the server's words on.
    if (!named)
        p.error(where + QStringLiteral("ошибка при загрузке данных в БД.\r\n") + message);
}

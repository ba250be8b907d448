/*
 * Fills the chosen instance sheets with sums collected from subordinate objects. collect asks
 * which sheets to fill, refreshes the storage periods and reads the table identification once,
 * then runs collectSheet for each sheet. collectSheet picks its cells through requestsOf, reads
 * all their sums with one CollectSums and writes a number or a not-a-number marker into each cell.
 * An error on one sheet is reported and the loop moves on, unless reportError takes it as a rights
 * or changed-structure case, which ends the whole command through CommandEnds.
 */
#include "exchange/CollectController.h"
#include "core/ServerErrors.h"
#include "exchange/ExchangeScreen.h"

#include "book/model/Workbook.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "exchange/ExchangeQuestions.h"
#include "table/ExchangeView.h"

#include <algorithm>

using namespace TableLayout;

namespace {

// Failures that every further sheet would meet again.
struct CommandEnds {};

} // namespace

bool CollectController::collect() {
    IdentModel& model = m_ctx.model;
    ExchangeScreen screen(m_ctx);
    const auto sheets =
        BeginExchange(m_ctx, ExchangeQuestions::fillAllSheets(), false, PromptIcon::Error);
    if (!sheets)
        return false;

    // Set before any sheet is filled, so a command that fails part way still lists every sheet it
    // was asked to cover.
    m_collected = *sheets;
    screen.begin(true);
    bool ok = true;
    try {
        RefreshStoragePeriods(m_ctx.dm, m_ctx.lists);
        const TableIdentification ident = ReadIdentification(model);
        if (sheets->size() == 1)
            m_ctx.view.setStatusText(QStringLiteral("Заполнение таблицы"));
        for (int s : *sheets) {
            try {
                collectSheet(s, ident);
                if (sheets->size() > 1)
                    m_ctx.view.setStatusText(
                        QStringLiteral("Заполнено листов: %1 из %2").arg(s).arg(sheets->last()));
            } catch (const std::exception& e) {
                // The sheet's cells written so far keep their sums; the next sheet goes on.
                ok = false;
                m_ctx.view.resetProgress();
                // For a rights or structure failure reportError throws CommandEnds from inside
                // this handler; it leaves the loop and is caught by the outer handler, so no
                // further sheet is tried.
                reportError(ErrorText(e));
            }
        }
    } catch (const CommandEnds&) {
        ok = false;
    } catch (const std::exception& e) {
        ok = false;
        reportError(ErrorText(e));
    }
    screen.finish();
    return ok;
}

void CollectController::reportError(const QString& text) {
    if (TellRightsOrChangedStructure(
            m_ctx, text,
            QStringLiteral("  не  имеет  прав\r\nна  заполнение  таблицы  данными  из  ФД"),
            QStringLiteral("Повторите сбор")))
        throw CommandEnds{};
    m_ctx.prompter.error(QStringLiteral("Ошибка при сборе с подчиненных\r\n\r\n") + text);
}

bool CollectController::namesPeriodEnd(const PeriodBounds& p) const {
    // A cell over a range of months or years keeps its content: sums of subordinate objects
    // are collected for one month or one long-term year.
    if (p.beginMonth != 0)
        return p.endMonth != 0;
    // Without a begin month the period counts in years: it names an end when its end year has a
    // position in the long-term list.
    return YearPosition(p.endYear, m_ctx.lists.dolg) != 0;
}

std::vector<CollectRequest>
CollectController::requestsOf(int sheet, const TableIdentification& ident,
                              const std::vector<IdentVector>& cols) const {
    std::vector<CollectRequest> requests;
    ForEachIdentifiedCell(m_ctx.model.book().sheet(sheet), ident, cols,
                          [&](int r, int c, CellRequest& cell, const PeriodBounds& period) {
                              if (namesPeriodEnd(period) ||
                                  !ResolvePeriodForRead(period, m_ctx.lists, cell))
                                  return;
                              CollectRequest q;
                              q.nodes = CollectRequest::NodesOf(cell, m_ctx.aggrCount);
                              if (q.nodes.empty())
                                  return;
                              q.cell = std::move(cell);
                              q.row = r;
                              q.col = c;
                              requests.push_back(std::move(q));
                          });
    // Operational cells first, then long-term ones.
    std::stable_partition(requests.begin(), requests.end(),
                          [](const CollectRequest& q) { return q.cell.operational(); });
    return requests;
}

void CollectController::collectSheet(int sheet, const TableIdentification& ident) {
    Workbook& book = m_ctx.model.book();
    book.setActiveSheet(sheet);
    const std::vector<IdentVector> cols = EffectiveColumns(m_ctx.model, ident, sheet);
    const std::vector<CollectRequest> requests = requestsOf(sheet, ident, cols);
    m_ctx.view.showProgress(int(requests.size()));
    // Only reads: outside a transaction of its own they go with the connection's kept
    // read-only one, two round trips to the server fewer per sheet.
    {
        // Scoped so the reader and its groups are gone before the progress bar is reset; one read
        // fetches the whole sheet, and the loop below only looks up results.
        CollectSums sums(m_ctx.dm.dbMain);
        sums.read(requests);
        for (const CollectRequest& q : requests) {
            m_ctx.view.stepProgress();
            const CollectSums::Result r = sums.result(q);
            // A cell with no matching object or fund row still gets 0 here and loses what it held
            // before.
            if (r.numeric)
                book.setNumber(sheet, q.row, q.col, r.sum);
            else
                book.setText(sheet, q.row, q.col, QStringLiteral("#Не число!"));
        }
    }
    m_ctx.view.resetProgress();
}

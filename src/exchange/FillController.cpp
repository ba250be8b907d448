#include "exchange/FillController.h"
#include "core/ServerErrors.h"

#include "book/model/Workbook.h"
#include "core/Prompter.h"
#include "core/db/DatabasePath.h"
#include "core/db/TdmMSSQL.h"
#include "exchange/CellValues.h"
#include "exchange/ExchangeQuestions.h"
#include "exchange/ExchangeScreen.h"
#include "exchange/FundRows.h"
#include "table/ExchangeView.h"

#include <limits>
#include <utility>

using namespace TableLayout;

bool FillController::fill() {
    IdentModel& model = m_ctx.model;
    ExchangeScreen screen(m_ctx);
    const auto sheets =
        BeginExchange(m_ctx, ExchangeQuestions::fillAllSheets(), m_tender, PromptIcon::Error);
    if (!sheets)
        return false;

    screen.begin(true);
    bool ok = true;
    m_filled = *sheets;
    try {
        // Another program may have added a year since the lists were read.
        RefreshStoragePeriods(m_ctx.dm, m_ctx.lists);
        const TableIdentification ident = ReadIdentification(model);
        if (sheets->size() == 1)
            m_ctx.view.setStatusText(QStringLiteral("Заполнение таблицы"));
        // The value columns are read once: a column added meanwhile is found when a
        // cell needs it (FundRows::raiseMissingColumn).
        FundRows funds(m_ctx.dm.dbMain, m_ctx.aggrCount);
        if (m_ctx.fundStructure)
            funds.useStructure(*std::exchange(m_ctx.fundStructure, std::nullopt));
        else
            funds.readStructure();
        // The cells of every sheet first, so that the funds are read once for all.
        SheetCells all;
        for (int s : *sheets)
            gatherSheet(s, ident, all);
        fillCells(all, funds, *sheets);
    } catch (const std::exception& e) {
        ok = false;
        reportError(ErrorText(e));
    }
    screen.finish([&] {
        if (model.isInstanceSheet(screen.startSheet()))
            zeroBlankCells(screen.startSheet());
    });
    return ok;
}

void FillController::reportError(const QString& text) {
    if (TellRightsOrChangedStructure(
            m_ctx, text,
            QStringLiteral("  не  имеет  прав \r\nна  заполнение  таблицы  данными  из  ФД"),
            QStringLiteral("Повторите заполнение")))
        return;
    m_ctx.prompter.error(QStringLiteral("Ошибка при заполнении\r\n\r\n") + text);
}

void FillController::gatherSheet(int sheet, const TableIdentification& ident, SheetCells& into) {
    Workbook& book = m_ctx.model.book();
    book.setActiveSheet(sheet);
    const std::vector<IdentVector> cols = EffectiveColumns(m_ctx.model, ident, sheet);
    m_ctx.view.showProgress(ident.cellCount());
    ForEachIdentifiedCell(
        book.sheet(sheet), ident, cols,
        [&](int r, int c, CellRequest& cell, const PeriodBounds& period) {
            if (!ResolvePeriodForRead(period, m_ctx.lists, cell))
                return;
            into.requests.push_back(std::move(cell));
            into.places.push_back({sheet, r, c});
        },
        [&] { m_ctx.view.stepProgress(); });
    m_ctx.view.resetProgress();
}

void FillController::fillCells(const SheetCells& all, FundRows& funds, const QList<int>& sheets) {
    // Through a server the sheets are read together, a statement for all where each
    // would cost round trips of its own; on the embedded engine sheet by sheet, whose
    // rows stay small enough to be placed while they are at hand.
    const bool together = DatabasePath::isRemote(m_ctx.dm.dbMain.database());
    std::vector<int> sheetOf;
    for (const Place& p : all.places)
        sheetOf.push_back(p.sheet);
    // Each sheet is told filled once its cells are, a sheet without any at its turn.
    qsizetype told = 0;
    const auto tellUpTo = [&](int sheet) {
        for (; told < sheets.size() && sheets[told] <= sheet; ++told)
            if (sheets.size() > 1)
                m_ctx.view.setStatusText(QStringLiteral("Заполнено листов: %1 из %2")
                                             .arg(sheets[told])
                                             .arg(sheets.last()));
    };
    for (size_t from = 0; from < all.requests.size();) {
        size_t to = from + 1;
        while (to < all.requests.size() && (together || sheetOf[to] == sheetOf[from]))
            ++to;
        fillPart(all, from, to, sheetOf, funds);
        tellUpTo(sheetOf[to - 1]);
        from = to;
    }
    tellUpTo(std::numeric_limits<int>::max());
}

void FillController::fillPart(const SheetCells& all, size_t begin, size_t end,
                              const std::vector<int>& sheetOf, FundRows& funds) {
    // Only reads: outside a transaction of its own they go with the connection's kept
    // read-only one. The cells before one whose value column the funds lack are filled;
    // that cell's own statement then fails with the server's words.
    const std::vector<CellRequest>& requests = all.requests;
    bool columnCame = false;
    for (size_t from = begin; from < end;) {
        size_t to = columnCame ? from + 1 : from;
        while (to < end && funds.hasColumns(requests[to]))
            ++to;
        funds.read(std::span(requests).subspan(from, to - from), true,
                   std::span(sheetOf).subspan(from, to - from));
        for (size_t i = from; i < to; ++i) {
            const Place& p = all.places[i];
            fillCell(p.sheet, p.row, p.col, requests[i], funds);
        }
        if (to < end)
            funds.raiseMissingColumn(requests[to]);
        columnCame = true;
        from = to;
    }
}

void FillController::fillCell(int sheet, int row, int col, const CellRequest& request,
                              const FundRows& funds) {
    Workbook& book = m_ctx.model.book();
    const FundRows::Row* found = funds.find(request);
    if (!found || found->count != 1) {
        const int type = book.sheet(sheet).type(row, col);
        if (type == 1 || type == 2)
            book.clearCell(sheet, row, col);
        return;
    }
    auto field = [&](int k) { return funds.value(request.table(), *found, k); };
    if (request.range) {
        double sum = 0;
        bool numeric = true;
        for (int k : request.valueCols) {
            double plain = 0;
            if (funds.plainNumber(request.table(), *found, k, plain)) {
                sum += plain;
                continue;
            }
            const QString text = field(k);
            if (text.trimmed().isEmpty())
                continue;
            double v = 0;
            if (!CellValues::toNumber(text, v)) {
                numeric = false;
                break;
            }
            sum += v;
        }
        if (numeric)
            book.setNumber(sheet, row, col, sum);
        else
            book.setText(sheet, row, col, QStringLiteral("#Не число!"));
    } else {
        const int k = request.valueCols.value(0);
        double v = 0;
        if (funds.plainNumber(request.table(), *found, k, v)) {
            book.setNumber(sheet, row, col, v);
            return;
        }
        const QString text = field(k);
        if (CellValues::toNumber(text, v))
            book.setNumber(sheet, row, col, v);
        else
            book.setText(sheet, row, col, text);
    }
}

void FillController::zeroBlankCells(int sheet) {
    Workbook& book = m_ctx.model.book();
    const Sheet& sh = book.sheet(sheet);
    const int lastRow = sh.lastRow();
    const int lastCol = sh.lastCol();
    for (int r = m_ctx.model.firstBodyRow(); r <= lastRow; ++r)
        for (int c = kFirstDataCol; c <= lastCol; ++c)
            // A number is never blank: its text is not made for nothing.
            if (sh.type(r, c) != 1 && sh.text(r, c).trimmed().isEmpty())
                book.setNumber(sheet, r, c, 0);
}

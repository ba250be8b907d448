/*
 * Builds the "Данные" menu and runs fill, store and collect through one course in exchange. That
 * course builds an ExchangeContext, runs the work with the workbook's undo stack suspended, has
 * EditCommands forget the undo steps under the command's name, and repaints the viewport. Fill and
 * collect recalculate through CalcCommands afterwards when automatic recalculation is on. Store
 * instead hands CalcCommands to its controller as a pair of callbacks.
 */
#include "editor/ExchangeCommands.h"

#include "editor/CalcCommands.h"
#include "exchange/CollectController.h"
#include "core/db/DbConnection.h"
#include "core/db/FundJournalSchema.h"
#include "editor/EditCommands.h"
#include "exchange/ExchangeContext.h"
#include "exchange/FillController.h"
#include "exchange/StoreController.h"
#include "book/view/TBook.h"
#include "editor/TablExchangeView.h"
#include "core/db/TdmMSSQL.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

ExchangeCommands::ExchangeCommands(EditorContext& ctx, CalcCommands& calc, EditCommands& edit)
    : EditorCommands(ctx), m_calc(calc), m_edit(edit) {}

void ExchangeCommands::addTo(QMenu* data) {
    EditorActions& a = actions();
    a.command(data, QStringLiteral("imLoadTabl"), QStringLiteral("Заполнить данными из БД"),
              [this] { fill(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    a.command(data, QStringLiteral("imUnLoadTabl"), QStringLiteral("Загрузить данные в БД"),
              [this] { store(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    a.command(data, QStringLiteral("imCalcAgr"), QStringLiteral("Собрать с подчиненных"),
              [this] { collect(); });
}

std::optional<ExchangeContext> ExchangeCommands::exchangeContext(ExchangeView& progress) {
    // The storage-period lists are brought up to date by the command itself.
    try {
        // Any std::exception raised while the arguments are gathered is reported with the
        // aggregation-directory message. nullopt then stops the command before the book is
        // touched.
        return ExchangeContext{model(),
                               m_ctx.dm,
                               prompter(),
                               progress,
                               CurrentStoragePeriods(),
                               AggregationDirectoryCount(m_ctx.dm.dbMain),
                               m_ctx.dm.dbMain.userName()};
    } catch (const std::exception& e) {
        prompter().error(
            QStringLiteral("Не удалось прочитать список справочников агрегации\r\n\r\n") +
            ErrorText(e));
        return std::nullopt;
    }
}

void ExchangeCommands::exchange(const QString& command,
                                const std::function<void(ExchangeContext&)>& work) {
    TablExchangeView progress = m_ctx.progressView();
    auto ctx = exchangeContext(progress);
    // Without a context nothing is suspended and the undo steps are kept.
    if (!ctx)
        return;
    {
        // The inner block ends the suspension before forgetUndo runs, so the steps are forgotten
        // with the stack no longer suspended.
        UndoSuspend suspend(book().undoStack());
        work(*ctx);
    }
    // This runs whatever the work did, so a fill or collect that returned false still drops the
    // undo steps.
    m_edit.forgetUndo(command);
    view()->viewport()->update();
}

void ExchangeCommands::fill(bool tenderMode) {
    exchange(QStringLiteral("Заполнение из БД"), [&](ExchangeContext& ctx) {
        FillController filling(ctx);
        // The mode is set before fill, so it governs this one run.
        filling.setTenderMode(tenderMode);
        // Totals and formulas over rows and columns follow the new values, as cell
        // formulas do; they belong to the fill, which is not undone.
        if (filling.fill() && m_calc.autoRecalc())
            m_calc.recalc(filling.filledSheets().size() > 1);
    });
}

void ExchangeCommands::collect() {
    exchange(QStringLiteral("Сбор с подчиненных"), [&](ExchangeContext& ctx) {
        CollectController collecting(ctx);
        // Only the sheets collected: "Нет" to the question leaves the others as they are.
        if (collecting.collect() && m_calc.autoRecalc())
            m_calc.recalc(collecting.collectedSheets().size() > 1);
    });
}

void ExchangeCommands::store() {
    exchange(QStringLiteral("Загрузка в БД"), [&](ExchangeContext& ctx) {
        StoreController storing(ctx);
        // journalled lives until the lambda returns, so it spans the whole store call.
        FundJournalCommand journalled(m_ctx.dm.dbMain, m_ctx.doc.table().kodElmt);
        // The first callback asks CalcCommands which of the given sheets are stale, and the second
        // recalculates a list of sheets. The controller decides when to call them.
        storing.setRecalculation(
            {[this](const QList<int>& sheets) { return m_calc.staleSheets(sheets); },
             [this](const QList<int>& sheets) { m_calc.recalcSheets(sheets); }});
        storing.store();
    });
}

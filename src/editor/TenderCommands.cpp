/*
 * Puts the four tender commands into the "Тендер" menu and runs each one through a
 * TenderController built fresh for that call from the editor context. When a command returns true,
 * the columns of its result sheets are fitted. Any std::exception it throws is shown as an error
 * instead of being passed on. After every run, whether it threw or not, the view is set to the
 * book's active sheet, the shell is told the sheet commands changed, and the view is repainted. A
 * right click can also open the supplier replacement dialog on a consolidated-order row.
 */
#include "editor/TenderCommands.h"

#include "editor/ExchangeCommands.h"
#include "exchange/ExchangeContext.h"
#include "table/IdentModel.h"
#include "book/view/LineFit.h"
#include "core/Prompter.h"
#include "tender/SupplierReplacement.h"
#include "book/view/TBook.h"
#include "tender/TenderController.h"
#include "editor/TfmZamena.h"

#include <QMenu>

TenderCommands::TenderCommands(EditorContext& ctx, ExchangeCommands& exchange)
    : EditorCommands(ctx), m_exchange(exchange) {}

void TenderCommands::addTo(QMenu* tender) {
    // Each entry pairs an action object name and a menu caption with the controller member it
    // runs. The order of the entries is the order of the menu items.
    const std::tuple<const char*, const char*, bool (TenderController::*)()> commands[] = {
        {"mPredl", "Сводный заказ", &TenderController::consolidateOrder},
        {"mAnal", "Анализ распределения", &TenderController::analyseAllocation},
        {"mSpec", "Спецификация", &TenderController::makeSpecifications},
        {"mRazn", "Разнарядка", &TenderController::makeAllotment}};
    for (const auto& [name, caption, command] : commands) {
        // A separator sets the allocation apart from the three commands above it.
        if (command == &TenderController::makeAllotment)
            tender->addSeparator();
        // The member pointer is captured by value, so each action runs its own command.
        actions().command(tender, QString::fromLatin1(name), QString::fromUtf8(caption),
                          [this, c = command] { run(c); });
    }
}

void TenderCommands::run(bool (TenderController::*command)()) {
    // The allocation fills through the window's own filling, active sheet only.
    auto fillActive = [this] {
        m_exchange.fill(true);
        // This always reports success to the controller, whatever the fill did.
        return true;
    };
    TenderController tender(m_ctx.dm, model(), m_ctx.sheets, prompter(), m_ctx.doc.table(),
                            fillActive);
    try {
        // Columns are fitted only when the command returns true. A false return leaves the sheets
        // unfitted.
        if ((tender.*command)())
            fitResultColumns();
    } catch (const std::exception& e) {
        // The error is reported here and not rethrown, so the view refresh below still runs.
        prompter().error(QStringLiteral("Ошибка тендерного расчета\r\n\r\n") + ErrorText(e));
    }
    // This runs after every command, so the view follows whichever sheet the book now has active.
    view()->setSheet(book().activeSheetIndex());
    m_ctx.shell.sheetCommandsChanged();
    view()->viewport()->update();
}

void TenderCommands::fitResultColumns() {
    // The captions and figures of a result sheet are seen whole; its title may overhang.
    for (int s = 1; s <= model().instanceCount(); ++s) {
        if (TenderController::markOf(book(), s).isEmpty())
            continue;
        Sheet& sheet = book().sheet(s);
        // Fits the columns from kFirstDataCol to the sheet's lastCol, with kFirstHeaderRow as the
        // starting row.
        LineFit::columns(sheet, TableLayout::kFirstDataCol, sheet.lastCol(),
                         TableLayout::kFirstHeaderRow);
    }
}

bool TenderCommands::replaceSupplierAt(int row) {
    // The dialog opens only for a table whose kodAlt, trimmed, is "Пост.", and only where
    // SupplierReplacement::opensAt agrees for the row. Otherwise the method returns false, so the
    // caller offers the click to its other handlers.
    if (m_ctx.doc.table().kodAlt.trimmed() != QStringLiteral("Пост.") ||
        !SupplierReplacement::opensAt(model(), view()->sheet(), row))
        return false;
    SupplierReplacement replacement(model(), view()->sheet(), row);
    TfmZamena dialog(replacement, window());
    // Only an accepted dialog refreshes the undo display and repaints. A cancelled dialog still
    // returns true, because the click was taken.
    if (dialog.exec() == QDialog::Accepted) {
        m_ctx.shell.undoChanged();
        view()->viewport()->update();
    }
    return true;
}

/*
 * Offers a right-click menu on data cells of instance sheets in normal mode, with one entry that
 * shows a cell's value history. rightClick stores the clicked cell in m_row and m_col and pops the
 * menu up, and the menu action reads them back to call showHistory. showHistory builds an exchange
 * context, asks JournalController for the cell's changes and shows them in a history window. That
 * window is created on first use and reused afterwards.
 */
#include "editor/JournalCommands.h"

#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"
#include "book/view/TBook.h"
#include "core/db/TdmMSSQL.h"
#include "editor/TfmValueHistory.h"
#include "exchange/ExchangeContext.h"
#include "exchange/JournalController.h"
#include "table/ExchangeView.h"
#include "table/ident/IdentMode.h"

#include <QCursor>
#include <QMenu>

JournalCommands::JournalCommands(EditorContext& ctx) : EditorCommands(ctx) {
    m_menu = new QMenu(window());
    m_menu->setObjectName(QStringLiteral("pmBodyCell"));
    QAction* history = m_menu->addAction(QStringLiteral("История значения"));
    history->setObjectName(QStringLiteral("imValueHistory"));
    QObject::connect(history, &QAction::triggered, window(), [this] { showHistory(m_row, m_col); });
}

JournalCommands::~JournalCommands() = default;

bool JournalCommands::rightClick(int row, int col) {
    // Returns false, leaving the click to other handlers, outside normal mode, off instance
    // sheets, in header rows or left of the first data column.
    if (m_ctx.state().mode != IdentMode::Normal ||
        !model().isInstanceSheet(book().activeSheetIndex()) || row <= model().lastHeaderRow() ||
        col < TableLayout::kFirstDataCol)
        return false;
    m_row = row;
    m_col = col;
    m_menu->popup(QCursor::pos());
    return true;
}

void JournalCommands::showHistory(int row, int col) {
    // A quiet ExchangeView is passed in. A failure while building the context is reported and ends
    // the command.
    ExchangeView quiet;
    std::optional<ExchangeContext> ctx;
    try {
        ctx.emplace(ExchangeContext{model(), m_ctx.dm, prompter(), quiet, CurrentStoragePeriods(),
                                    AggregationDirectoryCount(m_ctx.dm.dbMain),
                                    m_ctx.dm.dbMain.userName()});
    } catch (const std::exception& e) {
        prompter().error(
            QStringLiteral("Не удалось прочитать список справочников агрегации\r\n\r\n") +
            ErrorText(e));
        return;
    }
    JournalController journal(m_ctx.dm, prompter());
    const int sheet = book().activeSheetIndex();
    const auto changes = journal.cellHistory(*ctx, sheet, row, col);
    // When cellHistory gives no value, the history window is neither created nor shown.
    if (!changes)
        return;
    if (!m_window)
        m_window = std::make_unique<TfmValueHistory>(window());
    m_window->showChanges(QStringLiteral("(лист %1, %2)").arg(sheet).arg(cellName(row, col)),
                          *changes, journal.tableNames());
}

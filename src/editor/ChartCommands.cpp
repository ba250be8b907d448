/*
 * Adds the chart commands: Mchart (Alt+G) in the menu and the tool bar's sbChart both start chart
 * mode over the current selection, and imChart deletes the selected chart and tells the shell that
 * the undo state changed. Whether imChart is enabled is decided again each time the menu opens.
 */
#include "editor/ChartCommands.h"

#include "core/Prompter.h"
#include "book/view/TBook.h"
#include "table/TableChart.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

ChartCommands::ChartCommands(EditorContext& ctx) : EditorCommands(ctx) {}

void ChartCommands::addTo(QMenu* menu) {
    menu->addSeparator();
    actions()
        .command(menu, QStringLiteral("Mchart"), QStringLiteral("Диаграмма"),
                 [this] { beginChart(); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    actions().command(nullptr, QStringLiteral("sbChart"), QStringLiteral("Диаграмма"),
                      [this] { beginChart(); });
    QAction* remove = actions().command(menu, QStringLiteral("imChart"),
                                        QStringLiteral("Удалить диаграмму"), [this] {
                                            view()->deleteSelectedChart();
                                            m_ctx.shell.undoChanged();
                                        });
    // Deleting needs a chart chosen by a click; the menu learns it when it opens.
    QObject::connect(menu, &QMenu::aboutToShow, window(), [this, remove] {
        // Deleting is allowed only in Normal mode and while the view reports a selected chart
        // other than 0.
        remove->setEnabled(m_ctx.state().mode == IdentMode::Normal && view()->selectedChart() != 0);
    });
}

void ChartCommands::beginChart() {
    // When the selection gives no chart data, the user gets the error message and the view stays
    // out of chart mode.
    const auto source = TableChart::source(model(), book().activeSheet(), view()->selection());
    if (!source) {
        prompter().error(TableChart::noDataMessage());
        return;
    }
    view()->beginChart(*source);
}

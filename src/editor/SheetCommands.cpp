/*
 * Builds the "Листы" commands and routes each to the shared instance sheets in the editor context.
 * After each change the view moves to the sheet that is now active, and the shell is told that the
 * sheet commands changed. The accompanying-text and protection ticks are always reread from the
 * sheets' state after an action, never taken from the click.
 */
#include "editor/SheetCommands.h"

#include "table/ident/IdentModeController.h"
#include "table/InstanceSheets.h"
#include "book/view/TBook.h"
#include "table/TableLayout.h"
#include "editor/TfmSheets.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>

SheetCommands::SheetCommands(EditorContext& ctx) : EditorCommands(ctx) {}

void SheetCommands::addTo(QMenu* sheets, QMenu* edit) {
    EditorActions& a = actions();
    a.command(sheets, QStringLiteral("MinsSheet"), QStringLiteral("Вставить лист"),
              [this] { insertSheet(); });
    a.command(sheets, QStringLiteral("MdelSheet"), QStringLiteral("Удалить лист"),
              [this] { deleteSheet(); });
    a.command(sheets, QStringLiteral("SBsheet"), QStringLiteral("Список листов"),
              [this] { listSheets(); });
    a.command(sheets, QStringLiteral("sbSeetsSel"), QStringLiteral("Выделить все листы"),
              [this] { m_ctx.sheets.selectAll(); });
    sheets->addSeparator();
    QAction* text =
        a.toggle(sheets, QStringLiteral("ShowSText"), QStringLiteral("Сопроводительный текст"),
                 [this](bool on) { showText(on); });
    // The tick follows the text lines however they were shown or hidden (deleting the
    // last line, undo).
    for (QMenu* m : {edit, sheets})
        QObject::connect(m, &QMenu::aboutToShow, window(),
                         [this, text] { text->setChecked(m_ctx.sheets.accompanyingTextShown()); });
    a.toggle(sheets, QStringLiteral("MlockSh"), QStringLiteral("Защита листа"),
             [this](bool) { lockSheet(); });
    // Hidden, reached by its shortcut only.
    QAction* maxCol = a.add(nullptr, QStringLiteral("miMaxCol"), QStringLiteral("Число колонок"));
    maxCol->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    window()->addAction(maxCol);
    a.wire(maxCol, [this] { setColumnCount(); });
}

void SheetCommands::addColumnCount(QToolBar* bar) {
    QAction* sbMaxCol = actions().button(bar, QStringLiteral("sbMaxCol"), QStringLiteral("256"));
    sbMaxCol->setVisible(false);
    actions().wire(sbMaxCol, [this] { setColumnCount(); });
}

void SheetCommands::insertSheet() {
    // The view moves only when a sheet was inserted, to the new sheet's stored active cell. The
    // shell is told in either case.
    if (m_ctx.sheets.insertSheet()) {
        view()->setSheet(book().activeSheetIndex());
        const SheetOptions o = book().activeSheet().options();
        view()->setActiveCell(o.activeRow, o.activeCol);
    }
    m_ctx.shell.sheetCommandsChanged();
}

void SheetCommands::deleteSheet() {
    if (m_ctx.sheets.deleteSelected())
        view()->setSheet(book().activeSheetIndex());
    m_ctx.shell.sheetCommandsChanged();
}

void SheetCommands::listSheets() {
    // Identification mode is left before the dialog opens. Only a positive chosen index switches
    // the sheet.
    m_ctx.modes.leave();
    TfmSheets list(model(), prompter(), window());
    if (list.exec() == QDialog::Accepted && list.chosenSheet() > 0)
        view()->setSheet(list.chosenSheet());
    m_ctx.shell.sheetCommandsChanged();
    m_ctx.shell.cellShown();
}

void SheetCommands::showText(bool shown) {
    m_ctx.sheets.setAccompanyingTextShown(shown);
    act("ShowSText")->setChecked(m_ctx.sheets.accompanyingTextShown());
}

void SheetCommands::lockSheet() {
    // The view's protection and the tick both follow protectionOn after the toggle, not the tick's
    // previous state.
    m_ctx.sheets.toggleProtection();
    view()->setEnableProtection(m_ctx.sheets.protectionOn());
    act("MlockSh")->setChecked(m_ctx.sheets.protectionOn());
}

void SheetCommands::setColumnCount() {
    m_ctx.sheets.setColumnCount255();
    // The view's last column index is kColumnCount - 1.
    view()->setMaxCol(TableLayout::kColumnCount - 1);
}

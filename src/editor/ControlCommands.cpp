/*
 * Adds the control commands to "Вычисления" and answers TBook's validation failures during typing.
 * Each command builds a fresh ControlConditions over the model: condition entry opens TfmControl
 * on a draft, and runControl and listConditions write to m_ctx.protocol, opening the protocol
 * window only when they report something.
 */
#include "editor/ControlCommands.h"

#include "calc/ControlConditions.h"
#include "calc/ControlRun.h"
#include "core/Prompter.h"
#include "book/view/TBook.h"
#include "editor/TablExchangeView.h"
#include "calc/ui/TfmControl.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

ControlCommands::ControlCommands(EditorContext& ctx) : EditorCommands(ctx) {
    // The connection lives as long as the window, so every refused entry while typing reaches
    // validationFailed.
    QObject::connect(view(), &TBook::OnValidationFailed, window(),
                     [this](const QString& message, bool* showMessage, int* action) {
                         validationFailed(message, showMessage, action);
                     });
}

void ControlCommands::addTo(QMenu* calc) {
    EditorActions& a = actions();
    calc->addSeparator();
    QMenu* entry = a.submenu(calc, QStringLiteral("ControlEntry"),
                             QStringLiteral("Установка условий контроля"));
    a.command(entry, QStringLiteral("ConRow"), QStringLiteral("над строкой"), [this] {
         enterCondition(ControlLine::Row);
     })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    a.command(entry, QStringLiteral("ConCol"), QStringLiteral("над колонкой "), [this] {
         enterCondition(ControlLine::Column);
     })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    a.command(calc, QStringLiteral("MControl"), QStringLiteral("Контроль"), [this] {
         runControl();
     })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    a.command(calc, QStringLiteral("MViewControl"), QStringLiteral("Просмотр условий контроля"),
              [this] { listConditions(); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
}

void ControlCommands::enterCondition(ControlLine line) {
    ControlConditions conditions(model(), prompter());
    const std::optional<ConditionDraft> draft =
        conditions.begin(line, book().activeSheetIndex(), view()->activeRow(), view()->activeCol());
    // Without a draft for the active cell, no dialog opens.
    if (!draft)
        return;
    TfmControl dialog(conditions, *draft, window());
    dialog.exec();
}

void ControlCommands::runControl() {
    const int sheet = book().activeSheetIndex();
    // Control runs only on an instance sheet; on any other sheet the command silently does
    // nothing.
    if (!model().isInstanceSheet(sheet))
        return;
    ControlConditions conditions(model(), prompter());
    TablExchangeView progress = m_ctx.progressView();
    // Progress updates are suspended for the run, and the catch turns them back on before
    // rethrowing, so an exception never leaves them suspended.
    progress.suspendUpdates(true);
    int violations = 0;
    try {
        violations =
            ControlRun(conditions, prompter(), m_ctx.protocol).run(sheet, window()->windowTitle());
    } catch (...) {
        progress.suspendUpdates(false);
        throw;
    }
    progress.suspendUpdates(false);
    view()->viewport()->update();
    // The protocol window opens only when at least one violation was found.
    if (violations > 0)
        m_ctx.shell.showProtocol();
}

void ControlCommands::listConditions() {
    ControlConditions conditions(model(), prompter());
    // The protocol is shown only when list returns true.
    if (conditions.list(book().activeSheetIndex(), window()->windowTitle(), m_ctx.protocol))
        m_ctx.shell.showProtocol();
}

void ControlCommands::validationFailed(const QString& message, bool* showMessage, int* action) {
    // A rule met while typing: the rule's own message, the entry refused.
    *showMessage = false;
    prompter().error(message.trimmed().isEmpty() ? QStringLiteral("Нарушено условие контроля")
                                                 : message);
    *action = TBook::ValidationRefuse;
}

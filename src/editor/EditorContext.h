#pragma once

#include "editor/EditorActions.h"
#include "table/ident/IdentContext.h"
#include "editor/TablExchangeView.h"
#include "table/TableDocument.h"

class HiddenMarkController;
class IdentModeController;
class InstanceSheets;
class QMenu;
class QToolBar;
struct ProtocolText;
class QLabel;
class QProgressBar;
class QStatusBar;
class TBook;

// What the window shows after a command: the command groups tell it here and leave the
// showing to it.
class EditorShell {
public:
    virtual ~EditorShell() = default;
    // The commands that follow the mode, the active sheet and the table's object list.
    virtual void sheetCommandsChanged() = 0;
    // "Отменить" and "Повторить" with the steps they would take.
    virtual void undoChanged() = 0;
    // After an edit of the workbook: the view, the edit group and the undo commands.
    virtual void edited() = 0;
    // The status panels for the active cell.
    virtual void cellShown() = 0;
    // The formatting bar and the "Формат" ticks for the active cell.
    virtual void formatShown() = 0;
    // The whole document state: after another workbook took the place of the table's.
    virtual void documentShown() = 0;
    // The protocol window over the findings in `EditorContext::protocol`.
    virtual void showProtocol() = 0;
    // The help page of a command while it asks its questions; 0 when it is done.
    virtual void setCommandHelp(int context) = 0;
};

// What every command group of the table editor works over: the open table, its view and
// the questions, the identification controllers, and the window's doors.
struct EditorContext {
    TdmMSSQL& dm;
    Prompter& prompter;
    TableDocument& doc;
    InstanceSheets& sheets;
    IdentContext& ident;
    IdentModeController& modes;
    HiddenMarkController& marks;
    ProtocolText& protocol;
    EditorActions& actions;
    EditorShell& shell;
    TBook* view;
    // The status bar, its mode panel and pbLoad: what long commands show.
    QStatusBar* statusBar;
    QLabel* statusMode;
    QProgressBar* progress;

    Workbook& book() const { return doc.book(); }
    IdentModel& model() const { return doc.model(); }
    IdentEditState& state() const { return ident.state; }
    QWidget* window() const { return actions.window(); }
    // pbLoad, the mode panel and the control's updates, as long commands show them.
    TablExchangeView progressView() const { return {view, progress, statusMode}; }
};

// The base of the command groups: their context and the names they use most.
class EditorCommands {
protected:
    explicit EditorCommands(EditorContext& ctx) : m_ctx(ctx) {}

    Workbook& book() const { return m_ctx.book(); }
    IdentModel& model() const { return m_ctx.model(); }
    TBook* view() const { return m_ctx.view; }
    Prompter& prompter() const { return m_ctx.prompter; }
    QWidget* window() const { return m_ctx.window(); }
    QAction* act(const char* name) const { return m_ctx.actions.find(name); }
    EditorActions& actions() const { return m_ctx.actions; }

    EditorContext& m_ctx;
};

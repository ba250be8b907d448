#pragma once

#include "editor/EditorContext.h"
#include "editor/ExchangeCommands.h"
#include "exchange/ExchangeContext.h"
#include "help/HelpKey.h"
#include "table/ident/HiddenMarkController.h"
#include "table/ident/IdentCommands.h"
#include "table/ident/IdentContext.h"
#include "editor/IdentMenuCommands.h"
#include "table/ident/IdentModeController.h"
#include "table/ident/IdentStatus.h"
#include "table/InstanceSheets.h"
#include "calc/LineTotals.h"
#include "editor/PickerCommands.h"
#include "editor/PrintCommands.h"
#include "protocol/ProtocolText.h"
#include "table/TableDocument.h"
#include "table/TitleReferences.h"

#include "book/model/Workbook.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class CalcCommands;
class ChartCommands;
class ControlCommands;
class EditCommands;
class FileCommands;
class JournalCommands;
class FormatCommands;
class QMenuBar;
class SheetCommands;
class SlotEntryController;
class TBookIdentView;
class TenderCommands;
class TfmProtocol;

// The table editor: one table's workbook in the spreadsheet control `Book`, shown
// modally by the collections window. Each menu's commands are a group of their own over
// the EditorContext; the window wires them, finishes an entry before every command and
// shows the state they leave.
class TfmKisTabl : public QDialog, public HelpContextSource, private EditorShell {
    Q_OBJECT
public:
    TfmKisTabl(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);
    ~TfmKisTabl() override;

    // Opens the table and shows the window modally until it is closed.
    int editTable(const TableRef& table);
    // Opens the table without showing the window (the window's opening steps).
    void openTable(const TableRef& table);
    // The view after the document was read (again).
    void showOpened();

    TBook* Book = nullptr;
    // The directory pop-up of a right click on an object slot.
    QMenu* PopMenu = nullptr;
    TableDocument& document() { return m_doc; }
    InstanceSheets& sheets() { return m_sheets; }
    QAction* action(const QString& name) const;
    IdentModeController& modes() { return *m_modes; }
    HiddenMarkController& hiddenMarks() { return *m_marks; }
    IdentEditState& identState() { return m_identState; }
    // F1 opens the page of the identification mode the editor is in.
    int helpContext() const override;

    // The commands and windows tools and tests reach as the menus do.
    void fill() { m_exchange->fill(); }
    void store() { m_exchange->store(); }
    void imTestIdentClick() { m_identCommands->testIdentification(); }
    void MDelSpisClick() { m_pickers->deleteList(); }
    TfmSetParam& fmSetParam() { return m_print->fmSetParam(); }
    TfmPPrev& fmPPrev() { return m_print->fmPPrev(); }
    TfmPokView& fmPokView() { return m_pickers->fmPokView(); }
    TfmAgrView& fmAgrView() { return m_pickers->fmAgrView(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildStatusBar();
    void buildMenus();
    void buildToolBars();
    void wireView();
    void applyDocumentState();
    void updateSheetCommands();
    void onModified();
    void onEndEdit(const QString& text, bool* cancel);
    void onRightClick(int row, int col);
    void runAfterEntry();
    bool finishEditing();
    void onKeyDown(int* key, Qt::KeyboardModifiers shift);
    void escapePressed();
    TfmProtocol& fmProtocol();

    // EditorShell
    void sheetCommandsChanged() override { updateSheetCommands(); }
    void undoChanged() override;
    void edited() override;
    void cellShown() override;
    void formatShown() override;
    void documentShown() override { applyDocumentState(); }
    void showProtocol() override;
    void setCommandHelp(int context) override { m_commandHelp = context; }

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    Workbook m_book;
    TableDocument m_doc;
    std::unique_ptr<AskedPasswords> m_passwords;
    std::unique_ptr<TableGate> m_gate;
    InstanceSheets m_sheets;
    TitleReferences m_titleRefs;
    IdentEditState m_identState;
    ProtocolText m_protocol;
    std::unique_ptr<TfmProtocol> m_fmProtocol;

    QMenuBar* m_menuBar = nullptr;
    QToolBar* MainTB = nullptr;
    QToolBar* FrmTB = nullptr;
    QStatusBar* StBar = nullptr;
    QLabel* m_statusMode = nullptr;
    QLabel* m_statusCell = nullptr;
    QLabel* m_statusControl = nullptr;
    QLabel* m_statusHolders = nullptr;
    QProgressBar* pbLoad = nullptr;
    QMenu* m_tenderMenu = nullptr;

    std::unique_ptr<TBookIdentView> m_identView;
    std::unique_ptr<IdentContext> m_ident; // the identification commands' context
    std::unique_ptr<IdentModeController> m_modes;
    std::unique_ptr<HiddenMarkController> m_marks;
    std::unique_ptr<IdentStatus> m_status;
    std::unique_ptr<SlotEntryController> m_slotEntry;
    std::unique_ptr<EditorActions> m_actions;
    std::unique_ptr<EditorContext> m_ctx;
    std::unique_ptr<PrintCommands> m_print;
    std::unique_ptr<FileCommands> m_file;
    std::unique_ptr<EditCommands> m_edit;
    std::unique_ptr<SheetCommands> m_sheetCommands;
    std::unique_ptr<IdentMenuCommands> m_identCommands;
    std::unique_ptr<PickerCommands> m_pickers;
    std::unique_ptr<JournalCommands> m_journal;
    std::unique_ptr<CalcCommands> m_calc;
    std::unique_ptr<ControlCommands> m_control;
    std::unique_ptr<ExchangeCommands> m_exchange;
    std::unique_ptr<FormatCommands> m_format;
    std::unique_ptr<ChartCommands> m_chart;
    std::unique_ptr<TenderCommands> m_tender;

    QList<std::function<void()>> m_afterEntry; // work of finished entries not yet done
    bool m_closing = false;
    int m_commandHelp = 0; // the page of a command that is asking its questions, 0 for none
};

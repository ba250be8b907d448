/*
 * Runs the modal table editor. The constructor builds its owned parts in a fixed order: password
 * asking and the table gate for the document, the TBook view and status bar, then the
 * identification view, state and controllers, then the EditorContext that every command group is
 * built on, and finally menus, toolbars and view signals. Later steps look up actions made by
 * earlier ones by object name. editTable opens a table, applies its stored state and runs the
 * dialog, and closing goes through the document's close question. Work that a cell entry sets off
 * is queued, then run after the view has taken the entry or before any command.
 */
#include "editor/TfmKisTabl.h"

#include "book/view/TBook.h"
#include "calc/ui/TFmPrior.h"
#include "core/db/TdmMSSQL.h"
#include "core/ui/WindowFit.h"
#include "editor/CalcCommands.h"
#include "editor/ChartCommands.h"
#include "editor/ControlCommands.h"
#include "editor/EditCommands.h"
#include "editor/EditorHelp.h"
#include "editor/ExchangeCommands.h"
#include "editor/FileCommands.h"
#include "editor/FormatCommands.h"
#include "editor/IdentMenuCommands.h"
#include "editor/JournalCommands.h"
#include "editor/PickerCommands.h"
#include "editor/PrintCommands.h"
#include "editor/SheetCommands.h"
#include "editor/TBookIdentView.h"
#include "editor/TenderCommands.h"
#include "editor/ToolIcons.h"
#include "protocol/ui/TfmProtocol.h"
#include "table/TableLayout.h"
#include "table/ident/HiddenMarkController.h"
#include "table/ident/IdentModeController.h"
#include "table/ident/IdentStatus.h"
#include "table/ident/SlotEntryController.h"
#include "table/ui/TfmParol.h"
#include "tender/TenderController.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

using namespace TableLayout;

// m_doc is built on m_book, and m_sheets and m_titleRefs are built on m_doc's model and table.
// Those members must therefore be declared after the ones they use, since members are initialised
// in declaration order.
TfmKisTabl::TfmKisTabl(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_book(3), m_doc(dm, m_book, prompter),
      m_sheets(dm, m_doc.model(), prompter, m_doc.table()), m_titleRefs(m_doc.model()) {
    setObjectName(QStringLiteral("fmKisTabl"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // A sheet has no end: the editor takes most of the screen.
    WindowFit::manage(this, QSize(960, 680), 0.9);

    // Password prompts open TfmParol with this window as parent. The asker is made before the
    // gate, which takes it by reference.
    m_passwords = std::make_unique<AskedPasswords>(
        m_prompter, [this](const QString& caption, const QString& label,
                           const std::function<bool(const QString&)>& accept) {
            return TfmParol::run(this, caption, label, accept);
        });
    m_gate = std::make_unique<TableGate>(m_dm, m_prompter, *m_passwords);
    m_doc.setGate(m_gate.get());
    // A reopened document is shown the same way as one opened through openTable.
    m_doc.setReopened([this] { showOpened(); });

    Book = new TBook(this);
    Book->setObjectName(QStringLiteral("Book"));
    Book->setPrompter(&m_prompter);
    Book->setWorkbook(&m_book);
    // This comes before the identification view, which is handed the status labels made here.
    buildStatusBar();

    m_identView = std::make_unique<TBookIdentView>(
        Book, std::array<QLabel*, 3>{m_statusCell, m_statusMode, m_statusControl},
        [this](IdentMode mode) {
            m_sheets.setTitleModeActive(mode == IdentMode::Title);
            updateSheetCommands();
        });
    m_ident = std::make_unique<IdentContext>(IdentContext{
        m_doc.model(), m_dm, m_prompter, *m_identView, m_identState, CurrentIdentOptions()});
    m_modes = std::make_unique<IdentModeController>(*m_ident);
    m_marks = std::make_unique<HiddenMarkController>(*m_ident);
    m_status = std::make_unique<IdentStatus>(*m_ident);
    m_slotEntry = std::make_unique<SlotEntryController>(*m_ident);
    // The document can leave any identification mode through the mode controller.
    m_doc.setLeaveModes([this] { m_modes->leave(); });

    // Actions get finishEditing as the step run before a command works, and updateSheetCommands as
    // their refresh.
    m_actions = std::make_unique<EditorActions>(
        this, [this] { return finishEditing(); }, [this] { updateSheetCommands(); });
    // The context holds references to members and to widgets made above, so it must come after
    // Book, the status bar and the controllers.
    m_ctx = std::make_unique<EditorContext>(
        EditorContext{m_dm, m_prompter, m_doc, m_sheets, *m_ident, *m_modes, *m_marks, m_protocol,
                      *m_actions, *this, Book, StBar, m_statusMode, pbLoad});
    EditorContext& ctx = *m_ctx;
    m_print = std::make_unique<PrintCommands>(ctx);
    m_file = std::make_unique<FileCommands>(ctx, *m_print);
    m_edit = std::make_unique<EditCommands>(ctx);
    m_sheetCommands = std::make_unique<SheetCommands>(ctx);
    m_identCommands = std::make_unique<IdentMenuCommands>(ctx);
    m_pickers = std::make_unique<PickerCommands>(ctx, m_titleRefs);
    m_calc = std::make_unique<CalcCommands>(ctx);
    m_control = std::make_unique<ControlCommands>(ctx);
    // Some groups take earlier ones: file takes print, exchange takes calc and edit, and tender
    // takes exchange. The construction order follows these needs.
    m_exchange = std::make_unique<ExchangeCommands>(ctx, *m_calc, *m_edit);
    m_format = std::make_unique<FormatCommands>(ctx);
    m_chart = std::make_unique<ChartCommands>(ctx);
    m_tender = std::make_unique<TenderCommands>(ctx, *m_exchange);
    m_journal = std::make_unique<JournalCommands>(ctx);
    PopMenu = m_pickers->popMenu();

    // Menus come before toolbars because buildToolBars looks up actions such as sbCut and SBsheet
    // by name, and those must already exist as children.
    buildMenus();
    buildToolBars();
    m_identCommands->wire();
    wireView();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(MainTB);
    layout->addWidget(FrmTB);
    layout->addWidget(Book, 1);
    layout->addWidget(StBar);
}

TfmKisTabl::~TfmKisTabl() = default;

QAction* TfmKisTabl::action(const QString& name) const {
    // Searches all descendants by object name and returns nullptr when none matches.
    return findChild<QAction*>(name);
}

void TfmKisTabl::buildMenus() {
    m_menuBar = new QMenuBar(this);

    QMenu* file = m_menuBar->addMenu(QStringLiteral("&Файл"));
    m_file->addTo(file);
    file->addSeparator();
    m_print->addTo(file);
    file->addSeparator();
    // close() goes through closeEvent, and so through the save question.
    connect(m_actions->add(file, QStringLiteral("imClose"), QStringLiteral("Закрыть")),
            &QAction::triggered, this, &QDialog::close);

    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Правка"));
    m_edit->addTo(edit);
    // The sheet commands fill the "Листы" menu and also add items to "Правка".
    m_sheetCommands->addTo(m_menuBar->addMenu(QStringLiteral("&Листы")), edit);

    QMenu* ident = m_menuBar->addMenu(QStringLiteral("&Идентификация"));
    m_identCommands->addModes(ident);
    m_pickers->addListMenu(ident);
    m_identCommands->addCommands(ident);

    m_exchange->addTo(m_menuBar->addMenu(QStringLiteral("&Данные")));
    QMenu* calc = m_menuBar->addMenu(QStringLiteral("В&ычисления"));
    m_calc->addTo(calc);
    m_control->addTo(calc);
    m_format->addTo(m_menuBar->addMenu(QStringLiteral("Фор&мат")));

    QMenu* view = m_menuBar->addMenu(QStringLiteral("&Вид"));
    const std::tuple<const char*, const char*, std::function<void(bool)>> panels[] = {
        {"Mtoolspanel", "Панель инструментов", [this](bool on) { MainTB->setVisible(on); }},
        {"Mformpanel", "Панель форматирования", [this](bool on) { FrmTB->setVisible(on); }},
        {"Meditpanel", "Строка редактирования", [this](bool on) {
             // The edit bar setting goes to the document as well as to the view.
             Book->setShowEditBar(on);
             m_doc.setEditBarShown(on);
         }}};
    for (const auto& [name, caption, show] : panels) {
        QAction* a = m_actions->add(view, QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setCheckable(true);
        // The action is checked before connecting, so this does not run the show function.
        a->setChecked(true);
        connect(a, &QAction::toggled, this, show);
    }
    view->addSeparator();
    m_edit->addShowCommands(view);
    m_print->addPageParts(view);
    m_edit->addHeadings(view);
    m_chart->addTo(view);

    m_tenderMenu = m_menuBar->addMenu(QStringLiteral("Тендер"));
    m_tenderMenu->menuAction()->setObjectName(QStringLiteral("MTender"));
    m_tender->addTo(m_tenderMenu);
}

void TfmKisTabl::buildToolBars() {
    EditorActions& a = *m_actions;
    MainTB = new QToolBar(this);
    MainTB->setObjectName(QStringLiteral("MainTB"));
    a.wire(a.button(MainTB, QStringLiteral("SBsave"), QStringLiteral("Сохранить")),
           [this] { m_file->save(); });
    a.wire(a.button(MainTB, QStringLiteral("SBprt"), QStringLiteral("Печать"),
                    QStringLiteral("Печать ")),
           [this] { m_print->print(true); });
    a.wire(a.button(MainTB, QStringLiteral("SBpreview"), QStringLiteral("Просмотр"),
                    QStringLiteral("Предварительный просмотр")),
           [this] { m_print->preview(); });
    MainTB->addSeparator();
    MainTB->addActions({action(QStringLiteral("sbCut")), action(QStringLiteral("sbCopy")),
                        action(QStringLiteral("sbPaste"))});
    MainTB->addSeparator();
    MainTB->addAction(action(QStringLiteral("SBsheet")));
    a.wire(a.button(MainTB, QStringLiteral("SBunload"), QStringLiteral("Заполнить"),
                    QStringLiteral("Заполнить таблицу данными из БД")),
           [this] { m_exchange->fill(); });
    a.wire(a.button(MainTB, QStringLiteral("SBload"), QStringLiteral("Загрузить"),
                    QStringLiteral("Загрузить в базу данных")),
           [this] { m_exchange->store(); });
    MainTB->addAction(action(QStringLiteral("sbSeetsSel")));
    a.wire(a.button(MainTB, QStringLiteral("sbControl"), QStringLiteral("Контроль"),
                    QStringLiteral("Контроль данных   Alt+K")),
           [this] { m_control->runControl(); });
    m_sheetCommands->addColumnCount(MainTB);
    MainTB->addSeparator();
    // The three mode buttons are only made checkable here; no handler is attached in this loop.
    for (const auto& [name, caption, mode] : {std::tuple{"SBidbok", "Боковик", IdentMode::Side},
                                              std::tuple{"SBidshap", "Шапка", IdentMode::Header},
                                              std::tuple{"SBidzag", "Заголовок", IdentMode::Title}})
        a.button(MainTB, QString::fromLatin1(name), QString::fromUtf8(caption),
                 IdentCommands::hintOf(mode))
            ->setCheckable(true);
    MainTB->addSeparator();
    for (const auto& [name, caption] :
         {std::pair{"SBhidrow", "Прятать строки"}, std::pair{"SBhidcol", "Прятать колонки"},
          std::pair{"sbCalcAgr", "Собрать с подчиненных"}})
        a.button(MainTB, QString::fromLatin1(name), QString::fromUtf8(caption))->setEnabled(false);
    // Connected by object name after the button exists.
    a.wire("sbCalcAgr", [this] { m_exchange->collect(); });
    m_edit->addSorting(MainTB);
    m_format->addMergeButton(MainTB);
    MainTB->addAction(action(QStringLiteral("sbChart")));
    m_edit->addZoom(MainTB);

    // The formatting bar comes from the format commands. Icons are applied once both bars hold all
    // their buttons.
    FrmTB = m_format->buildBar();
    ToolIcons::apply(MainTB);
    ToolIcons::apply(FrmTB);
}

void TfmKisTabl::buildStatusBar() {
    StBar = new QStatusBar(this);
    StBar->setObjectName(QStringLiteral("StBar"));
    StBar->setSizeGripEnabled(false);
    m_statusMode = new QLabel(StBar);
    m_statusCell = new QLabel(StBar);
    m_statusControl = new QLabel(StBar);
    m_statusCell->setObjectName(QStringLiteral("StPanel0"));
    m_statusMode->setObjectName(QStringLiteral("StPanel1"));
    m_statusControl->setObjectName(QStringLiteral("StPanel2"));
    pbLoad = new QProgressBar(StBar);
    pbLoad->setObjectName(QStringLiteral("pbLoad"));
    pbLoad->setMaximumWidth(200);
    pbLoad->setVisible(false);
    // Another workstation with the table open, known before anything is edited.
    m_statusHolders = new QLabel(StBar);
    m_statusHolders->setObjectName(QStringLiteral("StPanelHolders"));
    m_statusHolders->setVisible(false);
    // Widgets are added left to right: holders, mode (stretching), cell, control, then levels. The
    // progress bar is permanent and sits at the right.
    StBar->addWidget(m_statusHolders);
    StBar->addWidget(m_statusMode, 1);
    StBar->addWidget(m_statusCell);
    StBar->addWidget(m_statusControl);
    // "Собрать уровни" holds for every table until the program ends: shown while it is on.
    auto* levels = new QLabel(QStringLiteral("Собрать уровни"), StBar);
    levels->setObjectName(QStringLiteral("StPanelLevels"));
    levels->setToolTip(QStringLiteral("Итоги по уровням прибавляют собственное значение итоговой "
                                      "строки; действует для всех таблиц до выхода из программы"));
    // The tick belongs to the shared TFmPrior dialog, and the toggled connection keeps the label's
    // visibility matched to it.
    QCheckBox* tick = TFmPrior::FmPrior().SborUr;
    levels->setVisible(tick->isChecked());
    connect(tick, &QCheckBox::toggled, levels, &QLabel::setVisible);
    StBar->addWidget(levels);
    StBar->addPermanentWidget(pbLoad);
}

void TfmKisTabl::wireView() {
    connect(Book, &TBook::OnModified, this, &TfmKisTabl::onModified);
    connect(Book, &TBook::OnEndEdit, this, &TfmKisTabl::onEndEdit);
    connect(Book, &TBook::OnKeyDown, this, &TfmKisTabl::onKeyDown);
    connect(Book, &TBook::OnRClick, this, &TfmKisTabl::onRightClick);
    // On a selection change, slot entry runs first, then the status panels, command states and
    // format bar.
    connect(Book, &TBook::OnSelChange, this, [this] {
        m_slotEntry->selectionChanged();
        m_status->selectionChanged();
        updateSheetCommands();
        m_format->refresh();
    });
}

void TfmKisTabl::openTable(const TableRef& table) {
    setWindowTitle(table.name);
    m_doc.open(table);
    showOpened();
}

void TfmKisTabl::showOpened() {
    // The workbook is set on the view again on every open and reopen.
    Book->setWorkbook(&m_book);
    const QString& holders = m_doc.otherHolders();
    m_statusHolders->setText(holders);
    m_statusHolders->setVisible(!holders.isEmpty());
    // Mode switches are forgotten and modes reset before the stored state is applied.
    m_identCommands->switches().forget();
    m_modes->reset();
    applyDocumentState();
    // What opening did is no edit of the user's.
    m_book.undoStack().setEnabled(true);
    m_book.undoStack().clear();
    m_edit->showUndo();
}

int TfmKisTabl::editTable(const TableRef& table) {
    openTable(table);
    // Cleared so that closeEvent asks the close question again for this run.
    m_closing = false;
    return exec();
}

void TfmKisTabl::applyDocumentState() {
    const TableSettings& s = m_doc.settings();
    // The editor always starts on sheet 1, at that sheet's stored cursor and scroll position.
    Book->setSheet(1);
    Book->setMaxCol(kColumnCount);
    Book->setShowTabs(true);
    Book->setShowEditBar(s.editBar);
    m_actions->find("Meditpanel")->setChecked(s.editBar);
    const SheetOptions o = m_book.sheet(1).options(); // a copy: the control writes back
    // The cursor first: placing it scrolls a viewport that is not laid out yet.
    Book->setActiveCell(o.activeRow, o.activeCol);
    Book->setTopRow(o.topRow);
    Book->setLeftCol(o.leftCol);

    m_sheets.keepOnlyActiveInGroup();

    const std::pair<const char*, bool> ticks[] = {{"imZero", s.showZeros},
                                                  {"imHideElm", s.hideSubordinate},
                                                  {"imZeroStr", s.showEmptyRows},
                                                  {"imZeroCol", s.showEmptyCols},
                                                  {"imHideStr", s.hideMarkedRows},
                                                  {"imHideCol", s.hideMarkedCols},
                                                  {"SBhidrow", s.hideMarkedRows},
                                                  {"SBhidcol", s.hideMarkedCols},
                                                  {"ShowSText", m_doc.accompanyingTextShown()},
                                                  {"MlockSh", m_sheets.protectionOn()}};
    for (const auto& [name, on] : ticks)
        m_actions->find(name)->setChecked(on);
    static const char* rowItems[] = {"ItogUp", "ItogDown", "ItogNoRow"};
    static const char* colItems[] = {"ItogRight", "ItogLeft", "ItogNoCol"};
    // rowTotals and colTotals are 1-based choices from 1 to 3, and any other value leaves the
    // radio items as they are. For example, rowTotals 2 checks ItogDown.
    if (s.rowTotals >= 1 && s.rowTotals <= 3)
        m_actions->find(rowItems[s.rowTotals - 1])->setChecked(true);
    if (s.colTotals >= 1 && s.colTotals <= 3)
        m_actions->find(colItems[s.colTotals - 1])->setChecked(true);
    // Collecting sums objects of the objects directory: nothing to sum while it is off.
    for (const char* name : {"imCalcAgr", "sbCalcAgr"})
        m_actions->find(name)->setEnabled(m_doc.objectsDirectoryEnabled());
    // The tender menu is shown only for a table whose tenderVisible is true.
    m_tenderMenu->menuAction()->setVisible(m_doc.table().tenderVisible());
    updateSheetCommands();
    // The panels tell the starting cell at once, not only after the first move.
    m_status->selectionChanged();
    if (m_doc.storedUnreadable())
        m_statusMode->setText(QStringLiteral("Сохраненная таблица не прочитана"));
}

void TfmKisTabl::updateSheetCommands() {
    CommandFacts facts;
    // A list counts as attached when kodSpis is nonzero.
    facts.objectListAttached = m_doc.table().kodSpis != 0;
    facts.instanceSheets = m_doc.model().instanceCount();
    facts.instanceSheetActive = m_doc.model().isInstanceSheet(m_book.activeSheetIndex());
    m_identCommands->switches().apply(m_identState.mode, facts);
    // Conditions belong to the instance sheets.
    if (m_identState.mode == IdentMode::Normal)
        for (const char* name : {"ConRow", "ConCol", "MControl", "sbControl", "MViewControl"})
            m_actions->find(name)->setEnabled(facts.instanceSheetActive);
}

void TfmKisTabl::onModified() {
    // Any change lets only the active sheet of a group stay in force, then refreshes the undo
    // display.
    m_sheets.keepOnlyActiveInGroup();
    m_edit->showUndo();
}

void TfmKisTabl::undoChanged() {
    m_edit->showUndo();
}

void TfmKisTabl::edited() {
    // Commands that edit the book call this: it repaints, then does what a modification does.
    Book->viewport()->update();
    onModified();
}

void TfmKisTabl::cellShown() {
    m_status->selectionChanged();
}

void TfmKisTabl::formatShown() {
    m_format->refresh();
}

void TfmKisTabl::onEndEdit(const QString& text, bool* cancel) {
    const int row = Book->activeRow();
    const int col = Book->activeCol();
    // A locked cell takes nothing, so nothing may be written beside it either.
    if (Book->isCellProtected(row, col))
        return;
    // When the slot entry is refused, *cancel is set for the view and nothing is queued.
    if (!m_slotEntry->endEdit(Book->sheet(), row, col, text)) {
        *cancel = true;
        return;
    }
    // The entry is in the cell only once the control has finished the edit; a command
    // that finished it runs this at once (runAfterEntry), before its own work.
    m_afterEntry.append([this, row, col] {
        // row and col are the values captured when the edit ended. Text rows go to lineFinished.
        // Otherwise Title mode refreshes every copy, and rows from kFirstTitleRow to
        // kFirstHeaderRow refresh the title copies.
        if (row >= kFirstTextRow && row <= kLastTextRow)
            m_titleRefs.lineFinished(row, col);
        else if (m_identState.mode == IdentMode::Title)
            m_titleRefs.refreshAllCopies(); // the block and the name in the last title line
        else if (row >= kFirstTitleRow && row <= kFirstHeaderRow)
            m_titleRefs.refreshTitleCopies();
    });
    // Posted to the event loop. If finishEditing has already drained the queue, this call finds it
    // empty and does nothing.
    QTimer::singleShot(0, this, &TfmKisTabl::runAfterEntry);
}

void TfmKisTabl::runAfterEntry() {
    // The list is swapped out before running, so work queued during the run waits for the next
    // call and the list is not changed while it is iterated.
    const QList<std::function<void()>> pending = std::exchange(m_afterEntry, {});
    for (const auto& work : pending)
        work();
}

// An entry still being typed is finished (and what its end sets off is done) before a
// command works; false while the control refuses the entry.
bool TfmKisTabl::finishEditing() {
    // Returns false only when an entry in progress is refused. With no edit open, it still drains
    // the queue.
    if (Book->isEditing() && !Book->endEdit())
        return false;
    runAfterEntry();
    return true;
}

void TfmKisTabl::onRightClick(int row, int col) {
    if (!finishEditing())
        return;
    // Geometry is read after the entry is finished and before the handlers look at the row.
    // Tender, pickers and journal get the click in that order, and the first one that takes it
    // ends the chain.
    m_doc.model().readGeometry();
    if (!m_tender->replaceSupplierAt(row) && !m_pickers->rightClick(row, col))
        m_journal->rightClick(row, col);
}

void TfmKisTabl::escapePressed() {
    switch (m_modes->escape()) {
    case IdentModeController::EscapeResult::CloseWindow:
        close(); // through the save question
        break;
    case IdentModeController::EscapeResult::Left:
        m_status->selectionChanged();
        Book->viewport()->update();
        break;
    case IdentModeController::EscapeResult::Ignored:
        break;
    }
}

void TfmKisTabl::onKeyDown(int* key, Qt::KeyboardModifiers shift) {
    if (*key == Qt::Key_Escape) {
        *key = 0;
        escapePressed();
        return;
    }
    // Ctrl+Home and Ctrl+End go to jumpToSheet. The key is swallowed only when the jump happened;
    // otherwise the view handles it.
    if ((*key == Qt::Key_Home || *key == Qt::Key_End) && (shift & Qt::ControlModifier)) {
        if (m_modes->jumpToSheet(*key == Qt::Key_End)) {
            *key = 0;
            m_status->selectionChanged();
            updateSheetCommands();
        }
    }
}

void TfmKisTabl::closeEvent(QCloseEvent* event) {
    // The entry being typed is part of what the question is about; in a mode it is taken
    // as the mode takes it. One the control will not take keeps the window open.
    if (!m_closing && !finishEditing()) {
        event->ignore();
        return;
    }
    // m_closing lets a second close event accept without asking again. When m_doc.close() returns
    // false, the window stays open.
    if (m_closing || m_doc.close()) {
        m_closing = true;
        event->accept();
        // Ends the exec started by editTable, with Accepted as the result.
        QDialog::done(QDialog::Accepted);
        return;
    }
    event->ignore();
}

void TfmKisTabl::reject() {
    // A dialog reject, which QDialog also triggers on Escape, takes the mode escape path instead
    // of closing at once.
    escapePressed();
}

int TfmKisTabl::helpContext() const {
    // A nonzero command help context takes precedence over the one derived from the mode, chart
    // mode, tender mark and kodAlt.
    if (m_commandHelp != 0)
        return m_commandHelp;
    return EditorHelp::contextOf(m_identState.mode, Book->mode() == TBook::ChartMode,
                                 TenderController::markOf(m_book, m_book.activeSheetIndex()),
                                 m_doc.table().kodAlt);
}

TfmProtocol& TfmKisTabl::fmProtocol() {
    // Created on first use with this window as parent, then kept for later calls.
    if (!m_fmProtocol)
        m_fmProtocol = std::make_unique<TfmProtocol>(m_prompter, this);
    return *m_fmProtocol;
}

void TfmKisTabl::showProtocol() {
    TfmProtocol& window = fmProtocol();
    // The window is given the current protocol each time before it is shown.
    window.setProtocol(m_protocol);
    window.exec();
}


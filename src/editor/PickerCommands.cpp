// The table editor's directory pickers: the right click on an identification slot, the
// directory pop-up PopMenu, the transfer into the table and the object lists.
#include "editor/PickerCommands.h"

#include "table/pick/DirectoryMenu.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/ident/HiddenMarkController.h"
#include "table/ident/IdentEditorView.h"
#include "table/ident/IdentModeController.h"
#include "table/IdentModel.h"
#include "table/pick/ListLaying.h"
#include "table/pick/ObjectExpansion.h"
#include "table/ObjectLists.h"
#include "table/pick/ObjectPicking.h"
#include "table/pick/PickClick.h"
#include "table/pick/Placement.h"
#include "core/Prompter.h"
#include "directories/StoragePeriods.h"
#include "book/view/TBook.h"
#include "table/ui/TfmAgrView.h"
#include "editor/TfmCrtSpis.h"
#include "editor/TfmDelSpis.h"
#include "table/ui/TfmElmView.h"
#include "editor/TfmOptions.h"
#include "table/ui/TfmPokView.h"
#include "table/ui/TfmTime.h"
#include "table/TitleReferences.h"

#include "core/db/DbError.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

// The pop-up is parented to the editor window, so Qt deletes it with the window. Its actions are
// not built here; updateMenu fills it only when a click is about to show it.
PickerCommands::PickerCommands(EditorContext& ctx, TitleReferences& titleRefs)
    : EditorCommands(ctx), m_titleRefs(titleRefs),
      m_dirMenu(std::make_unique<DirectoryMenu>(ctx.dm)) {
    m_popMenu = new QMenu(window());
    m_popMenu->setObjectName(QStringLiteral("PopMenu"));
    SetHelpContext(m_popMenu, HelpContexts::ObjectExpansion);
}

PickerCommands::~PickerCommands() = default;

void PickerCommands::addListMenu(QMenu* ident) {
    QMenu* spis = actions().submenu(ident, QStringLiteral("MSpis"), QStringLiteral("Список"));
    QAction* create =
        actions().command(spis, QStringLiteral("MCrSpFrTable"),
                          QStringLiteral("Создать из таблицы"), [this] { createList(); });
    QAction* remove = actions().command(spis, QStringLiteral("MDelSpis"), QStringLiteral("Удалить"),
                                        [this] { deleteList(); });
    // Both start disabled. The aboutToShow handler below sets their real state each time the
    // identification menu opens.
    create->setEnabled(false);
    remove->setEnabled(false);
    // Both states follow the mode and the lists as the menu opens.
    QObject::connect(ident, &QMenu::aboutToShow, window(), [this, create, remove] {
        create->setEnabled(listsOffered());
        bool any = false;
        // A database failure leaves "Удалить" disabled instead of escaping the menu signal. This
        // runs a lists query on every opening of the menu.
        try {
            any = !objectLists().lists().isEmpty();
        } catch (const DbError&) {
        }
        remove->setEnabled(any);
    });
}

// Builds a fresh ObjectLists over the current table's kodElmt on each call, so callers always see
// the database as it is now.
ObjectLists PickerCommands::objectLists() {
    return ObjectLists(m_ctx.dm, model(), prompter(), m_ctx.doc.table().kodElmt);
}

// Object lists can be made or laid only in side or title mode; the directory menu and "Создать из
// таблицы" both follow this.
bool PickerCommands::listsOffered() const {
    return m_ctx.state().mode == IdentMode::Side || m_ctx.state().mode == IdentMode::Title;
}

// Only non-separator items get an index, so indices match the counting in popItemChosen. Object
// names start at 1 because n is incremented before arg(). Example: items [aggregation, separator,
// objects] give PopItem1 (index 0), a disabled separator, then PopItem2 (index 1). clear() drops
// the previous actions, which this menu owns, together with their connections.
void PickerCommands::updateMenu() {
    m_dirMenu->update(listsOffered());
    m_popMenu->clear();
    int n = 0;
    for (const DirectoryMenuItem& item : m_dirMenu->items()) {
        if (item.kind == DirectoryMenuItem::Separator) {
            m_popMenu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction* a = m_popMenu->addAction(item.caption);
        const int index = n++;
        a->setObjectName(QStringLiteral("PopItem%1").arg(n));
        QObject::connect(a, &QAction::triggered, window(), [this, index] { popItemChosen(index); });
    }
}

// Does nothing when no pop-up click was recorded. It maps the index back to an item by walking
// m_dirMenu's items the same way updateMenu did, so the items must not change between building the
// menu and the choice.
void PickerCommands::popItemChosen(int index) {
    if (!m_popClick)
        return;
    // Works on a copy, so the picker keeps this click even if m_popClick is replaced later.
    const PickClick click = *m_popClick;
    int seen = 0;
    for (const DirectoryMenuItem& item : m_dirMenu->items()) {
        // The separator test comes first, so seen is incremented only for real items. Example: for
        // index 1 with [aggregation, separator, objects], the aggregation makes seen 1 and is
        // skipped, the separator leaves it at 1, and the objects item matches.
        if (item.kind == DirectoryMenuItem::Separator || seen++ != index)
            continue;
        if (item.kind == DirectoryMenuItem::Aggregation)
            openNodePicker(click, item.key, item.caption);
        else if (item.kind == DirectoryMenuItem::Objects)
            openObjectsPicker(click);
        else if (item.kind == DirectoryMenuItem::ObjectList)
            layObjectList(item.key);
        return;
    }
}

// PickClick::classify decides from the mode, the sheet and the cell which picker the slot takes.
// Every case except None returns true, so the caller treats the click as handled even when only a
// message was shown.
bool PickerCommands::rightClick(int row, int col) {
    const PickClick click =
        PickClick::classify(model(), m_ctx.state().mode, view()->sheet(), row, col, prompter());
    switch (click.picker) {
    case PickClick::None:
        return false;
    case PickClick::Indicators:
        openIndicatorPicker(click);
        return true;
    case PickClick::Periods:
        openPeriodPicker(click);
        return true;
    case PickClick::ObjectDirectories:
        // Rebuilt first so that opensDirectly and isEmpty see the directories as they are now in
        // the database.
        updateMenu();
        if (m_dirMenu->opensDirectly(listsOffered())) {
            const DirectoryMenuItem& first = m_dirMenu->firstAggregation();
            openNodePicker(click, first.key, first.caption);
            return true;
        }
        if (m_popMenu->isEmpty()) {
            prompter().info(DirectoryMenu::noDirectories());
            return true;
        }
        // popup() returns at once. The choice arrives later through the action's triggered signal,
        // so the click is kept here for popItemChosen.
        m_popClick = std::make_shared<PickClick>(click);
        // Where the user clicked, as every context menu opens.
        m_popMenu->popup(QCursor::pos());
        return true;
    }
    // Reached only by a picker value that the switch does not list.
    return false;
}

namespace {

// A picker window made at its first use and kept while the editor is open.
template <typename Window, typename... Args>
Window& kept(std::unique_ptr<Window>& window, Args&&... args) {
    // The arguments are used only on the first call; later calls return the existing window
    // unchanged, whatever they pass.
    if (!window)
        window = std::make_unique<Window>(std::forward<Args>(args)...);
    return *window;
}

} // namespace

TfmPokView& PickerCommands::fmPokView() {
    return kept(m_fmPokView, m_ctx.dm, prompter(), window());
}

TfmAgrView& PickerCommands::fmAgrView() {
    return kept(m_fmAgrView, m_ctx.dm, prompter(), window());
}

TfmElmView& PickerCommands::fmElmView() {
    return kept(m_fmElmView, m_ctx.dm, prompter(), window());
}

TfmTime& PickerCommands::fmTime() {
    return kept(m_fmTime, prompter(), window());
}

void PickerCommands::openIndicatorPicker(const PickClick& click) {
    TfmPokView& w = fmPokView();
    // The transfer is replaced on every opening, so the kept window always places into the slot of
    // the latest click, which is captured by value.
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Indicator, entries);
    });
    w.exec();
}

void PickerCommands::openPeriodPicker(const PickClick& click) {
    TfmTime& w = fmTime();
    // The storage periods are reread before each showing. A read failure shows the error and
    // leaves the window unshown, although fmTime() has already created it.
    try {
        RefreshStoragePeriods(m_ctx.dm);
    } catch (const DbError& e) {
        prompter().error(QStringLiteral("Не удалось прочитать периоды хранения\r\n") + e.message());
        return;
    }
    w.activate(CurrentStoragePeriods());
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Period, entries);
    });
    w.exec();
}

void PickerCommands::openNodePicker(const PickClick& click, int numAgr, const QString& caption) {
    TfmAgrView& w = fmAgrView();
    // The one aggregation window is pointed at the chosen directory number and caption before each
    // exec.
    w.activate(numAgr, caption);
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Node, entries);
    });
    w.exec();
}

void PickerCommands::openObjectsPicker(const PickClick& click) {
    // The user confirms the mode first, or changes it in the options dialog; the dialog
    // leaves the cursor alone in its cell, while the command is for every selected line.
    const CellRange sel = view()->selection();
    // The mode is read again after the options dialog, because the dialog can change it.
    if (!prompter().confirm(ObjectPicking::modeQuestion(CurrentIdentOptions().identMode),
                            Answer::Yes)) {
        if (TfmOptions::fmOptions().showFor(m_ctx.ident) != QDialog::Accepted)
            return;
        // The selection saved above is restored, because the dialog can move it.
        view()->setSelection(sel.row1, sel.col1, sel.row2, sel.col2);
    }
    if (CurrentIdentOptions().identMode == PlacementMode::Expand) {
        expandObjects(click);
        return;
    }
    TfmElmView& w = fmElmView();
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        // Passes offerOptions false, so transferPicked does not show the options dialog a second
        // time after the mode question.
        return transferPicked(click, PickKind::Object, entries, false);
    });
    w.exec();
}

void PickerCommands::expandObjects(const PickClick& click) {
    ObjectExpansion expansion(m_ctx.dm, model(), prompter());
    if (!expansion.allowed(click.target.region))
        return;
    // No entries are passed: expansion->prepare fills in the request inside transferPicked.
    transferPicked(click, PickKind::Object, {}, false, &expansion);
    // New rows of subordinate objects follow "Подчиненные объекты".
    if (model().setting(Setting::HideSubordinate) != 0)
        m_ctx.marks.applySubordinateRows(true);
}

void PickerCommands::layObjectList(int kodSpis) {
    IdentEditorView& identView = m_ctx.ident.view;
    // Selection events stay off while sheets are laid and switched, and are turned back on before
    // the undo step closes.
    identView.setSelectionEvents(false);
    // The id of the sheet active before laying, which lets followActiveSheet tell whether laying
    // moved to another sheet.
    const uint32_t prepared = book().activeSheet().id();
    // The title references follow the laid sheets within the same step: one "Отменить"
    // takes back the sheets, their copies and the table's link to the list.
    book().undoStack().begin(QStringLiteral("Список объектов"));
    ListLaying laying(m_ctx.dm, model(), prompter(), m_ctx.sheets, m_ctx.doc.table());
    // The view and the mode follow the active sheet even when nothing was laid.
    const bool laid = laying.lay(m_ctx.state().mode, kodSpis);
    identView.showSheet(book().activeSheetIndex());
    m_ctx.modes.followActiveSheet(prepared);
    identView.setSelectionEvents(true);
    if (laid && m_ctx.state().mode == IdentMode::Title)
        m_titleRefs.refreshAllCopies();
    // The step is closed only after refreshAllCopies, so the refreshed references are part of the
    // same undo step.
    book().undoStack().end();
    afterPlacement();
}

// Tells the shell that the sheet commands, the undo state and the current cell may have changed,
// then repaints the workbook.
void PickerCommands::afterPlacement() {
    m_ctx.shell.sheetCommandsChanged();
    m_ctx.shell.undoChanged();
    m_ctx.shell.cellShown();
    view()->viewport()->update();
}

// Returns to the picker window whether anything was placed. Cancelling the options dialog returns
// false before the request is built, so the undo stack and the view are left untouched.
bool PickerCommands::transferPicked(const PickClick& click, PickKind kind,
                                    const QList<PickedEntry>& entries, bool offerOptions,
                                    ObjectExpansion* expansion) {
    IdentOptions& options = CurrentIdentOptions();
    if (offerOptions && options.showEachTime &&
        TfmOptions::fmOptions().showFor(m_ctx.ident) != QDialog::Accepted)
        return false;
    PlacementRequest q = click.target;
    q.kind = kind;
    q.mode = options.identMode;
    q.transferNames = options.transferNames;
    q.entries = entries;
    const CellRange sel = view()->selection();
    // Side takes the selected rows and Header the selected columns; other regions get nothing from
    // the selection.
    if (q.region == IdentMode::Side)
        for (int r = sel.row1; r <= sel.row2; ++r)
            q.selected << r;
    else if (q.region == IdentMode::Header)
        for (int c = sel.col1; c <= sel.col2; ++c)
            q.selected << c;
    // A click outside the selection places only its own line. Example: side selection rows 5…7,
    // click on row 6 gives {5, 6, 7}; click on row 9 gives {9}.
    if (!q.selected.contains(q.line))
        q.selected = {q.line};
    if (expansion)
        expansion->prepare(q);

    IdentEditorView& identView = m_ctx.ident.view;
    identView.setSelectionEvents(false);
    const uint32_t prepared = book().activeSheet().id();
    // As laying a list: the placement and the title copies it brings are one step.
    book().undoStack().begin(QStringLiteral("Перенос из справочника"));
    Placement placement(model(), prompter(), m_ctx.sheets);
    const PlacementResult result = placement.place(q);
    identView.showSheet(book().activeSheetIndex());
    if (q.region == IdentMode::Title)
        m_ctx.modes.followActiveSheet(prepared);
    // The cursor moves to the placed cell only on success; otherwise it stays where it was.
    if (result.placed)
        identView.setCursor(result.row, result.col);
    identView.setSelectionEvents(true);
    if (q.region == IdentMode::Title)
        m_titleRefs.refreshAllCopies();
    book().undoStack().end();
    afterPlacement();
    return result.placed;
}

void PickerCommands::createList() {
    ObjectLists lists = objectLists();
    // checkObjectsOnly gates the dialog, which opens only when it passes in the current mode.
    if (!lists.checkObjectsOnly(m_ctx.state().mode))
        return;
    TfmCrtSpis dialog(lists, m_ctx.state().mode, window());
    dialog.exec();
    // A new list is offered in the directory pop-up.
    updateMenu();
}

void PickerCommands::deleteList() {
    ObjectLists lists = objectLists();
    // With no lists there is nothing to delete, so the user gets a message instead of an empty
    // dialog.
    if (lists.lists().isEmpty()) {
        prompter().info(ObjectLists::noLists());
        return;
    }
    TfmDelSpis dialog(lists, window());
    dialog.exec();
    updateMenu();
}

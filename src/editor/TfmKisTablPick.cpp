// The table editor's directory pickers: the right click on an identification slot, the
// directory pop-up PopMenu, the transfer into the table and the object lists.
#include "TfmKisTabl.h"

#include "DirectoryMenu.h"
#include "HelpContexts.h"
#include "IdentModel.h"
#include "ListLaying.h"
#include "ObjectExpansion.h"
#include "ObjectLists.h"
#include "ObjectPicking.h"
#include "PickClick.h"
#include "Placement.h"
#include "SlotEntryController.h"
#include "StoragePeriods.h"
#include "TBook.h"
#include "TBookIdentView.h"
#include "TfmAgrView.h"
#include "TfmCrtSpis.h"
#include "TfmDelSpis.h"
#include "TfmElmView.h"
#include "TfmOptions.h"
#include "TfmPokView.h"
#include "TfmTime.h"

#include "DbError.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

// Adds the Список submenu with the create and delete commands; their enabled states are recomputed
// each time the identification menu opens.
void TfmKisTabl::buildListMenu(QMenu* ident) {
    QMenu* spis = ident->addMenu(QStringLiteral("Список"));
    spis->menuAction()->setObjectName(QStringLiteral("MSpis"));
    onCommand(addAction(spis, QStringLiteral("MCrSpFrTable"), QStringLiteral("Создать из таблицы"),
                        false),
              &TfmKisTabl::MCrSpFrTableClick);
    onCommand(addAction(spis, QStringLiteral("MDelSpis"), QStringLiteral("Удалить"), false),
              &TfmKisTabl::MDelSpisClick);
    // Both states follow the mode and the lists as the menu opens.
    connect(ident, &QMenu::aboutToShow, this, [this] {
        const IdentMode mode = m_identState.mode;
        action(QStringLiteral("MCrSpFrTable"))
            ->setEnabled(mode == IdentMode::Side || mode == IdentMode::Title);
        bool any = false;
        // A DbError while reading the lists leaves any false, so MDelSpis is just disabled and no
        // error is shown.
        try {
            any = !objectLists().lists().isEmpty();
        } catch (const DbError&) {
        }
        action(QStringLiteral("MDelSpis"))->setEnabled(any);
    });
}

// PopMenu is parented to the window; the slot-entry hook refreshes it when a directory entry is
// made, and right clicks on the sheet go to onRightClick.
void TfmKisTabl::wirePickers() {
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    SetHelpContext(PopMenu, HelpContexts::ObjectExpansion);
    m_dirMenu = std::make_unique<DirectoryMenu>(m_dm);
    m_slotEntry->setDirectoryEntryHook([this] { UpdateMenu(); });
    connect(Book, &TBook::OnRClick, this, [this](int row, int col) { onRightClick(row, col); });
}

// A new ObjectLists is built on each call, for the table's kodElmt.
ObjectLists TfmKisTabl::objectLists() {
    return ObjectLists(m_dm, m_doc.model(), m_prompter, m_doc.table().kodElmt);
}

bool TfmKisTabl::listsOffered() const {
    return m_identState.mode == IdentMode::Side || m_identState.mode == IdentMode::Title;
}

// Rebuilds PopMenu from m_dirMenu; separators take no index, so index counts only selectable items
// from 0 while the object names count from 1: items Aggregation, Separator, Objects give index 0
// named PopItem1 and index 1 named PopItem2.
void TfmKisTabl::UpdateMenu() {
    if (!PopMenu)
        return;
    m_dirMenu->update(listsOffered());
    PopMenu->clear();
    int n = 0;
    for (const DirectoryMenuItem& item : m_dirMenu->items()) {
        if (item.kind == DirectoryMenuItem::Separator) {
            PopMenu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction* a = PopMenu->addAction(item.caption);
        const int index = n++;
        a->setObjectName(QStringLiteral("PopItem%1").arg(n));
        connect(a, &QAction::triggered, this, [this, index] { popItemChosen(index); });
    }
}

// Maps the index back by walking the same items and skipping separators, so it relies on
// m_dirMenu->items() being unchanged since UpdateMenu; without a stored right click nothing
// happens.
void TfmKisTabl::popItemChosen(int index) {
    if (!m_popClick)
        return;
    const PickClick click = *m_popClick;
    int seen = 0;
    for (const DirectoryMenuItem& item : m_dirMenu->items()) {
        // seen++ is evaluated only for non-separators, because the || stops at a separator.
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

// Order matters: a pending entry is finished, the geometry is reread, and a supplier replacement
// at the row takes the click before it is classified.
void TfmKisTabl::onRightClick(int row, int col) {
    if (!finishEditing())
        return;
    IdentModel& model = m_doc.model();
    model.readGeometry();
    if (replaceSupplierAt(row))
        return;
    const PickClick click =
        PickClick::classify(model, m_identState.mode, Book->sheet(), row, col, m_prompter);
    switch (click.picker) {
    case PickClick::None:
        return;
    case PickClick::Indicators:
        openIndicatorPicker(click);
        return;
    case PickClick::Periods:
        openPeriodPicker(click);
        return;
    case PickClick::ObjectDirectories:
        UpdateMenu();
        // When opensDirectly says so, the first aggregation's picker opens without showing the
        // pop-up.
        if (m_dirMenu->opensDirectly(listsOffered())) {
            const DirectoryMenuItem& first = m_dirMenu->firstAggregation();
            openNodePicker(click, first.key, first.caption);
            return;
        }
        if (PopMenu->isEmpty()) {
            m_prompter.info(DirectoryMenu::noDirectories());
            return;
        }
        // The click is kept for popItemChosen, which runs later when an item is triggered; it is
        // replaced at the next right click that shows the pop-up.
        m_popClick = std::make_shared<PickClick>(click);
        // Where the user clicked, as every context menu opens.
        PopMenu->popup(QCursor::pos());
        return;
    }
}

// Each picker window is created on first use, then kept by the window and reused.
TfmPokView& TfmKisTabl::fmPokView() {
    if (!m_fmPokView)
        m_fmPokView = std::make_unique<TfmPokView>(m_dm, m_prompter, this);
    return *m_fmPokView;
}

TfmAgrView& TfmKisTabl::fmAgrView() {
    if (!m_fmAgrView)
        m_fmAgrView = std::make_unique<TfmAgrView>(m_dm, m_prompter, this);
    return *m_fmAgrView;
}

TfmElmView& TfmKisTabl::fmElmView() {
    if (!m_fmElmView)
        m_fmElmView = std::make_unique<TfmElmView>(m_dm, m_prompter, this);
    return *m_fmElmView;
}

TfmTime& TfmKisTabl::fmTime() {
    if (!m_fmTime)
        m_fmTime = std::make_unique<TfmTime>(m_prompter, this);
    return *m_fmTime;
}

void TfmKisTabl::openIndicatorPicker(const PickClick& click) {
    TfmPokView& w = fmPokView();
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Indicator, entries);
    });
    w.exec();
}

void TfmKisTabl::openPeriodPicker(const PickClick& click) {
    TfmTime& w = fmTime();
    try {
        // The storage periods are refreshed before the picker opens; a database failure shows the
        // error and opens nothing.
        RefreshStoragePeriods(m_dm);
    } catch (const DbError& e) {
        m_prompter.error(QStringLiteral("Не удалось прочитать периоды хранения\r\n") + e.message());
        return;
    }
    w.activate(CurrentStoragePeriods());
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Period, entries);
    });
    w.exec();
}

void TfmKisTabl::openNodePicker(const PickClick& click, int numAgr, const QString& caption) {
    TfmAgrView& w = fmAgrView();
    w.activate(numAgr, caption);
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        return transferPicked(click, PickKind::Node, entries);
    });
    w.exec();
}

void TfmKisTabl::openObjectsPicker(const PickClick& click) {
    // The user confirms the mode first, or changes it in the options dialog; the dialog
    // leaves the cursor alone in its cell, while the command is for every selected line.
    const CellRange sel = Book->selection();
    if (!m_prompter.confirm(ObjectPicking::modeQuestion(CurrentIdentOptions().identMode),
                            Answer::Yes)) {
        if (TfmOptions::fmOptions().showFor(*m_ident) != QDialog::Accepted)
            return;
        Book->setSelection(sel.row1, sel.col1, sel.row2, sel.col2);
    }
    // With identMode 2 the objects are expanded without a picker window; any other mode opens
    // TfmElmView.
    if (CurrentIdentOptions().identMode == 2) {
        expandObjects(click);
        return;
    }
    TfmElmView& w = fmElmView();
    w.setTransfer([this, click](const QList<PickedEntry>& entries) {
        // offerOptions is false because the mode was already confirmed above.
        return transferPicked(click, PickKind::Object, entries, false);
    });
    w.exec();
}

// When the expansion is not allowed for the clicked region, nothing is placed; otherwise the
// entries are empty and expansion->prepare fills the request.
void TfmKisTabl::expandObjects(const PickClick& click) {
    ObjectExpansion expansion(m_dm, m_doc.model(), m_prompter);
    if (!expansion.allowed(click.target.region))
        return;
    transferPicked(click, PickKind::Object, {}, false, &expansion);
    // New rows of subordinate objects follow "Подчиненные объекты".
    if (m_doc.model().setting(Setting::HideSubordinate) != 0)
        m_marks->applySubordinateRows(true);
}

// Selection events stay off while the sheets change so showSheet does not report them; the
// prepared sheet id lets followActiveSheet compare against the sheet active before laying.
void TfmKisTabl::layObjectList(int kodSpis) {
    m_identView->setSelectionEvents(false);
    const uint32_t prepared = m_book.activeSheet().id();
    // The title references follow the laid sheets within the same step: one "Отменить"
    // takes back the sheets, their copies and the table's link to the list.
    m_book.undoStack().begin(QStringLiteral("Список объектов"));
    ListLaying laying(m_dm, m_doc.model(), m_prompter, m_sheets, m_doc.table());
    const bool laid = laying.lay(m_identState.mode, kodSpis);
    m_identView->showSheet(m_book.activeSheetIndex());
    m_modes->followActiveSheet(prepared);
    m_identView->setSelectionEvents(true);
    if (laid && m_identState.mode == IdentMode::Title)
        m_titleRefs.refreshAllCopies();
    m_book.undoStack().end();
    afterPlacement();
}

void TfmKisTabl::afterPlacement() {
    updateSheetCommands();
    updateUndoCommands();
    m_status->selectionChanged();
    Book->viewport()->update();
}

// Builds a PlacementRequest from the click target and the current options; for Side the selected
// rows and for Header the selected columns become the lines to fill, but a click outside the
// selection fills only the clicked line. With rows 3 to 5 selected, a click on row 4 gives {3, 4,
// 5} and a click on row 7 gives {7}; Title always gives just its line.
bool TfmKisTabl::transferPicked(const PickClick& click, PickKind kind,
                                const QList<PickedEntry>& entries, bool offerOptions,
                                ObjectExpansion* expansion) {
    IdentOptions& options = CurrentIdentOptions();
    // When showEachTime is set and the caller offers options, refusing the dialog returns false
    // and nothing is placed.
    if (offerOptions && options.showEachTime &&
        TfmOptions::fmOptions().showFor(*m_ident) != QDialog::Accepted)
        return false;
    PlacementRequest q = click.target;
    q.kind = kind;
    q.mode = options.identMode;
    q.transferNames = options.transferNames;
    q.entries = entries;
    const CellRange sel = Book->selection();
    if (q.region == IdentMode::Side)
        for (int r = sel.row1; r <= sel.row2; ++r)
            q.selected << r;
    else if (q.region == IdentMode::Header)
        for (int c = sel.col1; c <= sel.col2; ++c)
            q.selected << c;
    if (!q.selected.contains(q.line))
        q.selected = {q.line};
    if (expansion)
        expansion->prepare(q);

    // The same bracket as laying a list: events off, the sheet id noted, then one undo step.
    m_identView->setSelectionEvents(false);
    const uint32_t prepared = m_book.activeSheet().id();
    // As laying a list: the placement and the title copies it brings are one step.
    m_book.undoStack().begin(QStringLiteral("Перенос из справочника"));
    Placement placement(m_doc.model(), m_prompter, m_sheets);
    const PlacementResult result = placement.place(q);
    const int sheet = m_book.activeSheetIndex();
    m_identView->showSheet(sheet);
    if (q.region == IdentMode::Title)
        m_modes->followActiveSheet(prepared);
    // The cursor moves to the placed cell only when something was placed.
    if (result.placed)
        m_identView->setCursor(result.row, result.col);
    m_identView->setSelectionEvents(true);
    if (q.region == IdentMode::Title)
        m_titleRefs.refreshAllCopies();
    m_book.undoStack().end();
    afterPlacement();
    // The result goes back to the picker's transfer callback.
    return result.placed;
}

void TfmKisTabl::MCrSpFrTableClick() {
    ObjectLists lists = objectLists();
    // When checkObjectsOnly refuses for the current mode, no dialog is shown.
    if (!lists.checkObjectsOnly(m_identState.mode))
        return;
    TfmCrtSpis dialog(lists, m_identState.mode, this);
    dialog.exec();
    // A new list is offered in the directory pop-up.
    UpdateMenu();
}

void TfmKisTabl::MDelSpisClick() {
    ObjectLists lists = objectLists();
    // With no lists there is nothing to delete, so only a message is shown.
    if (lists.lists().isEmpty()) {
        m_prompter.info(ObjectLists::noLists());
        return;
    }
    TfmDelSpis dialog(lists, this);
    dialog.exec();
    // The pop-up is rebuilt so a deleted list is no longer offered.
    UpdateMenu();
}

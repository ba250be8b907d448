// The editor's editing commands: undo and redo, insert and delete, clearing, "Бланк",
// sorting, zeros and empty lines, headings, freezing and zoom.
#include "EditingCommands.h"
#include "TfmKisTabl.h"

#include "TBook.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

void TfmKisTabl::buildEditMenu(QMenu* edit) {
    QAction* undo = new QAction(QStringLiteral("Отменить"), this);
    undo->setObjectName(QStringLiteral("Mundo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = new QAction(QStringLiteral("Повторить"), this);
    redo->setObjectName(QStringLiteral("Mredo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Each insert goes before the item that is first at that moment. Undo goes before the menu's
    // old first item, redo goes after undo, and the separator goes after redo. On an empty menu,
    // value() returns null and insertAction appends.
    edit->insertAction(edit->actions().value(0), undo);
    edit->insertAction(edit->actions().value(1), redo);
    edit->insertSeparator(edit->actions().value(2));
    onCommand(undo, [this] { cmUndo(false); });
    onCommand(redo, [this] { cmUndo(true); });
    // The texts and enabled states are recomputed each time the menu opens.
    connect(edit, &QMenu::aboutToShow, this, &TfmKisTabl::updateUndoCommands);

    // These actions are looked up by name, so they must already exist when this builder runs.
    action(QStringLiteral("sbCut"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    action(QStringLiteral("sbCopy"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    action(QStringLiteral("sbPaste"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    action(QStringLiteral("Mfind"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    action(QStringLiteral("Mreplace"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    const std::pair<const char*, ClearWhat> clears[] = {{"MclearAll", ClearWhat::All},
                                                        {"MclearFormats", ClearWhat::Formats},
                                                        {"MclearValue", ClearWhat::Values}};
    // Each clear captures its own ClearWhat, and afterwards the undo commands are refreshed from
    // the stack.
    for (const auto& [name, what] : clears) {
        QAction* a = action(QString::fromLatin1(name));
        a->setEnabled(true);
        onCommand(a, [this, w = what] {
            Book->editClear(w);
            updateUndoCommands();
        });
    }
    QAction* ins = action(QStringLiteral("Mins"));
    ins->setEnabled(true);
    ins->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    onCommand(ins, [this] { cmInsertDelete(true); });
    QAction* del = action(QStringLiteral("Mdel"));
    del->setEnabled(true);
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    onCommand(del, [this] { cmInsertDelete(false); });
    QAction* blank = new QAction(QStringLiteral("Бланк (удалить значения)"), this);
    blank->setObjectName(QStringLiteral("mBlank"));
    // "Бланк" goes directly above "Mdel" in the edit menu.
    edit->insertAction(del, blank);
    onCommand(blank, [this] {
        m_editing->blank();
        afterEditingCommand();
    });
}

void TfmKisTabl::buildViewEditing(QMenu* view) {
    view->addSeparator();
    QAction* bord = addAction(view, QStringLiteral("ViewBord"), QStringLiteral("Показать бордюр"));
    bord->setCheckable(true);
    bord->setChecked(true);
    // One check switches both the row and the column headings.
    onCommand(bord, [this, bord] {
        Book->setShowRowHeading(bord->isChecked());
        Book->setShowColHeading(bord->isChecked());
    });
    QAction* freez = addAction(view, QStringLiteral("Freez"), QStringLiteral("Заморозить"));
    freez->setCheckable(true);
    onCommand(freez, [this, freez] {
        const bool on = freez->isChecked();
        // Everything above and to the left of the selection's start is frozen. A selection
        // starting at row 4, column 3 fixes 3 rows and 2 columns, and unchecking fixes none.
        Book->setFixedRows(on ? Book->selStartRow() - 1 : 0);
        Book->setFixedCols(on ? Book->selStartCol() - 1 : 0);
    });
    // The checks are reread from the control on each opening. "Freez" shows as checked only while
    // rows are fixed.
    connect(view, &QMenu::aboutToShow, this, [this, bord, freez] {
        freez->setChecked(Book->fixedRows() > 0);
        bord->setChecked(Book->showRowHeading());
    });
    QAction* zero = action(QStringLiteral("imZero"));
    onCommand(zero, [this, zero] {
        m_editing->showZeros(zero->isChecked());
        afterEditingCommand();
    });
    QAction* rows = action(QStringLiteral("imZeroStr"));
    onCommand(rows, [this, rows] {
        // The state of "SBhidrow" is passed along with the item's own check.
        m_editing->showEmptyRows(rows->isChecked(),
                                 action(QStringLiteral("SBhidrow"))->isChecked());
        // If the active row has just been hidden, the cursor moves to a shown row near it; row 0
        // is left alone.
        if (Book->activeRow() > 0 && m_book.activeSheet().rowHidden(Book->activeRow()))
            Book->setActiveCell(m_editing->shownRowNear(Book->activeRow()), Book->activeCol());
        afterEditingCommand();
    });
    QAction* cols = action(QStringLiteral("imZeroCol"));
    onCommand(cols, [this, cols] {
        m_editing->showEmptyCols(cols->isChecked(),
                                 action(QStringLiteral("SBhidcol"))->isChecked());
        // The same holds for columns, without the test for a positive index.
        if (m_book.activeSheet().colHidden(Book->activeCol()))
            Book->setActiveCell(Book->activeRow(), m_editing->shownColNear(Book->activeCol()));
        afterEditingCommand();
    });
    for (QAction* a : {zero, rows, cols})
        a->setEnabled(true);
}

void TfmKisTabl::buildZoomBox() {
    MainTB->addSeparator();
    auto* caption = new QLabel(QStringLiteral("   Масштаб, %   "), MainTB);
    MainTB->addWidget(caption);
    auto* zoom = new QSpinBox(MainTB);
    zoom->setObjectName(QStringLiteral("SpinEdit1"));
    // The scale runs from 10 to 400 percent and starts at 100. Without keyboard tracking, a typed
    // value is applied only once it is committed, not on each keystroke.
    zoom->setRange(10, 400);
    zoom->setValue(100);
    zoom->setKeyboardTracking(false);
    MainTB->addWidget(zoom);
    connect(zoom, &QSpinBox::valueChanged, this, [this](int v) { Book->setViewScale(v); });
    for (const char* name : {"SBSortUp", "SBSortDn"}) {
        QAction* a = action(QString::fromLatin1(name));
        a->setEnabled(true);
        // The name alone tells the two buttons apart: "SBSortDn" sorts descending.
        const bool descending = QByteArray(name) == "SBSortDn";
        onCommand(a, [this, descending] {
            // The cursor cell is saved and put back, so the sort does not move it.
            const int row = Book->activeRow(), col = Book->activeCol();
            m_editing->sortBody(col, descending);
            Book->setActiveCell(row, col);
            afterEditingCommand();
        });
    }
}

void TfmKisTabl::cmInsertDelete(bool insert) {
    const CellRange sel = Book->selection();
    IdentModel& model = m_doc.model();
    // headerRow is true when the selection starts in the side column within the header rows.
    const bool headerRow = sel.col1 == TableLayout::kSideCol &&
                           sel.row1 >= TableLayout::kFirstHeaderRow &&
                           sel.row1 <= model.lastHeaderRow();
    const EditingCommands::Cursor to =
        insert ? m_editing->insertAt(sel.row1, sel.col1) : m_editing->deleteAt(sel);
    if (to.row > 0)
        Book->setActiveCell(to.row, to.col > 0 ? to.col : sel.col1);
    // A deleted header row can leave the cursor on the side: the user is told so.
    if (!insert && headerRow && Book->activeRow() == model.firstBodyRow())
        m_statusMode->setText(QStringLiteral("Редактирование боковика"));
    afterEditingCommand();
}

void TfmKisTabl::cmUndo(bool redo) {
    UndoStack& stack = m_book.undoStack();
    if (redo ? stack.redo() : stack.undo()) {
        // Undo can change the sheets, so geometry is reread and the sheet index is clamped; for
        // example, sheet 5 with 4 sheets left becomes sheet 4.
        m_doc.model().readGeometry();
        Book->setSheet(std::min(Book->sheet(), m_book.sheetCount()));
        Book->viewport()->update();
        onModified();
        refreshFormatBar();
    }
    // A step that did not happen still refreshes the commands.
    updateUndoCommands();
}

// This is the common end of the editing commands: repaint, report the modification, and refresh
// undo and redo.
void TfmKisTabl::afterEditingCommand() {
    Book->viewport()->update();
    onModified();
    updateUndoCommands();
}

void TfmKisTabl::updateUndoCommands() {
    const UndoStack& stack = m_book.undoStack();
    QAction* undo = action(QStringLiteral("Mundo"));
    QAction* redo = action(QStringLiteral("Mredo"));
    undo->setEnabled(stack.canUndo());
    redo->setEnabled(stack.canRedo());
    // A named step shows in the caption, for example "Отменить: Границы"; without a name, the
    // plain caption stays.
    undo->setText(stack.canUndo() && !stack.undoText().isEmpty()
                      ? QStringLiteral("Отменить: %1").arg(stack.undoText())
                      : QStringLiteral("Отменить"));
    redo->setText(stack.canRedo() && !stack.redoText().isEmpty()
                      ? QStringLiteral("Повторить: %1").arg(stack.redoText())
                      : QStringLiteral("Повторить"));
}

void TfmKisTabl::forgetUndo(const QString& command) {
    // Filling, storing and collecting talk to the database: they cannot be taken back,
    // and edits before them would undo over their results.
    if (m_book.undoStack().count() > 0 || m_book.undoStack().canRedo())
        StBar->showMessage(
            QStringLiteral("%1 не отменяется: прежние правки отменить уже нельзя").arg(command),
            10000);
    m_book.undoStack().clear();
    updateUndoCommands();
}

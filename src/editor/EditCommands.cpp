// The editor's editing commands: undo and redo, insert and delete, clearing, "Бланк",
// sorting, zeros and empty lines, headings, freezing and zoom.
#include "editor/EditCommands.h"

#include "book/view/TBook.h"
#include "table/TableLayout.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

// m_editing does the actual table edits; the commands here move the cursor and tell the shell
// afterwards.
EditCommands::EditCommands(EditorContext& ctx)
    : EditorCommands(ctx), m_editing(ctx.model(), ctx.prompter) {}

void EditCommands::addTo(QMenu* edit) {
    EditorActions& a = actions();
    // Undo and redo share one handler; redo passes true.
    a.command(edit, QStringLiteral("Mundo"), QStringLiteral("Отменить"), [this] {
         undo(false);
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    a.command(edit, QStringLiteral("Mredo"), QStringLiteral("Повторить"), [this] {
         undo(true);
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    // Opening the menu refreshes the undo and redo captions and whether they are enabled.
    QObject::connect(edit, &QMenu::aboutToShow, window(), [this] { showUndo(); });

    const std::tuple<const char*, const char*, void (TBook::*)(), QKeyCombination> clipboard[] = {
        {"sbCut", "Вырезать", &TBook::editCut, Qt::CTRL | Qt::Key_X},
        {"sbCopy", "Копировать", &TBook::editCopy, Qt::CTRL | Qt::Key_C},
        {"sbPaste", "Поместить", &TBook::editPaste, Qt::CTRL | Qt::Key_V}};
    // Each entry becomes a command that calls its TBook member on the current view, with its
    // shortcut.
    for (const auto& [name, caption, run, key] : clipboard)
        a.command(edit, QString::fromLatin1(name), QString::fromUtf8(caption), [this, run = run] {
             (view()->*run)();
         })->setShortcut(QKeySequence(key));

    QMenu* clear = a.submenu(edit, QStringLiteral("Mclear"), QStringLiteral("Очистить"));
    const std::tuple<const char*, const char*, ClearWhat> clears[] = {
        {"MclearAll", "Все", ClearWhat::All},
        {"MclearFormats", "Формат", ClearWhat::Formats},
        {"MclearValue", "Значения   Del", ClearWhat::Values}};
    // After each clear, showUndo updates the captions, since a clear can add an undo step.
    for (const auto& [name, caption, what] : clears)
        a.command(clear, QString::fromLatin1(name), QString::fromUtf8(caption), [this, w = what] {
            view()->editClear(w);
            showUndo();
        });
    a.command(edit, QStringLiteral("Mins"), QStringLiteral("Вставить"), [this] {
         insertDelete(true);
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    a.command(edit, QStringLiteral("mBlank"), QStringLiteral("Бланк (удалить значения)"), [this] {
        m_editing.blank();
        m_ctx.shell.edited();
    });
    a.command(edit, QStringLiteral("Mdel"), QStringLiteral("Удалить"), [this] {
         insertDelete(false);
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    edit->addSeparator();
    a.command(edit, QStringLiteral("Mfind"), QStringLiteral("Найти"), [this] {
         view()->editFindDlg();
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    a.command(edit, QStringLiteral("Mreplace"), QStringLiteral("Заменить"), [this] {
         view()->editReplaceDlg();
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
}

void EditCommands::addShowCommands(QMenu* view) {
    EditorActions& a = actions();
    a.toggle(view, QStringLiteral("imZero"), QStringLiteral("Показать нули"), [this](bool on) {
        m_editing.showZeros(on);
        m_ctx.shell.edited();
    });
    a.toggle(view, QStringLiteral("imZeroStr"), QStringLiteral("Показать пустые строки"),
             [this](bool on) { showEmptyRows(on); });
    a.toggle(view, QStringLiteral("imZeroCol"), QStringLiteral("Показать пустые колонки"),
             [this](bool on) { showEmptyCols(on); });
    // These three items are only made checkable here; no handler is attached.
    for (const auto& [name, caption] : {std::pair{"imHideElm", "Подчиненные объекты"},
                                        std::pair{"imHideStr", "Прятать отмеченные строки"},
                                        std::pair{"imHideCol", "Прятать отмеченные колонки"}})
        a.add(view, QString::fromLatin1(name), QString::fromUtf8(caption), false)
            ->setCheckable(true);
}

void EditCommands::showEmptyRows(bool on) {
    // The check state of SBhidrow goes along with the request. If the active row ends up hidden,
    // the cursor moves to a shown row near it; row 0 is never moved.
    m_editing.showEmptyRows(on, act("SBhidrow")->isChecked());
    if (view()->activeRow() > 0 && book().activeSheet().rowHidden(view()->activeRow()))
        view()->setActiveCell(m_editing.shownRowNear(view()->activeRow()), view()->activeCol());
    m_ctx.shell.edited();
}

void EditCommands::showEmptyCols(bool on) {
    // Like showEmptyRows, without the row-0 test: a hidden active column always moves the cursor
    // to a shown column nearby.
    m_editing.showEmptyCols(on, act("SBhidcol")->isChecked());
    if (book().activeSheet().colHidden(view()->activeCol()))
        view()->setActiveCell(view()->activeRow(), m_editing.shownColNear(view()->activeCol()));
    m_ctx.shell.edited();
}

void EditCommands::addHeadings(QMenu* menu) {
    menu->addSeparator();
    QAction* bord = actions().toggle(menu, QStringLiteral("ViewBord"),
                                     QStringLiteral("Показать бордюр"), [this](bool on) {
                                         view()->setShowRowHeading(on);
                                         view()->setShowColHeading(on);
                                     });
    bord->setChecked(true);
    QAction* freez = actions().toggle(menu, QStringLiteral("Freez"), QStringLiteral("Заморозить"),
                                      [this](bool on) {
                                          // Freezing fixes the rows and columns before the
                                          // selection start: a selection starting at row 4, column
                                          // 3 fixes 3 rows and 2 columns, and unfreezing sets both
                                          // to 0.
                                          view()->setFixedRows(on ? view()->selStartRow() - 1 : 0);
                                          view()->setFixedCols(on ? view()->selStartCol() - 1 : 0);
                                      });
    // Each time the menu opens, both check marks are synced from the view; "Заморозить" counts as
    // on whenever fixed rows are above 0.
    QObject::connect(menu, &QMenu::aboutToShow, window(), [this, bord, freez] {
        freez->setChecked(view()->fixedRows() > 0);
        bord->setChecked(view()->showRowHeading());
    });
}

void EditCommands::addSorting(QToolBar* bar) {
    for (const auto& [name, caption, descending] :
         {std::tuple{"SBSortUp", "Сортировка по возрастанию", false},
          std::tuple{"SBSortDn", "Сортировка по убыванию", true}}) {
        QAction* a = actions().button(bar, QString::fromLatin1(name), QString::fromUtf8(caption));
        // The body is sorted by the active column, and the cursor goes back to the same row and
        // column afterwards.
        actions().wire(a, [this, d = descending] {
            const int row = view()->activeRow(), col = view()->activeCol();
            m_editing.sortBody(col, d);
            view()->setActiveCell(row, col);
            m_ctx.shell.edited();
        });
    }
}

void EditCommands::addZoom(QToolBar* bar) {
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("   Масштаб, %   "), bar));
    auto* zoom = new QSpinBox(bar);
    zoom->setObjectName(QStringLiteral("SpinEdit1"));
    // The zoom runs from 10 to 400 percent and starts at 100. With keyboard tracking off, typed
    // digits apply only once the value is committed, not on each keystroke.
    zoom->setRange(10, 400);
    zoom->setValue(100);
    zoom->setKeyboardTracking(false);
    bar->addWidget(zoom);
    QObject::connect(zoom, &QSpinBox::valueChanged, window(),
                     [this](int v) { view()->setViewScale(v); });
}

void EditCommands::insertDelete(bool insert) {
    const CellRange sel = view()->selection();
    // The selection starts in the side column within the header rows.
    const bool headerRow = sel.col1 == TableLayout::kSideCol &&
                           sel.row1 >= TableLayout::kFirstHeaderRow &&
                           sel.row1 <= model().lastHeaderRow();
    const EditingCommands::Cursor to =
        insert ? m_editing.insertAt(sel.row1, sel.col1) : m_editing.deleteAt(sel);
    if (to.row > 0)
        view()->setActiveCell(to.row, to.col > 0 ? to.col : sel.col1);
    // A deleted header row can leave the cursor on the side: the user is told so.
    if (!insert && headerRow && view()->activeRow() == model().firstBodyRow())
        m_ctx.statusMode->setText(QStringLiteral("Редактирование боковика"));
    m_ctx.shell.edited();
}

void EditCommands::undo(bool redo) {
    UndoStack& stack = book().undoStack();
    // After an undo or redo that succeeds, the geometry is read again and the sheet index is
    // clamped to the current sheet count: viewing sheet 5 when 4 remain shows sheet 4.
    if (redo ? stack.redo() : stack.undo()) {
        model().readGeometry();
        view()->setSheet(std::min(view()->sheet(), book().sheetCount()));
        m_ctx.shell.edited();
        m_ctx.shell.formatShown();
    }
    // Captions are refreshed even when there was nothing to undo or redo.
    showUndo();
}

void EditCommands::showUndo() {
    const UndoStack& stack = book().undoStack();
    QAction* undo = act("Mundo");
    QAction* redo = act("Mredo");
    undo->setEnabled(stack.canUndo());
    redo->setEnabled(stack.canRedo());
    // The step's description is added to the caption when one exists; otherwise the plain caption
    // is used.
    undo->setText(stack.canUndo() && !stack.undoText().isEmpty()
                      ? QStringLiteral("Отменить: %1").arg(stack.undoText())
                      : QStringLiteral("Отменить"));
    redo->setText(stack.canRedo() && !stack.redoText().isEmpty()
                      ? QStringLiteral("Повторить: %1").arg(stack.redoText())
                      : QStringLiteral("Повторить"));
}

void EditCommands::forgetUndo(const QString& command) {
    // Filling, storing and collecting talk to the database: they cannot be taken back,
    // and edits before them would undo over their results.
    if (book().undoStack().count() > 0 || book().undoStack().canRedo())
        m_ctx.statusBar->showMessage(
            QStringLiteral(
                "%1 не отменяется командой «Отменить»: прежние правки отменить уже нельзя")
                .arg(command),
            10000);
    book().undoStack().clear();
    showUndo();
}

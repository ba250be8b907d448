/*
 * Carries the control's editing commands. In-place editing is handed to the CellEditor. Format
 * properties read the active cell and write the whole selection. Clear, cut, copy and paste act on
 * the selection through the Workbook and BookClipboard. Format and clear writes go through
 * groupStep, which repeats one edit for each sheet of the edit group inside a single undo step.
 * Protected ranges are refused with a warning before anything is written.
 */
#include "book/view/TBook.h"

#include "book/view/BookClipboard.h"
#include "book/view/CellEditor.h"
#include "book/view/CellPainter.h"
#include "book/view/EditBar.h"
#include "book/view/FindReplaceDialog.h"

#include "core/Prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const char* const kProtectedText = "Ячейка защищена от изменений";
} // namespace

// Returns true, after a warning through the prompter, when the range is protected; callers stop on
// true.
bool TBook::refuseProtected(const CellRange& range) {
    if (!isRangeProtected(range))
        return false;
    prompter().message(QString::fromUtf8(kProtectedText), {}, PromptIcon::Warning);
    return true;
}

void TBook::startEdit(const QString& initial, bool keepContent) {
    m_cellEditor->start(initial, keepContent);
}

bool TBook::endEdit() {
    return m_cellEditor->end();
}

void TBook::cancelEdit() {
    m_cellEditor->close();
}

bool TBook::commitEntry(const QString& text) {
    return m_cellEditor->commit(text);
}

bool TBook::isEditing() const {
    return m_cellEditor->isOpen();
}

QLineEdit* TBook::editor() const {
    return m_cellEditor->line();
}

QString TBook::numberFormat() const {
    return activeSheet().format(m_curRow, m_curCol).numberFormat;
}

bool TBook::wordWrap() const {
    return activeSheet().format(m_curRow, m_curCol).wordWrap;
}

int TBook::vAlign() const {
    // The stored alignment is shifted by one to give the property's codes.
    return int(activeSheet().format(m_curRow, m_curCol).vAlign) + 1;
}

int TBook::fontCharSet() const {
    return activeSheet().format(m_curRow, m_curCol).font.charset;
}

void TBook::setSelectionFormat(const std::function<void(CellFormat&)>& change) {
    const CellRange range = selection();
    // The range is taken once, before the step, so every sheet of the group gets the same cells.
    groupStep(QStringLiteral("Формат"), [&](int s) { m_book->setFormat(s, range, change); });
}

void TBook::groupStep(const QString& text, const std::function<void(int sheet)>& edit) {
    m_book->undoStack().begin(text);
    m_book->beginUpdate();
    // The loop runs between beginUpdate and endUpdate and inside one undo step, so undo reverts
    // the edit on every sheet of the group at once.
    for (int s : m_book->editGroup())
        edit(s);
    m_book->endUpdate();
    m_book->undoStack().end();
}

void TBook::setNumberFormat(const QString& format) {
    setSelectionFormat([&format](CellFormat& f) { f.numberFormat = format; });
}

void TBook::setWordWrap(bool on) {
    setSelectionFormat([on](CellFormat& f) { f.wordWrap = on; });
}

void TBook::setVAlign(int code) {
    // Every code other than 1 and 2, including 0 and out-of-range values, means bottom.
    const VAlign v = code == 1 ? VAlign::Top : code == 2 ? VAlign::Center : VAlign::Bottom;
    setSelectionFormat([v](CellFormat& f) { f.vAlign = v; });
}

void TBook::setFontCharSet(int charset) {
    setSelectionFormat([charset](CellFormat& f) { f.font.charset = charset; });
}

void TBook::editClear(ClearWhat what) {
    // An open editor is closed without writing its text, so the text is dropped rather than
    // written over the cleared cells.
    if (m_cellEditor->isOpen())
        m_cellEditor->close();
    const CellRange range = selection();
    if (refuseProtected(range))
        return;
    groupStep(QStringLiteral("Очистить"), [&](int s) { m_book->clearRange(s, range, what); });
    userModified();
}

void TBook::editCut() {
    // Cut, copy and paste do nothing while a cell is being edited.
    if (isEditing())
        return;
    m_clipboard->copy(selection(), true);
}

void TBook::editCopy() {
    if (isEditing())
        return;
    m_clipboard->copy(selection(), false);
}

void TBook::editPaste() {
    if (isEditing())
        return;
    // The undo step is opened even when nothing is pasted; userModified runs only when paste
    // reports success.
    m_book->undoStack().begin(QStringLiteral("Поместить"));
    const bool pasted = m_clipboard->paste(m_curRow, m_curCol);
    m_book->undoStack().end();
    if (pasted)
        userModified();
}

bool TBook::findNext(const QString& what, bool matchCase, bool wholeCell) {
    // row and col go in as the search start and are read back as the match.
    int row = m_curRow, col = m_curCol;
    if (!m_book->find(sheet(), what, row, col, matchCase, wholeCell))
        return false;
    moveCursor(row, col, false);
    return true;
}

void TBook::editFindDlg() {
    // The dialog is modal and works on this control until it is closed.
    FindReplaceDialog dialog(this, false);
    dialog.exec();
}

void TBook::editReplaceDlg() {
    FindReplaceDialog dialog(this, true);
    dialog.exec();
}

/*
 * Implements the in-cell line editor of TBook. start places a QLineEdit over the current cell.
 * eventFilter routes its key presses to key(), which commits through end() and commit() and then
 * moves the cursor. commit checks for a missing sheet, the OnEndEdit veto, protection and
 * validation before writing the entry as one undo step. m_editRefused carries the outcome back to
 * key(), so a refused or cancelled entry leaves the cursor on its cell.
 */
#include "book/view/CellEditor.h"

#include "book/view/CellPainter.h"
#include "book/view/KeyboardInput.h"
#include "book/view/TBook.h"

#include "core/Prompter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
const char* const kMissingSheetText = "В формуле указан несуществующий лист \"%1\"";
} // namespace

CellEditor::CellEditor(TBook& view) : m_view(view) {}

void CellEditor::start(const QString& initial, bool keepContent) {
    // Only one editor at a time; a protected cell opens none.
    if (m_editor)
        return;
    if (m_view.refuseProtected(CellRange::cell(m_view.m_curRow, m_view.m_curCol)))
        return;
    m_view.ensureVisible(m_view.m_curRow, m_view.m_curCol);
    m_editOriginal = m_view.m_book->entry(m_view.m_curRow, m_view.m_curCol);
    // With keepContent set, arrow keys stay in the line edit to move its caret.
    m_editKeepsArrows = keepContent;
    auto* editor = new QLineEdit(m_view.viewport());
    editor->setFrame(false);
    const CellPainter cp(m_view.activeSheet(), m_view.viewScale());
    // The editor uses the cell's own font at the view's scale.
    editor->setFont(cp.font(m_view.activeSheet().formatIndex(m_view.m_curRow, m_view.m_curCol)));
    editor->setText(initial);
    editor->installEventFilter(this);
    m_editor = editor;
    place();
    editor->show();
    editor->setFocus();
}

void CellEditor::place() {
    if (!m_editor)
        return;
    // Forces the layout to rebuild, so cellRect reflects any scroll or resize since the last
    // paint.
    m_view.m_layoutDirty = true;
    QRect r = m_view.layout().cellRect(m_view.m_curRow, m_view.m_curCol).adjusted(0, 0, -1, -1);
    // Example: a 64-pixel cell at x=500, text needing 200 pixels and a 600-pixel viewport give
    // min(200,100)=100, then max(64,100)=100.
    const int wanted = m_editor->fontMetrics().horizontalAdvance(m_editor->text()) + 12;
    r.setWidth(std::max(r.width(), std::min(wanted, m_view.viewport()->width() - r.left())));
    // The height is at least one text line plus 2 pixels.
    r.setHeight(std::max(r.height(), m_editor->fontMetrics().height() + 2));
    m_editor->setGeometry(r);
}

bool CellEditor::drop() {
    if (!m_editor)
        return false;
    QLineEdit* editor = m_editor;
    // m_editor is cleared before hiding, and deletion is deferred because drop can run inside the
    // editor's own event filter.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    return true;
}

void CellEditor::close() {
    if (!drop())
        return;
    m_view.setFocus();
    m_view.refresh();
}

bool CellEditor::end() {
    // With no editor there is nothing to commit, which counts as success.
    if (!m_editor)
        return true;
    return commit(m_editor->text());
}

bool CellEditor::commit(const QString& text) {
    if (m_committing)
        return false;
    // Blocks re-entry while a message box or signal handler runs. Reset clears the flag on every
    // return.
    m_committing = true;
    const struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_committing};

    // The flag stays set unless every check passes, so cancelled and refused entries do not move
    // the cursor.
    m_editRefused = true;
    // A mistyped sheet name would turn the reference into #REF! and lose what was typed:
    // the entry stays open for correction.
    const QString missing =
        m_view.m_book->missingSheet(m_view.sheet(), m_view.m_curRow, m_view.m_curCol, text);
    if (!missing.isEmpty()) {
        m_view.prompter().message(QString::fromUtf8(kMissingSheetText).arg(missing), {},
                                  PromptIcon::Warning);
        if (m_editor)
            m_editor->setFocus();
        return false;
    }
    bool cancel = false;
    emit m_view.OnEndEdit(text, &cancel);
    // A veto from OnEndEdit or a protected cell closes the editor without writing, and still
    // counts as finished.
    if (cancel || m_view.isCellProtected(m_view.m_curRow, m_view.m_curCol)) {
        close();
        return true;
    }
    QString message;
    if (!m_view.m_book->validate(m_view.sheet(), m_view.m_curRow, m_view.m_curCol, text,
                                 &message)) {
        bool show = true;
        // Unless a handler changes it, a failed rule keeps the editor open for correction.
        int action = TBook::ValidationRetry;
        emit m_view.OnValidationFailed(message, &show, &action);
        if (show)
            m_view.prompter().message(message, {}, PromptIcon::Warning);
        // Refuse discards the text; Accept falls through and writes it despite the rule.
        if (action == TBook::ValidationRefuse) {
            close();
            return true;
        }
        if (action != TBook::ValidationAccept) {
            if (m_editor)
                m_editor->setFocus();
            return false;
        }
    }
    m_editRefused = false;
    // The editor closes before the write, so close's refresh comes first.
    close();
    // Unchanged text writes nothing and records no undo step. The (row, col) setEntry writes
    // through the edit group.
    if (text != m_view.m_book->entry(m_view.m_curRow, m_view.m_curCol)) {
        m_view.m_book->undoStack().begin(QStringLiteral("Ввод"));
        m_view.m_book->setEntry(m_view.m_curRow, m_view.m_curCol, text);
        m_view.m_book->undoStack().end();
        m_view.userModified();
    }
    return true;
}

bool CellEditor::key(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused entry leaves the cursor on its cell.
        if (end() && !m_editRefused)
            m_view.moveBy(e->modifiers() & Qt::ShiftModifier ? -1 : 1, 0, false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (end() && !m_editRefused)
            m_view.moveBy(0, e->key() == Qt::Key_Tab ? 1 : -1, false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Returning false lets the line edit handle the arrow.
        if (m_editKeepsArrows)
            return false;
        if (end() && !m_editRefused)
            m_view.m_keys->navigate(e);
        return true;
    default:
        return false;
    }
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return key(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ShortcutOverride) {
            // Keys the control handles must not be taken by shortcuts elsewhere.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Return ||
                key == Qt::Key_Enter)
                event->accept();
        }
        if (event->type() == QEvent::KeyRelease) {
            // Key releases are reported but not consumed.
            emit m_view.OnKeyUp(static_cast<QKeyEvent*>(event)->key(),
                                static_cast<QKeyEvent*>(event)->modifiers());
        }
    }
    // The base filter lets every event not handled above continue to the line edit.
    return QObject::eventFilter(watched, event);
}

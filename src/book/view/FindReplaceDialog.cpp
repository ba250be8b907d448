/*
 * A dialog, owned by the control, that searches the control's cells for a text and, in replace
 * mode, replaces every match. Find next asks the control for the next match using the case and
 * whole-cell options, and shows a message only when nothing is found. Replace all is refused when
 * protection is on and the used range is protected. Otherwise it runs as one undo step and
 * announces a change only when something was replaced.
 */
#include "book/view/FindReplaceDialog.h"

#include "book/view/TBook.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindReplaceDialog::FindReplaceDialog(TBook* book, bool replace) : QDialog(book), m_book(book) {
    setWindowTitle(replace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    auto* form = new QFormLayout;
    m_find = new QLineEdit(this);
    form->addRow(QStringLiteral("Что:"), m_find);
    // The replacement field exists only in replace mode, and replaceAll returns at once without
    // it.
    if (replace) {
        m_replace = new QLineEdit(this);
        form->addRow(QStringLiteral("Чем:"), m_replace);
    }
    m_case = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    m_whole = new QCheckBox(QStringLiteral("Ячейка целиком"), this);
    m_status = new QLabel(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next =
        buttons->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    if (replace) {
        QPushButton* all =
            buttons->addButton(QStringLiteral("Заменить все"), QDialogButtonBox::ActionRole);
        connect(all, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    }
    connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this,
            &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(m_case);
    box->addWidget(m_whole);
    box->addWidget(m_status);
    box->addWidget(buttons);
}

void FindReplaceDialog::findNext() {
    // An empty search text does nothing and leaves the status as it was.
    if (m_find->text().isEmpty())
        return;
    const bool found = m_book->findNext(m_find->text(), m_case->isChecked(), m_whole->isChecked());
    m_status->setText(found ? QString() : QStringLiteral("Не найдено"));
}

void FindReplaceDialog::replaceAll() {
    if (m_find->text().isEmpty() || !m_replace)
        return;
    // Protection is checked over the used range, from the first cell to the last used row and
    // column. On an empty sheet only the first cell is checked.
    if (m_book->enableProtection() &&
        m_book->isRangeProtected(
            CellRange(1, 1, std::max(1, m_book->lastRow()), std::max(1, m_book->lastCol())))) {
        m_status->setText(QStringLiteral("Лист защищен"));
        return;
    }
    // One named step, as the user takes it back.
    UndoStack& undo = m_book->workbook().undoStack();
    undo.begin(QStringLiteral("Заменить все"));
    const int n = m_book->workbook().replaceAll(m_book->sheet(), m_find->text(), m_replace->text(),
                                                m_case->isChecked(), m_whole->isChecked());
    // The step is closed even when nothing matched.
    undo.end();
    m_status->setText(QStringLiteral("Заменено: %1").arg(n));
    // OnModified fires only when at least one cell was replaced.
    if (n > 0)
        emit m_book->OnModified();
}

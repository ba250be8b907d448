/*
 * An editable combo box of preset font sizes that reports a size only when one is picked from the
 * list or typed and confirmed with Enter. m_remembered holds the last accepted text. showSize, a
 * list pick and a valid Enter update it. Esc, a blank entry or a refused size put it back. Enter
 * and Esc reach takeKey both through keyPressEvent and through the filter on the line edit, so
 * they are handled whichever widget receives them.
 */
#include "editor/FontSizeBox.h"

#include "table/FormatKinds.h"
#include "core/Prompter.h"

#include <QKeyEvent>
#include <QLineEdit>

FontSizeBox::FontSizeBox(Prompter& prompter, QWidget* parent)
    : QComboBox(parent), m_prompter(prompter) {
    setObjectName(QStringLiteral("BoxSize"));
    setToolTip(QStringLiteral("Размер шрифта"));
    setEditable(true);
    // A typed size is never added to the list: Enter is handled here.
    setInsertPolicy(QComboBox::NoInsert);
    for (int n : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36})
        addItem(QString::number(n));
    // Starts the box at 10 and makes that the text Esc brings back.
    showSize(10);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_remembered = itemText(index);
        emit sizeChosen(itemText(index).toInt());
    });
}

void FontSizeBox::showSize(int points) {
    m_remembered = QString::number(points);
    setEditText(m_remembered);
}

void FontSizeBox::restore() {
    setEditText(m_remembered);
}

void FontSizeBox::enterPressed() {
    const QString text = currentText().trimmed();
    if (text.isEmpty()) {
        restore();
        return;
    }
    int size = 0;
    if (!FormatKinds::fontSizeValid(text, &size)) {
        m_prompter.error(FormatKinds::fontSizeMessage());
        restore(); // the previous size stays in force
        return;
    }
    // The remembered text is rebuilt from the parsed number, so a later restore shows the number
    // fontSizeValid produced rather than the text as typed.
    m_remembered = QString::number(size);
    emit sizeChosen(size);
}

bool FontSizeBox::takeKey(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        return true;
    }
    if (key == Qt::Key_Escape) {
        restore();
        return true;
    }
    return false;
}

void FontSizeBox::keyPressEvent(QKeyEvent* event) {
    if (takeKey(event->key()))
        event->accept();
    else
        QComboBox::keyPressEvent(event);
}

void FontSizeBox::focusInEvent(QFocusEvent* event) {
    // Entering the box records what it shows, so Esc or a blank exit returns to that text even if
    // no size was confirmed since.
    m_remembered = currentText();
    QComboBox::focusInEvent(event);
}

void FontSizeBox::focusOutEvent(QFocusEvent* event) {
    if (currentText().trimmed().isEmpty())
        restore();
    QComboBox::focusOutEvent(event);
}

bool FontSizeBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        takeKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QComboBox::eventFilter(watched, event);
}

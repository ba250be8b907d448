/*
 * Drives a shown TBook through Qt Test. The fixture wires the scripted prompter, sizes and shows
 * the control, and lets pending events run so its geometry is ready. Keys and clicks then go to
 * whichever widget has the input.
 */
#include "book/view/BookViewTestUtil.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

BookFixture::BookFixture() {
    book.setPrompter(&prompter);
    book.resize(640, 420);
    book.show();
    QApplication::processEvents();
}

// Each key goes to the cell editor while one is open, so typed characters land in the text and not
// in the grid.
static QWidget* keyTarget(TBook& book) {
    return book.isEditing() ? static_cast<QWidget*>(book.editor()) : &book;
}

void BookFixture::key(Qt::Key k, Qt::KeyboardModifiers mods) {
    QTest::keyClick(keyTarget(book), k, mods);
}

void BookFixture::type(const QString& text) {
    // Characters with no Latin-1 form, such as Cyrillic, are sent as 'x'.
    for (QChar c : text)
        QTest::keyClick(keyTarget(book), c.toLatin1() ? c.toLatin1() : 'x');
}

QPoint BookFixture::cellCenter(int row, int col) const {
    return book.cellRect(row, col).center();
}

void BookFixture::click(int row, int col, Qt::KeyboardModifiers mods) {
    QTest::mouseClick(book.viewport(), Qt::LeftButton, mods, cellCenter(row, col));
}

// Pending events run first so the grab shows the latest paint.
QImage BookFixture::render() {
    QApplication::processEvents();
    return book.viewport()->grab().toImage();
}

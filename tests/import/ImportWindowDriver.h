#pragma once

#include "import/ui/TfmIdntImp.h"
#include "import/ui/TfmImport.h"
#include "book/view/TBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Drives the import windows as a user does: modal windows are handed to a step once they
// are up, clicks are mouse clicks on the widgets.
namespace ImportWindowDriver {

// The next modal window, once it is up, goes to `act`; left open, it fails the test.
template <typename Window> void whenShown(std::function<void(Window*)> act) {
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        // Laid out before anything is clicked at a place.
        if (window->layout())
            window->layout()->activate();
        QCoreApplication::processEvents();
        act(window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the window stayed open";
            window->reject();
        }
    });
}

// A file of the test's own to import.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// A button at its middle; a check box or radio button at its box, as its label may end
// well before the middle of a wide one.
inline void click(QWidget* widget) {
    const bool box = qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget);
    const QPoint at = box ? QPoint(std::min(8, widget->width() / 2), widget->height() / 2)
                          : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// A right click on the heading of preview column `col`; the identification dialog it
// opens goes to `act`.
inline void identify(TfmImport& import, int col, std::function<void(TfmIdntImp*)> act) {
    whenShown<TfmIdntImp>(std::move(act));
    TBook* book = import.BookR;
    const QPoint heading(book->cellRect(1, col).center().x(), book->colHeadingHeight() / 2);
    QTest::mouseClick(book->viewport(), Qt::RightButton, {}, heading);
}

// Item `index` (from 0) of the directory pop-up beside the object or cut item `element`.
inline void chooseDirectory(TfmIdntImp* d, int element, int index) {
    click(d->rgIdent[element - 1]);
    ASSERT_TRUE(d->pmIdent->isVisible())
        << d->pmIdent->actions().size() << " " << d->rgIdent[element - 1]->isChecked() << " "
        << d->rgIdent[element - 1]->width() << "x" << d->rgIdent[element - 1]->height();
    const QList<QAction*> items = d->pmIdent->actions();
    ASSERT_LT(index, items.size());
    QTest::mouseClick(d->pmIdent, Qt::LeftButton, {},
                      d->pmIdent->actionGeometry(items[index]).center());
    QCoreApplication::processEvents();
}

} // namespace ImportWindowDriver

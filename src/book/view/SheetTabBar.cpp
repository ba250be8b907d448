/*
 * Tab strip that mirrors a workbook's sheets, with tab i-1 showing sheet i. rebuild resizes the
 * tab list and sets names, colours and the current tab while signals are blocked. A left click on
 * a tab is reported as sheetClicked with the 1-based index and the modifiers, and QTabBar does not
 * handle it.
 */
#include "book/view/SheetTabBar.h"

#include "book/model/Workbook.h"

#include <QMouseEvent>

SheetTabBar::SheetTabBar(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::TriangularSouth);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setFocusPolicy(Qt::NoFocus);
}

void SheetTabBar::rebuild(const Workbook& book) {
    m_rebuilding = true;
    const QSignalBlocker block(this);
    while (count() > book.sheetCount())
        removeTab(count() - 1);
    while (count() < book.sheetCount())
        addTab(QString());
    const QColor groupColor = palette().color(QPalette::Highlight);
    for (int i = 1; i <= book.sheetCount(); ++i) {
        setTabText(i - 1, book.sheet(i).name());
        // Edit-group sheets other than the active one get the highlight colour.
        const bool marked = book.isInEditGroup(i) && i != book.activeSheetIndex();
        setTabTextColor(i - 1, marked ? groupColor : palette().color(QPalette::WindowText));
    }
    setCurrentIndex(book.activeSheetIndex() - 1);
    m_rebuilding = false;
}

void SheetTabBar::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index < 0 || event->button() != Qt::LeftButton) {
        QTabBar::mousePressEvent(event);
        return;
    }
    emit sheetClicked(index + 1, event->modifiers());
}

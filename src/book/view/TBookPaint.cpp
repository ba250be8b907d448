/*
 * Paints the book's viewport in a fixed layer order: cells, page breaks, selection, charts and
 * headings. One SheetPainter is built per paint event, so later layers draw over earlier ones.
 * Toggling page breaks repaints only when the flag actually changes.
 */
#include "book/view/SheetPainter.h"
#include "book/view/TBook.h"

#include <QPaintEvent>
#include <QPainter>

void TBook::paintEvent(QPaintEvent* event) {
    // With m_repaint off the event returns before a painter is opened, so nothing on the viewport
    // is touched.
    if (!m_repaint)
        return;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    // Only the exposed rectangle is cleared, while the layers are given the whole viewport
    // rectangle.
    p.fillRect(event->rect(), Qt::white);
    const SheetLayout& l = layout();
    SheetPainter painter(activeSheet(), viewport()->rect(), palette());
    painter.paintCells(p, l, area);
    painter.paintPageBreaks(p, l, m_pageBreaksShown);
    painter.paintSelection(p, l, selection(), m_curRow, m_curCol);
    painter.paintCharts(p, l, m_selectedChart, m_chartDrag);
    painter.paintHeadings(p, l, selection(), headingFont());
}

void TBook::setPageBreaksShown(bool shown) {
    if (shown == m_pageBreaksShown)
        return;
    m_pageBreaksShown = shown;
    viewport()->update();
}

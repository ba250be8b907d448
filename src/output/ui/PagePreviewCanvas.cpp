#include "output/ui/PagePreviewCanvas.h"

#include "book/view/PageLayout.h"

#include <QPainter>

#include <algorithm>

PagePreviewCanvas::PagePreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewCanvas"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::gray);
    setPalette(p);
}

void PagePreviewCanvas::setZoomed(bool zoomed, QSize room) {
    m_zoomed = zoomed;
    const PageLayout* l = layout ? layout() : nullptr;
    if (zoomed && l) {
        // The page as large as a room 500 pixels wider and higher than the window's: always
        // larger than unzoomed, whatever the screen and the orientation, and still whole
        // within a few turns of the scroll bars.
        const QSizeF paper = l->paperInches();
        const double scale =
            std::min((room.width() + 500) / paper.width(), (room.height() + 500) / paper.height());
        setFixedSize(int(paper.width() * scale) + 100, int(paper.height() * scale) + 100);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(room);
    }
    update();
}

// The paper inside a 50-pixel border, its proportions kept.
QRectF PagePreviewCanvas::paperRect() const {
    const PageLayout* l = layout ? layout() : nullptr;
    const QRectF room(50, 50, width() - 100, height() - 100);
    if (!l || room.width() <= 0 || room.height() <= 0)
        return {};
    const QSizeF paper = l->paperInches();
    const double scale = std::min(room.width() / paper.width(), room.height() / paper.height());
    const QSizeF size = paper * scale;
    return QRectF(room.left() + (room.width() - size.width()) / 2, room.top(), size.width(),
                  size.height());
}

void PagePreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const PageLayout* l = layout ? layout() : nullptr;
    const QRectF target = paperRect();
    if (!l || target.isEmpty())
        return;
    p.setPen(Qt::black);
    p.drawRect(target.adjusted(-1, -1, 0, 0));
    l->drawPage(p, pageIndex, target);
}

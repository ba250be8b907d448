#include "StandardIcon.h"

#include <QWidget>

QIcon StandardIcon(const QWidget& widget, QStyle::StandardPixmap pixmap, QSize shown) {
    QStyle* style = widget.style();
    if (!shown.isValid()) {
        const int side = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &widget);
        shown = QSize(side, side);
    }
    const QPixmap single = style->standardPixmap(pixmap, nullptr, &widget);
    const QSize needed = shown * widget.devicePixelRatioF();
    const QSize has = single.size();
    // Drawn unscaled: it fits the box and reaches it in one direction.
    if (!single.isNull() && has.boundedTo(needed) == has &&
        (has.width() == needed.width() || has.height() == needed.height()))
        return QIcon(single);
    return style->standardIcon(pixmap, nullptr, &widget);
}

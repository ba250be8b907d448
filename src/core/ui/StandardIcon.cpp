#include "core/ui/StandardIcon.h"

#include <QWidget>

QIcon StandardIcon(const QWidget& widget, QStyle::StandardPixmap pixmap, QSize shown) {
    QStyle* style = widget.style();
    if (!shown.isValid()) {
        const int side = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &widget);
        shown = QSize(side, side);
    }
    const QPixmap single = style->standardPixmap(pixmap, nullptr, &widget);
    // Only a pixmap of exactly the size drawn is drawn as the style's icon draws it.
    if (!single.isNull() && single.size() == shown * widget.devicePixelRatioF())
        return QIcon(single);
    return style->standardIcon(pixmap, nullptr, &widget);
}

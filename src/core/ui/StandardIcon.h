#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The style's picture for pixmap as widget shows it. The style's own icon decodes
// every size it holds (up to 128 px) when it is made; when its single pixmap has
// the size shown at the screen's scale, that pixmap alone is the same picture,
// made at a tenth of the cost. shown: the icon size widget draws,
// invalid for the style's small icon size (item views).
QIcon StandardIcon(const QWidget& widget, QStyle::StandardPixmap pixmap, QSize shown = {});

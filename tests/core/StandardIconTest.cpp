/*
 * Checks pixel by pixel that `StandardIcon` gives the same picture as the style's own standard
 * icon. Each icon is painted, normal and disabled, into a transparent image of the size a tool
 * button or a tree would use, and the two images are compared with `QImage` equality.
 */
#include "core/ui/StandardIcon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Paints the icon centred in a fully transparent premultiplied ARGB image of the given size and
// mode, so two icons compare equal only if every pixel matches.
QImage Drawn(const QIcon& icon, QSize size, QIcon::Mode mode) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

} // namespace

// Every picture the windows take from the style looks, enabled and disabled, exactly as
// the style's own icon at the size a tool button and a tree draw it, including pixmaps
// narrower than the box (the check mark).
TEST(StandardIcon, DrawsAsTheStylesIcon) {
    QToolButton button;
    QTreeWidget tree;
    const QList<QStyle::StandardPixmap> pixmaps{QStyle::SP_FileDialogNewFolder,
                                                QStyle::SP_TrashIcon,
                                                QStyle::SP_ArrowUp,
                                                QStyle::SP_ArrowDown,
                                                QStyle::SP_ArrowLeft,
                                                QStyle::SP_ArrowRight,
                                                QStyle::SP_FileIcon,
                                                QStyle::SP_DialogDiscardButton,
                                                QStyle::SP_FileDialogDetailedView,
                                                QStyle::SP_DialogApplyButton,
                                                QStyle::SP_FileDialogContentsView,
                                                QStyle::SP_DirClosedIcon,
                                                QStyle::SP_DirOpenIcon,
                                                QStyle::SP_DirIcon};
    // The tree case has no size argument, so its result is drawn at the tree style's small icon
    // size, the size it is expected to match.
    const int small = tree.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
    for (const QStyle::StandardPixmap pixmap : pixmaps)
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            // The button case passes the button's icon size explicitly and draws both icons at
            // that size.
            EXPECT_EQ(
                Drawn(StandardIcon(button, pixmap, button.iconSize()), button.iconSize(), mode),
                Drawn(button.style()->standardIcon(pixmap), button.iconSize(), mode))
                << "button " << int(pixmap) << " mode " << int(mode);
            EXPECT_EQ(Drawn(StandardIcon(tree, pixmap), QSize(small, small), mode),
                      Drawn(tree.style()->standardIcon(pixmap), QSize(small, small), mode))
                << "tree " << int(pixmap) << " mode " << int(mode);
        }
}

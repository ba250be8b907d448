/*
 * Splash window shown while the program loads: a fixed-size frameless window centred on the
 * primary screen that paints a generated picture and, under it, one status line. Callers change
 * that line through setLine, which repaints at once.
 */
#include "core/ui/TfZastav.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

// The window is centred on the primary screen's available area; with no primary screen it keeps
// Qt's default position.
TfZastav::TfZastav(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_line(QStringLiteral("Загрузка программы…")) {
    setObjectName(QStringLiteral("fZastav"));
    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// repaint() paints synchronously rather than scheduling a paint, so the new line appears even
// while loading keeps the event loop busy.
void TfZastav::setLine(const QString& text) {
    m_line = text;
    repaint();
}

// The picture is drawn rather than shipped: a table grid over a deep-blue ground.
QPixmap TfZastav::picture() const {
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    QLinearGradient ground(0, 0, 0, kHeight);
    ground.setColorAt(0, QColor(24, 54, 104));
    ground.setColorAt(1, QColor(8, 22, 48));
    p.fillRect(pixmap.rect(), ground);
    const QRect sheet(60, 70, 300, 170);
    p.fillRect(sheet, QColor(245, 247, 250));
    p.setPen(QColor(160, 170, 190));
    // Rows every 17 px; columns start 90 px in and repeat every 42 px, leaving a wider first
    // column.
    for (int y = sheet.top(); y <= sheet.bottom(); y += 17)
        p.drawLine(sheet.left(), y, sheet.right(), y);
    for (int x = sheet.left() + 90; x <= sheet.right(); x += 42)
        p.drawLine(x, sheet.top(), x, sheet.bottom());
    // The first 17 px row is filled grey over the grid lines, like a header row.
    p.fillRect(QRect(sheet.left(), sheet.top(), sheet.width(), 17), QColor(192, 192, 192));
    QFont title(QStringLiteral("Times New Roman"), 34, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(370, 80, 150, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Земрак"));
    p.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    p.drawText(QRect(370, 140, 150, 80), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Таблицы статистической отчётности"));
    return pixmap;
}

void TfZastav::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture());
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Times New Roman"), 10));
    // The status text is centred in a 24 px band whose top is 40 px above the bottom edge.
    p.drawText(QRect(0, kHeight - 40, kWidth, 24), Qt::AlignCenter, m_line);
}

/*
 * Draws a centimetre scale that lines up with the editor's text, plus markers for the first-line,
 * left and right indents of the paragraph under the cursor. The marker positions are worked out
 * again on every paint from the cursor's block format. A press picks a marker within six pixels of
 * the click. Each move and the release then write the new indent into the selected paragraphs
 * through moveMarker. The ruler repaints when the cursor moves and when the text scrolls sideways.
 */
#include "protocol/ui/ProtocolRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>

ProtocolRuler::ProtocolRuler(QTextEdit* editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("Ruler"));
    connect(editor, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

QSize ProtocolRuler::sizeHint() const {
    return {200, 22};
}

// Subtracting the scroll value moves the scale left as the text scrolls right, so ticks stay under
// the same text.
int ProtocolRuler::origin() const {
    // The text starts after the editor's frame and the document margin.
    return m_editor->geometry().x() - x() + m_editor->frameWidth() +
           int(m_editor->document()->documentMargin()) - m_editor->horizontalScrollBar()->value();
}

int ProtocolRuler::leftX() const {
    return origin() + int(m_editor->textCursor().blockFormat().leftMargin());
}

int ProtocolRuler::firstX() const {
    return leftX() + int(m_editor->textCursor().blockFormat().textIndent());
}

// Text width is the viewport less the document margin on both sides. For example, a 600 px
// viewport with a 4 px margin gives 592, and a 20 px right margin puts the marker at origin + 572.
int ProtocolRuler::rightX() const {
    const int textWidth =
        m_editor->viewport()->width() - 2 * int(m_editor->document()->documentMargin());
    return origin() + textWidth - int(m_editor->textCursor().blockFormat().rightMargin());
}

void ProtocolRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int o = origin();
    // Pixels per centimetre from the logical DPI; at 96 dpi that is about 37.8, so a tick falls
    // every 18.9 px. Whole centimetres get 8 px ticks and a number after zero, halves get 4 px
    // ticks.
    const double cm = logicalDpiX() / 2.54;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; o + i * cm / 2 < width(); ++i) {
        const int x = o + int(i * cm / 2);
        p.drawLine(x, height() - (i % 2 ? 4 : 8), x, height() - 1);
        if (i % 2 == 0 && i > 0)
            p.drawText(x + 2, 10, QString::number(i / 2));
    }
    // Top markers point down from the top edge and bottom markers point up from the bottom edge,
    // matching where the press test looks for them.
    auto marker = [&](int x, bool top) {
        const int y = top ? 0 : height() - 1;
        const int d = top ? 6 : -6;
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawPolygon(QPolygon({QPoint(x - 4, y), QPoint(x + 4, y), QPoint(x, y + d)}));
    };
    marker(firstX(), true);
    marker(leftX(), false);
    marker(rightX(), false);
}

void ProtocolRuler::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // The first-line and left markers often share an x. Only a press in the top half picks the
    // first-line marker; a press lower down falls through to the left one.
    const bool top = event->position().y() < height() / 2;
    m_dragged = Marker::None;
    if (top && std::abs(x - firstX()) <= 6)
        m_dragged = Marker::First;
    else if (std::abs(x - leftX()) <= 6)
        m_dragged = Marker::Left;
    else if (std::abs(x - rightX()) <= 6)
        m_dragged = Marker::Right;
}

void ProtocolRuler::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragged != Marker::None)
        moveMarker(event->position().toPoint().x());
}

// The last position is applied before the drag ends, so a release without any move still sets the
// indent.
void ProtocolRuler::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragged != Marker::None)
        moveMarker(event->position().toPoint().x());
    m_dragged = Marker::None;
}

void ProtocolRuler::moveMarker(int x) {
    QTextCursor cursor = m_editor->textCursor();
    // An empty format means mergeBlockFormat changes only the properties set below. Text indent is
    // relative to the left margin, hence x - leftX. For the right marker, rightX + rightMargin is
    // the edge with no margin: an edge at 600 and a drop at 560 give a 40 px margin.
    QTextBlockFormat f;
    const QTextBlockFormat now = cursor.blockFormat();
    switch (m_dragged) {
    case Marker::First:
        f.setTextIndent(x - leftX());
        break;
    case Marker::Left:
        // The first line keeps its place relative to the left indent.
        f.setLeftMargin(std::max(0, x - origin()));
        f.setTextIndent(now.textIndent());
        break;
    case Marker::Right:
        f.setRightMargin(std::max(0, rightX() + int(now.rightMargin()) - x));
        break;
    case Marker::None:
        return;
    }
    cursor.mergeBlockFormat(f);
    update();
}

/*
 * Draws a margin marker as a filled arrow and passes its mouse events on to handlers set by its
 * owner, which does the dragging. The constructor fixes the size from the direction, paintEvent
 * fits the arrow to that size, and each mouse event goes through forward, which rounds the
 * position and runs the handler under the error guard.
 */
#include "page/MarginMarker.h"

#include "common/ErrorHandler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace page {

MarginMarker::MarginMarker(Direction direction, QWidget* parent)
    : QWidget(parent), m_direction(direction)
{
    // Down-pointing markers are the side markers, so they take the side size.
    setFixedSize(direction == Direction::Down ? SideMarkerSize : TopMarkerSize);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);  // moves arrive without a button held too
}

void MarginMarker::setColor(const QColor& color)
{
    m_color = color;
    // Repaints so the new colour shows at once.
    update();
}

void MarginMarker::paintEvent(QPaintEvent*)
{
    // A thick arrow, shaft then head, centred in the marker; the rest stays
    // transparent so the page shows through.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const int w = width();
    const int h = height();
    if (m_direction == Direction::Down) {
        const int cx = w / 2;
        // Example for 16 × 19: cx 8, shaft x 6–10 and y 1–10, head from (2, 9.5) and (14, 9.5) to
        // (8, 18).
        p.drawRect(QRectF(cx - 2, 1, 4, h / 2));
        p.drawPolygon(QPolygonF({QPointF(cx - 6, h / 2.0), QPointF(cx + 6, h / 2.0),
                                 QPointF(cx, h - 1)}));
    } else {
        const int cy = h / 2;
        // The same arrow turned right; for 18 × 17: cy 8, shaft x 1–10, head ending at (17, 8).
        p.drawRect(QRectF(1, cy - 2, w / 2, 4));
        p.drawPolygon(QPolygonF({QPointF(w / 2.0, cy - 6), QPointF(w / 2.0, cy + 6),
                                 QPointF(w - 1, cy)}));
    }
}

void MarginMarker::forward(const MouseHandler& handler, Qt::MouseButtons buttons,
                           const QPointF& pos)
{
    // With no handler set the event is still accepted, but nothing else happens.
    if (!handler)
        return;
    // toPoint rounds each coordinate to the nearest integer.
    const QPoint at = pos.toPoint();
    // runGuarded keeps a handler's exception from leaving the Qt event handler.
    common::runGuarded([&] { handler(this, buttons, at.x(), at.y()); });
}

void MarginMarker::mousePressEvent(QMouseEvent* event)
{
    // Accepted so the event does not go on to the page underneath.
    event->accept();
    // button() is the one button that was pressed; the move handler gets buttons(), all held.
    forward(m_onPress, event->button(), event->position());
}

void MarginMarker::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    forward(m_onMove, event->buttons(), event->position());
}

void MarginMarker::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    forward(m_onRelease, event->button(), event->position());
}

} // namespace page

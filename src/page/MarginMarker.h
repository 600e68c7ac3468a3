#pragma once
#include <QWidget>
#include <functional>

namespace page {

// A small transparent marker drawing an arrow, dragged along the page to set
// a margin: the side markers (16 × 19 px) point down, the top marker
// (18 × 17 px) points right. Hand-pointer cursor. It does no dragging itself:
// it forwards mouse press, move and release, with positions in px relative to
// itself, to the handlers its owner sets. Any mouse button counts; moves
// arrive with and without a button held (while held they keep coming even
// outside the marker). A handler's exception goes to the general error handler.
class MarginMarker : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Down, Right };
    // (sender, buttons, x, y): for a press or release the button concerned,
    // for a move the buttons held.
    using MouseHandler = std::function<void(QObject* sender, Qt::MouseButtons buttons, int x, int y)>;

    static constexpr QSize SideMarkerSize{16, 19};
    static constexpr QSize TopMarkerSize{18, 17};

    explicit MarginMarker(Direction direction, QWidget* parent = nullptr);

    Direction direction() const { return m_direction; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void setMousePressHandler(MouseHandler handler) { m_onPress = std::move(handler); }
    void setMouseMoveHandler(MouseHandler handler) { m_onMove = std::move(handler); }
    void setMouseReleaseHandler(MouseHandler handler) { m_onRelease = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void forward(const MouseHandler& handler, Qt::MouseButtons buttons, const QPointF& pos);

    Direction m_direction;
    QColor m_color = Qt::black;
    MouseHandler m_onPress;
    MouseHandler m_onMove;
    MouseHandler m_onRelease;
};

} // namespace page

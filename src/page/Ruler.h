#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace page {

// A flat millimetre ruler, horizontal or vertical, at 100 % scale. It reads
// 0 mm at pixel `origin` of its own length and counts negative before it.
// A tick every mm, longer every 5 mm and longest every 10 mm, where the
// number is written. Colours: scale (also the background), ticks, lettering.
class Ruler : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Millimetre, Five, Ten };
    struct Tick {
        double position;  // px along the ruler
        int millimetre;
        Kind kind;
        QString label;    // the number, on Ten ticks only
    };

    static QColor defaultScaleColor() { return QColor(133, 167, 231); }

    explicit Ruler(Qt::Orientation orientation, double pixelsPerMillimetre,
                   QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }

    double pixelsPerMillimetre() const { return m_ppm; }
    void setPixelsPerMillimetre(double ppm);

    // Pixel of the ruler's length that reads 0 mm.
    int origin() const { return m_origin; }
    void setOrigin(int px);

    // Millimetres read at pixel `px` of the ruler's length.
    double millimetresAt(double px) const;

    QColor scaleColor() const { return m_scaleColor; }
    void setScaleColor(const QColor& color);
    QColor tickColor() const { return m_tickColor; }
    void setTickColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

    // Ticks that fall on the pixels [0, length).
    std::vector<Tick> ticks(int length) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_ppm;
    int m_origin = 0;
    QColor m_scaleColor = defaultScaleColor();
    QColor m_tickColor = Qt::white;
    QColor m_textColor = Qt::white;
};

// The square where the two rulers meet: scale colour, hint "millimeter".
class RulerCorner : public QWidget {
    Q_OBJECT
public:
    explicit RulerCorner(QWidget* parent = nullptr);

    QColor scaleColor() const { return m_scaleColor; }
    void setScaleColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_scaleColor = Ruler::defaultScaleColor();
    QColor m_textColor = Qt::white;
};

} // namespace page

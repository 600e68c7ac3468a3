/*
 * Draws a millimetre scale along a widget's length, plus a matching corner square. Each setter
 * stores its value and calls update(), so the next paintEvent shows the change. paintEvent asks
 * ticks() for the marks that fall on the visible pixels. It then draws each mark as a line
 * standing on the bottom or right edge, with a number beside the ten-millimetre marks. The pixel
 * scale must stay positive for millimetresAt to be meaningful.
 */
#include "page/Ruler.h"

#include "common/Errors.h"

#include <QPainter>
#include <cmath>

namespace page {

namespace {

// Only the family and pixel size change, so the widget's other font attributes carry over to both
// the rulers and the corner.
QFont letteringFont(QFont f)
{
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(9);
    return f;
}

// Tick lengths across a ruler `thickness` px thick.
int tickLength(Ruler::Kind kind, int thickness)
{
    // Integer division of the thickness. Example, a 20 px ruler: Ten ticks are 10 px, Five ticks 6
    // px and millimetre ticks 3 px.
    switch (kind) {
    case Ruler::Kind::Ten: return thickness / 2;
    case Ruler::Kind::Five: return thickness / 3;
    case Ruler::Kind::Millimetre: break;
    }
    return thickness / 6;
}

} // namespace

Ruler::Ruler(Qt::Orientation orientation, double pixelsPerMillimetre, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_ppm(pixelsPerMillimetre)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // zero would make millimetresAt divide by zero.
    if (!(m_ppm > 0))
        throw common::Error(QStringLiteral("Résolution d'écran incorrecte : %1 pixels par millimètre")
                                .arg(m_ppm));
    setFont(letteringFont(font()));
}

void Ruler::setPixelsPerMillimetre(double ppm)
{
    // Rejects NaN, zero, negative and infinite scales. When this throws, m_ppm keeps its previous
    // value.
    if (!(ppm > 0) || !std::isfinite(ppm))
        throw common::Error(QStringLiteral("Résolution d'écran incorrecte : %1 pixels par millimètre")
                                .arg(ppm));
    m_ppm = ppm;
    update();
}

void Ruler::setOrigin(int px)
{
    m_origin = px;
    update();
}

double Ruler::millimetresAt(double px) const
{
    // Example: with origin 10 px at 4 px/mm, pixel 30 reads 5 mm and pixel 0 reads -2.5 mm.
    return (px - m_origin) / m_ppm;
}

void Ruler::setScaleColor(const QColor& color)
{
    m_scaleColor = color;
    update();
}

void Ruler::setTickColor(const QColor& color)
{
    m_tickColor = color;
    update();
}

void Ruler::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

std::vector<Ruler::Tick> Ruler::ticks(int length) const
{
    std::vector<Tick> out;
    // A zero or negative length has no pixels, so it has no ticks.
    if (length <= 0)
        return out;
    // Only whole millimetres inside the pixel range are kept. Example: origin 10, 4 px/mm, length
    // 100. Pixel 0 reads -2.5 and pixel 99 reads 22.25, so the ticks run from -2 to 22, 25 in all.
    const int first = int(std::ceil(millimetresAt(0)));
    const int last = int(std::floor(millimetresAt(length - 1)));
    out.reserve(std::size_t(std::max(0, last - first + 1)));
    for (int mm = first; mm <= last; ++mm) {
        Tick t;
        t.millimetre = mm;
        t.position = m_origin + mm * m_ppm;
        // The remainder is zero for negative multiples too, so -10 is a Ten tick and -5 a Five
        // tick.
        t.kind = mm % 10 == 0 ? Kind::Ten : (mm % 5 == 0 ? Kind::Five : Kind::Millimetre);
        if (t.kind == Kind::Ten)
            t.label = QString::number(mm);
        out.push_back(t);
    }
    return out;
}

QSize Ruler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, 20) : QSize(20, 200);
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_scaleColor);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int thickness = horizontal ? height() : width();
    const QFontMetrics fm(font());
    for (const Tick& t : ticks(length)) {
        // Ticks stand on the edge next to the page: bottom or right.
        const int at = int(std::floor(t.position));
        const int len = tickLength(t.kind, thickness);
        // A zero-width pen draws a cosmetic one-pixel line.
        p.setPen(QPen(m_tickColor, 0));
        if (horizontal)
            p.drawLine(at, thickness - 1, at, thickness - len);
        else
            p.drawLine(thickness - 1, at, thickness - len, at);
        if (t.label.isEmpty())
            continue;
        p.setPen(m_textColor);
        if (horizontal) {
            // The label starts 2 px past its tick, with its baseline one pixel below the ascent,
            // so the text hangs from the top edge.
            p.drawText(at + 2, fm.ascent() + 1, t.label);
        } else {
            // Numbers written along the ruler, reading downwards, beside the tick.
            p.save();
            // The origin moves 2 px past the tick along the ruler and back from the tick's inner
            // end across it. Rotating 90 degrees then makes the text run downwards; save and
            // restore keep this transform from reaching the next tick.
            p.translate(thickness - len - 1 - fm.descent(), at + 2);
            p.rotate(90);
            p.drawText(0, 0, t.label);
            p.restore();
        }
    }
}

RulerCorner::RulerCorner(QWidget* parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("millimeter"));
    setFont(letteringFont(font()));
}

void RulerCorner::setScaleColor(const QColor& color)
{
    m_scaleColor = color;
    update();
}

void RulerCorner::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void RulerCorner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_scaleColor);
    p.setPen(m_textColor);
    // The text is centred in whatever size the layout gives the corner.
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("mm"));
}

} // namespace page

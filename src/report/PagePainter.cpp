#include "report/PagePainter.h"

#include "report/Page.h"
#include "report/TextRunCache.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <optional>

namespace report {

double PagePainter::pixelsPerMm(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return (device ? device->logicalDpiX() : 96) / 25.4;
}

void PagePainter::paint(QPainter& painter, const Page& page, bool paper, TextRunCache* runs)
{
    const double s = pixelsPerMm(painter);
    painter.save();
    if (paper)
        painter.fillRect(QRectF(0, 0, page.width * s, page.height * s), Qt::white);

    // Pen and font are set only when they change: a page holds thousands of
    // items in a few styles.
    QFont currentFont;
    bool fontSet = false;
    // The layout measured every text at 1200 dpi. A device of another
    // resolution rounds glyph sizes its own way and may draw a text a few
    // per cent wider: such a text is narrowed to its box rather than let run
    // into the next cell.
    const QPaintDevice* device = painter.device();
    const bool sameMetrics = device && device->logicalDpiX() == 1200;
    std::optional<QFontMetricsF> metrics;
    QColor textColor;
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& item : page.items) {
        const QRectF r(item.rect.x() * s, item.rect.y() * s, item.rect.width() * s,
                       item.rect.height() * s);
        switch (item.kind) {
        case PageItem::Kind::Text:
            if (!fontSet || !(item.font == currentFont)) {
                painter.setFont(item.font);
                currentFont = item.font;
                fontSet = true;
                metrics.reset();
            }
            if (textColor != item.color) {
                painter.setPen(QPen(item.color, 0));
                textColor = item.color;
            }
            // The layout has fitted every text to its box with the same
            // metrics at 1200 dpi; a device that rounds glyphs a little wider
            // must not shave a digit off, so nothing is clipped here.
            if (!sameMetrics && !(item.flags & Qt::TextWordWrap)) {
                if (!metrics)
                    metrics.emplace(item.font, device);
                double widest = 0.0;
                for (const QStringView line : QStringView(item.text).split(u'\n'))
                    widest = std::max(widest, metrics->horizontalAdvance(line.toString()));
                if (widest > r.width() && widest > 0) {
                    const double k = r.width() / widest;
                    const int h = item.flags & Qt::AlignHorizontal_Mask;
                    const double anchor = (h & Qt::AlignRight)     ? r.right()
                                          : (h & Qt::AlignHCenter) ? r.center().x()
                                                                   : r.left();
                    painter.save();
                    painter.translate(anchor, 0);
                    painter.scale(k, 1);
                    painter.translate(-anchor, 0);
                    painter.drawText(QRectF(anchor + (r.left() - anchor) / k, r.top(), widest, r.height()),
                                     item.flags | Qt::TextDontClip, item.text);
                    painter.restore();
                    break;
                }
            }
            if (!runs || !runs->draw(painter, r, item.flags | Qt::TextDontClip, item.text))
                painter.drawText(r, item.flags | Qt::TextDontClip, item.text);
            break;
        case PageItem::Kind::Line:
            painter.setPen(QPen(item.color, std::max(item.penWidth * s, 0.0), Qt::SolidLine, Qt::FlatCap));
            textColor = QColor();
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::Kind::Box:
            painter.setPen(QPen(item.color, std::max(item.penWidth * s, 0.0)));
            textColor = QColor();
            painter.drawRect(r);
            break;
        }
    }
    painter.restore();
}

void PagePainter::paintHighlights(QPainter& painter, const Page& page, const QVector<int>& items, int currentItem)
{
    if (items.isEmpty())
        return;
    const double s = pixelsPerMm(painter);
    const QColor hit(255, 200, 0, 90);
    const QColor current(255, 110, 0, 150);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const int i : items) {
        if (i < 0 || i >= page.items.size())
            continue;
        const QRectF& r = page.items[i].rect;
        painter.setBrush(i == currentItem ? current : hit);
        painter.drawRect(QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    }
    painter.restore();
}

} // namespace report

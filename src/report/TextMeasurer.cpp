#include "report/TextMeasurer.h"

#include <QImage>

namespace report {

namespace {

constexpr double kDpi = 1200.0;
constexpr double kMmPerPx = 25.4 / kDpi;

const QImage& referenceDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_Mono);
        const int dpm = qRound(kDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

} // namespace

QFont printFont(const QFont& font)
{
    QFont f = font;
    if (font.pixelSize() > 0)
        f.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return f;
}

const QFontMetricsF& TextMeasurer::metrics(const QFont& font) const
{
    const QString key = font.key();
    auto it = m_metrics.find(key);
    if (it == m_metrics.end())
        it = m_metrics.insert(key, QFontMetricsF(font, &referenceDevice()));
    return *it;
}

double TextMeasurer::lineHeight(const QFont& font) const
{
    return metrics(font).height() * kMmPerPx;
}

double TextMeasurer::width(const QFont& font, const QString& text) const
{
    return metrics(font).horizontalAdvance(text) * kMmPerPx;
}

double TextMeasurer::wrappedHeight(const QFont& font, const QString& text, double width) const
{
    const QFontMetricsF& fm = metrics(font);
    const double line = fm.height() * kMmPerPx;
    if (text.isEmpty())
        return line;
    const double widthPx = width / kMmPerPx;
    if (!text.contains(u'\n') && fm.horizontalAdvance(text) <= widthPx)
        return line;
    const QRectF box = fm.boundingRect(QRectF(0, 0, widthPx, 1e7),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return std::max(line, box.height() * kMmPerPx);
}

} // namespace report

#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

namespace report {

// Measures text in millimetres, independently of the screen: the metrics
// are those of a 1200 dpi device, the resolution the PDF output uses.
// Caches one set of metrics per font.
class TextMeasurer {
public:
    // Height of one line of `font`, mm.
    double lineHeight(const QFont& font) const;
    // Width of `text` on one line, mm.
    double width(const QFont& font, const QString& text) const;
    // Height of `text` word-wrapped to `width` mm, at least one line, mm.
    double wrappedHeight(const QFont& font, const QString& text, double width) const;

private:
    const QFontMetricsF& metrics(const QFont& font) const;
    mutable QHash<QString, QFontMetricsF> m_metrics;
};

// A font given in pixels is read as screen pixels (1/96 inch) and turned
// into points, so that it prints at the same size on every device.
QFont printFont(const QFont& font);

} // namespace report

#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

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
    // Whether `text` fits `width` mm on one line. Quicker than width(): most
    // texts are judged from their characters' advances alone, with a margin
    // for kerning, and only the close ones are shaped.
    bool fits(const QFont& font, const QString& text, double width) const;
    // Height of `text` word-wrapped to `width` mm, at least one line, mm.
    double wrappedHeight(const QFont& font, const QString& text, double width) const;

    // The lines of `text` word-wrapped to `width` mm, paragraph breaks kept,
    // at least one line. A word longer than the width is broken between two
    // characters onto the next lines when `breakLongWords`, so that every
    // character prints; otherwise its line is shortened with an ellipsis,
    // unless it holds a digit (a number is never cut: it is broken too).
    QStringList wrapLines(const QFont& font, const QString& text, double width,
                          bool breakLongWords) const;
    // `text` on one line: itself when it fits `width` mm, else its beginning
    // cut between two characters and followed by "…" (at least "…").
    QString elide(const QFont& font, const QString& text, double width) const;

    // A figure (number, date, count, total) shown whole or not at all: the
    // text in `font` when it fits `width` mm, else in the largest smaller size
    // (quarter points, down to `minPointSize`) that fits, else "###" in
    // `font` (fewer "#" when three do not fit, at least one).
    struct Fitted {
        QString text;
        QFont font;
    };
    Fitted fitFigure(const QFont& font, const QString& text, double width, double minPointSize) const;

private:
    struct Metrics {
        QFont font;
        QFontMetricsF metrics;
        std::array<double, 256> advances;  // px, of the Latin-1 characters
        bool hasAdvances = false;          // filled on first use by fits()
    };
    Metrics& entry(const QFont& font) const;
    // Sum of the characters' advances, px; -1 when a character is not Latin-1.
    double estimate(Metrics& e, const QString& text) const;
    const QFontMetricsF& metrics(const QFont& font) const { return entry(font).metrics; }
    // A few fonts are in use at once: looked up by equality, the most
    // recently used first, without building a key string per lookup.
    mutable std::vector<std::unique_ptr<Metrics>> m_metrics;
};

// A font given in pixels is read as screen pixels (1/96 inch) and turned
// into points, so that it prints at the same size on every device.
QFont printFont(const QFont& font);

} // namespace report

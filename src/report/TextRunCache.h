#pragma once
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QRectF;

namespace report {

// Draws one-line texts as QPainter::drawText(rect, flags | Qt::TextDontClip,
// text) does, the same glyphs at the same positions (to the 1/64 device pixel
// the paint engines work in), without shaping the same text twice:
//  - a text drawn before in the same font is drawn again from its glyphs;
//  - a text whose characters, taken two by two, shape to the glyphs and
//    advances they have alone (no kerning pair, no ligature between them:
//    numbers, dates, most words of a table) is put together from each
//    character's glyph, so that a column of distinct amounts is not shaped
//    value by value.
// Meant for one painting job on one device (a PDF export, a print): the
// glyphs are those of the first painter's device, and a painter on another
// device must have a cache of its own.
// Not supported (draw() draws nothing and returns false, for the caller to
// use drawText): a painter whose transform is not the identity or whose
// layout direction is right to left; word wrap, justification, mnemonics;
// tabs, line breaks, control and format characters, combining marks, scripts
// other than Latin, and texts of more than kLongest characters.
// Memory stays bounded: at most kTexts texts are kept per font.
class TextRunCache {
public:
    TextRunCache();
    ~TextRunCache();
    TextRunCache(const TextRunCache&) = delete;
    TextRunCache& operator=(const TextRunCache&) = delete;

    // Draws `text` in `rect` (device pixels) in the painter's font and pen.
    // False, with nothing drawn, when the case is not supported.
    bool draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

    static constexpr int kTexts = 4096;
    static constexpr int kLongest = 512;

private:
    struct Font;
    struct Shape;
    Font& font(const QPainter& painter);
    static Shape shape(const Font& font, const QPaintDevice* device, const QString& text);
    bool learnCharacter(Font& f, const QPaintDevice* device, char16_t c);
    bool pairIndependent(Font& f, const QPaintDevice* device, char16_t a, char16_t b);
    bool compose(Font& f, const QPaintDevice* device, const QString& text);

    std::vector<std::unique_ptr<Font>> m_fonts;
    Font* m_current = nullptr;
    // The composed text being drawn: its glyphs, their positions and where
    // each font's run of them ends.
    QVector<quint32> m_indexes;
    QVector<QPointF> m_positions;
    QVector<std::pair<int, int>> m_runs;  // (first glyph, font)
    qint64 m_advance64 = 0;               // its width, 1/64 device px
    double m_height = 0.0;                // its line's height, device px
};

} // namespace report

#pragma once
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QRawFont;
class QRectF;

namespace report {

// Draws one-line texts as QPainter::drawText(rect, flags | Qt::TextDontClip,
// text) does, the same glyphs at the same positions (to the 1/64 device pixel
// the paint engines work in), without shaping the same text twice. A text is
// put together from the glyphs of its characters, each shaped once: two
// neighbours that shape as they do alone (no kerning pair, no ligature
// between them) are simply set side by side, and the few pieces that do not
// shape apart ("AV", "Te", "ffi") are shaped once and kept. So a column of
// distinct amounts, dates or references is not shaped value by value.
// Meant for one painting job on one device (a PDF export, a print): the
// glyphs are those of the first painter's device, and a painter on another
// device must have a cache of its own.
// Not supported (draw() draws nothing and returns false, for the caller to
// use drawText): a painter whose transform is not the identity or whose
// layout direction is right to left; clipping to the box (flags without
// Qt::TextDontClip), word wrap, justification, mnemonics;
// tabs, line breaks, control and format characters, combining marks, scripts
// other than Latin, and texts of more than kLongest characters.
// Memory stays bounded: at most kTexts pieces are kept per font, and what is
// known of at most kFonts fonts.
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
    static constexpr int kFonts = 48;

private:
    struct Font;
    struct Piece;
    struct Shape;
    Font& font(const QPainter& painter);
    static Shape shape(const Font& font, const QPaintDevice* device, const QString& text);
    static qint32 fontIndex(Font& f, const QRawFont& raw);
    bool learnCharacter(Font& f, const QPaintDevice* device, char16_t c);
    bool pairIndependent(Font& f, const QPaintDevice* device, char16_t a, char16_t b);
    bool learnPiece(Font& f, const QPaintDevice* device, const QString& text, Piece& piece);
    // Puts the glyphs of `text` together into m_indexes, m_positions and
    // m_runs; false when a character or a piece cannot be drawn this way.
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

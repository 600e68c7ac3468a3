#include "report/TextRunCache.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <cmath>

namespace report {

namespace {

// The paint engines place glyphs in 1/64 device pixel, a position being cut
// to that unit toward zero; a position already on that grid stays as it is,
// which makes the sums below exact.
double onGrid(double v)
{
    return int(v * 64) / 64.0;
}

// Characters that shape on their own in a left-to-right line: no control or
// format character, no mark combining with its neighbour, no right-to-left
// or complex script, no tab or line break (drawText treats them apart).
bool composable(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD)
        return false;
    const QChar ch(c);
    if (ch.isSurrogate() || ch.isMark())
        return false;
    switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    if (ch.script() != QChar::Script_Common && ch.script() != QChar::Script_Latin)
        return false;
    switch (ch.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// One character's glyph, as it shapes alone: from the font itself or from a
// fallback font (a French narrow no-break space is often in another font),
// which also sets the line's ascent and descent.
struct Glyph {
    enum State : quint8 { Unknown, Usable, Unusable };
    quint32 index = 0;
    qint32 advance64 = 0;  // 1/64 device px
    qint32 ascent64 = 0;
    qint32 descent64 = 0;
    quint8 font = 0;       // in Font::raws
    State state = Unknown;
};

qint64 in64(double v)
{
    return std::llround(v * 64);
}

} // namespace

// A text shaped once: its glyph runs, positioned from the line's top left
// corner, and the line's width and height.
struct TextRunCache::Shape {
    bool usable = false;
    QList<QGlyphRun> runs;
    double advance = 0.0;  // device px
    double ascent = 0.0;   // device px
    double descent = 0.0;  // device px
};

// A piece of text whose characters do not shape apart: its glyphs, in one
// font, and where they stand from the piece's start.
struct TextRunCache::Piece {
    bool usable = false;
    quint8 font = 0;  // in Font::raws
    QVector<quint32> indexes;
    QVector<qint32> x64;  // 1/64 device px
    qint32 advance64 = 0;
    qint32 ascent64 = 0;
    qint32 descent64 = 0;
};

struct TextRunCache::Font {
    QFont font;                // the painter's font, resolved for its device
    QVector<QRawFont> raws;    // the fonts its glyphs come from
    std::array<Glyph, 256> latin{};
    QHash<char16_t, Glyph> others;
    // Whether two characters side by side keep their own glyphs and advances,
    // by pair: unknown, yes, no.
    std::vector<quint8> latinPairs = std::vector<quint8>(256 * 256, Glyph::Unknown);
    QHash<quint32, quint8> otherPairs;
    // Pieces of text held together by a kerning pair or a ligature ("Te",
    // "ffi"), shaped once.
    QHash<QString, Piece> pieces;

    Glyph& glyph(char16_t c) { return c < 256 ? latin[c] : others[c]; }
};

TextRunCache::TextRunCache() = default;
TextRunCache::~TextRunCache() = default;

TextRunCache::Font& TextRunCache::font(const QPainter& painter)
{
    const QFont& wanted = painter.font();
    for (auto& f : m_fonts)
        if (f->font == wanted)
            return *f;
    // Figures shrunk to fit bring a size of their own each: past a few
    // dozen fonts, what was learnt is let go rather than kept for the job.
    if (m_fonts.size() >= kFonts)
        m_fonts.clear();
    m_fonts.push_back(std::make_unique<Font>());
    m_fonts.back()->font = wanted;
    return *m_fonts.back();
}

// Lays `text` out as drawText does for one line: left to right, aligned
// left (drawText aligns the line itself), no width limit.
TextRunCache::Shape TextRunCache::shape(const Font& font, const QPaintDevice* device, const QString& text)
{
    Shape s;
    QTextLayout layout(text, font.font, const_cast<QPaintDevice*>(device));
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return s;
    }
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    s.runs = layout.glyphRuns();
    for (const QGlyphRun& run : s.runs)
        if (run.isRightToLeft())
            return s;
    s.usable = oneLine && !s.runs.isEmpty();
    s.advance = line.horizontalAdvance();
    s.ascent = line.ascent();
    s.descent = line.descent();
    return s;
}

bool TextRunCache::learnCharacter(Font& f, const QPaintDevice* device, char16_t c)
{
    Glyph& g = f.glyph(c);
    if (g.state != Glyph::Unknown)
        return g.state == Glyph::Usable;
    g.state = Glyph::Unusable;
    if (!composable(c))
        return false;
    const Shape s = shape(f, device, QString(QChar(c)));
    if (!s.usable || s.runs.size() != 1 || s.runs.first().glyphIndexes().size() != 1)
        return false;
    const QGlyphRun& run = s.runs.first();
    if (run.positions().first() != QPointF(0, s.ascent) || in64(s.advance) / 64.0 != s.advance)
        return false;
    const qint32 font = fontIndex(f, run.rawFont());
    if (font < 0)
        return false;
    g.index = run.glyphIndexes().first();
    g.advance64 = qint32(in64(s.advance));
    g.ascent64 = qint32(in64(s.ascent));
    g.descent64 = qint32(in64(s.descent));
    g.font = quint8(font);
    g.state = Glyph::Usable;
    return true;
}

bool TextRunCache::pairIndependent(Font& f, const QPaintDevice* device, char16_t a, char16_t b)
{
    quint8* known = nullptr;
    if (a < 256 && b < 256)
        known = &f.latinPairs[a * 256 + b];
    else
        known = &f.otherPairs[quint32(a) << 16 | b];
    if (*known != Glyph::Unknown)
        return *known == Glyph::Usable;
    *known = Glyph::Unusable;
    const Glyph ga = f.glyph(a);
    const Glyph gb = f.glyph(b);
    if (ga.advance64 <= 0)
        return false;  // two glyphs at one place: told apart by position below
    const QChar pair[2] = {QChar(a), QChar(b)};
    const Shape s = shape(f, device, QString(pair, 2));
    if (!s.usable)
        return false;
    // The pair's glyphs, whatever run each is in, must be those of the
    // characters alone, side by side on the line the taller one sets.
    const double baseline = std::max(ga.ascent64, gb.ascent64) / 64.0;
    const std::pair<quint32, QPointF> expected[2] = {{ga.index, QPointF(0, baseline)},
                                                     {gb.index, QPointF(ga.advance64 / 64.0, baseline)}};
    const QRawFont* fonts[2] = {&f.raws[ga.font], &f.raws[gb.font]};
    int found = 0;
    for (const QGlyphRun& run : s.runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const int k = at[i].x() == 0 ? 0 : 1;
            if (found == 2 || indexes[i] != expected[k].first || at[i] != expected[k].second
                || !(run.rawFont() == *fonts[k]))
                return false;  // a ligature, a kerning pair, a glyph chosen by its neighbour
            ++found;
        }
    }
    if (found != 2 || in64(s.advance) != ga.advance64 + gb.advance64 || s.ascent != baseline
        || in64(s.descent) != std::max(ga.descent64, gb.descent64))
        return false;
    *known = Glyph::Usable;
    return true;
}

bool TextRunCache::learnPiece(Font& f, const QPaintDevice* device, const QString& text, Piece& piece)
{
    const Shape s = shape(f, device, text);
    if (!s.usable || s.runs.size() != 1)
        return false;
    const QGlyphRun& run = s.runs.first();
    const qint32 font = fontIndex(f, run.rawFont());
    if (font < 0)
        return false;
    piece.indexes = run.glyphIndexes();
    piece.x64.clear();
    for (const QPointF& at : run.positions()) {
        if (at.y() != s.ascent || in64(at.x()) / 64.0 != at.x())
            return false;  // a glyph moved up or down, or off the grid
        piece.x64.append(qint32(in64(at.x())));
    }
    piece.font = quint8(font);
    piece.advance64 = qint32(in64(s.advance));
    piece.ascent64 = qint32(in64(s.ascent));
    piece.descent64 = qint32(in64(s.descent));
    piece.usable = true;
    return true;
}

bool TextRunCache::compose(Font& f, const QPaintDevice* device, const QString& text)
{
    const qsizetype n = text.size();
    m_indexes.clear();
    m_positions.clear();
    m_runs.clear();
    qint64 x64 = 0;
    qint32 ascent64 = 0;
    qint32 descent64 = 0;
    auto add = [&](quint32 index, qint64 at64, quint8 font) {
        if (m_runs.isEmpty() || m_runs.last().second != font)
            m_runs.append({int(m_indexes.size()), font});
        m_indexes.append(index);
        m_positions.append(QPointF(at64 / 64.0, 0));
    };
    // The text is cut wherever two neighbours shape as they do alone; each
    // piece is one character's glyph or a piece shaped once.
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!learnCharacter(f, device, c))
            return false;
        const bool cut = i + 1 == n
                         || (learnCharacter(f, device, text[i + 1].unicode())
                             && pairIndependent(f, device, c, text[i + 1].unicode()));
        if (!cut)
            continue;
        if (i == start) {
            const Glyph& g = f.glyph(c);
            add(g.index, x64, g.font);
            x64 += g.advance64;
            ascent64 = std::max(ascent64, g.ascent64);
            descent64 = std::max(descent64, g.descent64);
        } else {
            const QString part = text.mid(start, i + 1 - start);
            auto it = f.pieces.find(part);
            if (it == f.pieces.end()) {
                if (f.pieces.size() >= kTexts)
                    f.pieces.clear();
                it = f.pieces.insert(part, Piece{});
                learnPiece(f, device, part, *it);
            }
            const Piece& p = *it;
            if (!p.usable)
                return false;
            for (qsizetype g = 0; g < p.indexes.size(); ++g)
                add(p.indexes[g], x64 + p.x64[g], p.font);
            x64 += p.advance64;
            ascent64 = std::max(ascent64, p.ascent64);
            descent64 = std::max(descent64, p.descent64);
        }
        start = i + 1;
    }
    for (QPointF& at : m_positions)
        at.setY(ascent64 / 64.0);
    m_advance64 = x64;
    m_height = (ascent64 + descent64) / 64.0;
    return true;
}

bool TextRunCache::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    constexpr int kSupported = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
                               | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine;
    // A painter left to the automatic direction lays a text without
    // right-to-left letters out left to right; texts with such letters are
    // not drawn here.
    if ((flags & ~kSupported) || !(flags & Qt::TextDontClip) || text.isEmpty() || text.size() > kLongest || !painter.transform().isIdentity()
        || painter.layoutDirection() == Qt::RightToLeft)
        return false;
    if (!m_current || !(m_current->font == painter.font()))
        m_current = &font(painter);
    if (!compose(*m_current, painter.device(), text))
        return false;

    // Placed in the box as drawText places its line.
    const double advance = m_advance64 / 64.0;
    double xoff = 0.0;
    if (flags & Qt::AlignRight)
        xoff = rect.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (rect.width() - advance) / 2;
    double yoff = 0.0;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - m_height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - m_height) / 2;
    const QPointF origin(onGrid(rect.x() + xoff), onGrid(rect.y() + yoff));
    // One glyph run a font, in the order drawText draws them.
    QGlyphRun run;
    for (qsizetype r = 0; r < m_runs.size(); ++r) {
        const int first = m_runs[r].first;
        const int end = r + 1 < m_runs.size() ? m_runs[r + 1].first : int(m_indexes.size());
        run.setRawFont(m_current->raws[m_runs[r].second]);
        run.setRawData(m_indexes.constData() + first, m_positions.constData() + first, end - first);
        painter.drawGlyphRun(origin, run);
    }
    return true;
}

qint32 TextRunCache::fontIndex(Font& f, const QRawFont& raw)
{
    const qsizetype i = f.raws.indexOf(raw);
    if (i >= 0)
        return qint32(i);
    if (f.raws.size() > 255)
        return -1;
    f.raws.append(raw);
    return qint32(f.raws.size() - 1);
}

} // namespace report

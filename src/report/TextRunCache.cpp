#include "report/TextRunCache.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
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

struct TextRunCache::Font {
    QFont font;                // the painter's font, resolved for its device
    QVector<QRawFont> raws;    // the fonts its glyphs come from
    std::array<Glyph, 256> latin{};
    QHash<char16_t, Glyph> others;
    // Whether two characters side by side keep their own glyphs and advances,
    // by pair: unknown, yes, no.
    std::vector<quint8> latinPairs = std::vector<quint8>(256 * 256, Glyph::Unknown);
    QHash<quint32, quint8> otherPairs;
    // Texts that cannot be composed, drawn from their one glyph run.
    QHash<QString, Shape> texts;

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
    qsizetype font = f.raws.indexOf(run.rawFont());
    if (font < 0) {
        if (f.raws.size() > 255)
            return false;
        font = f.raws.size();
        f.raws.append(run.rawFont());
    }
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

bool TextRunCache::compose(Font& f, const QPaintDevice* device, const QString& text)
{
    const qsizetype n = text.size();
    m_indexes.resize(n);
    m_positions.resize(n);
    m_runs.clear();
    qint64 x64 = 0;
    qint32 ascent64 = 0;
    qint32 descent64 = 0;
    char16_t previous = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!learnCharacter(f, device, c))
            return false;
        if (i > 0 && !pairIndependent(f, device, previous, c))
            return false;
        const Glyph& g = f.glyph(c);
        if (m_runs.isEmpty() || m_runs.last().second != g.font)
            m_runs.append({int(i), g.font});
        m_indexes[i] = g.index;
        m_positions[i].setX(x64 / 64.0);
        x64 += g.advance64;
        ascent64 = std::max(ascent64, g.ascent64);
        descent64 = std::max(descent64, g.descent64);
        previous = c;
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
    if ((flags & ~kSupported) || text.isEmpty() || text.size() > kLongest || !painter.transform().isIdentity()
        || painter.layoutDirection() == Qt::RightToLeft)
        return false;
    if (!m_current || !(m_current->font == painter.font()))
        m_current = &font(painter);
    Font& f = *m_current;
    const QPaintDevice* device = painter.device();

    const bool composed = compose(f, device, text);
    const Shape* kept = nullptr;
    double advance = 0.0;
    double height = 0.0;
    if (composed) {
        advance = m_advance64 / 64.0;
        height = m_height;
    } else {
        auto it = f.texts.constFind(text);
        if (it == f.texts.cend()) {
            if (f.texts.size() >= kTexts)
                f.texts.clear();
            // Only texts of the characters that compose, held apart by a
            // kerning pair or a ligature: drawText draws any other text in
            // pieces (by script, by font) that a glyph run does not keep.
            Shape s;
            if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return composable(c.unicode()); })) {
                s = shape(f, device, text);
                s.usable = s.usable && s.runs.size() == 1;
            }
            it = f.texts.insert(text, std::move(s));
        }
        if (!it->usable)
            return false;
        kept = &*it;
        advance = kept->advance;
        height = kept->ascent + kept->descent;
    }

    // Placed in the box as drawText places its line.
    double xoff = 0.0;
    if (flags & Qt::AlignRight)
        xoff = rect.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (rect.width() - advance) / 2;
    double yoff = 0.0;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - height) / 2;
    const QPointF origin(onGrid(rect.x() + xoff), onGrid(rect.y() + yoff));
    if (kept) {
        painter.drawGlyphRun(origin, kept->runs.first());
        return true;
    }
    QGlyphRun run;
    for (qsizetype r = 0; r < m_runs.size(); ++r) {
        const int first = m_runs[r].first;
        const int end = r + 1 < m_runs.size() ? m_runs[r + 1].first : int(m_indexes.size());
        run.setRawFont(f.raws[m_runs[r].second]);
        run.setRawData(m_indexes.constData() + first, m_positions.constData() + first, end - first);
        painter.drawGlyphRun(origin, run);
    }
    return true;
}

} // namespace report

/*
 * Measures and fits text in millimetres with font metrics taken against a 1200 dpi monochrome
 * image, so results do not depend on the screen. Metrics are cached per font through entry(), and
 * every pixel result is turned into millimetres by kMmPerPx. fits() is the central test: it sums
 * cached Latin-1 advances and shapes only the texts whose estimate lies within 3 % of the width.
 * wrapLines, elide and fitFigure all build on fits(), and wrappedHeight counts the lines wrapLines
 * gives.
 */
#include "report/TextMeasurer.h"

#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kDpi = 1200.0;
// One pixel at 1200 dpi is 25.4 / 1200 ≈ 0.0212 mm.
constexpr double kMmPerPx = 25.4 / kDpi;

const QImage& referenceDevice()
{
    // Built once on first use; a 1×1 image is enough, only its resolution matters to the metrics.
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_Mono);
        // 1200 dots per inch is about 47244 dots per metre.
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
    // At 96 pixels per inch, 16 px becomes 12 pt; a font given in points is returned as it is.
    if (font.pixelSize() > 0)
        f.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return f;
}

TextMeasurer::Metrics& TextMeasurer::entry(const QFont& font) const
{
    // Entries are held by unique_ptr, so a returned reference stays valid when push_back
    // reallocates and swaps move only pointers; nothing is ever removed.
    for (size_t i = 0; i < m_metrics.size(); ++i)
        if (m_metrics[i]->font == font) {
            if (i > 0)
                std::swap(m_metrics[i], m_metrics[i - 1]);  // found sooner next time
            return *m_metrics[i > 0 ? i - 1 : 0];
        }
    m_metrics.push_back(std::make_unique<Metrics>(Metrics{font, QFontMetricsF(font, &referenceDevice()), {}}));
    return *m_metrics.back();
}

double TextMeasurer::lineHeight(const QFont& font) const
{
    return metrics(font).height() * kMmPerPx;
}

double TextMeasurer::width(const QFont& font, const QString& text) const
{
    return metrics(font).horizontalAdvance(text) * kMmPerPx;
}

double TextMeasurer::estimate(Metrics& e, const QString& text) const
{
    if (!e.hasAdvances) {
        // The Latin-1 advance table is filled on the first estimate for this font.
        for (int c = 0; c < 256; ++c)
            e.advances[c] = e.metrics.horizontalAdvance(QChar(c));
        e.hasAdvances = true;
    }
    double sum = 0.0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // A control character or one beyond Latin-1 gives -1, which makes fits() shape the text.
        if (u >= 256 || u < 32)
            return -1.0;
        sum += e.advances[u];
    }
    return sum;
}

bool TextMeasurer::fits(const QFont& font, const QString& text, double width) const
{
    Metrics& e = entry(font);
    // For 10 mm, widthPx is about 472.4: an estimate up to 458.3 fits, one over 486.6 does not,
    // and anything between, or -1, is shaped.
    const double widthPx = width / kMmPerPx;
    const double sum = estimate(e, text);
    // Kerning and ligatures change a text's width by much less than 3 %.
    if (sum >= 0 && sum <= widthPx * 0.97)
        return true;
    if (sum > widthPx * 1.03)
        return false;
    return e.metrics.horizontalAdvance(text) <= widthPx;
}

double TextMeasurer::wrappedHeight(const QFont& font, const QString& text, double width) const
{
    return lineHeight(font) * wrapLines(font, text, width, true).size();
}

QStringList TextMeasurer::wrapLines(const QFont& font, const QString& text, double width,
                                    bool breakLongWords) const
{
    const QFontMetricsF& fm = metrics(font);
    const double widthPx = width / kMmPerPx;
    QStringList out;
    QString source = text;
    // A CR LF counts as one break, and Unicode line and paragraph separators count as breaks too;
    // empty paragraphs stay as empty lines.
    source.remove(u'\r');
    source.replace(QChar::LineSeparator, u'\n');
    source.replace(QChar::ParagraphSeparator, u'\n');
    for (const QString& paragraph : source.split(u'\n')) {
        // A paragraph that fits is kept whole without a layout.
        if (fits(font, paragraph, width)) {
            out << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, &referenceDevice());
        QTextOption option;
        option.setWrapMode(breakLongWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                          : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthPx);
            // A line taking no text ends the paragraph, so the loop cannot run forever.
            if (line.textLength() <= 0)
                break;
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // The spaces where a line breaks take no room.
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            if (!breakLongWords && fm.horizontalAdvance(part) > widthPx) {
                // A word wider than the line: a number in it is never cut, it
                // goes on over the next lines; other words keep their start.
                if (std::any_of(part.cbegin(), part.cend(), [](QChar ch) { return ch.isDigit(); })) {
                    // Broken between any two characters; continue keeps the whole part from being
                    // added as well.
                    out << wrapLines(font, part, width, true);
                    continue;
                }
                part = elide(font, part, width);
            }
            out << part;
        }
        layout.endLayout();
    }
    // Keeps the one-line minimum that wrappedHeight relies on.
    if (out.isEmpty())
        out << QString();
    return out;
}

QString TextMeasurer::elide(const QFont& font, const QString& text, double width) const
{
    if (fits(font, text, width))
        return text;
    const QFontMetricsF& fm = metrics(font);
    const double widthPx = width / kMmPerPx;
    const QString cut = fm.elidedText(text, Qt::ElideRight, widthPx);
    // When not even the ellipsis fits, elidedText can give an empty string, and "…" alone is
    // returned.
    return cut.isEmpty() ? QStringLiteral("\u2026") : cut;
}

TextMeasurer::Fitted TextMeasurer::fitFigure(const QFont& font, const QString& text, double width,
                                             double minPointSize) const
{
    if (fits(font, text, width))
        return {text, font};
    // Clearly too wide: its characters' advances tell how much; close to
    // the width: shaped, as it may fit after all.
    const double sum = estimate(entry(font), text) * kMmPerPx;
    // A negative estimate (non-Latin-1 text) or one near the width takes the shaped width; one
    // clearly over is used as it is.
    const double full = sum > width * 1.03 ? sum : this->width(font, text);
    if (full <= width)
        return {text, font};
    const double size = font.pointSizeF();
    if (size > 0 && full > 0) {
        // Widths scale almost linearly with the size: start from the size
        // that should fit and step down a quarter point until one does.
        double trial = std::clamp(std::floor(size * width / full * 4.0) / 4.0, minPointSize, size - 0.25);
        QFont smaller = font;
        // The 1e-9 margin lets the minimum size itself be tried despite rounding in the
        // quarter-point steps.
        for (; trial >= minPointSize - 1e-9 && trial > 0; trial -= 0.25) {
            smaller.setPointSizeF(trial);
            if (fits(smaller, text, width))
                return {text, smaller};
        }
    }
    QString hashes = QStringLiteral("###");
    // Shortened to "##" then "#"; one "#" is returned even when it does not fit.
    while (hashes.size() > 1 && !fits(font, hashes, width))
        hashes.chop(1);
    return {hashes, font};
}

} // namespace report

#include "common/NumberPicture.h"
#include "common/NumberText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>

namespace common {

namespace {

bool isPlaceholder(QChar c) { return c == u'#' || c == u'0'; }

// The thousands gap of an integer picture: the literal between the last two
// groups of placeholders, when that group is three wide ("### ##0" -> ' ').
QChar groupingLiteral(QStringView intPic)
{
    const int last = [&] {
        for (int i = int(intPic.size()) - 1; i >= 0; --i)
            if (isPlaceholder(intPic[i]))
                return i;
        return -1;
    }();
    if (last < 3)
        return {};
    for (int k = 0; k < 3; ++k)
        if (!isPlaceholder(intPic[last - k]))
            return {};
    const QChar gap = intPic[last - 3];
    if (isPlaceholder(gap) || last - 4 < 0 || !isPlaceholder(intPic[last - 4]))
        return {};
    return gap;
}

QString generalFormat(double value, const FormatSettings& fs)
{
    return generalNumberText(value, fs.decimalSeparator);
}

// What formatting needs of a picture is worked out once per picture: a
// report formats every cell of a column with the same one.
using Picture = PictureShape;

Picture parse(const QString& text)
{
    Picture p;
    p.text = text;
    for (QChar c : text)
        p.anyPlaceholder = p.anyPlaceholder || isPlaceholder(c);
    const int dot = int(text.indexOf(u'.'));
    p.intPic = dot < 0 ? text : text.left(dot);
    p.fracPic = dot < 0 ? QString() : text.mid(dot + 1);
    for (QChar c : p.fracPic)
        p.decimals += isPlaceholder(c) ? 1 : 0;
    for (int i = 0; i < p.intPic.size(); ++i) {
        const QChar c = p.intPic[i];
        if (!isPlaceholder(c))
            continue;
        ++p.placeholders;
        if (c == u'0' || p.forced > 0)
            ++p.forced;
        if (p.firstPh < 0)
            p.firstPh = i;
        p.lastPh = i;
    }
    p.gap = groupingLiteral(p.intPic);
    return p;
}

// The pictures in use lately, most recent first; a handful covers a report.
const Picture& picture(const QString& text)
{
    thread_local std::array<Picture, 8> cache;
    thread_local int used = 0;
    for (int i = 0; i < used; ++i) {
        if (cache[i].text == text) {
            if (i > 0)
                std::swap(cache[i], cache[i - 1]);  // found sooner next time
            return cache[i > 0 ? i - 1 : 0];
        }
    }
    if (used < int(cache.size()))
        ++used;
    cache[used - 1] = parse(text);
    return cache[used - 1];
}

using Chars = QVarLengthArray<QChar, 48>;

} // namespace

PictureShape pictureShape(const QString& pictureText)
{
    return picture(pictureText);
}

double picturedValue(double value, const QString& pictureText)
{
    const Picture& p = picture(pictureText);
    if (!std::isfinite(value) || !p.anyPlaceholder)
        return value;
    const double rounded = fixedNumberText(std::fabs(value), p.decimals).toDouble();
    return value < 0 && rounded != 0.0 ? -rounded : rounded;
}

QString formatPicture(double value, const QString& pictureText, const FormatSettings& fs)
{
    if (!std::isfinite(value))
        return generalFormat(value, fs);
    const Picture& p = picture(pictureText);
    if (!p.anyPlaceholder)
        return generalFormat(value, fs);

    // A whole number, most of a report's figures, is written without the
    // general conversion of a double; it needs no rounding.
    const double magnitude = std::fabs(value);
    // The digits are written in a buffer of the stack: a page writes
    // hundreds of figures.
    QVarLengthArray<QChar, 64> digitChars;
    auto appendLatin1 = [&](const char* text, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i)
            digitChars.append(QLatin1Char(text[i]));
    };
    char buf[48];
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, qint64(magnitude));
        appendLatin1(buf, r.ptr - buf);
        if (p.decimals > 0) {
            digitChars.append(u'.');
            for (int i = 0; i < p.decimals; ++i)
                digitChars.append(u'0');
        }
    } else if (const int length = fixedNumberChars(magnitude, p.decimals, buf); length >= 0) {
        appendLatin1(buf, length);
    } else {
        const QString text = QString::number(magnitude, 'f', p.decimals);
        digitChars.append(text.constData(), text.size());
    }
    const QStringView digits(digitChars.constData(), digitChars.size());
    const int point = p.decimals > 0 ? int(digits.indexOf(u'.')) : -1;
    const QStringView intDigits = point < 0 ? QStringView(digits) : QStringView(digits).left(point);
    const QStringView fracDigits = point < 0 ? QStringView() : QStringView(digits).mid(point + 1);
    bool nonZero = false;
    for (QChar c : digits)
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    const bool negative = value < 0 && nonZero;

    // Integer digits to print: the significant ones, padded with zeros up to
    // the number of placeholders from the first "0" to the right end.
    QStringView significant = intDigits;
    while (!significant.isEmpty() && significant.front() == u'0')
        significant = significant.mid(1);
    Chars sig;
    for (int i = int(significant.size()); i < p.forced; ++i)
        sig.append(u'0');
    sig.append(significant.data(), significant.size());

    // Literals before the first and after the last placeholder always print.
    const QStringView intPic(p.intPic);
    const QStringView prefix = p.firstPh < 0 ? intPic : intPic.left(p.firstPh);
    const QStringView suffix = p.lastPh < 0 ? QStringView() : intPic.mid(p.lastPh + 1);

    Chars intText;
    if (sig.size() > p.placeholders) {
        if (!p.gap.isNull()) {
            for (int i = 0; i < sig.size(); ++i) {
                if (i > 0 && (sig.size() - i) % 3 == 0)
                    intText.append(p.gap);
                intText.append(sig[i]);
            }
        } else {
            // The extra digits stand where the first placeholder is; with no
            // integer placeholder at all (".00") they all stand before the
            // decimal separator.
            const int extra = int(sig.size()) - p.placeholders;
            intText.append(sig.data(), extra);
            int d = extra;
            for (int i = p.firstPh; p.firstPh >= 0 && i <= p.lastPh; ++i)
                intText.append(isPlaceholder(intPic[i]) ? sig[d++] : intPic[i]);
        }
    } else if (p.firstPh >= 0) {
        // Fill from the right; a gap prints only when a digit stands left of it.
        int remaining = int(sig.size());
        for (int i = p.lastPh; i >= p.firstPh; --i) {
            if (isPlaceholder(intPic[i])) {
                if (remaining > 0)
                    intText.append(sig[--remaining]);
            } else if (remaining > 0) {
                intText.append(intPic[i]);
            }
        }
        std::reverse(intText.begin(), intText.end());
    }

    // Fraction: "0" always, "#" only up to the last significant decimal.
    Chars fracText;
    if (p.decimals > 0) {
        int lastSignificant = -1;
        for (int i = 0; i < fracDigits.size(); ++i)
            if (fracDigits[i] != u'0')
                lastSignificant = i;
        int d = 0;
        bool anyDigit = false;
        for (QChar c : p.fracPic) {
            if (isPlaceholder(c)) {
                if (c == u'0' || d <= lastSignificant) {
                    fracText.append(fracDigits[d]);
                    anyDigit = true;
                }
                ++d;
            } else {
                fracText.append(c);
            }
        }
        if (anyDigit)
            fracText.insert(fracText.begin(), fs.decimalSeparator);
    } else {
        fracText.append(p.fracPic.constData(), p.fracPic.size());  // literals after a point with no placeholder
    }

    QString out;
    out.reserve(prefix.size() + 1 + intText.size() + suffix.size() + fracText.size());
    out.append(prefix);
    if (negative)
        out.append(u'-');
    out.append(intText.constData(), intText.size());
    out.append(suffix);
    out.append(fracText.constData(), fracText.size());
    return out;
}

} // namespace common

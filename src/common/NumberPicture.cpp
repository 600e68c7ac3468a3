#include "common/NumberPicture.h"

#include <cmath>

namespace common {

namespace {

bool isPlaceholder(QChar c) { return c == u'#' || c == u'0'; }

// The thousands gap of an integer picture: the literal between the last two
// groups of placeholders, when that group is three wide ("### ##0" -> ' ').
QChar groupingLiteral(const QString& intPic)
{
    const int last = [&] {
        for (int i = intPic.size() - 1; i >= 0; --i)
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
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', fs.decimalSeparator);
    return s;
}

bool hasPlaceholder(const QString& picture)
{
    for (QChar c : picture)
        if (isPlaceholder(c))
            return true;
    return false;
}

// Decimals the picture prints: its placeholders after the first ".".
int decimalsOf(const QString& picture)
{
    const int dot = picture.indexOf(u'.');
    int decimals = 0;
    for (int i = dot < 0 ? picture.size() : dot + 1; i < picture.size(); ++i)
        decimals += isPlaceholder(picture[i]) ? 1 : 0;
    return decimals;
}

} // namespace

QChar pictureGroupSeparator(const QString& picture)
{
    const int dot = picture.indexOf(u'.');
    return groupingLiteral(dot < 0 ? picture : picture.left(dot));
}

double picturedValue(double value, const QString& picture)
{
    if (!std::isfinite(value) || !hasPlaceholder(picture))
        return value;
    const double rounded = QString::number(std::fabs(value), 'f', decimalsOf(picture)).toDouble();
    return value < 0 && rounded != 0.0 ? -rounded : rounded;
}

QString formatPicture(double value, const QString& picture, const FormatSettings& fs)
{
    if (!std::isfinite(value))
        return generalFormat(value, fs);
    if (!hasPlaceholder(picture))
        return generalFormat(value, fs);

    const int dot = picture.indexOf(u'.');
    const QString intPic = dot < 0 ? picture : picture.left(dot);
    const QString fracPic = dot < 0 ? QString() : picture.mid(dot + 1);
    const int decimals = decimalsOf(picture);

    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    const QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    bool nonZero = false;
    for (QChar c : digits)
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    const bool negative = value < 0 && nonZero;

    // Integer digits to print: the significant ones, padded with zeros up to
    // the number of placeholders from the first "0" to the right end.
    QString sig = intDigits;
    while (!sig.isEmpty() && sig.front() == u'0')
        sig.remove(0, 1);
    int placeholders = 0;
    int forced = 0;
    for (QChar c : intPic) {
        if (isPlaceholder(c)) {
            ++placeholders;
            if (c == u'0' || forced > 0)
                ++forced;
        }
    }
    while (sig.size() < forced)
        sig.prepend(u'0');

    // Literals before the first and after the last placeholder always print.
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < intPic.size(); ++i) {
        if (isPlaceholder(intPic[i])) {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    }
    QString prefix = firstPh < 0 ? intPic : intPic.left(firstPh);
    QString suffix = lastPh < 0 ? QString() : intPic.mid(lastPh + 1);

    QString intText;
    if (sig.size() > placeholders) {
        const QChar gap = groupingLiteral(intPic);
        if (!gap.isNull()) {
            intText = sig;
            for (int i = intText.size() - 3; i > 0; i -= 3)
                intText.insert(i, gap);
        } else {
            // The extra digits stand where the first placeholder is; with no
            // integer placeholder at all (".00") they all stand before the
            // decimal separator.
            const QString extra = sig.left(sig.size() - placeholders);
            sig = sig.mid(extra.size());
            int d = 0;
            intText = extra;
            for (int i = firstPh; firstPh >= 0 && i <= lastPh; ++i)
                intText += isPlaceholder(intPic[i]) ? sig[d++] : intPic[i];
        }
    } else if (firstPh >= 0) {
        // Fill from the right; a gap prints only when a digit stands left of it.
        int remaining = sig.size();
        QString out;
        for (int i = lastPh; i >= firstPh; --i) {
            if (isPlaceholder(intPic[i])) {
                if (remaining > 0)
                    out.prepend(sig[--remaining]);
            } else if (remaining > 0) {
                out.prepend(intPic[i]);
            }
        }
        intText = out;
    }

    // Fraction: "0" always, "#" only up to the last significant decimal.
    QString fracText;
    if (decimals > 0) {
        int lastSignificant = -1;
        for (int i = 0; i < fracDigits.size(); ++i)
            if (fracDigits[i] != u'0')
                lastSignificant = i;
        int d = 0;
        bool anyDigit = false;
        for (QChar c : fracPic) {
            if (isPlaceholder(c)) {
                if (c == u'0' || d <= lastSignificant) {
                    fracText += fracDigits[d];
                    anyDigit = true;
                }
                ++d;
            } else {
                fracText += c;
            }
        }
        if (anyDigit)
            fracText.prepend(fs.decimalSeparator);
    } else {
        fracText = fracPic; // literals after a point with no placeholder
    }

    return prefix + (negative ? QStringLiteral("-") : QString()) + intText + suffix + fracText;
}

} // namespace common

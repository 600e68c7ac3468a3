#include "common/NumberText.h"

#include <charconv>
#include <cmath>

namespace common {

namespace {

// Decimal digits of a magnitude (no sign, no trailing zero) and the power
// of ten of the first one: 1234.5 gives "12345" and 3.
struct Digits {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Reads what std::to_chars writes in scientific form.
bool parseScientific(const char* p, const char* end, Digits& d)
{
    d.count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (d.count == int(sizeof d.digits))
            return false;
        d.digits[d.count++] = *p;
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    if (p == end)
        return false;
    ++p;
    if (p < end && *p == '+')
        ++p;
    return std::from_chars(p, end, d.exponent).ec == std::errc();
}

// The shortest digits that read back as `value`; false for zero, a
// subnormal or a value that is not finite.
bool shortestDigits(double value, Digits& d)
{
    if (!std::isnormal(value))
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    return r.ec == std::errc() && parseScientific(buf, r.ptr, d);
}

// The digits of `value` rounded to 15 significant ones as the general
// conversion rounds them. Up to 15 shortest digits, every decimal of that
// many digits reads back as itself, so the rounding of the exact binary
// value gives these digits. Beyond, std::to_chars rounds the exact value
// correctly too, an exact half to even where the general conversion goes
// away from zero; an exact half has 16 shortest digits ending in 5, and only
// then is the general conversion asked. False as well when shortestDigits()
// is.
bool generalDigits(double value, Digits& d)
{
    if (!shortestDigits(value, d))
        return false;
    if (d.count <= 15)
        return true;
    if (d.count == 16 && d.digits[15] == '5')
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    return r.ec == std::errc() && parseScientific(buf, r.ptr, d);
}

// Appends the digits of `s` written without exponent, with `decimals`
// decimals at least (zeros added).
void appendFixed(QString& out, const Digits& s, int decimals, QChar point)
{
    if (s.exponent < 0) {
        out += u'0';
    } else {
        for (int i = 0; i <= s.exponent; ++i)
            out += QLatin1Char(i < s.count ? s.digits[i] : '0');
    }
    const int written = std::max(0, s.count - std::max(0, s.exponent + 1));
    const int fraction = std::max(decimals, written + std::max(0, -s.exponent - 1));
    if (fraction == 0)
        return;
    out += point;
    int printed = 0;
    for (int i = -1; i > s.exponent && printed < fraction; --i, ++printed)
        out += u'0';
    for (int i = std::max(0, s.exponent + 1); i < s.count; ++i, ++printed)
        out += QLatin1Char(s.digits[i]);
    for (; printed < fraction; ++printed)
        out += u'0';
}

} // namespace

QString generalNumberText(double value, QChar decimalSeparator)
{
    Digits s;
    if (!generalDigits(value, s)) {
        QString text = QString::number(value, 'g', 15);
        if (decimalSeparator != u'.')
            text.replace(u'.', decimalSeparator);
        return text;
    }
    QString out;
    out.reserve(24);
    if (value < 0)
        out += u'-';
    if (s.exponent < -4 || s.exponent >= 15) {
        out += QLatin1Char(s.digits[0]);
        if (s.count > 1) {
            out += decimalSeparator;
            for (int i = 1; i < s.count; ++i)
                out += QLatin1Char(s.digits[i]);
        }
        out += u'e';
        out += s.exponent < 0 ? u'-' : u'+';
        const int e = std::abs(s.exponent);
        if (e >= 100)
            out += QLatin1Char(char('0' + e / 100));
        out += QLatin1Char(char('0' + e / 10 % 10));
        out += QLatin1Char(char('0' + e % 10));
        return out;
    }
    appendFixed(out, s, 0, decimalSeparator);
    return out;
}

QString fixedNumberText(double magnitude, int decimals)
{
    Digits s;
    if (magnitude <= 0.0 || magnitude >= 1e15 || decimals < 0 || decimals > 15 || !shortestDigits(magnitude, s))
        return QString::number(magnitude, 'f', decimals);
    const int fraction = s.count - 1 - s.exponent;   // digits after the point
    if (fraction > decimals) {
        // Rounded: std::to_chars rounds the exact value correctly, an exact
        // half to even where the general conversion goes away from zero; an
        // exact half ends its shortest digits with the 5 just past the
        // decimals asked for.
        if (fraction == decimals + 1 && s.digits[s.count - 1] == '5')
            return QString::number(magnitude, 'f', decimals);
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals);
        if (r.ec != std::errc())
            return QString::number(magnitude, 'f', decimals);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    // Not rounded: the shortest digits padded with zeros, while they keep
    // within the 15 digits that read back as themselves.
    if (std::max(s.exponent + 1, 1) + decimals > 15)
        return QString::number(magnitude, 'f', decimals);
    QString out;
    out.reserve(s.exponent + decimals + 4);
    appendFixed(out, s, decimals, u'.');
    return out;
}

} // namespace common

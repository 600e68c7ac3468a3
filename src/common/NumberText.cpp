#include "common/NumberText.h"

#include <charconv>
#include <cmath>

namespace common {

namespace {

// The shortest decimal digits that read back as `value` (no sign, no
// trailing zero) and the power of ten of the first one: 1234.5 gives
// "12345" and 3. False when there are more than 15 of them or the value is
// zero, subnormal or not finite. Up to 15 digits, every decimal of that many
// significant digits reads back as itself, so rounding the exact binary value
// to 15 digits (or to fewer decimals that keep within 15 digits) gives these
// digits padded with zeros, never a tie: the caller may print them as the
// general conversion would.
struct Shortest {
    char digits[17];
    int count = 0;
    int exponent = 0;
};

bool shortestDigits(double value, Shortest& s)
{
    if (!std::isnormal(value))
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (s.count == 15)
            return false;
        s.digits[s.count++] = *p;
    }
    if (p == r.ptr)
        return false;
    ++p;
    if (p < r.ptr && *p == '+')
        ++p;
    return std::from_chars(p, r.ptr, s.exponent).ec == std::errc();
}

// Appends the digits of `s` written without exponent, with `decimals`
// decimals at least (zeros added).
void appendFixed(QString& out, const Shortest& s, int decimals, QChar point)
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
    Shortest s;
    if (!shortestDigits(value, s)) {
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
    Shortest s;
    // Digits after the point that the shortest form has; more than asked
    // for means real rounding, and more than 15 digits in all may round the
    // exact binary value differently: both are left to the general conversion.
    if (magnitude <= 0.0 || decimals < 0 || decimals > 15 || !shortestDigits(magnitude, s)
        || s.count - 1 - s.exponent > decimals || std::max(s.exponent + 1, 1) + decimals > 15)
        return QString::number(magnitude, 'f', decimals);
    QString out;
    out.reserve(s.exponent + decimals + 4);
    appendFixed(out, s, decimals, u'.');
    return out;
}

} // namespace common

#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace common {

namespace {

// Adds one unit in the last digit of the text [begin, end) made of digits
// and at most one point; false when the carry runs off the first digit
// (all nines), which the caller writes as a leading 1.
bool roundUp(char* begin, char* end)
{
    for (char* p = end; p != begin;) {
        --p;
        if (*p == '.')
            continue;
        if (*p != '9') {
            ++*p;
            return true;
        }
        *p = '0';
    }
    return false;
}

// Rounding to a number of digits as the general conversion does it: the
// exact binary value rounded to nearest, an exact half away from zero.
// std::to_chars writes the exact value correctly rounded, so it is asked for
// two digits more: their "50" may stand for an exact half or for a value
// just off it, and only then is the general conversion needed; below "50"
// the value is rounded down, above it up.
enum class Tail { Down, Up, Unsure };

Tail tailOf(const char* lastTwo)
{
    if (lastTwo[0] == '5' && lastTwo[1] == '0')
        return Tail::Unsure;
    return lastTwo[0] >= '5' ? Tail::Up : Tail::Down;
}

// |value| rounded to 15 significant digits: the digits without trailing
// zeros and the power of ten of the first one. False for zero, a value that
// is not finite, or a possible exact half.
struct Digits {
    char digits[20];
    int count = 0;
    int exponent = 0;
};

bool generalDigits(double value, Digits& d)
{
    if (!std::isfinite(value) || value == 0.0)
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
    if (r.ec != std::errc() || buf[1] != '.')
        return false;
    // "d.dddddddddddddddde+XX": 17 digits.
    char* digits = d.digits;
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 16);
    const char* e = buf + 18;
    if (e >= r.ptr || *e != 'e')
        return false;
    ++e;
    if (*e == '+')
        ++e;
    if (std::from_chars(e, r.ptr, d.exponent).ec != std::errc())
        return false;
    const Tail tail = tailOf(digits + 15);
    if (tail == Tail::Unsure)
        return false;
    d.count = 15;
    if (tail == Tail::Up && !roundUp(digits, digits + 15)) {
        digits[0] = '1';   // 9.99...9 became 10
        ++d.exponent;
    }
    while (d.count > 1 && digits[d.count - 1] == '0')
        --d.count;
    return true;
}

QString latin1(const char* text, qsizetype size, QChar point)
{
    QString out = QString::fromLatin1(text, size);
    if (point != u'.') {
        for (QChar& c : out)
            if (c == u'.')
                c = point;
    }
    return out;
}

} // namespace

QString generalNumberText(double value, QChar decimalSeparator)
{
    Digits d;
    if (!generalDigits(value, d)) {
        QString text = QString::number(value, 'g', 15);
        if (decimalSeparator != u'.')
            text.replace(u'.', decimalSeparator);
        return text;
    }
    char out[48];
    char* o = out;
    if (value < 0)
        *o++ = '-';
    if (d.exponent < -4 || d.exponent >= 15) {
        *o++ = d.digits[0];
        if (d.count > 1) {
            *o++ = '.';
            std::memcpy(o, d.digits + 1, size_t(d.count - 1));
            o += d.count - 1;
        }
        *o++ = 'e';
        *o++ = d.exponent < 0 ? '-' : '+';
        const int e = std::abs(d.exponent);
        if (e >= 100)
            *o++ = char('0' + e / 100);
        *o++ = char('0' + e / 10 % 10);
        *o++ = char('0' + e % 10);
    } else if (d.exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > d.exponent; --i)
            *o++ = '0';
        std::memcpy(o, d.digits, size_t(d.count));
        o += d.count;
    } else {
        for (int i = 0; i <= d.exponent; ++i)
            *o++ = i < d.count ? d.digits[i] : '0';
        if (d.count > d.exponent + 1) {
            *o++ = '.';
            std::memcpy(o, d.digits + d.exponent + 1, size_t(d.count - d.exponent - 1));
            o += d.count - d.exponent - 1;
        }
    }
    return latin1(out, o - out, decimalSeparator);
}

int fixedNumberChars(double magnitude, int decimals, char* out)
{
    if (!(magnitude > 0.0 && magnitude < 1e15) || decimals < 0 || decimals > 15)
        return -1;
    // One more place for a carry into a new leading digit.
    char buf[48];
    char* text = buf + 1;
    const auto r = std::to_chars(text, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals + 2);
    if (r.ec != std::errc())
        return -1;
    char* end = r.ptr - 2;
    const Tail tail = tailOf(end);
    if (tail == Tail::Unsure)
        return -1;
    if (decimals == 0)
        --end;   // the point
    if (tail == Tail::Up && !roundUp(text, end))
        *--text = '1';
    const int length = int(end - text);
    std::memcpy(out, text, size_t(length));
    return length;
}

QString fixedNumberText(double magnitude, int decimals)
{
    char buf[48];
    const int length = fixedNumberChars(magnitude, decimals, buf);
    return length < 0 ? QString::number(magnitude, 'f', decimals) : QString::fromLatin1(buf, length);
}

} // namespace common

/*
 * Guarded int32 conversions and arithmetic: each function works in a wider type, then narrows
 * through the same int32 bounds, raising RangeError or, for text, ConvertError. The checked
 * arithmetic first detects 64-bit overflow and then narrows with toInt32, so the two failures
 * carry different messages. StrToInt only wraps tryStrToInt, which does all the parsing and never
 * throws.
 */
#include "common/Rounding.h"
#include "common/Errors.h"

#include <cmath>
#include <limits>

namespace common {

namespace {
// The int32 bounds are held as 64-bit values, so comparing them with int64 and double arguments
// needs no narrowing.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
} // namespace

int R(double value)
{
    if (!std::isfinite(value))
        throw RangeError(msg::rangeCheck());
    // nearbyint honours the default rounding mode, round-half-even.
    const double r = std::nearbyint(value);
    // The bounds are tested on the rounded value: 2147483647.4 gives 2147483647 and passes, while
    // 2147483647.5 rounds to the even 2147483648 and raises.
    if (r < static_cast<double>(kMin) || r > static_cast<double>(kMax))
        throw RangeError(msg::rangeCheck());
    return static_cast<int>(r);
}

int toInt32(std::int64_t value)
{
    if (value < kMin || value > kMax)
        throw RangeError(msg::rangeCheck());
    return static_cast<int>(value);
}

int checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    // A sum that fits 64 bits but not 32, such as 2147483647 + 1, passes this test and raises
    // RangeError with the range message in toInt32 instead.
    if (__builtin_add_overflow(a, b, &r))
        throw RangeError(msg::integerOverflow());
    return toInt32(r);
}

int checkedSub(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        throw RangeError(msg::integerOverflow());
    return toInt32(r);
}

int checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        throw RangeError(msg::integerOverflow());
    return toInt32(r);
}

bool tryStrToInt(const QString& text, int& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    qlonglong v = 0;
    int i = 0;
    bool negative = false;
    // Only one leading sign is taken: "+-5" leaves "-5" in rest, which then fails the digit test.
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    const QStringView rest = QStringView(t).mid(i);
    if (rest.isEmpty())
        return false;
    // The sign comes before the hexadecimal prefix, so "-$1F" gives -31.
    if (rest.startsWith(u'$') || rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QStringView hex = rest.startsWith(u'$') ? rest.mid(1) : rest.mid(2);
        if (hex.isEmpty())
            return false;
        for (QChar c : hex) {
            const bool xdigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                || (c >= u'A' && c <= u'F');
            if (!xdigit)
                return false;
        }
        v = hex.toLongLong(&ok, 16);
    } else {
        for (QChar c : rest)
            if (c < u'0' || c > u'9')
                return false;
        v = rest.toLongLong(&ok, 10);
    }
    // With every character already checked as a digit, ok is false only when the digits overflow
    // 64 bits.
    if (!ok)
        return false;
    if (negative)
        v = -v;
    // The range is tested after the sign is applied: "-2147483648" passes as kMin, while
    // "2147483648" fails.
    if (v < kMin || v > kMax)
        return false;
    out = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!tryStrToInt(text, v))
        throw ConvertError(msg::notAnInteger(text));
    return v;
}

} // namespace common

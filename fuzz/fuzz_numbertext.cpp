// Number texts: the first 8 bytes are the value (any double, NaN and
// infinities included), the next byte the decimals. The fast writers must
// give exactly Qt's own general and fixed conversions, and the character
// writer must stay within its 48 characters.
#include "FuzzSupport.h"

#include "common/NumberText.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double value = 0.0;
    if (size < sizeof value + 1)
        return 0;
    std::memcpy(&value, data, sizeof value);
    const int decimals = data[sizeof value] % 20;
    const QString general = common::generalNumberText(value, u',');
    QString expected = QString::number(value, 'g', 15);
    expected.replace(u'.', u',');
    if (general != expected)
        fuzz::broken("general text differs from Qt's", QString::number(value, 'g', 17) + QStringLiteral(" -> ") + general
                                                          + QStringLiteral(" / ") + expected);
    if (!std::isfinite(value))
        return 0;
    const double magnitude = std::fabs(value);
    const QString fixed = common::fixedNumberText(magnitude, decimals);
    if (fixed != QString::number(magnitude, 'f', decimals))
        fuzz::broken("fixed text differs from Qt's", QString::number(magnitude, 'g', 17) + QStringLiteral(" %1 -> ").arg(decimals) + fixed);
    char out[64];
    std::memset(out, 0x7F, sizeof out);
    const int n = common::fixedNumberChars(magnitude, decimals, out);
    if (n > 48)
        fuzz::broken("fixed characters beyond their buffer", QString::number(magnitude, 'g', 17));
    for (int i = 48; i < int(sizeof out); ++i)
        if (out[i] != 0x7F)
            fuzz::broken("fixed characters written past 48", QString::number(magnitude, 'g', 17));
    return 0;
}

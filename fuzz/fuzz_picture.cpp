// Number pictures: the first 8 bytes are the value (any double, NaN and
// infinities included), the rest is the picture as UTF-8.
#include "FuzzSupport.h"

#include "common/NumberPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double value = 0.0;
    if (size < sizeof value)
        return 0;
    std::memcpy(&value, data, sizeof value);
    const QString picture = fuzz::text(data + sizeof value, size - sizeof value);
    common::FormatSettings fs;
    fs.decimalSeparator = u',';
    const QString out = common::formatPicture(value, picture, fs);

    // A finite value whose picture has only placeholders, spaces and one
    // point prints every integer digit: none may be lost or invented.
    bool plain = std::isfinite(value) && std::fabs(value) < 1e15 && picture.size() < 40;
    int decimals = 0;
    bool afterPoint = false;
    for (QChar c : picture) {
        if (c == u'.' && !afterPoint)
            afterPoint = true;
        else if (c == u'#' || c == u'0')
            decimals += afterPoint ? 1 : 0;
        else if (c != u' ')
            plain = false;
    }
    if (plain && decimals == 0 && (picture.contains(u'#') || picture.contains(u'0'))) {
        const double rounded = std::round(std::fabs(value));
        QString digits;
        for (QChar c : out)
            if (c.isDigit())
                digits += c;
        const QString expected = rounded == 0.0 ? QString() : QString::number(rounded, 'f', 0);
        QString significant = digits;
        while (significant.startsWith(u'0'))
            significant.remove(0, 1);
        const qsizetype placeholders = picture.count(u'#') + picture.count(u'0');
        if (significant != expected || digits.size() > std::max(expected.size(), placeholders))
            fuzz::broken("picture lost or invented digits",
                         picture + QStringLiteral(" / ") + QString::number(value, 'g', 17)
                             + QStringLiteral(" -> ") + out);
    }
    return 0;
}

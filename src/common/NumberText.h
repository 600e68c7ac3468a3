#pragma once
#include <QChar>
#include <QString>

namespace common {

// QString::number(value, 'g', 15), with `decimalSeparator` for the point:
// up to 15 significant digits, trailing zeros dropped, an exponent below
// 1e-4 and from 1e15 on. The figures of a report are mostly short decimals,
// which are written here from their shortest digits at a fraction of the
// general conversion's cost; the text is the same for every value.
QString generalNumberText(double value, QChar decimalSeparator = u'.');

// QString::number(magnitude, 'f', decimals) for a magnitude >= 0, written
// the same cheaper way when its shortest digits need no rounding.
QString fixedNumberText(double magnitude, int decimals);

} // namespace common

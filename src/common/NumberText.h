#pragma once
#include <QChar>
#include <QString>

namespace common {

// QString::number(value, 'g', 15), with `decimalSeparator` for the point:
// up to 15 significant digits, trailing zeros dropped, an exponent below
// 1e-4 and from 1e15 on. Written through std::to_chars at a fraction of the
// general conversion's cost (a report writes a figure per cell); the text is
// the same for every value, exact halves included.
QString generalNumberText(double value, QChar decimalSeparator = u'.');

// QString::number(magnitude, 'f', decimals) for a magnitude >= 0, written
// the same cheaper way.
QString fixedNumberText(double magnitude, int decimals);
// The same in `out`, which holds 48 characters: the number of characters
// written, or -1 when only QString::number() can write it.
int fixedNumberChars(double magnitude, int decimals, char* out);

} // namespace common

#pragma once
#include "common/FormatSettings.h"
#include <QString>

namespace common {

// Formats a number with a picture such as "### ###", "### ##0.00" or
// "### ###.00 €":
//  - "#" is a digit shown only when significant, "0" a digit always shown
//    (a "0" forces every integer digit to its right too);
//  - the first "." marks the decimal separator, printed as the locale's; the
//    placeholders after it fix the number of decimals (the value is rounded
//    half away from zero), trailing "#" decimals drop their zeros;
//  - every other character is printed unchanged, with one rule: a literal that
//    stands between two integer placeholders (a thousands gap) is printed only
//    when a digit is printed to its left, so 12 gives "12", not "    12";
//  - digits beyond the picture's integer placeholders are printed too; when
//    the picture groups its integer digits (a literal every three
//    placeholders), the extra digits are grouped the same way
//    (1234567890 with "### ###" gives "1 234 567 890");
//  - a negative value gets "-" right before its first printed digit or
//    separator; a value that rounds to zero is not negative.
// With no "#" or "0" at all the picture is ignored and the value printed with
// the locale's decimal separator and up to 15 significant digits.
QString formatPicture(double value, const QString& picture,
                      const FormatSettings& fs = formatSettings());

// How a picture is made, as formatPicture() reads it.
struct PictureShape {
    QString text;
    bool anyPlaceholder = false;  // a "#" or "0" somewhere
    QString intPic;               // before the first "."
    QString fracPic;              // after it
    int decimals = 0;             // placeholders after the "."
    int placeholders = 0;         // integer placeholders
    int forced = 0;               // integer digits always printed (from the first "0" on)
    int firstPh = -1;             // first and last integer placeholder in intPic
    int lastPh = -1;
    // The literal between groups of three integer digits ("### ##0.00"
    // gives ' '), a null QChar when the picture does not group them.
    QChar gap;
};
PictureShape pictureShape(const QString& picture);

// The number that formatPicture() prints for `value`: rounded to the
// picture's decimals as formatPicture() rounds it (a result of zero is never
// negative); `value` unchanged when the picture has no "#" or "0".
double picturedValue(double value, const QString& picture);

} // namespace common

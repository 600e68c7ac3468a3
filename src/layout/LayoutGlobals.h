#pragma once
#include <QString>

namespace layout {

// Screen pixels per millimetre (pixels per inch / 25.4), computed again each
// time a layout window is created. Every conversion between millimetres and
// pixels in the layout window uses it (3.7795… at 96 pixels per inch).
extern double PixelsPerMillimetre;

// Name of the definition being opened, read when the layout is loaded.
// Creating a layout window empties it; the opening sequence sets it after.
extern QString CurrentReportName;

} // namespace layout

/*
 * Defines the layout window's shared screen scale and current definition name.
 */
#include "layout/LayoutGlobals.h"

namespace layout {

double PixelsPerMillimetre = 96.0 / 25.4;
QString CurrentReportName;

} // namespace layout

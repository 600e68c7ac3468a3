#pragma once

namespace common {

// Screen measures read by the windows. Tests fix them so that pixel
// arithmetic is checked at a known resolution (96 pixels per inch).

// Logical pixels per inch of the primary screen (96 when there is none).
double screenPixelsPerInch();
// Height of the primary screen in pixels (1024 when there is none).
int screenHeight();

// Fixes the values returned above; a value <= 0 goes back to the real screen.
void setScreenOverride(double pixelsPerInch, int height);

} // namespace common

#pragma once
#include <QSize>

namespace page {
class PageValues;
}

namespace layout {

// Pixel arithmetic of the layout window, free of widgets. Lengths in mm are
// turned into px by R(mm × ppm) (nearest, halves to even); the sums and
// differences of px are taken in 64 bits and must fit 32 bits, else
// common::RangeError. Everything is computed before anything is applied, so a
// value that does not fit leaves the window as it was.

// Where the ruler strips and the three margin markers go for given page values.
struct MarkerPlacement {
    int panelTopWidth;    // page width + the 20 px ruler corner
    int panelLeftHeight;  // page height
    int topMarkerTop;     // centre on the top margin line
    int leftMarkerLeft;   // centre on the left margin line
    int rightMarkerLeft;  // centre on the right margin line
};

MarkerPlacement placeMarkers(const page::PageValues& values, double ppm, QSize pageSize,
                             QSize topMarkerSize, QSize sideMarkerSize);

// Where the grid and the title edit go. The title edit's width depends on its
// own current width: wider than the band, it shrinks to the band less 4 px;
// otherwise it goes back to 530 px. It is then centred in the band.
struct GridPlacement {
    int gridTop;      // just under the two bands, on the title band's last row
    int gridLeft;     // on the left margin
    int gridWidth;    // the printable width
    int titleWidth;
    int titleLeft;
};

GridPlacement placeGrid(const page::PageValues& values, double ppm, int headerBandHeight,
                        int titleBandHeight, int titleBandWidth, int titleEditWidth);

// Width the title edit takes back when it fits its band, px.
constexpr int DefaultTitleWidth = 530;

enum class MarkerKind { Top, Left, Right };

// Whether a marker may follow the pointer to `mm` (its position on the page,
// mm from the top edge for the top marker, from the left edge otherwise).
// Margins stay at least `minimumMargin`, the printable width at least
// `minimumWidth` against the other side's current margin; a value exactly at
// a limit is accepted. The top marker may go below the bottom margin, but not
// past the page's bottom edge.
bool markerMayMove(MarkerKind kind, double mm, const page::PageValues& values,
                   double minimumMargin, double minimumWidth);

} // namespace layout

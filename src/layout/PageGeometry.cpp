/*
 * Computes, without touching any widget, where the layout window puts its ruler strips, margin
 * markers, grid and title edit, and whether a dragged marker may move. Each function takes page
 * values in mm and a ppm scale and returns plain numbers or a yes/no for the caller to apply. They
 * share no state, so they can be called in any order.
 */
#include "layout/PageGeometry.h"

#include "common/Rounding.h"
#include "page/PageValues.h"

namespace layout {

using common::R;
using common::checkedAdd;
using common::checkedSub;
using common::half;

MarkerPlacement placeMarkers(const page::PageValues& v, double ppm, QSize pageSize,
                             QSize topMarkerSize, QSize sideMarkerSize)
{
    MarkerPlacement m;
    // The sum goes through checkedAdd, so a page width too large for 32 bits throws before any
    // placement is returned.
    m.panelTopWidth = checkedAdd(pageSize.width(), 20);
    m.panelLeftHeight = pageSize.height();
    // Example at 96 dpi (ppm ≈ 3.7795): a 10 mm top margin gives R(37.795) = 38 px, less half the
    // marker's height.
    m.topMarkerTop = checkedSub(R(v.topMargin() * ppm), half(topMarkerSize.height()));
    m.leftMarkerLeft = checkedSub(R(v.leftMargin() * ppm), half(sideMarkerSize.width()));
    // The right margin line is taken in mm before rounding.
    m.rightMarkerLeft = checkedSub(R((v.width() - v.rightMargin()) * ppm),
                                   half(sideMarkerSize.width()));
    return m;
}

GridPlacement placeGrid(const page::PageValues& v, double ppm, int headerBandHeight,
                        int titleBandHeight, int titleBandWidth, int titleEditWidth)
{
    GridPlacement g;
    // Summed in 64 bits, then narrowed by toInt32, which throws if it does not fit. Example: 38 px
    // margin + 40 + 31 − 1 = 108, so the grid's top row lies on the title band's last row.
    const std::int64_t top = std::int64_t(R(v.topMargin() * ppm)) + titleBandHeight
                             + headerBandHeight - 1;
    g.gridTop = common::toInt32(top);
    g.gridLeft = R(v.leftMargin() * ppm);
    // Example: 210 − 10 − 10 = 190 mm × 3.7795 = 718.1, so the grid is 718 px wide.
    g.gridWidth = R((v.width() - v.leftMargin() - v.rightMargin()) * ppm);
    // Compared with the edit's current width, not with 530: a band narrower
    // than 530 but wider than the edit gives 530 back, wider than the band.
    g.titleWidth = titleEditWidth > titleBandWidth ? checkedSub(titleBandWidth, 4)
                                                   : DefaultTitleWidth;
    // Example: band 718 px, edit 600 px gives width 530 and left (718 − 530) / 2 = 94; edit 800 px
    // gives width 714 and left 2.
    g.titleLeft = checkedSub(titleBandWidth, g.titleWidth) / 2;  // truncated toward zero
    return g;
}

bool markerMayMove(MarkerKind kind, double mm, const page::PageValues& v, double minimumMargin,
                   double minimumWidth)
{
    switch (kind) {
    case MarkerKind::Top:
        // Top marker: accepted from minimumMargin up to the page length, both ends included.
        return !(mm < minimumMargin) && !(mm > v.length());
    case MarkerKind::Left:
        // Left marker: the printable width is measured to the current right margin line. Example:
        // width 210, right margin 10, minimumWidth 50 accepts mm up to 150.
        return !(mm < minimumMargin) && !((v.width() - v.rightMargin()) - mm < minimumWidth);
    case MarkerKind::Right:
        // Right marker: mm is the line's distance from the left edge, so its margin is width − mm.
        // Example: width 210, minimumMargin 5, left margin 10, minimumWidth 50 accepts 60 to 205.
        return !(v.width() - mm < minimumMargin) && !(mm - v.leftMargin() < minimumWidth);
    }
    // Reached only for a kind value outside the enum's three.
    return false;
}

} // namespace layout

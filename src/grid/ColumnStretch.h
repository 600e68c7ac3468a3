#pragma once
#include <vector>

namespace grid {

// One column taking part in stretching: its width when stretching began and
// its limits in pixels (-1: no limit).
struct StretchItem {
    int base = 0;
    int min = -1;
    int max = -1;
};

// Shares `total` pixels among `items` in proportion to their base widths,
// keeping each within its limits: a column held at a limit leaves the rest to
// be shared among the others. The widths add up to `total` unless the limits
// forbid it. When every base is 0 the free columns share equally. A negative
// total counts as 0. Runs in O(n) per pass, at most n passes.
std::vector<int> shareWidth(const std::vector<StretchItem>& items, int total);

} // namespace grid

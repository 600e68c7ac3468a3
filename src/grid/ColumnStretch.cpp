#include "grid/ColumnStretch.h"

#include <algorithm>
#include <cmath>

namespace grid {

namespace {

double lowerOf(const StretchItem& it) { return it.min >= 0 ? it.min : 0.0; }
double upperOf(const StretchItem& it) { return it.max >= 0 ? it.max : HUGE_VAL; }

} // namespace

std::vector<int> shareWidth(const std::vector<StretchItem>& items, int total)
{
    const std::size_t n = items.size();
    std::vector<int> out(n, 0);
    if (n == 0)
        return out;
    total = std::max(total, 0);

    // Proportional shares; columns pushed past a limit are held at it and the
    // rest shared again among the others. When the held columns would take
    // more than their share (net excess positive) only the minimum-bound ones
    // are held this pass, else only the maximum-bound ones: this keeps the
    // result independent of the order of the columns.
    std::vector<double> share(n, 0.0);
    std::vector<char> held(n, 0);
    double remaining = total;
    for (std::size_t pass = 0; pass <= n; ++pass) {
        double baseSum = 0;
        std::size_t freeCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!held[i]) {
                baseSum += std::max(items[i].base, 0);
                ++freeCount;
            }
        }
        if (freeCount == 0)
            break;
        double excess = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i])
                continue;
            const double raw = baseSum > 0 ? remaining * std::max(items[i].base, 0) / baseSum
                                            : remaining / freeCount;
            share[i] = raw;
            excess += std::clamp(raw, lowerOf(items[i]), upperOf(items[i])) - raw;
        }
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i])
                continue;
            const double raw = share[i];
            const bool underMin = raw < lowerOf(items[i]);
            const bool overMax = raw > upperOf(items[i]);
            if ((underMin && excess >= 0) || (overMax && excess <= 0)) {
                share[i] = underMin ? lowerOf(items[i]) : upperOf(items[i]);
                held[i] = 1;
                remaining -= share[i];
                changed = true;
            }
        }
        if (!changed)
            break;
    }

    // Round the free shares so that they add up exactly: each free column
    // gets the floor of its share and the pixels left go to the largest
    // fractions. Floor and ceiling of a share within integer limits stay
    // within them.
    std::vector<std::pair<double, std::size_t>> fractions;
    long long used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = std::max(share[i], 0.0);
        const double f = std::floor(s);
        out[i] = static_cast<int>(std::min(f, 2147483647.0));
        used += out[i];
        if (!held[i])
            fractions.emplace_back(s - f, i);
    }
    long long left = static_cast<long long>(total) - used;
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [frac, i] : fractions) {
        if (left <= 0)
            break;
        if (frac <= 0)
            break;
        if (items[i].max >= 0 && out[i] >= items[i].max)
            continue;
        ++out[i];
        --left;
    }
    return out;
}

} // namespace grid

/*
 * Holds the page's values in mm, checking each index and value before it is read or stored, and
 * keeps width and length paired with the orientation.
 */
#include "page/PageValues.h"

#include "common/Errors.h"

#include <cmath>
#include <utility>

namespace page {

namespace {

void checkIndex(int index)
{
    // Count (7) itself is out of range.
    if (index < 0 || index >= PageValues::Count)
        throw common::RangeError(common::msg::rangeCheck());
}

} // namespace

double PageValues::value(int index) const
{
    checkIndex(index);
    return m_values[std::size_t(index)];
}

void PageValues::setValue(int index, double mm)
{
    checkIndex(index);
    // NaN and infinities are refused so later pixel sums get finite input.
    if (!std::isfinite(mm))
        throw common::Error(QStringLiteral("Valeur de page incorrecte : ce n'est pas un nombre de millimètres"));
    m_values[std::size_t(index)] = mm;
}

void PageValues::setOrientation(Orientation orientation)
{
    // Without this check, setting the same orientation twice would swap width and length back.
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    std::swap(m_values[Width], m_values[Length]);
}

double PageValues::printableWidth() const
{
    // Not checked: margins wider than the page give a negative result.
    return m_values[Width] - m_values[LeftMargin] - m_values[RightMargin];
}

} // namespace page

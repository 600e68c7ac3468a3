#pragma once
#include <array>

namespace page {

enum class Orientation { Portrait, Landscape };

// The page's geometry: seven values in millimetres addressed by index, plus
// the orientation. Starts as portrait A4 with 10 mm margins. Switching the
// orientation exchanges width and length; the margins keep their values.
class PageValues {
public:
    enum Index {
        BottomMargin = 0,
        Length = 1,       // page height
        TopMargin = 2,
        Width = 3,
        LeftMargin = 4,
        RightMargin = 5,
        ColumnSpace = 6,  // space between columns
        Count = 7
    };

    // Value `index` in mm; an index outside 0..6 raises common::RangeError.
    double value(int index) const;
    // Sets value `index` in mm; a bad index raises common::RangeError, a
    // value that is not a finite number raises common::Error.
    void setValue(int index, double mm);

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);

    double width() const { return m_values[Width]; }
    double length() const { return m_values[Length]; }
    double topMargin() const { return m_values[TopMargin]; }
    double bottomMargin() const { return m_values[BottomMargin]; }
    double leftMargin() const { return m_values[LeftMargin]; }
    double rightMargin() const { return m_values[RightMargin]; }
    // Width minus left and right margins, in mm.
    double printableWidth() const;

    bool operator==(const PageValues&) const = default;

private:
    std::array<double, Count> m_values{10.0, 297.0, 10.0, 210.0, 10.0, 10.0, 0.0};
    Orientation m_orientation = Orientation::Portrait;
};

} // namespace page

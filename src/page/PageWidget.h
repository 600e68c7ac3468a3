#pragma once
#include "page/PageValues.h"

#include <QWidget>

namespace page {

class PageBand;
class PageHeaderBand;

// The on-screen page: a white sheet at screen scale (100 %) whose size in
// pixels is R(width × ppm) × R(length × ppm), following every change of the
// values or the orientation (794 × 1123 for portrait A4 at 96 dpi). It lays
// out two bands at the top margin across the printable width: the page
// header (31 px high) and directly below it the title band (40 px high, with
// a line along its top edge). They are laid out again whenever a value or
// the orientation changes.
//
// ppm is pixels per millimetre (screen pixels per inch / 25.4), given by the
// owner. Pixel values use banker's rounding and guarded 32-bit arithmetic:
// absurd values raise common::RangeError and leave the page as it was.
class PageWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderBandHeight = 31;
    static constexpr int TitleBandHeight = 40;

    explicit PageWidget(double pixelsPerMillimetre, QWidget* parent = nullptr);

    double pixelsPerMillimetre() const { return m_ppm; }
    void setPixelsPerMillimetre(double ppm);

    const PageValues& values() const { return m_values; }
    void setValues(const PageValues& values);
    double value(int index) const;
    void setValue(int index, double mm);
    Orientation orientation() const;
    void setOrientation(Orientation orientation);

    // m mm as pixels: R(m × ppm).
    int toPixels(double mm) const;
    // p px as mm, not rounded: p / ppm.
    double toMillimetres(double px) const;

    // Page size in pixels for the current values.
    QSize pageSize() const;

    PageHeaderBand* headerBand() const { return m_header; }
    PageBand* titleBand() const { return m_title; }

    // Lays the page and its bands out from the values (done on every change).
    void relayout();

signals:
    // The page was resized or its bands laid out again.
    void laidOut();

private:
    double m_ppm;
    PageValues m_values;
    PageHeaderBand* m_header;
    PageBand* m_title;
};

} // namespace page

/*
 * Shows the page at screen scale and places its header and title bands from the page values. Every
 * setter first computes the whole geometry for the new values with geometryFor, which throws on
 * overflow, then stores them and calls relayout, which applies the same geometry and emits
 * laidOut. A failing value thus leaves both the stored values and the widgets as they were.
 */
#include "page/PageWidget.h"
#include "page/PageBands.h"

#include "common/Errors.h"
#include "common/Rounding.h"

#include <cmath>

namespace page {

namespace {

// Pixel geometry of the page for given values; computed whole before any of
// it is applied, so a value that does not fit leaves the page untouched.
struct Geometry {
    QSize page;
    QRect header;
    QRect title;
};

Geometry geometryFor(const PageValues& v, double ppm)
{
    using common::R;
    Geometry g;
    // Negative lengths are clamped to 0 px. Example at ppm ≈ 3.7795: 210 mm gives 794 px, 297 mm
    // gives 1123 px.
    g.page = QSize(std::max(0, R(v.width() * ppm)), std::max(0, R(v.length() * ppm)));
    const int top = R(v.topMargin() * ppm);
    const int left = R(v.leftMargin() * ppm);
    // The printable width is taken in mm before rounding.
    const int width = std::max(0, R(v.printableWidth() * ppm));
    g.header = QRect(left, top, width, PageWidget::HeaderBandHeight);
    g.title = QRect(left, common::checkedAdd(top, PageWidget::HeaderBandHeight), width,
                    PageWidget::TitleBandHeight);
    // Right and bottom edges must fit too (QRect computes them in int).
    common::checkedAdd(left, width);
    common::checkedAdd(g.title.top(), PageWidget::TitleBandHeight);
    return g;
}

void checkPpm(double ppm)
{
    // !(ppm > 0) also rejects NaN.
    if (!(ppm > 0) || !std::isfinite(ppm))
        throw common::Error(QStringLiteral("Résolution d'écran incorrecte : %1 pixels par millimètre")
                                .arg(ppm));
}

} // namespace

PageWidget::PageWidget(double pixelsPerMillimetre, QWidget* parent)
    : QWidget(parent), m_ppm(pixelsPerMillimetre)
{
    // Checked before the bands exist, so a bad resolution fails construction with nothing built.
    checkPpm(pixelsPerMillimetre);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The bands are children of the page, which deletes them.
    m_header = new PageHeaderBand(this);
    m_title = new PageBand(this);
    m_title->setTopLine(true);
    relayout();
}

void PageWidget::setPixelsPerMillimetre(double ppm)
{
    checkPpm(ppm);
    // Geometry is checked at the new resolution before m_ppm changes.
    geometryFor(m_values, ppm);
    m_ppm = ppm;
    relayout();
}

void PageWidget::setValues(const PageValues& values)
{
    geometryFor(values, m_ppm);
    m_values = values;
    relayout();
}

double PageWidget::value(int index) const
{
    return m_values.value(index);
}

void PageWidget::setValue(int index, double mm)
{
    PageValues v = m_values;
    // Changed on a copy so that a bad index, value or geometry leaves m_values untouched.
    v.setValue(index, mm);
    setValues(v);
}

Orientation PageWidget::orientation() const
{
    return m_values.orientation();
}

void PageWidget::setOrientation(Orientation orientation)
{
    PageValues v = m_values;
    // Also on a copy: the swapped size is checked by setValues before it is kept.
    v.setOrientation(orientation);
    setValues(v);
}

int PageWidget::toPixels(double mm) const
{
    // Example: 10 mm × 3.7795 = 37.795, giving 38 px.
    return common::R(mm * m_ppm);
}

double PageWidget::toMillimetres(double px) const
{
    return px / m_ppm;
}

QSize PageWidget::pageSize() const
{
    // Recomputed from the values, not read from the widget's size.
    return geometryFor(m_values, m_ppm).page;
}

void PageWidget::relayout()
{
    const Geometry g = geometryFor(m_values, m_ppm);
    // A fixed size keeps a surrounding layout from stretching the page.
    setFixedSize(g.page);
    m_header->setGeometry(g.header);
    m_title->setGeometry(g.title);
    // Emitted after each layout, the constructor's included.
    emit laidOut();
}

} // namespace page

/*
 * A widget that shows one shared page as a sheet at a zoom factor, centred across and set kMargin
 * down from the top, on a grey background. setPage and setZoom resize the widget to sizeHint, so a
 * scroll area around it can scroll the whole sheet. paintEvent draws a shadow, then moves and
 * scales the painter so PagePainter draws the page and its highlights at the device's resolution.
 * mapFromPage repeats the same offset and scale, so its boxes fall where the items are painted.
 */
#include "report/PageView.h"

#include "report/Page.h"
#include "report/PagePainter.h"

#include <QPainter>

namespace report {

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    // The grey window colour fills everything outside the sheet, including the margins.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void PageView::setPage(std::shared_ptr<const Page> page)
{
    m_page = std::move(page);
    // Highlight indexes point into the items of the old page, so they are dropped here.
    m_highlights.clear();
    m_currentHighlight = -1;
    resize(sizeHint());
    update();
}

void PageView::setHighlights(QVector<int> items, int currentItem)
{
    if (items == m_highlights && currentItem == m_currentHighlight)
        return;
    m_highlights = std::move(items);
    m_currentHighlight = currentItem;
    update();
}

double PageView::sheetLeft() const
{
    // Example: a 1000 px wide widget and a 794 px sheet at zoom 1 give (1000 − 794) / 2 = 103; a
    // narrower widget falls back to kMargin.
    return std::max<double>(kMargin, (width() - sheetSize().width() * m_zoom) / 2);
}

QRectF PageView::mapFromPage(const QRectF& mm) const
{
    // Example at 96 dpi and zoom 1: k ≈ 3.78, so an item 10 mm from the left edge lands 37.8 px
    // right of sheetLeft().
    const double k = logicalDpiX() / 25.4 * m_zoom;  // px per mm at this zoom
    return {sheetLeft() + mm.x() * k, kMargin + mm.y() * k, mm.width() * k, mm.height() * k};
}

void PageView::setZoom(double zoom)
{
    // Fit factors computed for a tiny or empty viewport can be zero or negative; the clamp keeps
    // them between 0.05 and 8.
    m_zoom = std::clamp(zoom, 0.05, 8.0);
    resize(sizeHint());
    update();
}

QSizeF PageView::sheetSize() const
{
    // Without a page, a sheet of 210 × 297 mm is assumed.
    const double width = m_page ? m_page->width : 210.0;
    const double height = m_page ? m_page->height : 297.0;
    const double pxPerMm = logicalDpiX() / 25.4;
    return {width * pxPerMm, height * pxPerMm};
}

QSize PageView::sizeHint() const
{
    const QSizeF s = sheetSize() * m_zoom;
    return {int(s.width()) + 2 * kMargin, int(s.height()) + 2 * kMargin};
}

void PageView::paintEvent(QPaintEvent*)
{
    if (!m_page)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF s = sheetSize() * m_zoom;
    const double x = sheetLeft();
    // The shadow is filled before the transform, so its 3 px offset does not change with the zoom.
    painter.fillRect(QRectF(x + 3, kMargin + 3, s.width(), s.height()), QColor(0x50, 0x50, 0x50));
    // Translating before scaling keeps the offset in widget pixels, while the page's own
    // coordinates are scaled.
    painter.translate(x, kMargin);
    painter.scale(m_zoom, m_zoom);
    PagePainter::paint(painter, *m_page, true);
    PagePainter::paintHighlights(painter, *m_page, m_highlights, m_currentHighlight);
}

} // namespace report

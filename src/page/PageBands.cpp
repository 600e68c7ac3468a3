/*
 * Builds the white bands of the on-screen page: a plain band that can draw a line along its top
 * edge, and a header band that lays out its page-number and date labels. Both bands and both
 * labels go through paintWhite, so each fills an opaque white background with black text.
 */
#include "page/PageBands.h"

#include "common/FormatSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace page {

namespace {

void paintWhite(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(pal);
    // Without auto-fill the Window colour would not be painted and the parent would show through.
    w->setAutoFillBackground(true);
}

} // namespace

PageBand::PageBand(QWidget* parent) : QWidget(parent)
{
    paintWhite(this);
}

void PageBand::setTopLine(bool on)
{
    m_topLine = on;
    update();
}

void PageBand::paintEvent(QPaintEvent*)
{
    // Without the line nothing is drawn beyond the background fill.
    if (!m_topLine)
        return;
    QPainter p(this);
    // A 0-width pen is cosmetic: one device pixel whatever the scale.
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(0, 0, width() - 1, 0);
}

PageHeaderBand::PageHeaderBand(QWidget* parent) : PageBand(parent)
{
    QFont f = font();
    f.setPointSize(10);
    m_date = new QLabel(this);
    m_page = new QLabel(this);
    for (QLabel* l : {m_date, m_page}) {
        l->setFont(f);
        // The labels are filled white too, so they stay opaque over the band.
        paintWhite(l);
    }
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_page->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Page number at the left edge, date at the right edge, 4 px from the sides.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_page);
    // The stretch pushes the date against the right margin.
    row->addStretch(1);
    row->addWidget(m_date);
    // Today and page 1 are shown from creation, before any caller sets them.
    setDate(QDate::currentDate());
    setPageNumber(1);
}

void PageHeaderBand::setDate(const QDate& date)
{
    m_date->setText(QStringLiteral("Le : ") + date.toString(common::formatSettings().shortDateFormat));
}

void PageHeaderBand::setPageNumber(int number)
{
    m_page->setText(QStringLiteral("Page : ") + QString::number(number));
}

} // namespace page

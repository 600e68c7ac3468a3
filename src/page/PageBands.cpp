#include "page/PageBands.h"

#include "common/FormatSettings.h"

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
    if (!m_topLine)
        return;
    QPainter p(this);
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
        paintWhite(l);
    }
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_page->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setDate(QDate::currentDate());
    setPageNumber(1);
}

void PageHeaderBand::setDate(const QDate& date)
{
    m_date->setText(QStringLiteral("Le : ") + date.toString(common::formatSettings().shortDateFormat));
    m_date->adjustSize();
    resizeEvent(nullptr);
}

void PageHeaderBand::setPageNumber(int number)
{
    m_page->setText(QStringLiteral("Page : ") + QString::number(number));
    m_page->adjustSize();
    resizeEvent(nullptr);
}

void PageHeaderBand::resizeEvent(QResizeEvent*)
{
    // Page number at the left edge, date at the right edge, both centred
    // vertically; 4 px from the band's sides.
    constexpr int inset = 4;
    const QSize ps = m_page->sizeHint();
    const QSize ds = m_date->sizeHint();
    m_page->setGeometry(inset, (height() - ps.height()) / 2, ps.width(), ps.height());
    m_date->setGeometry(width() - inset - ds.width(), (height() - ds.height()) / 2, ds.width(),
                        ds.height());
}

} // namespace page

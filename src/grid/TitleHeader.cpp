#include "grid/TitleHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

namespace {
constexpr int kPadding = 4;      // px left and right of a title
constexpr int kArrowRoom = 14;   // px kept for the sort arrow
} // namespace

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TitleHeader::setLineColor(const QColor& color)
{
    m_lineColor = color;
    viewport()->update();
}

void TitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    painter->save();
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    const QColor fill = background.canConvert<QColor>() && background.value<QColor>().isValid()
        ? background.value<QColor>()
        : palette().color(QPalette::Button);
    painter->fillRect(rect, fill);
    painter->setPen(m_lineColor);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    QRect textRect = rect.adjusted(kPadding, 0, -kPadding, 0);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(rect.right() - kArrowRoom, rect.top(), kArrowRoom - 2, rect.height());
        arrow.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        textRect.setRight(textRect.right() - kArrowRoom);
    }
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font()).elidedText(title, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QFontMetrics fm(font());
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    return {fm.horizontalAdvance(title) + 2 * kPadding, fm.height() + 6};
}

} // namespace grid

#include "grid/TitleHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

namespace {
constexpr int kPadding = 4;      // px left and right of a title
constexpr int kArrowRoom = 14;   // px kept for the sort arrow
constexpr int kButtonWidth = 13; // px of the filter button
constexpr int kButtonGap = 2;    // px around the filter button
} // namespace

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TitleHeader::setLineColor(const QColor& color)
{
    m_lineColor = color;
    viewport()->update();
}

void TitleHeader::setFilterButtons(bool on)
{
    if (on == m_filterButtons)
        return;
    m_filterButtons = on;
    viewport()->update();
}

QRect TitleHeader::buttonIn(const QRect& section) const
{
    if (!m_filterButtons)
        return {};
    const int width = std::min(kButtonWidth, section.width() - 2 * kButtonGap);
    if (width <= 0)
        return {};
    return QRect(section.right() - kButtonGap - width + 1, section.top() + kButtonGap, width,
                 section.height() - 2 * kButtonGap - 1);
}

QRect TitleHeader::filterButtonRect(int logicalIndex) const
{
    if (!m_filterButtons || logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonIn(section);
}

bool TitleHeader::isFiltered(int logicalIndex) const
{
    return model() && model()->headerData(logicalIndex, orientation(), FilteredRole).toBool();
}

void TitleHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int logical = logicalIndexAt(p);
    // A press near a title edge stays a resize, even over the button.
    const int edge = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int right = logical >= 0 ? sectionViewportPosition(logical) + sectionSize(logical) : 0;
    if (event->button() == Qt::LeftButton && logical >= 0 && right - p.x() > edge
        && filterButtonRect(logical).contains(p)) {
        m_buttonPressed = true;
        event->accept();
        return;
    }
    m_buttonPressed = false;
    QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_buttonPressed) {
        // The list opens on release, so that the release does not fall on it.
        m_buttonPressed = false;
        const QPoint p = event->position().toPoint();
        const int logical = logicalIndexAt(p);
        event->accept();
        if (logical >= 0 && filterButtonRect(logical).contains(p))
            emit filterButtonClicked(logical);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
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
    const bool filtered = isFiltered(logicalIndex);
    const QRect button = buttonIn(rect);
    if (!button.isEmpty()) {
        // A filtered column's button is filled in the highlight colour.
        const QColor face = filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
        painter->fillRect(button, face);
        painter->setPen(m_lineColor);
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = button.adjusted(2, 2, -2, -2);
        const QColor ink = filtered ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
        arrow.palette.setColor(QPalette::ButtonText, ink);
        arrow.palette.setColor(QPalette::WindowText, ink);
        arrow.palette.setColor(QPalette::Text, ink);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
        textRect.setRight(button.left() - kButtonGap);
    }
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(textRect.right() - kArrowRoom + kPadding, rect.top(), kArrowRoom - 2, rect.height());
        arrow.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        textRect.setRight(textRect.right() - kArrowRoom);
    }
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    painter->setFont(font());
    painter->setPen(filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font()).elidedText(title, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QFontMetrics fm(font());
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    const int button = m_filterButtons ? kButtonWidth + 2 * kButtonGap : 0;
    return {fm.horizontalAdvance(title) + 2 * kPadding + button, fm.height() + 6};
}

} // namespace grid

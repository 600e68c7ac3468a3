/*
 * Paints every title section by hand and turns presses on a title's filter button into
 * filterButtonClicked() instead of a title click. partsIn() lays a section out into button, sort
 * marker and text. Painting, titleAsDrawn() and the button hit test all share that layout, through
 * partsIn() or buttonIn(). m_hovered, kept by the mouse handlers, and the model's FilteredRole
 * decide whether a button shows. m_buttonPressed carries a press on a button over to its release.
 */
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

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setMouseTracking(true);   // the button shows under the mouse
}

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
    // A section too narrow for the whole button gets a thinner one. A 30 px section gives min(13,
    // 26) = 13, a 10 px one gives 6, and 4 px or less gives an empty rectangle, so no button.
    const int width = std::min(kButtonWidth, section.width() - 2 * kButtonGap);
    if (width <= 0)
        return {};
    // right() is the last pixel, hence the +1. A section at x 100 that is 80 wide has right() 179,
    // so the button spans 165 to 177 and ends kButtonGap px short of the section's end. The height
    // stays clear of the bottom line.
    return QRect(section.right() - kButtonGap - width + 1, section.top() + kButtonGap, width,
                 section.height() - 2 * kButtonGap - 1);
}

bool TitleHeader::buttonShown(int logicalIndex) const
{
    return m_filterButtons && (logicalIndex == m_hovered || isFiltered(logicalIndex));
}

QRect TitleHeader::filterButtonRect(int logicalIndex) const
{
    // count() is checked first so that no out-of-range index reaches the other section queries.
    // The rectangle is in viewport coordinates because sectionViewportPosition() is.
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex) || !buttonShown(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonIn(section);
}

TitleHeader::TitleParts TitleHeader::partsIn(const QRect& section, int logicalIndex) const
{
    TitleParts parts;
    parts.text = section.adjusted(kPadding, 0, -kPadding, 0);
    if (buttonShown(logicalIndex))
        parts.button = buttonIn(section);
    if (!parts.button.isEmpty())
        parts.text.setRight(parts.button.left() - kButtonGap);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        // The marker overlaps the right padding: with the text ending at 160 it spans 150 to 161,
        // and the text then ends at 146.
        parts.arrow = QRect(parts.text.right() - kArrowRoom + kPadding, section.top(), kArrowRoom - 2,
                            section.height());
        parts.text.setRight(parts.text.right() - kArrowRoom);
    }
    return parts;
}

QString TitleHeader::elidedTitle(int logicalIndex, int width) const
{
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    // Elided in the header's own font, the font paintSection() draws in, so the cut fits the drawn
    // text.
    return QFontMetrics(font()).elidedText(title, Qt::ElideRight, width);
}

QString TitleHeader::titleAsDrawn(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    // Uses the same layout as painting, so the result follows hover and sort state just as the
    // painted title does.
    return elidedTitle(logicalIndex, partsIn(section, logicalIndex).text.width());
}

void TitleHeader::mouseMoveEvent(QMouseEvent* event)
{
    // logicalIndexAt() gives -1 off every section, which hides every unfiltered button.
    const int over = logicalIndexAt(event->position().toPoint());
    if (over != m_hovered) {
        m_hovered = over;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void TitleHeader::leaveEvent(QEvent* event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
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
    // The x just past the section's right end, in viewport coordinates; 0 when the press is off
    // every section.
    const int right = logical >= 0 ? sectionViewportPosition(logical) + sectionSize(logical) : 0;
    // Only a left press that lies inside a shown button and more than the grip margin from the
    // section's right end counts. Any other press goes to QHeaderView.
    if (event->button() == Qt::LeftButton && logical >= 0 && right - p.x() > edge
        && filterButtonRect(logical).contains(p)) {
        m_buttonPressed = true;
        // Accepted and not passed on, so the base class starts no sort or section drag.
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
        // The signal is raised only when the release is still over a shown button. A release
        // elsewhere drops the press with no signal and no title click.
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
    // A model colour is used only when it converts to a valid QColor; otherwise the palette's
    // button colour fills the section.
    const QColor fill = background.canConvert<QColor>() && background.value<QColor>().isValid()
        ? background.value<QColor>()
        : palette().color(QPalette::Button);
    painter->fillRect(rect, fill);
    painter->setPen(m_lineColor);
    // Only right and bottom lines are drawn: a section's left edge is the right line of the
    // section before it.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const TitleParts parts = partsIn(rect, logicalIndex);
    const bool filtered = isFiltered(logicalIndex);
    if (!parts.button.isEmpty()) {
        const QRect& button = parts.button;
        // A filtered column's button is filled in the highlight colour.
        const QColor face = filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
        painter->fillRect(button, face);
        painter->setPen(m_lineColor);
        // Shrunk by one so that the one-pixel outline falls inside the button rectangle.
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = button.adjusted(2, 2, -2, -2);
        const QColor ink = filtered ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
        // The ink is set on three roles, so the arrow takes it whichever of them the style draws
        // with.
        arrow.palette.setColor(QPalette::ButtonText, ink);
        arrow.palette.setColor(QPalette::WindowText, ink);
        arrow.palette.setColor(QPalette::Text, ink);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    }
    if (!parts.arrow.isEmpty()) {
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        arrow.rect = parts.arrow;
        arrow.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    painter->setFont(font());
    painter->setPen(filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText));
    painter->drawText(parts.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elidedTitle(logicalIndex, parts.text.width()));
    painter->restore();
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QFontMetrics fm(font());
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    // Room for the button is kept whenever buttons are on, shown or not, but none for the sort
    // marker. A title 50 px wide asks for 50 + 8 + 17 = 75 px.
    const int button = m_filterButtons ? kButtonWidth + 2 * kButtonGap : 0;
    return {fm.horizontalAdvance(title) + 2 * kPadding + button, fm.height() + 6};
}

} // namespace grid

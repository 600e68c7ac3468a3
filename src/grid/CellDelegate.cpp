#include "grid/CellDelegate.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include "common/ErrorHandler.h"

#include <QApplication>
#include <QPainter>

namespace grid {

CellDelegate::CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const GridColumn* col = m_grid->column(index.column());
    if (col && !col->wordWrap())
        option->features &= ~QStyleOptionViewItem::WrapText;
    else
        option->features |= QStyleOptionViewItem::WrapText;
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    CellPaint cell;
    cell.row = index.row();
    cell.column = index.column();
    cell.gridColumn = m_grid->column(index.column());
    cell.selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette& pal = opt.palette;
    if (cell.selected) {
        cell.background = pal.color(QPalette::Highlight);
        cell.text = pal.color(QPalette::HighlightedText);
    } else {
        const bool stripe = m_grid->options().testFlag(GridOption::RowStripes) && (cell.row % 2 == 1);
        cell.background = stripe ? m_grid->stripeColor() : pal.color(QPalette::Base);
        cell.text = pal.color(QPalette::Text);
    }
    if (const auto& hook = m_grid->cellPaintHandler()) {
        // A failing hook is reported once and then left out, so that a broken
        // hook cannot raise one message per painted cell.
        try {
            hook(cell);
        } catch (...) {
            m_grid->dropCellPaintHandler();
            common::handleCurrentException();
        }
    }

    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = cell.background;
    opt.palette.setColor(QPalette::Text, cell.text);
    opt.palette.setColor(QPalette::HighlightedText, cell.text);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const GridOptions o = m_grid->options();
    if (o & (GridOption::ColumnLines | GridOption::RowLines)) {
        painter->save();
        painter->setPen(QPen(m_grid->lineColor(), 0));
        const QRect r = option.rect;
        if (o.testFlag(GridOption::ColumnLines))
            painter->drawLine(r.topRight(), r.bottomRight());
        if (o.testFlag(GridOption::RowLines))
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
}

} // namespace grid

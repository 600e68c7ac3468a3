#pragma once
#include <QStyledItemDelegate>

namespace grid {

class DataGrid;

// Internal to DataGrid: draws a cell with the colours the grid and its
// cell-painting hook choose, wraps text only in the columns that ask for it,
// and draws the column and row lines the grid's options switch on. No focus
// rectangle.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(DataGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataGrid* m_grid;
};

} // namespace grid

#pragma once
#include <QPointer>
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
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // The in-place editor open now, null when none.
    QWidget* openEditor() const { return m_editor; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataGrid* m_grid;
    mutable QPointer<QWidget> m_editor;   // owned by the view
};

} // namespace grid

#pragma once
#include <QHash>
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

    // A check-box cell toggles on a click inside its box (centred in the
    // cell) and on the space key.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the check box of a check-box cell is drawn: centred in the cell.
    QRect checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The in-place editor open now, null when none.
    QWidget* openEditor() const { return m_editor; }

    // Height, in px, the cell asks for in a column `width` px wide: the
    // height of sizeHint() at that width. Measures are kept per cell until
    // forgetMeasures(): the text's unwrapped size, which answers every width
    // the text fits in on one line, and the last wrapped height with its
    // width.
    int cellHeight(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const;
    // To be called whenever cell texts, fonts or the columns shown change.
    void forgetMeasures() const;

    // What paint() writes in a cell: a number or a date whole, in a smaller
    // font when it does not fit (down to 60 % of the cell's font), else
    // "###"; a one-line text that does not fit keeps its beginning and ends
    // with "…". Never a part of a figure.
    struct CellText {
        QString text;
        QFont font;
    };
    CellText shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool isCheckBoxCell(const QModelIndex& index) const;
    // Whether the cell holds a number or a date (its edit value's type).
    static bool isFigure(const QModelIndex& index);
    // Fits the text of an option made by initStyleOption() to the cell, as
    // shownText() tells.
    void fitText(QStyleOptionViewItem& opt, const QModelIndex& index) const;

    struct Measure {
        int naturalWidth = -1;   // unwrapped size hint, px; -1: not measured yet
        int naturalHeight = 0;
        int width = -1;          // last width measured wrapped, px
        int height = 0;
    };

    DataGrid* m_grid;
    mutable QHash<quint64, Measure> m_measures;   // key: row << 32 | column
    mutable QPointer<QWidget> m_editor;   // owned by the view
};

} // namespace grid

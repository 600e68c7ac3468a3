#pragma once
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QMenu;
class QTableView;

namespace grid {

class GridColumn;
class ColumnFilter;
class ColumnMapModel;
class CellDelegate;
class RowHeights;
class FilterPopup;
struct FilterChoices;

enum class GridOption {
    Titles = 0x01,        // the title row shows
    ColumnLines = 0x02,   // vertical lines between columns
    RowLines = 0x04,      // horizontal lines between rows
    ColumnResize = 0x08,  // the user may resize columns by dragging a title edge
    ColumnMoving = 0x10,  // the user may move columns by dragging a title
    Editing = 0x20,       // cells are edited in place (double-click, F2 or typing)
    RowStripes = 0x40,    // every other row painted in stripeColor()
    AutoFilter = 0x80,    // each title has a drop-down button to filter on one of its values
    RowResize = 0x100,    // a handle at the left of each row lets the user drag its height
};
Q_DECLARE_FLAGS(GridOptions, GridOption)

enum class GridBorder { None, Single };

// Colours of one data cell, offered to the cell-painting hook before the cell
// is drawn. `selected` tells whether the grid would highlight it.
struct CellPaint {
    int row = 0;
    int column = 0;                 // index of the grid column
    const GridColumn* gridColumn = nullptr;
    bool selected = false;
    QColor background;              // set by the hook to change the cell's background
    QColor text;                    // set by the hook to change the text colour
};

// A grid of columns over any QAbstractItemModel (not owned). Each grid column
// shows the model column its field name names; the grid's own column
// collection decides order, titles, widths and visibility. No scroll bars;
// rows grow up to 8 text lines when a visible column wraps its text.
//
// Stretch mode: while on and a model is set, the grid shares its inner width
// among its visible columns in proportion to the widths they had when
// stretching began (a column added or given a width later counts with that
// width), keeping each column within its limits. Switching it on stretches
// once; it is meant to be off while columns are being built. A hidden grid
// gets no resize events: after resizing one, call stretchColumns() (showing
// it stretches too).
//
// Hooks run on the user-interface thread; an exception thrown by one goes to
// the general error handler (a refused move for the column-moving hook).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // (from, to, accept): raised when the user drops a dragged column title;
    // from/to are column indices among all columns; accept starts true.
    using ColumnMovingHandler = std::function<void(int from, int to, bool& accept)>;
    using CellPaintHandler = std::function<void(CellPaint& cell)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The data shown; not owned, may be null.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;

    // Column collection.
    void clearColumns();
    GridColumn* addColumn();        // a new visible column, added last
    void removeColumn(int index);
    int columnCount() const;
    GridColumn* column(int index) const;  // null when out of range
    // First column whose field name matches, null when none.
    GridColumn* findColumn(const QString& fieldName,
                           Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    // Index of a column of this grid, -1 when it is not one.
    int indexOf(const GridColumn* column) const;
    // Moves the column at `from` out and back in at `to` (see GridColumn::setIndex).
    void moveColumn(int from, int to);

    QFont dataFont() const;
    void setDataFont(const QFont& font);
    // Title font: bold copy of the data font until set.
    QFont titleFont() const;
    void setTitleFont(const QFont& font);

    GridOptions options() const { return m_options; }
    void setOptions(GridOptions options);
    void setOption(GridOption option, bool on);

    GridBorder border() const { return m_border; }
    void setBorder(GridBorder border);

    bool stretchMode() const { return m_stretch; }
    void setStretchMode(bool on);
    // Shares the width again now (does nothing while stretching is off).
    void stretchColumns();
    // Inner width shared among the visible columns when stretching, in px.
    int stretchWidth() const;

    // Most text lines one row may grow to when a column wraps its text.
    static constexpr int MaxRowLines = 8;

    // ---- column filter (option AutoFilter). The grid keeps one filter per
    // column and shows it in the titles; it hides no row itself: the owner
    // applies the filters where the rows live (a dataset's record filter,
    // for instance), testing each row with acceptsCell() of the columns
    // filteredColumns() gives, and reacts to filterChanged(). Switching the
    // option off clears every filter.
    ColumnFilter columnFilter(int index) const;   // off when out of range
    void setColumnFilter(int index, const ColumnFilter& filter);
    void clearColumnFilters();
    // Columns whose filter is on, in grid order.
    std::vector<const GridColumn*> filteredColumns() const;
    // What the filter of a column can be set to, from the rows the model
    // shows now.
    FilterChoices filterChoices(int index) const;
    // Where the list of a column's filter takes its entries, instead of
    // filterChoices(): an owner that filters its rows knows which rows the
    // other columns' filters let through, the column's own left aside.
    using FilterChoicesHandler = std::function<FilterChoices(int index)>;
    void setFilterChoicesHandler(FilterChoicesHandler handler) { m_filterChoices = std::move(handler); }
    // Opens the filter list of a column under its title (what the title's
    // button does). Returns the list, which deletes itself when it closes;
    // null when the option is off or the index is out of range. An
    // exception of the choices handler is thrown on, and no list opens.
    FilterPopup* showFilterPopup(int index);
    // The filter list open now, null when none.
    FilterPopup* filterPopup() const;

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    QColor stripeColor() const { return m_stripeColor; }
    void setStripeColor(const QColor& color);

    // Menu shown on a right click where the column has none (not owned).
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* popupMenu() const { return m_popupMenu; }

    void setColumnMovingHandler(ColumnMovingHandler handler) { m_onColumnMoving = std::move(handler); }
    void setCellPaintHandler(CellPaintHandler handler);
    const CellPaintHandler& cellPaintHandler() const { return m_onCellPaint; }

    // The inner view, for tests and for focus/selection; columns, widths and
    // order must be changed through the grid, never on the view directly.
    QTableView* view() const { return m_view; }

    // Column currently under the model index of the view, -1 when none.
    int currentColumn() const;

    // Writes the value of a cell editor still open into the model and closes
    // the editor (before the window closes, for instance). False when no
    // editor is open.
    bool commitPendingEdit();

    // Sets the height of the rows in sight now: as many text lines as the
    // wrapping columns need, at most MaxRowLines, else one line. Done by
    // itself (deferred to the event loop) after any change that may alter
    // it, and when rows scroll into sight; rows out of sight are fitted when
    // they come into it, so a large model costs no more than a screenful.
    void fitRowHeights();

signals:
    // Columns were added, removed, moved, shown or hidden.
    void columnsChanged();
    // A column's width changed (set, stretched or resized by the user).
    void columnResized(int index);
    // The user clicked a column title (the owner may sort on it).
    void titleClicked(int index);
    // A column was moved by the user's drag of its title, after the hook accepted it.
    void columnMoved(int from, int to);
    // The filter of column `index` changed (-1: several columns at once).
    void filterChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class GridColumn;
    friend class CellDelegate;
    enum class Change { Width, Visibility, Layout, Title, Cells, Field };
    void columnChanged(GridColumn* column, Change change);
    void rebuildView();
    void applyColumnGeometry();
    void applyWidth(int index);
    void applyRowHeights();
    void viewGeometryChanged();
    void scheduleRowFit();
    bool anyVisibleWrap() const;
    void applyBorder();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void showContextMenu(const QPoint& viewportPos, bool onHeader);
    void dropCellPaintHandler();
    void dropFilters(bool announce);

    QTableView* m_view = nullptr;
    ColumnMapModel* m_map = nullptr;
    CellDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    QFont m_titleFont;
    bool m_titleFontSet = false;
    GridOptions m_options;
    GridBorder m_border = GridBorder::Single;
    bool m_stretch = false;
    bool m_applying = false;     // widths pushed to the view by the grid itself
    RowHeights* m_rowHeights = nullptr;   // owned (child)
    QColor m_lineColor = QColor(192, 192, 192);
    QColor m_stripeColor = QColor(228, 236, 250);
    QMenu* m_popupMenu = nullptr;
    QPointer<FilterPopup> m_filterPopup;
    ColumnMovingHandler m_onColumnMoving;
    CellPaintHandler m_onCellPaint;
    FilterChoicesHandler m_filterChoices;
};

} // namespace grid

Q_DECLARE_OPERATORS_FOR_FLAGS(grid::GridOptions)

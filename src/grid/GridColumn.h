#pragma once
#include "grid/ColumnFilter.h"

#include <QColor>
#include <QString>

class QVariant;

class QMenu;

namespace grid {

class DataGrid;

// Whether the printed report sums a column.
enum class TotalType { None, Sum };

// What the report engine takes from a column beyond its grid attributes.
struct ColumnReport {
    bool visible = true;               // printed or not (copied from the grid before printing)
    TotalType totalType = TotalType::None;
    QString totalMask;                 // number picture of the sum, e.g. "### ###.00"
};

// Horizontal placement of a column's cell text.
enum class ColumnAlignment {
    Field,  // the field's own: the model's alignment, else numbers right and text left
    Left,
    Center,
    Right
};

// One column of a DataGrid: which model field it shows and how. Columns are
// owned by their grid (DataGrid::addColumn) and live until it removes them.
//
// Widths are in pixels. widthMin/widthMax of -1 mean "no limit"; every width
// given to the column (setWidth, a user's resize, the grid's stretching) is
// brought into the limits, and setting a limit brings the current width in.
// The column finds its model column by field name among the model's
// horizontal header texts, ignoring letter case, so it may be built before or
// after the model gets its data.
class GridColumn {
public:
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;

    DataGrid* grid() const { return m_grid; }

    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    // The model column that fieldName names, -1 when none (no model, empty
    // name, or no header text matches).
    int modelColumn() const;

    const QString& titleCaption() const { return m_titleCaption; }
    void setTitleCaption(const QString& caption);

    // Header background; invalid = the style's own.
    const QColor& titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);

    int width() const { return m_width; }
    void setWidth(int px);
    int widthMin() const { return m_widthMin; }
    void setWidthMin(int px);   // -1: no limit; widthMax is raised to it if below
    int widthMax() const { return m_widthMax; }
    void setWidthMax(int px);   // -1: no limit; widthMin is lowered to it if above
    // `px` brought into widthMin..widthMax.
    int clampWidth(int px) const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);

    ColumnAlignment alignment() const { return m_alignment; }
    void setAlignment(ColumnAlignment alignment);

    // Context menu shown on this column's title and cells (not owned); when
    // null the grid's own popup menu, if any, is shown.
    QMenu* popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // Place among all columns of the grid, hidden ones included. Setting it
    // takes the column out and puts it back at `p`: the columns between shift
    // by one, a `p` beyond the last index puts it last, a negative `p`
    // leaves it where it is.
    int index() const;
    void setIndex(int p);

    // Boolean values shown as a check box instead of text (the dictionary
    // window's flag columns).
    bool checkBox() const { return m_checkBox; }
    void setCheckBox(bool on);

    // Cells of this column refuse in-place editing even when the grid allows it.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    // The column's own filter (set through DataGrid::setColumnFilter).
    const ColumnFilter& filter() const { return m_filter; }
    // The text a cell of this column shows for the filter, from the cell's
    // display text and its value: "Oui" or "Non" for a check box (a null
    // value reads as false), else the display text.
    QString filterText(const QString& displayText, const QVariant& value) const;
    // Whether a cell with that display text and value passes the filter.
    bool acceptsCell(const QString& displayText, const QVariant& value) const;

    ColumnReport& report() { return m_report; }
    const ColumnReport& report() const { return m_report; }

private:
    friend class DataGrid;
    explicit GridColumn(DataGrid* grid) : m_grid(grid) {}
    // Sets the width without notifying the grid (stretching, user resize).
    bool storeWidth(int px);

    DataGrid* m_grid;
    QString m_fieldName;
    QString m_titleCaption;
    QColor m_titleColor;
    int m_width = 64;
    int m_widthMin = -1;
    int m_widthMax = -1;
    int m_stretchBase = 64;   // width when stretching began, px
    bool m_visible = true;
    bool m_wordWrap = true;
    bool m_checkBox = false;
    bool m_readOnly = false;
    ColumnAlignment m_alignment = ColumnAlignment::Field;
    QMenu* m_popupMenu = nullptr;
    ColumnReport m_report;
    ColumnFilter m_filter;
};

} // namespace grid

/*
 * Holds the attributes of one grid column and tells the owning DataGrid about each change through
 * columnChanged() with a Change kind, so the grid decides what to refresh. Most setters return
 * early when the value is unchanged, but setTitleColor() and setWidth() always notify. Width
 * handling keeps m_width and m_stretchBase inside the min/max limits. storeWidth() is the store
 * that does not notify and reports whether the width moved. The field name is resolved against the
 * model's headers on every modelColumn() call.
 */
#include "grid/GridColumn.h"
#include "grid/DataGrid.h"

#include <QAbstractItemModel>
#include <QVariant>

namespace grid {

void GridColumn::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    m_grid->columnChanged(this, DataGrid::Change::Field);
}

int GridColumn::modelColumn() const
{
    const QAbstractItemModel* model = m_grid->model();
    if (!model || m_fieldName.isEmpty())
        return -1;
    // This is a linear search over the horizontal header texts, and the first match wins; for
    // example, field "nom" finds header "NOM".
    const int n = model->columnCount();
    for (int c = 0; c < n; ++c) {
        const QString header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header.compare(m_fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridColumn::setTitleCaption(const QString& caption)
{
    if (caption == m_titleCaption)
        return;
    m_titleCaption = caption;
    m_grid->columnChanged(this, DataGrid::Change::Title);
}

void GridColumn::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    m_grid->columnChanged(this, DataGrid::Change::Title);
}

// A negative limit means none; with min 50 and max 200, 30 gives 50 and 250 gives 200.
int GridColumn::clampWidth(int px) const
{
    if (m_widthMin >= 0 && px < m_widthMin)
        px = m_widthMin;
    if (m_widthMax >= 0 && px > m_widthMax)
        px = m_widthMax;
    return px;
}

bool GridColumn::storeWidth(int px)
{
    const int w = clampWidth(px);
    if (w == m_width)
        return false;
    m_width = w;
    return true;
}

void GridColumn::setWidth(int px)
{
    // The grid is notified even when storeWidth() reports no change, and the stretch base becomes
    // the clamped width.
    storeWidth(px);
    // A width given to the column is what stretching shares from now on.
    m_stretchBase = m_width;
    m_grid->columnChanged(this, DataGrid::Change::Width);
}

void GridColumn::setWidthMin(int px)
{
    // Any negative value becomes -1. A max below the new min is raised to it; for example, min 100
    // with max 80 leaves max 100.
    m_widthMin = px < 0 ? -1 : px;
    if (m_widthMin >= 0 && m_widthMax >= 0 && m_widthMax < m_widthMin)
        m_widthMax = m_widthMin;
    // The stretch base is kept inside the limits too, while the grid hears of the change only when
    // the current width actually moved.
    m_stretchBase = clampWidth(m_stretchBase);
    if (storeWidth(m_width))
        m_grid->columnChanged(this, DataGrid::Change::Width);
}

void GridColumn::setWidthMax(int px)
{
    m_widthMax = px < 0 ? -1 : px;
    if (m_widthMin >= 0 && m_widthMax >= 0 && m_widthMin > m_widthMax)
        m_widthMin = m_widthMax;
    m_stretchBase = clampWidth(m_stretchBase);
    if (storeWidth(m_width))
        m_grid->columnChanged(this, DataGrid::Change::Width);
}

void GridColumn::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_grid->columnChanged(this, DataGrid::Change::Visibility);
}

void GridColumn::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    m_grid->columnChanged(this, DataGrid::Change::Cells);
}

void GridColumn::setAlignment(ColumnAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_grid->columnChanged(this, DataGrid::Change::Cells);
}

void GridColumn::setCheckBox(bool on)
{
    if (on == m_checkBox)
        return;
    m_checkBox = on;
    m_grid->columnChanged(this, DataGrid::Change::Cells);
}

int GridColumn::index() const
{
    return m_grid->indexOf(this);
}

void GridColumn::setIndex(int p)
{
    // index() is -1 for a column not found in its grid; moveColumn() receives it unchanged.
    m_grid->moveColumn(index(), p);
}

QString GridColumn::filterText(const QString& displayText, const QVariant& value) const
{
    // Check box columns filter on these two strings from the value alone, whatever the display
    // text says.
    if (m_checkBox)
        return value.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
    return displayText;
}

bool GridColumn::acceptsCell(const QString& displayText, const QVariant& value) const
{
    // An inactive filter accepts every cell without computing its text.
    return !m_filter.isActive() || m_filter.accepts(filterText(displayText, value));
}

} // namespace grid

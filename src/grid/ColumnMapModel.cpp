/*
 * Presents a source model to the grid's view as a flat table whose columns follow the grid's
 * column list, each view column reading the source column that its grid column's modelColumn()
 * gives. setSource hooks the source's signals. Structural and column changes go through
 * beginReset/endReset, which rebuild m_sourceColumns with remap() inside a single model reset.
 * Top-level row inserts, removes and data changes are passed on directly. data, setData,
 * headerData and flags translate view indexes through sourceIndex and add the grid's per-column
 * behaviour on top: check boxes, alignment, read-only, titles and filter markers.
 */
#include "grid/ColumnMapModel.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "grid/TitleHeader.h"

namespace grid {

ColumnMapModel::ColumnMapModel(DataGrid* grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
}

// Opens at most one model reset at a time. Nested calls, such as setSource's own beginReset
// followed by a source's modelAboutToBeReset, find m_resetting set and return, so the view sees a
// single begin/end pair.
void ColumnMapModel::beginReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

// When no reset is open, this opens one itself, so endResetModel always has a matching
// beginResetModel; m_resetting is cleared before the reset ends.
void ColumnMapModel::endReset()
{
    remap();
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    endResetModel();
}

// The old source's connections are dropped inside the reset so its signals no longer reach this
// model; the closing endReset remaps for the new source, or for none when source is null.
void ColumnMapModel::setSource(QAbstractItemModel* source)
{
    beginReset();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        // Every signal pair that can move rows or change which columns exist becomes a full reset,
        // since m_sourceColumns and the view's sections depend on them.
        auto resetBegin = [this] { beginReset(); };
        auto resetEnd = [this] { endReset(); };
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, resetBegin)
                      << connect(source, &QAbstractItemModel::modelReset, this, resetEnd)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, resetBegin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, resetEnd)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, resetBegin)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, resetEnd)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, resetBegin)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, resetEnd)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, resetBegin)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, resetEnd)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, resetBegin)
                      << connect(source, &QAbstractItemModel::columnsMoved, this, resetEnd)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 [this](Qt::Orientation o) {
                                     // Only horizontal header changes matter here; they rebuild
                                     // the mapping through a complete begin/end reset.
                                     if (o == Qt::Horizontal) {
                                         beginReset();
                                         endReset();
                                     }
                                 })
                      // Rows inserted or removed while the source is in the
                      // middle of a reset are covered by the reset's end.
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex& p, int first, int last) {
                                     // Only top-level rows exist in this flat table, so child-row
                                     // changes are ignored; row numbers pass through unchanged
                                     // because rows map one to one.
                                     if (!p.isValid() && !m_resetting)
                                         beginInsertRows({}, first, last);
                                 })
                      << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex& p) {
                                     if (!p.isValid() && !m_resetting)
                                         endInsertRows();
                                 })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex& p, int first, int last) {
                                     if (!p.isValid() && !m_resetting)
                                         beginRemoveRows({}, first, last);
                                 })
                      << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex& p) {
                                     if (!p.isValid() && !m_resetting)
                                         endRemoveRows();
                                 })
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& tl, const QModelIndex& br) {
                                     // Any number of view columns, or none, may show a given
                                     // source column, so the range is widened to whole rows:
                                     // source rows 3..5 at column 2 become view rows 3..5, columns
                                     // 0..columnCount()-1. With no columns there is no range to
                                     // report.
                                     if (tl.parent().isValid() || m_resetting || columnCount() == 0)
                                         return;
                                     emit dataChanged(index(tl.row(), 0),
                                                      index(br.row(), columnCount() - 1));
                                 })
                      << connect(source, &QObject::destroyed, this, [this] {
                                     // Clearing m_source inside a reset leaves rowCount at 0 and
                                     // remaps without a source.
                                     beginReset();
                                     m_source = nullptr;
                                     endReset();
                                 });
    }
    endReset();
}

void ColumnMapModel::refresh()
{
    beginReset();
    endReset();
}

// With grid columns, view column c shows the source column named by grid column c, e.g. grid
// columns on source columns 2 and 0 give {2, 0}. With none, each source column passes through as
// itself, {0, 1, ..., sc-1}, and with no source either the map is empty.
void ColumnMapModel::remap()
{
    m_sourceColumns.clear();
    const int n = m_grid->columnCount();
    if (n == 0) {
        const int sc = m_source ? m_source->columnCount() : 0;
        for (int c = 0; c < sc; ++c)
            m_sourceColumns.push_back(c);
        return;
    }
    m_sourceColumns.reserve(n);
    for (int c = 0; c < n; ++c)
        m_sourceColumns.push_back(m_grid->column(c)->modelColumn());
}

// Callers treat any negative result as no source column, not only this -1.
int ColumnMapModel::sourceColumn(int column) const
{
    if (column < 0 || column >= int(m_sourceColumns.size()))
        return -1;
    return m_sourceColumns[column];
}

// Rows pass through unchanged and only the column is translated; an unmapped column yields an
// invalid index, which data, setData and flags treat as an empty cell.
QModelIndex ColumnMapModel::sourceIndex(const QModelIndex& index) const
{
    if (!m_source || !index.isValid())
        return {};
    const int sc = sourceColumn(index.column());
    return sc < 0 ? QModelIndex() : m_source->index(index.row(), sc);
}

int ColumnMapModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return m_source->rowCount();
}

int ColumnMapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sourceColumns.size());
}

namespace {

// Only built-in integer and floating types count; booleans and strings holding digits do not, so
// under Field alignment they align left.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// Check-box columns show a check state taken from the truth of the edit value, and no text.
// Alignment is chosen in order: the column's explicit setting, then the source's own
// TextAlignmentRole, then right for numbers and left otherwise. In pass-through, col is null and
// the Field rules apply.
QVariant ColumnMapModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex src = sourceIndex(index);
    if (!src.isValid())
        return {};
    const GridColumn* col = m_grid->column(index.column());
    if (col && col->checkBox()) {
        if (role == Qt::CheckStateRole)
            return src.data(Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const ColumnAlignment a = col ? col->alignment() : ColumnAlignment::Field;
        switch (a) {
        case ColumnAlignment::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case ColumnAlignment::Center: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case ColumnAlignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColumnAlignment::Field: break;
        }
        const QVariant own = src.data(Qt::TextAlignmentRole);
        if (own.isValid())
            return own;
        return isNumber(src.data(Qt::EditRole)) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return src.data(role);
}

// A check state from the view is written back as a bool in EditRole, the reverse of data(); other
// roles reach the source as given.
bool ColumnMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex src = sourceIndex(index);
    if (!src.isValid())
        return false;
    const GridColumn* col = m_grid->column(index.column());
    if (col && col->checkBox() && role == Qt::CheckStateRole)
        return m_source->setData(src, value.toInt() == Qt::Checked, Qt::EditRole);
    return m_source->setData(src, value, role);
}

// Without a grid column, the source's header for the mapped column is shown. Otherwise titles come
// only from the grid column, and roles it doesn't supply stay empty.
QVariant ColumnMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QVariant();   // the row handle is a plain strip, no numbers
    const GridColumn* col = m_grid->column(section);
    if (!col) {
        const int sc = sourceColumn(section);
        return (m_source && sc >= 0) ? m_source->headerData(sc, orientation, role) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return col->titleCaption();
    case Qt::BackgroundRole:
        return col->titleColor().isValid() ? QVariant(col->titleColor()) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case TitleHeader::FilteredRole:
        return col->filter().isActive();
    default:
        return {};
    }
}

// Valid cells are always enabled and selectable. They become editable only when the grid allows
// editing, the column is not read-only and the source cell is editable; check-box columns then
// become user-checkable instead, so they toggle rather than open an editor.
Qt::ItemFlags ColumnMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex src = sourceIndex(index);
    if (!src.isValid())
        return f;
    const GridColumn* col = m_grid->column(index.column());
    const bool editable = m_grid->options().testFlag(GridOption::Editing)
        && !(col && col->readOnly()) && (m_source->flags(src) & Qt::ItemIsEditable);
    if (editable)
        f |= (col && col->checkBox()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

} // namespace grid

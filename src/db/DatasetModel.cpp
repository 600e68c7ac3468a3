/*
 * A Qt table model over a Dataset: one view row per shown row and one column per field. It keeps
 * its own counts (m_rows, m_columns) and changes them only between the begin/end calls Qt
 * requires. It turns the dataset's signals into row insertions, removals, appends, data changes or
 * full resets. While the dataset's controls are suspended, the model holds a reset open and
 * reports no rows or columns. Edits from views go through the dataset's current row, and
 * incremental fetching maps to fetchNextChunk.
 */
#include "db/DatasetModel.h"

#include "common/ErrorHandler.h"
#include "db/Dataset.h"
#include "db/Field.h"

namespace db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent)
{
    setDataset(dataset);
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setDataset(Dataset* dataset)
{
    // The old dataset's signals are cut before the new one's are connected, and connectDataset may
    // set m_suspended again.
    beginResetModel();
    disconnectDataset();
    m_dataset = dataset;
    m_suspended = false;
    connectDataset();
    takeCounts();
    endResetModel();
}

void DatasetModel::takeCounts()
{
    // A null or closed dataset shows as zero rows and zero columns.
    const bool active = m_dataset && m_dataset->isActive();
    m_columns = active ? m_dataset->fieldCount() : 0;
    m_rows = active ? m_dataset->recordCount() : 0;
}

void DatasetModel::resetAll()
{
    beginResetModel();
    takeCounts();
    endResetModel();
}

void DatasetModel::disconnectDataset()
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
}

void DatasetModel::connectDataset()
{
    if (!m_dataset)
        return;
    Dataset* ds = m_dataset;
    // Dataset signals come after the change. The model reports the row count
    // it has announced (m_rows), so that views see the count change between
    // the begin/end pair; a signal that does not fit what was announced
    // (rows fetched again by a refresh, for instance) becomes a reset.
    auto reset = [this] {
        if (m_suspended)
            return;
        resetAll();
    };
    connect(ds, &Dataset::layoutReset, this, reset);
    connect(ds, &Dataset::rowInserted, this, [this, reset](int position) {
        if (m_suspended)
            return;
        // The insertion is reported only when the dataset grew by exactly one. With m_rows 10, an
        // insertion at 10 with a count of 11 is inserted; a count of 12 becomes a reset.
        if (position < 0 || position > m_rows || m_dataset->recordCount() != m_rows + 1)
            return reset();
        beginInsertRows({}, position, position);
        ++m_rows;
        endInsertRows();
    });
    connect(ds, &Dataset::rowRemoved, this, [this, reset](int position) {
        if (m_suspended)
            return;
        // Same check for a removal: a valid position and a count of exactly one less.
        if (position < 0 || position >= m_rows || m_dataset->recordCount() != m_rows - 1)
            return reset();
        beginRemoveRows({}, position, position);
        --m_rows;
        endRemoveRows();
    });
    connect(ds, &Dataset::rowsFetched, this, [this, reset](int first, int last) {
        if (m_suspended)
            return;
        // Fetched rows must follow the announced ones. With m_rows 100, rowsFetched(100, 199) and
        // a count of 200 inserts rows 100..199; anything else resets.
        if (first != m_rows || last < first || m_dataset->recordCount() != last + 1)
            return reset();
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
    });
    connect(ds, &Dataset::rowChanged, this, [this](int position) {
        // The whole row is refreshed, all columns.
        if (!m_suspended && position >= 0 && position < m_rows && m_columns > 0)
            emit dataChanged(index(position, 0), index(position, m_columns - 1));
    });
    connect(ds, &Dataset::currentChanged, this, [this](int position) { emit currentRowChanged(position); });
    // While the dataset's controls are suspended the model reports nothing;
    // views are told once, by a reset, when they resume.
    connect(ds, &Dataset::controlsSuspended, this, [this] {
        // This beginResetModel and the endResetModel in controlsResumed form one pair. Meanwhile
        // the counts and data all report nothing.
        beginResetModel();
        m_suspended = true;
    });
    connect(ds, &Dataset::controlsResumed, this, [this] {
        m_suspended = false;
        // The counts are read again only once suspension ends, since they may have changed any
        // number of times in between.
        takeCounts();
        endResetModel();
        if (m_dataset)
            emit currentRowChanged(m_dataset->recNo());
    });
    connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns = 0;
        m_rows = 0;
        endResetModel();
    });
    // A dataset already suspended when connected opens the reset here, and it closes at resume.
    m_suspended = ds->controlsDisabled();
    if (m_suspended)
        beginResetModel();
}

int DatasetModel::currentRow() const
{
    return m_dataset ? m_dataset->recNo() : -1;
}

void DatasetModel::setCurrentRow(int row)
{
    // The dataset moves only when the row differs from its current one.
    if (m_dataset && m_dataset->isActive() && row != m_dataset->recNo())
        m_dataset->moveTo(row);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || m_suspended)
        return 0;
    return m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || m_suspended)
        return 0;
    return m_columns;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // The column is checked against the dataset's own field count, not the announced m_columns.
    if (!index.isValid() || !m_dataset || m_suspended || index.column() >= m_dataset->fieldCount())
        return {};
    const QVariant value = m_dataset->valueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Views display the field's text for the value, while editors get the raw value.
        return m_dataset->field(index.column())->displayTextFor(value);
    case Qt::EditRole:
        return value;
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataset || m_suspended
        || section < 0 || section >= m_dataset->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_dataset->field(section)->name();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_dataset && index.column() < m_dataset->fieldCount()
        && !m_dataset->field(index.column())->readOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_dataset)
        return false;
    bool ok = false;
    // Called from a view's delegate: a refused value is reported by the
    // general error handler rather than unwinding through Qt.
    common::runGuarded([&] {
        setCurrentRow(index.row());
        m_dataset->field(index.column())->setValue(value);
        ok = true;
    });
    return ok;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->isActive() && m_dataset->hasMoreRows();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    // A failing fetch is reported by the general error handler, as in setData.
    if (canFetchMore(parent))
        common::runGuarded([&] { m_dataset->fetchNextChunk(); });
}

} // namespace db

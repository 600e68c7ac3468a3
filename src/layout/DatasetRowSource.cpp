/*
 * Walks the dataset's fetched rows by an index of its own, asking the dataset for its next chunk
 * whenever next() or seek() go past the rows it holds. Values are read straight from the dataset
 * by row.
 */
#include "layout/DatasetRowSource.h"

#include "db/Dataset.h"
#include "db/Field.h"

namespace layout {

DatasetRowSource::DatasetRowSource(db::Dataset* dataset) : DatasetFieldsSource(dataset) {}

bool DatasetRowSource::ensureRow(qint64 row)
{
    if (!active() || row < 0)
        return false;
    while (row >= m_dataset->recordCount()) {
        if (!m_dataset->hasMoreRows())
            return false;
        const int before = m_dataset->recordCount();
        m_dataset->fetchNextChunk();
        if (m_dataset->recordCount() == before)
            return false;  // nothing came: the end, whatever the flag says
    }
    return true;
}

bool DatasetRowSource::next()
{
    if (!ensureRow(m_row + 1)) {
        // After the end, the index rests at the fetched count, or at 0 once the dataset is gone.
        m_row = active() ? m_dataset->recordCount() : 0;
        return false;
    }
    ++m_row;
    return true;
}

bool DatasetRowSource::seek(qint64 row)
{
    if (!ensureRow(row))
        return false;
    m_row = row;
    return true;
}

QVariant DatasetRowSource::value(int field) const
{
    if (!active() || m_row < 0)
        return {};
    return m_dataset->valueAt(int(m_row), field);
}

qint64 DatasetRowSource::rowCount() const
{
    if (!active())
        return 0;
    // -1 while the dataset still has rows to fetch.
    return m_dataset->hasMoreRows() ? -1 : m_dataset->recordCount();
}

bool DatasetRowSource::hasCurrentRow() const
{
    return m_row >= 0;
}

} // namespace layout

#include "layout/StatementRowSource.h"

#include "db/Dataset.h"
#include "db/Field.h"
#include "db/StatementReader.h"

namespace layout {

StatementRowSource::StatementRowSource(db::Dataset* dataset) : DatasetFieldsSource(dataset) {}

StatementRowSource::~StatementRowSource() = default;

void StatementRowSource::rewind()
{
    // The statement runs again on the next read; the driver's rows of the
    // previous run go now.
    m_reader.reset();
    m_row = -1;
}

bool StatementRowSource::openReader()
{
    if (!active())
        return false;
    m_reader = m_dataset->readStatementAgain();
    ++m_runs;
    m_row = -1;
    return true;
}

bool StatementRowSource::next()
{
    if (!m_reader && (m_row >= 0 || !openReader()))
        return false;   // past the end already, or no dataset
    if (!m_reader->next()) {
        m_row = m_reader->rowsRead();
        if (m_count < 0)
            m_count = m_row;
        m_reader.reset();
        return false;
    }
    ++m_row;
    return true;
}

bool StatementRowSource::seek(qint64 row)
{
    if (row < 0)
        return false;
    if (row == m_row && m_reader)
        return true;
    if (row < m_row || !m_reader)
        rewind();
    while (m_row < row)
        if (!next())
            return false;
    return true;
}

QVariant StatementRowSource::value(int field) const
{
    if (!m_reader || m_row < 0 || !active() || field < 0 || field >= m_dataset->fieldCount())
        return {};
    return m_dataset->convertedValue(field, m_reader->value(field));
}

qint64 StatementRowSource::countRows(bool* leftOut)
{
    rewind();
    bool cut = false;
    // Counted by the database where it can, which reads no row here; else
    // by reading the statement once, keeping nothing.
    qint64 count = active() ? m_dataset->countStatementRows(&cut) : 0;
    if (count < 0) {
        count = 0;
        cut = false;
        if (openReader()) {
            while (m_reader->next())
                ++count;
            cut = m_reader->rowsLeftOut();
        }
    }
    rewind();
    m_count = count;
    if (leftOut)
        *leftOut = cut;
    return count;
}

bool StatementRowSource::hasCurrentRow() const
{
    return m_reader && m_row >= 0;
}

} // namespace layout

/*
 * Reads report rows through a forward cursor. The base class supplies the display text, seeking by
 * rewinding and stepping, and lookups by field name. The memory source indexes its list directly,
 * and the model source asks an incrementally fetching model for more rows before it reads them.
 */
#include "report/RowSource.h"

#include <QAbstractItemModel>

namespace report {

RowSource::~RowSource() = default;

QString RowSource::displayText(int field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

bool RowSource::seek(qint64 row)
{
    rewind();
    if (row < 0)
        return false;
    // After rewind() no row is current, so the loop calls next() row + 1 times: seek(2) makes
    // three calls.
    for (qint64 i = 0; i <= row; ++i)
        if (!next())
            return false;
    return true;
}

int RowSource::fieldIndex(const QString& name) const
{
    // Names are compared ignoring case, and the first matching field wins when names repeat.
    for (int i = 0, n = fieldCount(); i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList RowSource::fieldNames() const
{
    QStringList names;
    for (int i = 0, n = fieldCount(); i < n; ++i)
        names << fieldName(i);
    return names;
}

MemoryRowSource::MemoryRowSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

bool MemoryRowSource::next()
{
    // The position stops at the row count, so further calls keep returning false and value() gives
    // a null.
    if (m_row < m_rows.size())
        ++m_row;
    return m_row < m_rows.size();
}

QVariant MemoryRowSource::value(int field) const
{
    if (m_row < 0 || m_row >= m_rows.size())
        return {};
    return m_rows[m_row].value(field);
}

bool MemoryRowSource::seek(qint64 row)
{
    // The source jumps straight to the row; it never rewinds and steps.
    if (row < 0 || row >= m_rows.size())
        return false;
    m_row = row;
    return true;
}

ModelRowSource::ModelRowSource(const QAbstractItemModel* model) : m_model(model) {}

int ModelRowSource::fieldCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

QString ModelRowSource::fieldName(int field) const
{
    return m_model ? m_model->headerData(field, Qt::Horizontal, Qt::DisplayRole).toString()
                   : QString();
}

bool ModelRowSource::ensureRow(qint64 row)
{
    if (!m_model || row < 0)
        return false;
    // fetchMore() is not const, while the source holds the model as const.
    auto* model = const_cast<QAbstractItemModel*>(m_model);
    // Fetches batch after batch until the wanted row exists or the model can give no more.
    while (row >= model->rowCount() && model->canFetchMore({}))
        model->fetchMore({});
    return row < model->rowCount();
}

bool ModelRowSource::next()
{
    if (ensureRow(m_row + 1)) {
        ++m_row;
        return true;
    }
    // The position is parked past the last row, so value() and displayText() return empty.
    m_row = m_model ? m_model->rowCount() : 0;
    return false;
}

bool ModelRowSource::seek(qint64 row)
{
    if (!ensureRow(row))
        return false;
    m_row = row;
    return true;
}

QVariant ModelRowSource::value(int field) const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return {};
    // EditRole gives the raw value; displayText() uses DisplayRole for the shown text.
    return m_model->data(m_model->index(int(m_row), field), Qt::EditRole);
}

QString ModelRowSource::displayText(int field) const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return {};
    return m_model->data(m_model->index(int(m_row), field), Qt::DisplayRole).toString();
}

qint64 ModelRowSource::rowCount() const
{
    if (!m_model)
        return 0;
    // While the model can still fetch, its rowCount() counts only the rows loaded so far, so the
    // total is unknown.
    return m_model->canFetchMore({}) ? -1 : m_model->rowCount();
}

} // namespace report

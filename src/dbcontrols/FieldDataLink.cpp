/*
 * FieldDataLink follows a data source and attaches again to whichever dataset that source holds.
 * It turns the dataset's signals into a single dataChanged for its control, and field() resolves
 * the field by name on each call. The QPointer members read as null once the source or the dataset
 * is destroyed. Two things silence dataChanged: m_writing, which is set only during write, and the
 * dataset's suspended controls.
 */
#include "dbcontrols/FieldDataLink.h"

#include "common/ErrorHandler.h"
#include "db/DataSource.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"

namespace dbcontrols {

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent)
{
}

db::DataSource* FieldDataLink::dataSource() const
{
    return m_source;
}

void FieldDataLink::setDataSource(db::DataSource* source)
{
    if (source == m_source)
        return;
    // Only the old source's datasetChanged connection is dropped, so a later dataset swap in that
    // source no longer reaches this link.
    if (m_sourceConnection)
        disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &db::DataSource::datasetChanged, this,
                                     [this](db::Dataset* ds) { attach(ds); });
    attach(source ? source->dataset() : nullptr);
}

void FieldDataLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    notify();
}

db::Dataset* FieldDataLink::dataset() const
{
    return m_dataset;
}

db::Field* FieldDataLink::field() const
{
    // Looked up by name on every call rather than kept. An empty name, as for the navigator, never
    // yields a field.
    if (!m_dataset || !m_dataset->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_dataset->findField(m_fieldName);
}

void FieldDataLink::attach(db::Dataset* dataset)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        using D = db::Dataset;
        connect(dataset, &D::opened, this, &FieldDataLink::notify);
        connect(dataset, &D::closed, this, &FieldDataLink::notify);
        connect(dataset, &D::stateChanged, this, &FieldDataLink::notify);
        connect(dataset, &D::currentChanged, this, &FieldDataLink::notify);
        connect(dataset, &D::rowChanged, this, [this](int position) {
            // Changes to other rows do not concern a control that shows the current row.
            if (m_dataset && position == m_dataset->recNo())
                notify();
        });
        connect(dataset, &D::rowsFetched, this, &FieldDataLink::notify);
        connect(dataset, &D::layoutReset, this, &FieldDataLink::notify);
        connect(dataset, &D::controlsResumed, this, &FieldDataLink::notify);
        connect(dataset, &QObject::destroyed, this, &FieldDataLink::notify);
    }
    // The control is told even when the dataset is null, so it can disable itself.
    notify();
}

void FieldDataLink::notify()
{
    if (m_writing)
        return;
    if (m_dataset && m_dataset->controlsDisabled())
        return;
    emit dataChanged();
}

bool FieldDataLink::write(const std::function<void(db::Field&)>& set)
{
    bool ok = true;
    // Set before the setter runs, so the signals the dataset raises because of this write do not
    // refresh the control under the user's caret.
    m_writing = true;
    try {
        if (!m_dataset || !m_dataset->isActive())
            throw db::DbError(db::msg::datasetClosed());
        set(*m_dataset->fieldByName(m_fieldName));
    } catch (...) {
        ok = false;
        common::handleCurrentException();
    }
    m_writing = false;
    // m_writing is cleared first, or this refresh would be swallowed. The refresh puts the stored
    // value back in the control.
    if (!ok)
        notify();
    return ok;
}

} // namespace dbcontrols

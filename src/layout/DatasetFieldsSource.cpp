/*
 * Answers field names and display texts from the dataset's fields, and nothing while the dataset
 * is gone or not active. Subclasses supply the rows through value() and hasCurrentRow().
 */
#include "layout/DatasetFieldsSource.h"

#include "db/Dataset.h"
#include "db/Field.h"

namespace layout {

DatasetFieldsSource::DatasetFieldsSource(db::Dataset* dataset) : m_dataset(dataset) {}

bool DatasetFieldsSource::active() const
{
    // m_dataset becomes null once the dataset is deleted.
    return m_dataset && m_dataset->isActive();
}

int DatasetFieldsSource::fieldCount() const
{
    return active() ? m_dataset->fieldCount() : 0;
}

QString DatasetFieldsSource::fieldName(int field) const
{
    if (!active())
        return {};
    const db::Field* f = m_dataset->field(field);
    return f ? f->name() : QString();
}

QString DatasetFieldsSource::displayText(int field) const
{
    if (!active() || !hasCurrentRow())
        return {};
    const db::Field* f = m_dataset->field(field);
    return f ? f->displayTextFor(value(field)) : QString();
}

} // namespace layout

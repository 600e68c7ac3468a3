/*
 * Holds a guarded pointer to the dataset that bound views follow and announces each change of it;
 * setting the same dataset again emits nothing.
 */
#include "db/DataSource.h"

#include "db/Dataset.h"

namespace db {

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset)
{
}

void DataSource::setDataset(Dataset* dataset)
{
    if (dataset == m_dataset)
        return;
    m_dataset = dataset;
    emit datasetChanged(dataset);
}

} // namespace db

#pragma once
#include <QObject>
#include <QPointer>

namespace db {

class Dataset;

// What bound controls and grids attach to: it points at a dataset, which may
// change (datasetChanged). It owns nothing.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Dataset* dataset = nullptr, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

signals:
    void datasetChanged(db::Dataset* dataset);

private:
    QPointer<Dataset> m_dataset;
};

} // namespace db

#pragma once
#include <QAbstractTableModel>
#include <QPointer>

namespace db {

class Dataset;

// An item model over a dataset for grids: one row per shown row, one column
// per field. DisplayRole is the field's display text, EditRole its value;
// setData edits the row (the dataset goes to Edit and the field is set; the
// edit is posted when the current row moves, as the dataset does). The
// model's current row follows the dataset's (currentRowChanged), and
// setCurrentRow() moves the dataset. Rows fetched in chunks are offered
// through canFetchMore()/fetchMore().
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset = nullptr, QObject* parent = nullptr);
    ~DatasetModel() override;

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

    int currentRow() const;
    void setCurrentRow(int row);   // moves the dataset (may post a pending edit)

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void currentRowChanged(int row);

private:
    void connectDataset();
    void disconnectDataset();
    void takeCounts();   // rows and columns of the dataset as they are now
    void resetAll();

    QPointer<Dataset> m_dataset;
    bool m_suspended = false;
    int m_columns = 0;
    int m_rows = 0;   // rows announced to views: the count they know
};

} // namespace db

#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace grid {

class DataGrid;

// Internal to DataGrid: presents the source model with one column per grid
// column, in the grid's order, each taken from the source column its field
// name names. With no grid column at all the source columns pass through as
// they are. Any change of the source's columns or headers maps them afresh.
class ColumnMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ColumnMapModel(DataGrid* grid, QObject* parent);

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }

    // Rebuilds after the grid's columns changed (order, count, field names).
    void refresh();
    // Source column shown in view column `column`, -1 when none.
    int sourceColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void remap();
    QModelIndex sourceIndex(const QModelIndex& index) const;
    void beginReset();
    void endReset();

    DataGrid* m_grid;
    QPointer<QAbstractItemModel> m_source;
    std::vector<int> m_sourceColumns;
    QList<QMetaObject::Connection> m_connections;
    bool m_resetting = false;
};

} // namespace grid

#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace db {
class DataSource;
class Dataset;
class Field;
} // namespace db

namespace dbcontrols {

// Ties one control to a field, found by name, of the dataset behind a data
// source. It tells the control when to show the field again (the current row
// moved, the row changed, rows were fetched, the dataset opened or closed,
// its bound controls resumed) and writes the control's edits into the field.
// With no field name it only follows the dataset (the record navigator).
//
// While the dataset's bound controls are suspended nothing is reported; the
// control is refreshed once when they resume. A write made by the control
// itself is not echoed back to it, so the caret and any text the column
// cannot keep stay as the user typed them until the next refresh.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source);
    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    db::Dataset* dataset() const;
    // The bound field while the dataset is open and has it, else nullptr.
    db::Field* field() const;

    // Writes through `set` into the field. A browsing row goes into editing
    // mode first (an inserted row stays inserted); on a dataset without any
    // row this starts a new row, whose after-insert handler gives the
    // defaults. A failure goes to the general error handler, the control is
    // refreshed from the stored value and false is returned.
    bool write(const std::function<void(db::Field&)>& set);

signals:
    // The control should read the field again.
    void dataChanged();

private:
    void attach(db::Dataset* dataset);
    void notify();

    QPointer<db::DataSource> m_source;
    QPointer<db::Dataset> m_dataset;
    QString m_fieldName;
    QMetaObject::Connection m_sourceConnection;
    bool m_writing = false;
};

} // namespace dbcontrols

#pragma once
#include <QCheckBox>

namespace db {
class DataSource;
}

namespace dbcontrols {

class FieldDataLink;

// Check box for one boolean field of the current row: ticked is true, a
// null or false value shows unticked. Ticking or unticking stores at once.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& caption, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

private:
    void showField();

    FieldDataLink* m_link;
};

} // namespace dbcontrols

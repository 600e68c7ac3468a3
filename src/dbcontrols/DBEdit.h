#pragma once
#include <QLineEdit>

namespace db {
class DataSource;
}

namespace dbcontrols {

class FieldDataLink;

// Single-line edit of one field of the current row. Typing writes the text
// into the field at once (the row goes into editing mode). It accepts at
// most as many characters as the column holds, unless a fixed limit is set.
// Disabled while the dataset is closed or lacks the field.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

    // A limit in characters that replaces the column's width (0: the width).
    void setFixedMaxLength(int chars);

private:
    void showField();

    FieldDataLink* m_link;
    int m_fixedMaxLength = 0;
};

} // namespace dbcontrols

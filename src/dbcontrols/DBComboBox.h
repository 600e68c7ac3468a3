#pragma once
#include <QComboBox>
#include <QStringList>

namespace db {
class DataSource;
}

namespace dbcontrols {

class FieldDataLink;

// Drop-down list of fixed choices for one text field of the current row.
// It shows the stored text when it is one of its choices (letter case
// ignored, as for table names) and nothing otherwise; the stored text is
// kept until the user picks a choice, which stores the choice's text.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

    void setChoices(const QStringList& choices);
    QStringList choices() const;

private:
    void showField();

    FieldDataLink* m_link;
};

} // namespace dbcontrols

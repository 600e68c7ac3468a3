#pragma once
#include <QPlainTextEdit>

namespace db {
class DataSource;
}

namespace dbcontrols {

class FieldDataLink;

// Multi-line edit of one text field of the current row. Typing writes the
// text into the field at once. It holds at most as many characters as the
// column keeps (a longer paste is cut in the memo itself, so what the user
// sees is what gets stored), unless a fixed limit is set.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;

    // A limit in characters that replaces the column's width (0: the width;
    // a column without a width gives no limit).
    void setFixedMaxLength(int chars);
    int maxLength() const;

private:
    void showField();
    void userChanged();

    FieldDataLink* m_link;
    int m_fixedMaxLength = 0;
    bool m_showing = false;
};

} // namespace dbcontrols

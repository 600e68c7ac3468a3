/*
 * Line edit bound through a FieldDataLink: dataChanged reads the field again, and textEdited
 * writes the whole text with setAsString. textEdited is raised by typing but not by setText.
 */
#include "dbcontrols/DBEdit.h"

#include "db/Field.h"
#include "dbcontrols/FieldDataLink.h"

namespace dbcontrols {

namespace {
constexpr int NoLimit = 32767;   // QLineEdit's own default
}

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBEdit::showField);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_link->write([&](db::Field& f) { f.setAsString(text); });
    });
    showField();
}

void DBEdit::setDataSource(db::DataSource* source) { m_link->setDataSource(source); }
db::DataSource* DBEdit::dataSource() const { return m_link->dataSource(); }
void DBEdit::setDataField(const QString& name) { m_link->setFieldName(name); }
QString DBEdit::dataField() const { return m_link->fieldName(); }

void DBEdit::setFixedMaxLength(int chars)
{
    m_fixedMaxLength = chars;
    showField();
}

void DBEdit::showField()
{
    db::Field* f = m_link->field();
    setEnabled(f != nullptr);
    // A fixed limit wins, then the column's size. A size of 30 allows 30 characters; a size of 0
    // gives NoLimit.
    if (m_fixedMaxLength > 0)
        setMaxLength(m_fixedMaxLength);
    else
        setMaxLength(f && f->size() > 0 ? f->size() : NoLimit);
    // A read-only field stays enabled but read-only, so its text can still be selected.
    setReadOnly(f && f->readOnly());
    const QString text = f ? f->asString() : QString();
    // Calling setText only when the text differs keeps the caret where the user left it.
    if (text != QLineEdit::text())
        setText(text);
}

} // namespace dbcontrols

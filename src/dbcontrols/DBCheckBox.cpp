/*
 * Check box bound through a FieldDataLink: each dataChanged reads the field into the box, and each
 * user click writes the new state with setAsBoolean. The setChecked call in showField raises no
 * clicked, so showing a value never writes it back.
 */
#include "dbcontrols/DBCheckBox.h"

#include "db/Field.h"
#include "dbcontrols/FieldDataLink.h"

namespace dbcontrols {

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBCheckBox::showField);
    // clicked: a user's tick (mouse or space bar), never setChecked().
    connect(this, &QCheckBox::clicked, this, [this](bool ticked) {
        m_link->write([&](db::Field& f) { f.setAsBoolean(ticked); });
    });
    showField();
}

void DBCheckBox::setDataSource(db::DataSource* source) { m_link->setDataSource(source); }
db::DataSource* DBCheckBox::dataSource() const { return m_link->dataSource(); }
void DBCheckBox::setDataField(const QString& name) { m_link->setFieldName(name); }
QString DBCheckBox::dataField() const { return m_link->fieldName(); }

void DBCheckBox::showField()
{
    db::Field* f = m_link->field();
    // A missing field (closed dataset, no such column) or a read-only field disables the box.
    setEnabled(f != nullptr && !f->readOnly());
    bool ticked = false;
    if (f && !f->isNull()) {
        try {
            ticked = f->asBoolean();
        } catch (...) {
            ticked = false;   // a value that is no boolean shows unticked
        }
    }
    setChecked(ticked);
}

} // namespace dbcontrols

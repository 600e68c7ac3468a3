/*
 * Combo box bound through a FieldDataLink: dataChanged selects the item that matches the stored
 * text, and a user's pick writes that item's text with setAsString. The box is not editable, so
 * only listed choices can be stored.
 */
#include "dbcontrols/DBComboBox.h"

#include "db/Field.h"
#include "dbcontrols/FieldDataLink.h"

namespace dbcontrols {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(new FieldDataLink(this))
{
    setEditable(false);
    connect(m_link, &FieldDataLink::dataChanged, this, &DBComboBox::showField);
    // activated: picked by the user, never a change made by showField().
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString choice = itemText(index);
        m_link->write([&](db::Field& f) { f.setAsString(choice); });
    });
    showField();
}

void DBComboBox::setDataSource(db::DataSource* source) { m_link->setDataSource(source); }
db::DataSource* DBComboBox::dataSource() const { return m_link->dataSource(); }
void DBComboBox::setDataField(const QString& name) { m_link->setFieldName(name); }
QString DBComboBox::dataField() const { return m_link->fieldName(); }

void DBComboBox::setChoices(const QStringList& choices)
{
    clear();
    addItems(choices);
    // The new list may now hold, or no longer hold, the stored text.
    showField();
}

QStringList DBComboBox::choices() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void DBComboBox::showField()
{
    db::Field* f = m_link->field();
    setEnabled(f != nullptr && !f->readOnly());
    int index = -1;
    if (f) {
        const QString stored = f->asString();
        // The first case-insensitive match wins, so stored "oui" selects the item "OUI". With no
        // match, or no field, index stays -1 and the box shows nothing.
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemText(i).compare(stored, Qt::CaseInsensitive) == 0)
                index = i;
    }
    // Skipping an unchanged index avoids a needless change signal.
    if (index != currentIndex())
        setCurrentIndex(index);
}

} // namespace dbcontrols

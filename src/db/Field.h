#pragma once
#include "db/FieldType.h"

#include <QString>
#include <QVariant>

namespace db {

class Dataset;

// One column of a dataset. Reads and writes go to the dataset's current row
// (or to the row being edited). A null reads as "", 0, 0.0 or false. Writing
// a text longer than the declared width stores it cut to that width.
// Writing on a browsing dataset puts it in Edit first, as bound controls do.
class Field {
public:
    Field(Dataset* dataset, int index, FieldDef def);

    const QString& name() const { return m_def.name; }   // as the server reports it (or as declared)
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }              // declared text width; 0 = unknown
    int index() const { return m_index; }
    bool readOnly() const { return m_def.readOnly; }
    bool autoIncrement() const { return m_def.autoIncrement; }
    void setReadOnly(bool readOnly) { m_def.readOnly = readOnly; }
    void setSize(int size) { m_def.size = size; }
    Dataset* dataset() const { return m_dataset; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;       // ConvertError / RangeError when the value is not an int32
    double asFloat() const;      // ConvertError when the text is not a number
    bool asBoolean() const;      // ConvertError when the text is not a boolean

    void setValue(const QVariant& value);   // a null QVariant clears the field
    void setAsString(const QString& text);
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void clear();

    // Display attributes, shown by displayText() only; stored values never
    // change. displayFormat: a number picture ("### ##0.00"); currency: the
    // locale currency format for floats; displayValues: "true text;false text".
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& picture) { m_displayFormat = picture; }
    bool currency() const { return m_currency; }
    void setCurrency(bool on) { m_currency = on; }
    const QString& displayValues() const { return m_displayValues; }
    void setDisplayValues(const QString& values) { m_displayValues = values; }

    QString displayText() const;
    // The text shown for any value of this column (used by the item model).
    QString displayTextFor(const QVariant& value) const;
    // A value of this column as text, without display attributes.
    QString textOf(const QVariant& value) const;
    // Converts `value` to what this column stores (text cut to size...).
    QVariant coerce(const QVariant& value) const;

private:
    Dataset* m_dataset;
    int m_index;
    FieldDef m_def;
    QString m_displayFormat;
    bool m_currency = false;
    QString m_displayValues;
};

} // namespace db

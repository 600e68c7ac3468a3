/*
 * Reads, writes and converts the values of one dataset column. Each read fetches the current value
 * from the dataset by the column's index and converts it on the way out. Each write passes through
 * coerce(), which turns the value into the declared type, and then goes to the dataset's
 * setCurrentValue. Typed text is read with the configured decimal separator or a point, and
 * booleans with English or French words. Failures throw ConvertError with a French message, and
 * displayTextFor() lays the display attributes over textOf().
 */
#include "db/Field.h"

#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "common/NumberText.h"
#include "common/Rounding.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

namespace db {

namespace {

QString notAFloat(const QString& text)
{
    return QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text);
}

QString notABoolean(const QString& text)
{
    return QStringLiteral("'%1' n'est pas une valeur booléenne correcte").arg(text);
}

// A number typed with either the locale's decimal separator or a point.
bool parseFloat(const QString& text, double& out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = common::formatSettings().decimalSeparator;
    if (sep != u'.')
        t.replace(sep, u'.');
    bool ok = false;
    out = t.toDouble(&ok);
    // A result that parses but is not finite counts as a failure.
    return ok && std::isfinite(out);
}

bool parseBoolean(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    // Matching is done on the trimmed, lower-cased text, so " OUI " is true while "yes" fails.
    if (t == u"true" || t == u"vrai" || t == u"1" || t == u"t" || t == u"oui") {
        out = true;
        return true;
    }
    if (t == u"false" || t == u"faux" || t == u"0" || t == u"f" || t == u"non") {
        out = false;
        return true;
    }
    return false;
}

QString floatText(double v)
{
    return common::generalNumberText(v, common::formatSettings().decimalSeparator);
}

// A numeric value as a double: doubles and integers read directly, others
// through the generic conversion (false when it fails).
bool numberOf(const QVariant& v, double& out)
{
    // Double, int and qlonglong are read straight from the variant's storage without a conversion
    // call.
    switch (v.typeId()) {
    case QMetaType::Double:
        out = *static_cast<const double*>(v.constData());
        return true;
    case QMetaType::Int:
        out = *static_cast<const int*>(v.constData());
        return true;
    case QMetaType::LongLong:
        out = double(*static_cast<const qlonglong*>(v.constData()));
        return true;
    default: {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    }
}

// A text kept whole but never null: an empty text is stored as '', not NULL.
QString nonNullText(QString s)
{
    if (s.isNull())
        s = u""_qs;   // a literal: empty but not null, so it binds as '' rather than NULL
    return s;
}

} // namespace

Field::Field(Dataset* dataset, int index, FieldDef def)
    : m_dataset(dataset), m_index(index), m_def(std::move(def))
{
}

QVariant Field::value() const
{
    return m_dataset->currentValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::textOf(const QVariant& v) const
{
    // A null gives a null QString, which shows as an empty text.
    if (v.isNull())
        return QString();
    switch (m_def.type) {
    case FieldType::Float:
    case FieldType::Decimal: {
        double d = 0.0;
        numberOf(v, d);   // 0 when not a number, as the generic conversion gives
        return floatText(d);
    }
    case FieldType::Boolean:
        // Always the English words, even though parseBoolean also accepts French ones when
        // reading.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return v.toString();
        const QString date = common::formatDate(dt.date(), common::formatSettings().shortDateFormat);
        // A time of exactly 00:00:00 is dropped and only the short date shows. Any other time adds
        // hh:mm:ss after a space.
        return dt.time() == QTime(0, 0) ? date : date + u' ' + dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case FieldType::Date: {
        const QDate date = v.toDate();
        return date.isValid() ? common::formatDate(date, common::formatSettings().shortDateFormat) : v.toString();
    }
    default:
        return v.toString();
    }
}

QString Field::asString() const
{
    return textOf(value());
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // The branch follows the stored value's type, not the column's declared type.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return common::R(v.toDouble());
    case QMetaType::QString:
        return common::StrToInt(v.toString());
    default: {
        bool ok = false;
        // Other types must convert to a 64-bit integer, and toInt32 then narrows it to 32 bits.
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw common::ConvertError(common::msg::notAnInteger(v.toString()));
        return common::toInt32(n);
    }
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    // Text goes through the separator-aware parser, so "12,5" reads as 12.5 when ',' is the
    // separator. Other types use QVariant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (!parseFloat(v.toString(), d))
            throw common::ConvertError(notAFloat(v.toString()));
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw common::ConvertError(notAFloat(v.toString()));
    return d;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        if (!parseBoolean(v.toString(), b))
            throw common::ConvertError(notABoolean(v.toString()));
        return b;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() != 0.0;
}

QVariant Field::coerce(const QVariant& v) const
{
    // Null and invalid variants both become a null QVariant, which stores NULL.
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::Memo: {
        // Doubles are written with the configured separator rather than QVariant's point.
        QString s = v.typeId() == QMetaType::Double ? floatText(v.toDouble()) : v.toString();
        // The cut applies only when a width is declared: size 5 turns "abcdefgh" into "abcde", and
        // size 0 keeps the text whole.
        if (m_def.size > 0 && s.size() > m_def.size)
            s.truncate(m_def.size);
        return nonNullText(s);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (v.typeId() == QMetaType::QString)
            return QVariant(common::StrToInt(v.toString()));
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(common::R(v.toDouble()));
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? 1 : 0);
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw common::ConvertError(common::msg::notAnInteger(v.toString()));
        // Only LargeInt keeps the 64-bit value. SmallInt and Integer are both narrowed to 32 bits,
        // and SmallInt gets no 16-bit limit.
        if (m_def.type == FieldType::LargeInt)
            return QVariant(n);
        return QVariant(common::toInt32(n));
    }
    case FieldType::Float:
    case FieldType::Decimal: {
        double d = 0;
        if (v.typeId() == QMetaType::QString) {
            if (!parseFloat(v.toString(), d))
                throw common::ConvertError(notAFloat(v.toString()));
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                throw common::ConvertError(notAFloat(v.toString()));
        }
        return QVariant(d);
    }
    case FieldType::Boolean: {
        if (v.typeId() == QMetaType::QString) {
            bool b = false;
            if (!parseBoolean(v.toString(), b))
                throw common::ConvertError(notABoolean(v.toString()));
            return QVariant(b);
        }
        // Non-text values go through QVariant::toBool.
        return QVariant(v.toBool());
    }
    // Date, time, blob and unknown columns store the value unchanged.
    default:
        return v;
    }
}

void Field::setValue(const QVariant& v)
{
    // The read-only check runs before coerce(), so a read-only field throws even for a value that
    // would also fail to convert.
    if (m_def.readOnly)
        throw DbError(msg::readOnlyField(m_def.name));
    m_dataset->setCurrentValue(m_index, coerce(v));
}

void Field::setAsString(const QString& text)
{
    // The text is made non-null before it is wrapped in a QVariant, so a null QString does not
    // reach coerce() as a null value.
    setValue(QVariant(nonNullText(text)));
}

void Field::setAsInteger(int value)
{
    setValue(QVariant(value));
}

void Field::setAsFloat(double value)
{
    setValue(QVariant(value));
}

void Field::setAsBoolean(bool value)
{
    setValue(QVariant(value));
}

void Field::clear()
{
    setValue(QVariant());
}

QString Field::displayText() const
{
    return displayTextFor(value());
}

QString Field::displayTextFor(const QVariant& v) const
{
    if (v.isNull())
        return QString();
    // With "Oui;Non", true shows Oui and false shows Non. Without a semicolon the whole text is
    // the true text, and false shows empty.
    if (m_def.type == FieldType::Boolean && !m_displayValues.isEmpty()) {
        const int semi = m_displayValues.indexOf(u';');
        const QString yes = semi >= 0 ? m_displayValues.left(semi) : m_displayValues;
        const QString no = semi >= 0 ? m_displayValues.mid(semi + 1) : QString();
        return v.toBool() ? yes : no;
    }
    if (isNumericType(m_def.type)) {
        double d = 0.0;
        // A value that numberOf cannot read skips both formats and falls through to textOf().
        if (numberOf(v, d)) {
            // Currency wins over a picture, and only for Float and Decimal. Integer columns with
            // currency set use the picture or plain text.
            if (m_currency && (m_def.type == FieldType::Float || m_def.type == FieldType::Decimal))
                return common::formatCurrency(d);
            if (!m_displayFormat.isEmpty())
                return common::formatPicture(d, m_displayFormat);
        }
    }
    return textOf(v);
}

} // namespace db

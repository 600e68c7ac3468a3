#include "report/ReportColumn.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"

namespace report {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ValueFormat::appliesTo(const QVariant& value) const
{
    if (value.typeId() == QMetaType::Bool)
        return !boolTexts.isEmpty();
    return isNumber(value) && (currency || !picture.isEmpty());
}

QString ValueFormat::format(const QVariant& value, const QString& fallback) const
{
    if (value.typeId() == QMetaType::Bool && !boolTexts.isEmpty()) {
        const qsizetype sep = boolTexts.indexOf(u';');
        const QString yes = sep < 0 ? boolTexts : boolTexts.left(sep);
        const QString no = sep < 0 ? QString() : boolTexts.mid(sep + 1);
        return value.toBool() ? yes : no;
    }
    if (isNumber(value)) {
        if (currency)
            return common::formatCurrency(value.toDouble());
        if (!picture.isEmpty())
            return common::formatPicture(value.toDouble(), picture);
    }
    return fallback;
}

} // namespace report

/*
 * Turns a cell's value into its printed text: booleans through a "true;false" text pair, numbers
 * through the currency format or a number picture, and anything else through the caller's
 * fallback.
 */
#include "report/ReportColumn.h"
#include "report/VariantKinds.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"

namespace report {

namespace {

} // namespace

bool ValueFormat::appliesTo(const QVariant& value) const
{
    if (value.typeId() == QMetaType::Bool)
        return !boolTexts.isEmpty();
    return isNumeric(value) && (currency || !picture.isEmpty());
}

QString ValueFormat::format(const QVariant& value, const QString& fallback) const
{
    if (value.typeId() == QMetaType::Bool && !boolTexts.isEmpty()) {
        // Without a ';' the whole text is the true text and false prints empty; "X;" gives "X" and
        // "", and ";N" gives "" and "N".
        const qsizetype sep = boolTexts.indexOf(u';');
        const QString yes = sep < 0 ? boolTexts : boolTexts.left(sep);
        const QString no = sep < 0 ? QString() : boolTexts.mid(sep + 1);
        return value.toBool() ? yes : no;
    }
    if (isNumeric(value)) {
        if (currency)
            return common::formatCurrency(numberOf(value));
        if (!picture.isEmpty())
            return common::formatPicture(numberOf(value), picture);
    }
    return fallback;
}

} // namespace report

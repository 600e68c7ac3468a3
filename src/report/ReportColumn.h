#pragma once
#include <QFont>
#include <QString>
#include <QVariant>

namespace report {

enum class TotalType { None, Sum };

// How a cell's value becomes text. With nothing set the row source's own
// display text is printed.
struct ValueFormat {
    QString picture;       // number picture, e.g. "### ##0.00"
    bool currency = false; // numbers in the locale's currency format
    QString boolTexts;     // "<true>;<false>", e.g. "X;"

    bool isEmpty() const { return picture.isEmpty() && !currency && boolTexts.isEmpty(); }
    // Whether this format prints `value` (a boolean with true/false texts,
    // a number with a picture or the currency flag).
    bool appliesTo(const QVariant& value) const;
    // The text of `value`; `fallback` when this format does not apply to it.
    QString format(const QVariant& value, const QString& fallback) const;
};

// One printed column.
struct ReportColumn {
    QString title;
    int width = 64;  // screen px; the printed widths are scaled to the page
    Qt::Alignment alignment = Qt::AlignLeft;
    QFont dataFont;
    QFont titleFont;
    TotalType total = TotalType::None;
    QString totalMask;  // number picture of the totals
    // The field shown: by name (ignoring case) when fieldName is set, else by
    // index in the row source.
    QString fieldName;
    int field = -1;
    ValueFormat format;
    bool visible = true;
};

} // namespace report

#include "grid/ColumnFilter.h"

#include <QCollator>

#include <algorithm>

namespace grid {

ColumnFilter ColumnFilter::value(const QString& text)
{
    ColumnFilter f;
    f.m_active = true;
    f.m_value = text.trimmed().isEmpty() ? QString() : text;
    return f;
}

ColumnFilter ColumnFilter::empty()
{
    return value(QString());
}

bool ColumnFilter::accepts(const QString& shownText) const
{
    if (!m_active)
        return true;
    if (m_value.isEmpty())
        return shownText.trimmed().isEmpty();
    return shownText == m_value;
}

void sortFilterValues(QStringList& values)
{
    // Numeric mode puts "2" before "10"; texts that differ only by letter
    // case stay in a fixed order thanks to the exact comparison last.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(values.begin(), values.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace grid

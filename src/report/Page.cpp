/*
 * Linear scans over a page's items that look only at text items, so lines and boxes never match.
 */
#include "report/Page.h"

namespace report {

QStringList Page::texts(ItemRole role) const
{
    QStringList out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && item.role == role)
            out << item.text;
    return out;
}

// The comparison is exact: letter case and blanks count.
bool Page::containsText(const QString& text) const
{
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return true;
    return false;
}

} // namespace report

#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

namespace grid {

// The filter of one grid column: off, one shown value, or the empty cells.
// A cell's shown text is what the grid shows for it (see
// GridColumn::filterText); comparison is exact, letter case included.
class ColumnFilter {
public:
    ColumnFilter() = default;
    // Only the cells that show exactly `text`; an empty or blank text means
    // the empty cells.
    static ColumnFilter value(const QString& text);
    // Only the cells that show nothing (or only spaces).
    static ColumnFilter empty();

    bool isActive() const { return m_active; }
    bool matchesEmpty() const { return m_active && m_value.isEmpty(); }
    const QString& text() const { return m_value; }

    // Whether a cell showing `shownText` passes; always true when off.
    bool accepts(const QString& shownText) const;

    bool operator==(const ColumnFilter& other) const
    {
        return m_active == other.m_active && m_value == other.m_value;
    }
    bool operator!=(const ColumnFilter& other) const { return !(*this == other); }

private:
    bool m_active = false;
    QString m_value;   // empty: the empty cells
};

// What the filter of a column can be set to: the distinct non-blank shown
// texts, sorted (numbers, "1 234,50 €" included, in number order, then
// texts as the user's locale sorts them), and whether some cell is blank.
struct FilterChoices {
    QStringList values;
    bool hasEmpty = false;
};

// Gathers the choices from the shown texts of a column's cells, one by one.
class FilterChoicesBuilder {
public:
    void add(const QString& shownText);
    // The distinct texts, sorted, and whether one was blank.
    FilterChoices take();

private:
    FilterChoices m_choices;
    QSet<QString> m_seen;
};

// Sorts shown texts for a filter list, in place.
void sortFilterValues(QStringList& values);

} // namespace grid

#pragma once
#include "grid/ColumnFilter.h"

#include <QFrame>

class QListWidget;
class QListWidgetItem;

namespace grid {

// The drop-down list of a column's filter, opened from the button of its
// title: "(Tous)" switches the filter off, "(Vides)" keeps the empty cells,
// then one entry per distinct shown value. Not modal: it closes itself when
// an entry is chosen (click, Enter) or when the user clicks elsewhere.
class FilterPopup : public QFrame {
    Q_OBJECT
public:
    static const QString AllText;     // "(Tous)"
    static const QString EmptyText;   // "(Vides)"

    // `current` is the column's filter now; its entry starts highlighted
    // (and is listed even when no cell shows that value any more).
    FilterPopup(const FilterChoices& choices, const ColumnFilter& current, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Chooses the entry at `row` of the list, as a click on it does.
    void choose(int row);
    // The filter an entry stands for.
    ColumnFilter filterAt(int row) const;

signals:
    void chosen(const grid::ColumnFilter& filter);

private:
    void addEntry(const QString& text, int kind, const QString& value);

    QListWidget* m_list = nullptr;
};

} // namespace grid

/*
 * Builds the drop-down list of one column's filter from a FilterChoices and the column's current
 * ColumnFilter, and reports the picked entry through chosen(). Each list item keeps its kind and
 * value under two item data roles, and filterAt() turns an item back into a ColumnFilter. The
 * constructor uses filterAt() to highlight the current filter's entry, and choose() uses it to
 * report a pick. Clicks and activations both end in choose(), which closes the popup before
 * emitting.
 */
#include "grid/FilterPopup.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace grid {

namespace {

// Kind stored under KindRole; filterAt() maps AllEntry, and any other unknown kind, to a default
// ColumnFilter.
enum EntryKind { AllEntry, EmptyEntry, ValueEntry };
constexpr int KindRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;
constexpr int MaxVisibleEntries = 20;   // the list scrolls beyond
constexpr int MinWidth = 120;           // px
constexpr int MaxWidth = 400;           // px

} // namespace

const QString FilterPopup::AllText = QStringLiteral("(Tous)");
const QString FilterPopup::EmptyText = QStringLiteral("(Vides)");

FilterPopup::FilterPopup(const FilterChoices& choices, const ColumnFilter& current, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    // With this attribute, close() leads to the popup's deletion, so the owner must not keep a
    // plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setObjectName(QStringLiteral("FilterPopup"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    addEntry(AllText, AllEntry, QString());
    // The empty entry is also listed when the current filter matches empty cells, so that filter
    // can still be highlighted.
    if (choices.hasEmpty || current.matchesEmpty())
        addEntry(EmptyText, EmptyEntry, QString());
    QStringList values = choices.values;
    // A value filter whose text is no longer among the choices is put back and the list re-sorted,
    // so it stays shown and can be highlighted.
    if (current.isActive() && !current.matchesEmpty() && !values.contains(current.text())) {
        values.append(current.text());
        sortFilterValues(values);
    }
    for (const QString& v : values)
        addEntry(v, ValueEntry, v);

    // The last row equal to the current filter wins; row 0 (AllEntry) is kept when none matches.
    int currentRow = 0;
    for (int r = 0; r < m_list->count(); ++r)
        if (filterAt(r) == current)
            currentRow = r;
    m_list->setCurrentRow(currentRow);

    // Example: 51 entries at 18 px show 20 rows, 360 px plus frames; the width is the text hint
    // plus 30, clamped to 120..400.
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    const int shown = std::min(m_list->count(), MaxVisibleEntries);
    const int width = std::clamp(m_list->sizeHintForColumn(0) + 30, MinWidth, MaxWidth);
    resize(width, shown * rowHeight + 2 * m_list->frameWidth() + 2 * frameWidth());

    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

void FilterPopup::addEntry(const QString& text, int kind, const QString& value)
{
    auto* item = new QListWidgetItem(text, m_list);
    item->setData(KindRole, kind);
    item->setData(ValueRole, value);
    if (kind != ValueEntry) {
        QFont f = item->font();
        f.setItalic(true);
        item->setFont(f);
    }
}

ColumnFilter FilterPopup::filterAt(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    if (!item)
        return {};
    switch (item->data(KindRole).toInt()) {
    case EmptyEntry:
        return ColumnFilter::empty();
    case ValueEntry:
        return ColumnFilter::value(item->data(ValueRole).toString());
    default:
        return {};
    }
}

void FilterPopup::choose(int row)
{
    // Rows outside the list, such as -1 from an unknown item, are ignored.
    if (row < 0 || row >= m_list->count())
        return;
    const ColumnFilter filter = filterAt(row);
    // Closed first (it is deleted later, from the event loop), so that a
    // message shown by the owner's reaction is not stuck behind it.
    close();
    emit chosen(filter);
}

} // namespace grid

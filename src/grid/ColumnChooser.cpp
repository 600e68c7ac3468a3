/*
 * Shows a DataGrid's columns as a checkable, draggable list and writes each change straight back
 * to the grid. Every list item carries its GridColumn pointer under ColumnRole. Ticking calls
 * setVisible, and a drag or a Shift+arrow move reorders the columns through applyListOrder(). The
 * grid's columnsChanged rebuilds the list, and its header changes retitle the entries. m_filling,
 * set through Busy, keeps the list's own updates and the grid's echoes from feeding back into each
 * other.
 */
#include "grid/ColumnChooser.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace grid {

namespace {

constexpr int ColumnRole = Qt::UserRole + 1;

GridColumn* columnOf(const QListWidgetItem* item)
{
    // The pointer is stored as an integer. Callers check it with indexOf before acting on the
    // column.
    return item ? reinterpret_cast<GridColumn*>(item->data(ColumnRole).value<quintptr>()) : nullptr;
}

// Sets a flag for the life of the scope.
class Busy {
public:
    // The old value is restored on exit, so a nested Busy leaves the flag as the outer scope set
    // it.
    explicit Busy(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Busy() { m_flag = m_old; }
private:
    bool& m_flag;
    bool m_old;
};

} // namespace

ColumnChooser::ColumnChooser(DataGrid* grid, QWidget* parent)
    : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Colonnes à imprimer"));
    auto* layout = new QVBoxLayout(this);
    m_frame = new QGroupBox(QStringLiteral("Colonnes"), this);
    auto* frameLayout = new QVBoxLayout(m_frame);
    m_list = new QListWidget(m_frame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->installEventFilter(this);
    frameLayout->addWidget(m_list);
    layout->addWidget(m_frame);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    connect(m_list, &QListWidget::itemChanged, this, &ColumnChooser::onItemChanged);
    // A drag inside the list moves its rows; the grid follows the list.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, &ColumnChooser::applyListOrder);
    // The rebuild is skipped while the dialog itself is changing the grid, so its own loops do not
    // clear the list they are walking.
    connect(m_grid, &DataGrid::columnsChanged, this, [this] {
        if (!m_filling)
            refresh();
    });
    // A column is listed as soon as it is added, usually before its title is
    // set: the entries follow the titles as they change.
    connect(m_grid->view()->model(), &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    updateTitles(first, last);
            });
    refresh();
}

void ColumnChooser::refresh()
{
    Busy busy(m_filling);
    // The current entry is kept by position, not by column, and is restored only when that
    // position still exists.
    const int current = m_list->currentRow();
    m_list->clear();
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        GridColumn* col = m_grid->column(i);
        auto* item = new QListWidgetItem(col->titleCaption());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                       | Qt::ItemIsDragEnabled);
        item->setCheckState(col->isVisible() ? Qt::Checked : Qt::Unchecked);
        item->setData(ColumnRole, QVariant::fromValue(reinterpret_cast<quintptr>(col)));
        m_list->addItem(item);
    }
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    updateListHeight();
}

void ColumnChooser::updateTitles(int first, int last)
{
    Busy busy(m_filling);
    for (int r = 0; r < m_list->count(); ++r) {
        QListWidgetItem* item = m_list->item(r);
        const GridColumn* col = columnOf(item);
        // A column no longer in the grid gives -1, which no header range matches.
        const int index = col ? m_grid->indexOf(col) : -1;
        if (index >= first && index <= last && item->text() != col->titleCaption())
            item->setText(col->titleCaption());
    }
}

void ColumnChooser::setDefaultCount(int count)
{
    m_requestedCount = count;
    updateListHeight();
}

int ColumnChooser::defaultCount() const
{
    // Example: requesting 10 with 6 entries gives 6, and requesting 10 with 2 entries gives 4
    // (MinimumCount).
    return std::max(MinimumCount, std::min(m_requestedCount, m_list->count()));
}

void ColumnChooser::updateListHeight()
{
    // With an empty list, a row is estimated as the font height plus 4 px.
    const int row = m_list->count() > 0 ? m_list->sizeHintForRow(0)
                                        : m_list->fontMetrics().height() + 4;
    m_list->setFixedHeight(defaultCount() * row + 2 * m_list->frameWidth());
    adjustSize();
}

void ColumnChooser::onItemChanged(QListWidgetItem* item)
{
    if (m_filling)
        return;
    GridColumn* col = columnOf(item);
    if (!col || m_grid->indexOf(col) < 0)
        return;
    // Busy keeps a columnsChanged raised meanwhile from rebuilding the list while this item is
    // still in use.
    Busy busy(m_filling);
    col->setVisible(item->checkState() == Qt::Checked);
}

void ColumnChooser::applyListOrder()
{
    if (m_filling)
        return;
    Busy busy(m_filling);
    // Row r of the list names the column that belongs at index r: placing the
    // columns one by one from the top gives the list's order.
    for (int r = 0; r < m_list->count(); ++r) {
        GridColumn* col = columnOf(m_list->item(r));
        if (col && m_grid->indexOf(col) >= 0)
            col->setIndex(r);
    }
}

void ColumnChooser::moveCurrent(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    {
        // The take and insert run under Busy, so nothing reacts to them. applyListOrder() is
        // called after the scope ends, because it does nothing while m_filling is set.
        Busy busy(m_filling);
        QListWidgetItem* item = m_list->takeItem(row);
        m_list->insertItem(target, item);
        m_list->setCurrentRow(target);
    }
    applyListOrder();
}

void ColumnChooser::reject()
{
    // Escape and the close box answer the dialog as its OK button does:
    // every change is already applied to the grid.
    QDialog::accept();
}

bool ColumnChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift alone counts. Shift together with another modifier goes on to the list as a
        // normal key.
        if (key->modifiers() == Qt::ShiftModifier
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveCurrent(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace grid

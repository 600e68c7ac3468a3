/*
 * Wraps a QTableView that shows the source model through a ColumnMapModel, while a list of owned
 * GridColumn objects decides column order, widths, visibility, filters and menus. Column edits
 * funnel into columnChanged. Layout and field changes reset the map, whose modelReset brings
 * applyColumnGeometry to restore widths and hidden states, and are then followed by stretching and
 * row fitting. The m_applying flag marks section resizes and moves made by the grid itself, so
 * onSectionResized and onSectionMoved react only to the user's. Row heights are fitted lazily
 * through a zero-delay timer, for the visible rows only. Header drags are undone at once and
 * replayed through the column list once the owner's hook accepts them.
 */
#include "grid/DataGrid.h"
#include "grid/CellDelegate.h"
#include "grid/ColumnFilter.h"
#include "grid/ColumnMapModel.h"
#include "grid/ColumnStretch.h"
#include "grid/FilterPopup.h"
#include "grid/TitleHeader.h"
#include "grid/GridColumn.h"

#include "common/ErrorHandler.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>

namespace grid {

namespace {

// Restores a flag on scope exit, so a throwing step cannot leave it set.
class FlagGuard {
public:
    // The flag is set for the guard's lifetime and then restored to its earlier value rather than
    // to false, so with nested guards it stays set until the outermost one ends.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
private:
    bool& m_flag;
    bool m_old;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(this);
    m_view->setHorizontalHeader(new TitleHeader(m_view));
    layout->addWidget(m_view);

    // The map model is given this grid, so it reads column order, titles and flags straight from
    // m_columns.
    m_map = new ColumnMapModel(this, this);
    m_delegate = new CellDelegate(this);
    m_view->setModel(m_map);
    m_view->setItemDelegate(m_delegate);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setShowGrid(false);            // lines are drawn per cell, see CellDelegate
    m_view->setWordWrap(true);             // per column, see CellDelegate
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setTabKeyNavigation(true);
    m_view->verticalHeader()->hide();      // no indicator column
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* header = m_view->horizontalHeader();
    // A minimum of 0 lets the header take any width a column stores, down to 0, without raising
    // it.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(header, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::onSectionMoved);
    // Sections past the grid's columns exist only when the map passes source columns through;
    // clicks on them are not reported.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < columnCount())
            emit titleClicked(logical);
    });
    // Exceptions raised while building the popup are handled by runGuarded instead of escaping the
    // signal.
    connect(static_cast<TitleHeader*>(header), &TitleHeader::filterButtonClicked, this,
            [this](int logical) { common::runGuarded([&] { showFilterPopup(logical); }); });
    connect(header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showContextMenu(p, true); });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showContextMenu(p, false); });
    // After the view has reset its sections, give them our widths again.
    connect(m_map, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnGeometry);
    // Cell measures last while the cells stay as they are.
    const auto forget = [this] { m_delegate->forgetMeasures(); };
    // This is connected after applyColumnGeometry, and Qt runs a signal's slots in connection
    // order, so on a reset the widths are restored before measures are dropped and a row fit is
    // scheduled.
    connect(m_map, &QAbstractItemModel::modelReset, this, forget);
    connect(m_map, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_map, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_map, &QAbstractItemModel::rowsMoved, this, forget);
    connect(m_map, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_map, &QAbstractItemModel::dataChanged, this, forget);
    // Row heights follow the text of the rows in sight.
    connect(m_map, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleRowFit);
    connect(m_map, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleRowFit);
    connect(m_map, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleRowFit);
    connect(m_map, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleRowFit);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::scheduleRowFit);
    connect(this, &DataGrid::columnResized, this, &DataGrid::scheduleRowFit);

    // The defaults go through setOptions because it also configures the header and the edit
    // triggers.
    setOptions(GridOption::Titles | GridOption::ColumnLines | GridOption::RowLines
               | GridOption::ColumnResize | GridOption::ColumnMoving);
    // This also derives the bold title font and the row height limits from the view's font.
    setDataFont(m_view->font());
    applyBorder();
}

DataGrid::~DataGrid()
{
    // The view goes before the columns the mapping model reads.
    delete m_view;
    m_view = nullptr;
}

// The map's reset restores the column geometry. Rows and stretching then follow the new source;
// stretching runs only when there is a model.
void DataGrid::setModel(QAbstractItemModel* model)
{
    m_map->setSource(model);
    applyRowHeights();
    stretchColumns();
}

QAbstractItemModel* DataGrid::model() const
{
    return m_map->source();
}

void DataGrid::clearColumns()
{
    if (m_columns.empty())
        return;
    // Checked before the columns go, since no filter can be seen afterwards; -1 announces a change
    // not tied to one column.
    const bool filtered = !filteredColumns().empty();
    m_columns.clear();
    columnChanged(nullptr, Change::Layout);
    if (filtered)
        emit filterChanged(-1);
}

GridColumn* DataGrid::addColumn()
{
    m_columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(this)));
    GridColumn* col = m_columns.back().get();
    columnChanged(col, Change::Layout);
    return col;
}

void DataGrid::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    const bool filtered = m_columns[std::size_t(index)]->m_filter.isActive();
    m_columns.erase(m_columns.begin() + index);
    columnChanged(nullptr, Change::Layout);
    if (filtered)
        emit filterChanged(-1);
}

int DataGrid::columnCount() const
{
    return int(m_columns.size());
}

// Returns null for any index outside the grid's columns, including view columns shown in
// pass-through, and callers fall back to source behaviour on null.
GridColumn* DataGrid::column(int index) const
{
    if (index < 0 || index >= columnCount())
        return nullptr;
    return m_columns[std::size_t(index)].get();
}

// The first column whose field name matches wins.
GridColumn* DataGrid::findColumn(const QString& fieldName, Qt::CaseSensitivity cs) const
{
    for (const auto& c : m_columns)
        if (c->fieldName().compare(fieldName, cs) == 0)
            return c.get();
    return nullptr;
}

int DataGrid::indexOf(const GridColumn* column) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return int(i);
    return -1;
}

// A target past the end moves the column to last. With columns A, B, C, moveColumn(0, 10) clamps
// to 2 and gives B, C, A. Erasing first and then inserting at to leaves the column exactly at
// index to.
void DataGrid::moveColumn(int from, int to)
{
    const int n = columnCount();
    if (from < 0 || from >= n || to < 0)
        return;
    if (to >= n)
        to = n - 1;
    if (from == to)
        return;
    auto moving = std::move(m_columns[std::size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(moving));
    columnChanged(nullptr, Change::Layout);
}

QFont DataGrid::dataFont() const
{
    return m_view->font();
}

// The title font follows the data font in bold until setTitleFont has been called; after that it
// stays as set. Cell measures depend on the font, so they are dropped and the row heights are set
// again.
void DataGrid::setDataFont(const QFont& font)
{
    m_view->setFont(font);
    if (!m_titleFontSet) {
        m_titleFont = font;
        m_titleFont.setBold(true);
        m_view->horizontalHeader()->setFont(m_titleFont);
    }
    m_delegate->forgetMeasures();
    applyRowHeights();
}

QFont DataGrid::titleFont() const
{
    return m_titleFont;
}

void DataGrid::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    m_titleFontSet = true;
    m_view->horizontalHeader()->setFont(font);
}

void DataGrid::setOptions(GridOptions options)
{
    // Read before m_options is replaced: only switching AutoFilter from on to off clears the
    // filters, and that clear is announced.
    const bool filterWasOn = m_options.testFlag(GridOption::AutoFilter);
    m_options = options;
    auto* header = static_cast<TitleHeader*>(m_view->horizontalHeader());
    header->setFilterButtons(options.testFlag(GridOption::AutoFilter));
    if (filterWasOn && !options.testFlag(GridOption::AutoFilter))
        dropFilters(true);
    header->setVisible(options.testFlag(GridOption::Titles));
    header->setSectionsMovable(options.testFlag(GridOption::ColumnMoving));
    header->setSectionResizeMode(options.testFlag(GridOption::ColumnResize) ? QHeaderView::Interactive
                                                                            : QHeaderView::Fixed);
    m_view->setEditTriggers(options.testFlag(GridOption::Editing)
                                ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    m_view->viewport()->update();
}

void DataGrid::setOption(GridOption option, bool on)
{
    GridOptions o = m_options;
    o.setFlag(option, on);
    setOptions(o);
}

// The frame's width enters stretchWidth, so the columns are shared again.
void DataGrid::setBorder(GridBorder border)
{
    m_border = border;
    applyBorder();
    stretchColumns();
}

void DataGrid::applyBorder()
{
    // A style sheet draws its own border instead of the frame's: it reads
    // this property (QTableView[gridBorder="none"]) and is applied again,
    // before the frame so that the frame's width follows the new rule.
    const char* border = m_border == GridBorder::Single ? "single" : "none";
    // The widget is restyled only when the property value actually changes.
    if (m_view->property("gridBorder").toString() != QLatin1String(border)) {
        m_view->setProperty("gridBorder", QLatin1String(border));
        m_view->style()->unpolish(m_view);
        m_view->style()->polish(m_view);
    }
    m_view->setFrameShape(m_border == GridBorder::Single ? QFrame::Box : QFrame::NoFrame);
    m_view->setFrameShadow(QFrame::Plain);
    m_view->setLineWidth(1);
}

void DataGrid::setLineColor(const QColor& color)
{
    m_lineColor = color;
    static_cast<TitleHeader*>(m_view->horizontalHeader())->setLineColor(color);
    m_view->viewport()->update();
}

void DataGrid::setStripeColor(const QColor& color)
{
    m_stripeColor = color;
    m_view->viewport()->update();
}

void DataGrid::setCellPaintHandler(CellPaintHandler handler)
{
    m_onCellPaint = std::move(handler);
    m_view->viewport()->update();
}

ColumnFilter DataGrid::columnFilter(int index) const
{
    const GridColumn* col = column(index);
    return col ? col->m_filter : ColumnFilter();
}

// An equal filter changes nothing and raises no signal. The header-data signal sent on the map
// makes the title header repaint the section's filtered marker.
void DataGrid::setColumnFilter(int index, const ColumnFilter& filter)
{
    GridColumn* col = column(index);
    if (!col || col->m_filter == filter)
        return;
    col->m_filter = filter;
    emit m_map->headerDataChanged(Qt::Horizontal, index, index);
    emit filterChanged(index);
}

void DataGrid::clearColumnFilters()
{
    dropFilters(true);
}

// Each active filter is reset to a default ColumnFilter, and the whole header range is refreshed
// once; an empty map has no range to report. With announce false, filterChanged is not sent.
void DataGrid::dropFilters(bool announce)
{
    bool any = false;
    for (const auto& c : m_columns) {
        if (c->m_filter.isActive()) {
            c->m_filter = ColumnFilter();
            any = true;
        }
    }
    if (!any)
        return;
    if (m_map->columnCount() > 0)
        emit m_map->headerDataChanged(Qt::Horizontal, 0, m_map->columnCount() - 1);
    if (announce)
        emit filterChanged(-1);
}

std::vector<const GridColumn*> DataGrid::filteredColumns() const
{
    std::vector<const GridColumn*> out;
    for (const auto& c : m_columns)
        if (c->m_filter.isActive())
            out.push_back(c.get());
    return out;
}

// Collects one text per row, in row order, from the column's filterText of the displayed and edit
// values. An unknown column, or one the map lacks, gives an empty set.
FilterChoices DataGrid::filterChoices(int index) const
{
    FilterChoicesBuilder choices;
    const GridColumn* col = column(index);
    if (!col || index >= m_map->columnCount())
        return choices.take();
    const int rows = m_map->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QModelIndex cell = m_map->index(r, index);
        choices.add(col->filterText(cell.data(Qt::DisplayRole).toString(), cell.data(Qt::EditRole)));
    }
    return choices.take();
}

// Returns null when the column is unknown or AutoFilter is off. Any open popup is closed first, so
// at most one stays open; the choices come from the owner's m_filterChoices hook when one is set.
FilterPopup* DataGrid::showFilterPopup(int index)
{
    GridColumn* col = column(index);
    if (!col || !m_options.testFlag(GridOption::AutoFilter))
        return nullptr;
    if (m_filterPopup)
        m_filterPopup->close();
    const FilterChoices choices = m_filterChoices ? m_filterChoices(index) : filterChoices(index);
    auto* popup = new FilterPopup(choices, col->m_filter, this);
    m_filterPopup = popup;
    connect(popup, &FilterPopup::chosen, this, [this, col](const ColumnFilter& filter) {
        // The column may have moved while the list was open.
        common::runGuarded([&] {
            const int at = indexOf(col);
            if (at >= 0)
                setColumnFilter(at, filter);
        });
    });
    QHeaderView* header = m_view->horizontalHeader();
    // The popup is placed under the section's left edge, clamped to 0 when the section starts left
    // of the viewport.
    const QPoint below(std::max(0, header->sectionViewportPosition(index)), header->height());
    popup->move(header->viewport()->mapToGlobal(below));
    popup->show();
    popup->list()->setFocus();
    return popup;
}

FilterPopup* DataGrid::filterPopup() const
{
    return m_filterPopup.data();
}

void DataGrid::dropCellPaintHandler()
{
    m_onCellPaint = nullptr;
}

// Hands the open editor's value to the model and closes it as the view does when an editor
// finishes; returns false when no editor is showing.
bool DataGrid::commitPendingEdit()
{
    QWidget* editor = m_delegate->openEditor();
    if (!editor || editor->isHidden())   // a closed editor is hidden before it goes
        return false;
    emit m_delegate->commitData(editor);
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = m_view->currentIndex();
    // Also gives -1 when the current cell is in a pass-through column that no grid column backs.
    return i.isValid() && i.column() < columnCount() ? i.column() : -1;
}

// Turning stretch on takes the columns' present widths as their proportions; turning it off leaves
// the widths as they are.
void DataGrid::setStretchMode(bool on)
{
    if (on == m_stretch)
        return;
    m_stretch = on;
    if (!on)
        return;
    // Stretching shares the widths the columns have now.
    for (const auto& c : m_columns)
        c->m_stretchBase = c->m_width;
    stretchColumns();
}

// The room inside the frame: a 400 px grid with a 1 px frame shares 398 px.
int DataGrid::stretchWidth() const
{
    return std::max(0, width() - 2 * m_view->frameWidth());
}

void DataGrid::stretchColumns()
{
    if (!m_stretch || !model() || m_columns.empty())
        return;
    std::vector<StretchItem> items;
    std::vector<int> which;
    items.reserve(m_columns.size());
    which.reserve(m_columns.size());
    // Only visible columns take part; which[k] keeps the column index of items[k], so each shared
    // width goes back to the right column.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const GridColumn& c = *m_columns[i];
        if (!c.m_visible)
            continue;
        items.push_back({c.m_stretchBase, c.m_widthMin, c.m_widthMax});
        which.push_back(int(i));
    }
    const std::vector<int> widths = shareWidth(items, stretchWidth());
    // Every width is pushed to the view first, with the header's signals held
    // back (the view would otherwise queue a repaint per column and repaint
    // once more after the event loop's first pass), then the view is
    // repainted once and the changes are announced.
    std::vector<int> changed;
    // storeWidth's result picks out the columns whose stored width changed, and only those are
    // applied and announced.
    for (std::size_t k = 0; k < which.size(); ++k)
        if (m_columns[std::size_t(which[k])]->storeWidth(widths[k]))
            changed.push_back(which[k]);
    if (changed.empty())
        return;
    {
        const QSignalBlocker hold(m_view->horizontalHeader());
        for (int index : changed)
            applyWidth(index);
    }
    viewGeometryChanged();
    for (int index : changed)
        emit columnResized(index);
}

void DataGrid::columnChanged(GridColumn* column, Change change)
{
    // index is -1 when no column is given, as in the Layout calls.
    const int index = column ? indexOf(column) : -1;
    switch (change) {
    case Change::Width:
        applyWidth(index);
        emit columnResized(index);
        stretchColumns();
        break;
    case Change::Visibility: {
        // Hiding reports a section resized to 0 px; not the user's doing.
        FlagGuard guard(m_applying);
        // The Visibility case needs a non-null column.
        m_view->setColumnHidden(index, !column->isVisible());
    }
        stretchColumns();
        applyRowHeights();
        emit columnsChanged();
        break;
    case Change::Layout:
        // An open filter list may name a column that is gone.
        if (m_filterPopup)
            m_filterPopup->close();
        // Rebuilds the mapping; widths and hidden states return through the reset's
        // applyColumnGeometry before stretching runs.
        rebuildView();
        stretchColumns();
        applyRowHeights();
        emit columnsChanged();
        break;
    case Change::Field:
        // A field-name change only alters which source column is read; widths and order stay.
        rebuildView();
        break;
    case Change::Title:
        emit m_map->headerDataChanged(Qt::Horizontal, index, index);
        break;
    case Change::Cells:
        m_delegate->forgetMeasures();
        applyRowHeights();
        m_view->viewport()->update();
        break;
    }
}

void DataGrid::rebuildView()
{
    m_map->refresh();  // its reset brings applyColumnGeometry()
}

void DataGrid::applyColumnGeometry()
{
    // The flag is held for the whole loop, so the sectionResized signals these calls raise are not
    // taken as user resizes.
    FlagGuard guard(m_applying);
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        header->resizeSection(i, m_columns[std::size_t(i)]->m_width);
        m_view->setColumnHidden(i, !m_columns[std::size_t(i)]->m_visible);
    }
}

void DataGrid::applyWidth(int index)
{
    // Checked against the map, since the view has no section beyond its column count.
    if (index < 0 || index >= m_map->columnCount())
        return;
    FlagGuard guard(m_applying);
    m_view->horizontalHeader()->resizeSection(index, m_columns[std::size_t(index)]->m_width);
}

void DataGrid::applyRowHeights()
{
    QHeaderView* rows = m_view->verticalHeader();
    const QFontMetrics fm(dataFont());
    // A row is at least one text line plus 4 px and at most MaxRowLines lines: with a 16 px line
    // spacing, the minimum and default is 20 px.
    const int oneLine = fm.lineSpacing() + 4;
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setMinimumSectionSize(oneLine);
    rows->setDefaultSectionSize(oneLine);
    rows->setMaximumSectionSize(fm.lineSpacing() * MaxRowLines + 4);
    scheduleRowFit();
}

bool DataGrid::anyVisibleWrap() const
{
    for (const auto& c : m_columns)
        if (c->m_visible && c->m_wordWrap)
            return true;
    // With no grid columns the source passes through and the view's own word wrap is on, so rows
    // are fitted as if they wrap.
    return m_columns.empty();
}

void DataGrid::scheduleRowFit()
{
    // Requests are coalesced: any number made in one event-loop pass lead to a single fit once
    // control returns to the loop.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        // Skips the fit when fitRowHeights has already run since the request.
        if (m_fitPending)
            fitRowHeights();
    });
}

void DataGrid::fitRowHeights()
{
    m_fitPending = false;
    QHeaderView* rows = m_view->verticalHeader();
    const int count = m_map->rowCount();
    if (count == 0)
        return;
    const bool wraps = anyVisibleWrap();
    const int oneLine = rows->defaultSectionSize();
    const int most = rows->maximumSectionSize();
    // Taking the larger of the two covers a viewport that has not been laid out yet.
    const int viewHeight = std::max(m_view->viewport()->height(), height());
    QStyleOptionViewItem opt;
    opt.initFrom(m_view->viewport());
    opt.font = dataFont();
    opt.showDecorationSelected = true;
    opt.rect = QRect(0, 0, 0, oneLine);
    const int columns = m_map->columnCount();
    std::vector<int> widths(std::size_t(columns), -1);   // -1: hidden
    for (int c = 0; c < columns; ++c)
        if (!m_view->isColumnHidden(c))
            widths[std::size_t(c)] = m_view->columnWidth(c);
    const auto neededHeight = [&](int row) {
        int h = 0;
        for (int c = 0; c < columns; ++c)
            if (widths[std::size_t(c)] >= 0)
                h = std::max(h, m_delegate->cellHeight(opt, m_map->index(row, c), widths[std::size_t(c)]));
        return h;
    };
    // Rows are resized with the header's signals held back, so that the view
    // repaints once for all of them rather than from one deferred pass per
    // row; the first row resized on is what needs painting again.
    int firstChanged = -1;
    {
        const QSignalBlocker hold(rows);
        // Only rows from the first visible one down to the bottom edge are fitted; y adds each
        // row's new height, so the loop stops once the rows fill the view.
        int r = std::max(0, m_view->rowAt(0));
        for (int y = m_view->rowViewportPosition(r); r < count && y < viewHeight; ++r) {
            // Without a wrapping column every row is one line. Otherwise the tallest visible cell
            // decides, within the limits: with oneLine 20 and most 84, a need of 50 gives 50 and a
            // need of 120 gives 84.
            const int h = wraps ? std::clamp(neededHeight(r), oneLine, most) : oneLine;
            if (rows->sectionSize(r) != h) {
                rows->resizeSection(r, h);
                if (firstChanged < 0)
                    firstChanged = r;
            }
            y += h;
        }
    }
    if (firstChanged >= 0)
        viewGeometryChanged();
}

void DataGrid::viewGeometryChanged()
{
    // What the view does itself, deferred, after its sections were resized
    // with their signals held back: place editors and header again, repaint.
    QMetaObject::invokeMethod(m_view, "updateGeometries", Qt::DirectConnection);
    m_view->viewport()->update();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes the room to share, and new column widths change how the text wraps.
    stretchColumns();
    scheduleRowFit();
}

void DataGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shares the widths again at the size the widget has when it is shown.
    stretchColumns();
}

void DataGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_applying)
        return;
    GridColumn* col = column(logical);
    if (!col)
        return;
    // A user's resize: the width is kept within the limits and becomes the
    // column's share when the grid stretches next. It raises no moving event.
    col->storeWidth(newSize);
    col->m_stretchBase = col->m_width;
    if (col->m_width != newSize)
        applyWidth(logical);
    emit columnResized(logical);
}

void DataGrid::onSectionMoved(int, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    // The view's own section order is put back at once: the column
    // collection alone decides the order, and it changes only when the
    // owner's hook accepts the move.
    {
        FlagGuard guard(m_applying);
        // moveSection raises sectionMoved again; the guard makes that nested call return at once.
        m_view->horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // Sections past the grid's columns exist only in pass-through and have no column to move.
    if (oldVisual >= columnCount() || newVisual >= columnCount())
        return;
    bool accept = true;
    if (m_onColumnMoving) {
        try {
            // The hook may clear accept to refuse the move; an exception counts as a refusal and
            // is reported.
            m_onColumnMoving(oldVisual, newVisual, accept);
        } catch (...) {
            accept = false;
            common::handleCurrentException();
        }
    }
    if (!accept)
        return;
    // The view's order was restored, so visual positions equal column indexes here; moveColumn's
    // Layout change rebuilds the view in the new order.
    moveColumn(oldVisual, newVisual);
    emit columnMoved(oldVisual, newVisual);
}

void DataGrid::showContextMenu(const QPoint& pos, bool onHeader)
{
    // A position over no column gives index -1, a null col and so the grid's own menu.
    const int index = onHeader ? m_view->horizontalHeader()->logicalIndexAt(pos)
                               : m_view->columnAt(pos.x());
    const GridColumn* col = column(index);
    QMenu* menu = (col && col->popupMenu()) ? col->popupMenu() : m_popupMenu;
    if (!menu)
        return;
    QWidget* origin = onHeader ? static_cast<QWidget*>(m_view->horizontalHeader())
                               : m_view->viewport();
    menu->popup(origin->mapToGlobal(pos));
}

} // namespace grid

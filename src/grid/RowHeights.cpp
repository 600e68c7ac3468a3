#include "grid/RowHeights.h"

#include "grid/CellDelegate.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace grid {

namespace {
constexpr int kHandleWidth = 9;   // px, the row handle at the left of the rows
} // namespace

RowHeights::RowHeights(QTableView* view, CellDelegate* delegate, int maxLines, Hooks hooks, QObject* parent)
    : QObject(parent), m_view(view), m_delegate(delegate), m_maxLines(maxLines), m_hooks(std::move(hooks))
{
    QHeaderView* rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setFixedWidth(kHandleWidth);
    rows->hide();
    // Rows are resized by the fitting pass with the header's signals held, so
    // a resize that comes through is the user's drag.
    connect(rows, &QHeaderView::sectionResized, this, &RowHeights::onRowResized);
}

void RowHeights::setUserResizable(bool on)
{
    m_userResizable = on;
    m_view->verticalHeader()->setVisible(on);
    if (!on)
        m_userHeights.clear();
    schedule();
}

void RowHeights::onRowResized(int row, int, int newSize)
{
    if (m_userResizable && !m_applying)
        m_userHeights.insert(row, newSize);
}

void RowHeights::applyFont()
{
    QHeaderView* rows = m_view->verticalHeader();
    const QFontMetrics fm(m_hooks.dataFont());
    const int oneLine = fm.lineSpacing() + 4;
    // Rows the new bounds resize are not the user's doing.
    m_applying = true;
    rows->setMinimumSectionSize(oneLine);
    rows->setDefaultSectionSize(oneLine);
    rows->setMaximumSectionSize(fm.lineSpacing() * m_maxLines + 4);
    m_applying = false;
    schedule();
}

void RowHeights::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            fit();
    });
}

void RowHeights::fit()
{
    m_pending = false;
    QAbstractItemModel* model = m_view->model();
    QHeaderView* rows = m_view->verticalHeader();
    const int count = model ? model->rowCount() : 0;
    if (count == 0)
        return;
    const bool wraps = m_hooks.anyVisibleWrap();
    const int oneLine = rows->defaultSectionSize();
    const int most = rows->maximumSectionSize();
    const int viewHeight = std::max(m_view->viewport()->height(), m_view->height());
    QStyleOptionViewItem opt;
    opt.initFrom(m_view->viewport());
    opt.font = m_hooks.dataFont();
    opt.showDecorationSelected = true;
    opt.rect = QRect(0, 0, 0, oneLine);
    const int columns = model->columnCount();
    std::vector<int> widths(std::size_t(columns), -1);   // -1: hidden
    for (int c = 0; c < columns; ++c)
        if (!m_view->isColumnHidden(c))
            widths[std::size_t(c)] = m_view->columnWidth(c);
    const auto neededHeight = [&](int row) {
        int h = 0;
        for (int c = 0; c < columns; ++c)
            if (widths[std::size_t(c)] >= 0)
                h = std::max(h, m_delegate->cellHeight(opt, model->index(row, c), widths[std::size_t(c)]));
        return h;
    };
    // Rows are resized with the header's signals held back, so that the view
    // repaints once for all of them rather than from one deferred pass per
    // row; the first row resized on is what needs painting again.
    int firstChanged = -1;
    {
        const QSignalBlocker hold(rows);
        int r = std::max(0, m_view->rowAt(0));
        for (int y = m_view->rowViewportPosition(r); r < count && y < viewHeight; ++r) {
            const auto user = m_userHeights.constFind(r);
            const int h = user != m_userHeights.constEnd() ? *user
                          : wraps                           ? std::clamp(neededHeight(r), oneLine, most)
                                                            : oneLine;
            if (rows->sectionSize(r) != h) {
                rows->resizeSection(r, h);
                if (firstChanged < 0)
                    firstChanged = r;
            }
            y += h;
        }
    }
    if (firstChanged >= 0)
        m_hooks.geometryChanged();
}

} // namespace grid

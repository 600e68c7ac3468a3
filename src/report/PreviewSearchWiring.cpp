// The preview window's search: the bar in its tool bar, the hits on the
// page shown and on the thumbnails.
#include "report/PreviewWindow.h"

#include "common/ErrorHandler.h"
#include "report/Page.h"
#include "report/PageView.h"
#include "report/PreviewSearch.h"
#include "report/ReportSearch.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>

namespace report {

// The button goes in the tool bar; the search bar itself is a row of its
// own under it (placed by buildUi), so that opening it never widens the window.
void PreviewWindow::buildSearch(QHBoxLayout* bar)
{
    m_search = new PreviewSearch(m_engine, [this] { return m_current; }, this);
    m_search->hide();
    // A small button: the tool bar already fills the preview's width.
    auto* find = new QToolButton(this);
    find->setObjectName("BtnSearch");
    find->setIcon(PreviewSearch::icon());
    find->setToolTip(QStringLiteral("Rechercher un texte dans toutes les pages (Ctrl+F)"));
    auto* shortcut = new QShortcut(QKeySequence::Find, this);
    auto open = [this] { common::runGuarded([this] { m_search->openSearch(); }); };
    connect(shortcut, &QShortcut::activated, this, open);
    connect(find, &QToolButton::clicked, this, open);
    bar->addSpacing(8);
    bar->addWidget(find);

    connect(m_search, &PreviewSearch::hitChosen, this,
            [this](int page, int item) { common::runGuarded([=, this] { showHit(page, item); }); });
    connect(m_search, &PreviewSearch::highlightsChanged, this,
            [this](int from, int to) { common::runGuarded([=, this] { updateHighlights(from, to); }); });
}

void PreviewWindow::showHit(int page, int item)
{
    if (page != m_current)
        showPage(page);
    else
        showHighlights();
    const Page* shown = m_view->page();
    if (!shown || item < 0 || item >= shown->items.size())
        return;
    // The hit is scrolled into view with a little of what surrounds it.
    const QRectF r = m_view->mapFromPage(shown->items[item].rect);
    m_scroll->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 24,
                            int(r.height() / 2) + 48);
}

void PreviewWindow::showHighlights()
{
    int current = -1;
    QVector<int> items = m_search->highlightedItems(m_current, &current);
    m_view->setHighlights(std::move(items), current);
}

void PreviewWindow::updateHighlights(int fromPage, int toPage)
{
    if (m_current >= fromPage && m_current < toPage)
        showHighlights();
    const int end = std::min(toPage, m_thumbs->count());
    for (int page = std::max(0, fromPage); page < end; ++page)
        markThumbnail(page);
    renderVisibleThumbnails();
}

void PreviewWindow::markThumbnail(int page)
{
    QListWidgetItem* item = m_thumbs->item(page);
    if (!item)
        return;
    const auto [first, end] = m_search->search().hitsOnPage(page);
    const bool hits = first < end;
    const QBrush mark = hits ? QBrush(QColor(255, 200, 0)) : QBrush();
    if (item->background() != mark)
        item->setBackground(mark);
    if (item->data(Qt::UserRole).toBool() && (hits || item->data(kHitsPaintedRole).toBool()))
        item->setData(Qt::UserRole, false);  // painted again when in view
}

} // namespace report

/*
 * Lays report pages out on demand from a shared ReportLayouter. m_starts keeps one cursor per
 * known page, holding the state just before that page. New starts are found by copying the last
 * cursor and laying a page out with no output. page() builds and caches a page's items, and
 * layOut() builds them into the caller's Page. Both extend m_starts first and may record the next
 * start themselves. m_complete turns true once a layout leaves a cursor that isLast() reports
 * final.
 */
#include "report/PageModel.h"

#include "report/Page.h"
#include "report/ReportLayouter.h"

#include <atomic>

namespace report {

namespace {
constexpr int kCachedPages = 8;
}

PageModel::PageModel(std::shared_ptr<const ReportLayouter> layouter) : m_layouter(std::move(layouter))
{
    // A process-wide atomic counter keeps ids distinct across threads and reused addresses.
    static std::atomic<quint64> made{0};
    m_id = ++made;
    auto first = std::make_shared<LayoutCursor>(m_layouter->start());
    // A report with no rows that prints nothing when empty gets no start, so pageCount() is 0.
    if (ReportLayouter::isLast(*first) && !m_layouter->hasPages())
        m_complete = true;  // no rows and nothing to print when empty
    else
        m_starts.push_back(first);
}

PageModel::~PageModel() = default;

int PageModel::knownPageCount() const
{
    return int(m_starts.size());
}

bool PageModel::isComplete() const
{
    return m_complete;
}

bool PageModel::paginate(int pages)
{
    for (int i = 0; i < pages && !m_complete; ++i) {
        LayoutCursor next = *m_starts.last();
        m_layouter->layoutPage(next, nullptr);
        if (ReportLayouter::isLast(next))
            m_complete = true;  // the last known page is the last page
        else
            m_starts.push_back(std::make_shared<LayoutCursor>(std::move(next)));
    }
    return m_complete;
}

bool PageModel::extendTo(int index)
{
    while (index >= m_starts.size() && !m_complete)
        paginate(1);
    return index < m_starts.size();
}

int PageModel::pageCount()
{
    while (!m_complete)
        paginate(64);
    return int(m_starts.size());
}

std::shared_ptr<const Page> PageModel::page(int index)
{
    if (index < 0 || !extendTo(index))
        return nullptr;
    if (auto it = m_cache.find(index); it != m_cache.end())
        return it->second;
    auto page = std::make_shared<Page>();
    layOut(index, *page);
    m_cache[index] = page;
    m_cacheOrder.removeOne(index);
    m_cacheOrder.push_back(index);
    // Cache hits return before this reordering, so the page laid out longest ago is dropped first
    // once more than eight are kept.
    while (m_cacheOrder.size() > kCachedPages) {
        m_cache.erase(m_cacheOrder.front());
        m_cacheOrder.pop_front();
    }
    return page;
}

bool PageModel::layOut(int index, Page& out)
{
    if (index < 0 || !extendTo(index))
        return false;
    LayoutCursor cursor = *m_starts[index];
    m_layouter->layoutPage(cursor, &out);
    // The last known page, laid out whole, tells where the next one starts.
    if (index + 1 == m_starts.size() && !m_complete) {
        if (ReportLayouter::isLast(cursor))
            m_complete = true;
        else
            m_starts.push_back(std::make_shared<LayoutCursor>(std::move(cursor)));
    }
    return true;
}

} // namespace report
